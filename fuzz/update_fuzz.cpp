// What a hot update takes from its server: version files and manifests through the manifest
// reader, and packages through the unpacker, whose every entry must stay inside the folder it
// unpacks into. Input: [mode byte][bytes]; mode bit 0 picks the manifest (0) or a package (1);
// bit 1 asks the package's directory to be checked against its local headers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ModeByte.h"
#include "ScratchDir.h"
#include "platform/AssetUpdater.h"
#include "platform/Log.h"
#include "platform/Zip.h"

namespace {

// Anything but the package and the unpack folder in the scratch folder was written outside it.
void requireNothingOutside(const std::string& root) {
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name != "pkg.zip" && name != "out") {
            std::fprintf(stderr, "fuzz_update: the package wrote %s outside its folder\n", name.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LogCapture quiet;
    const auto input = fuzzinput::moded(data, size);
    if (!input) return 0;
    const auto [mode, body] = *input;
    if ((mode & 1) == 0) {
        // A manifest read back from its own text must be the same record.
        if (auto manifest = platform::Manifest::parse(body)) {
            auto again = platform::Manifest::parse(manifest->dump());
            if (!again || again->dump() != manifest->dump()) {
                std::fprintf(stderr, "fuzz_update: a manifest does not read back from its own text\n");
                std::abort();
            }
        }
        return 0;
    }
    const std::string& root = fuzzscratch::root("update");
    fuzzscratch::empty(root);
    std::ofstream(root + "pkg.zip", std::ios::binary).write(body.data(), std::streamsize(body.size()));
    std::filesystem::create_directories(root + "out");
    platform::unzipInto(root + "pkg.zip", root + "out", (mode & 2) != 0);
    requireNothingOutside(root);
    fuzzscratch::empty(root);
    return 0;
}
