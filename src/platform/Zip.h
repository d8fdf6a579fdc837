#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Unpacks a zip file into a folder. Every entry name is checked first (resolveInside): a package
// with one name that is empty, absolute or climbs out of the folder writes nothing at all. Each
// entry is written to a temporary file beside its target, its CRC checked by the reader, and
// renamed into place. With checkConsistency the archive's directory is also checked against its
// local headers before anything is written. Blocking: callers run it off the frame.
struct UnzipResult {
    bool ok = false;
    std::string error;  // why it failed; empty on success
    int files = 0;      // entries written
    int64_t bytes = 0;  // bytes written
};
UnzipResult unzipInto(const std::string& zipPath, const std::string& folder, bool checkConsistency = false);

}  // namespace platform
