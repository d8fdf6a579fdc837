// artgen: draws the client's pictures, sprite sheets, map ground tiles and minimaps from the
// layouts, the manifest of code-built names and the logic maps.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "Generate.h"

namespace {

// Exit code 2 sets a wrong command line apart from a run with errors, which ends with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: artgen --res DIR --out DIR --font FILE [--manifest FILE] [--stamp FILE]\n"
                 "  --res       shipped resources (uilayout/, map/)\n"
                 "  --out       the generated folder\n"
                 "  --font      the CJK font file\n"
                 "  --manifest  names the code builds\n"
                 "  --stamp     file written after a clean run\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A few plain options: the tool stays quick to build.
    std::map<std::string, std::string> args;
    // Options come as a key and its value, hence the step of two: `--res data --out gen` stores
    // "data" under "res" and "gen" under "out". A repeated option keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc) return usage();
        args[argv[i] + 2] = argv[i + 1];
    }
    // A misspelt option ends in the usage text instead of being silently ignored.
    for (const auto& [key, value] : args)
        if (key != "res" && key != "out" && key != "font" && key != "manifest" && key != "stamp") return usage();
    if (!args.count("res") || !args.count("out") || !args.count("font")) return usage();
    artgen::Options o;
    o.res = args["res"];
    o.out = args["out"];
    o.font = args["font"];
    // Without this option o.manifest keeps the default that Options gives it.
    if (args.count("manifest")) o.manifest = args["manifest"];

    const auto start = std::chrono::steady_clock::now();
    artgen::Report r = artgen::generate(o);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // A name without a rule is only reported; it is the entries in r.errors that make the run
    // fail.
    for (const auto& name : r.uncovered) std::printf("artgen: no rule draws %s; the client shows a placeholder\n", name.c_str());
    for (const auto& e : r.errors) std::fprintf(stderr, "artgen: %s\n", e.c_str());
    std::printf("artgen: %d files, %d frames in %d sheets, %d ground tiles, %d minimaps in %lld ms\n", r.files, r.frames,
                r.sheets, r.groundTiles, r.minimaps, static_cast<long long>(ms));
    // With errors the run returns before the stamp is touched, so a stamp left by an earlier run
    // keeps its old time.
    if (!r.errors.empty()) return 1;
    if (args.count("stamp")) std::ofstream(args["stamp"]) << "ok\n";
    return 0;
}
