// artgen: draws the client's pictures, sprite sheets, map ground tiles and minimaps from the
// layouts, the manifest of code-built names and the logic maps.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "Generate.h"

int main(int argc, char** argv) {
    CLI::App cli{"Generated art of the client"};
    artgen::Options o;
    std::string res, manifest, out, stamp;
    cli.add_option("--res", res, "shipped resource folder (uilayout/, map/)")->required();
    cli.add_option("--manifest", manifest, "names the code builds");
    cli.add_option("--out", out, "generated folder")->required();
    cli.add_option("--font", o.font, "CJK font file")->required();
    cli.add_option("--stamp", stamp, "file touched after a clean run");
    CLI11_PARSE(cli, argc, argv);
    o.res = res;
    o.manifest = manifest;
    o.out = out;

    const auto start = std::chrono::steady_clock::now();
    artgen::Report r = artgen::generate(o);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    for (const auto& name : r.uncovered) std::printf("artgen: no rule draws %s; the client shows a placeholder\n", name.c_str());
    for (const auto& e : r.errors) std::fprintf(stderr, "artgen: %s\n", e.c_str());
    std::printf("artgen: %d files, %d frames in %d sheets, %d ground tiles, %d minimaps in %lld ms\n", r.files, r.frames,
                r.sheets, r.groundTiles, r.minimaps, static_cast<long long>(ms));
    if (!r.errors.empty()) return 1;
    if (!stamp.empty()) std::ofstream(stamp) << "ok\n";
    return 0;
}
