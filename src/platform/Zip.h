#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Unpacks a zip file into a folder. Every entry name is checked first (resolveInside): a package
// with one name that is empty, absolute or climbs out of the folder writes nothing at all. Each
// entry is written to a temporary file beside its target, its CRC checked by the reader, and
// renamed into place. With checkConsistency the archive's directory is also checked against its
// local headers before anything is written. Blocking: callers run it off the frame.
// What a package may unpack to: at most totalBytes, and no more than ratio times its own size
// unless that stays within floorBytes. The sizes its directory states are checked before anything
// is written, the bytes really read while writing.
struct UnzipLimits {
    int64_t totalBytes = int64_t(1) << 30;
    int64_t ratio = 100;
    int64_t floorBytes = int64_t(16) << 20;
    // The bound for an archive of that many bytes.
    int64_t boundFor(int64_t archiveBytes) const;
};
struct UnzipResult {
    bool ok = false;
    std::string error;  // why it failed; empty on success
    int files = 0;      // entries written
    int64_t bytes = 0;  // bytes written
};
UnzipResult unzipInto(const std::string& zipPath, const std::string& folder, bool checkConsistency = false,
                      const UnzipLimits& limits = {});

}  // namespace platform
