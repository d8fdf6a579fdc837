#pragma once

// A scratch folder of the fuzz process under $TMPDIR (or /tmp), made on first use and emptied on
// demand; its path ends with "/".
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzzscratch {

inline const std::string& root(const char* purpose) {
    static const std::string dir = [purpose] {
        const char* tmp = std::getenv("TMPDIR");
        std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/client_fuzz_" + purpose + "_" +
                        std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Removes everything inside the folder, leaving the folder.
inline void empty(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzzscratch
