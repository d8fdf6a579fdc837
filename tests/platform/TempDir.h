#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

namespace platform_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() / ("platform-test-" + std::to_string(rd()) + std::to_string(rd())))
                    .string() + "/";
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, ending with "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Takes away the right to write the folder and the file for the life of the object. Root may write
// anywhere, so as root the process also acts as an unprivileged user meanwhile.
class WithoutWriteRights {
public:
    WithoutWriteRights(std::string folder, mode_t folderMode, std::string file, mode_t fileMode)
        : folder_(std::move(folder)), file_(std::move(file)) {
        ::chmod(file_.c_str(), fileMode);
        ::chmod(folder_.c_str(), folderMode);
        if (::geteuid() == 0) dropped_ = ::seteuid(65534) == 0;
    }
    ~WithoutWriteRights() {
        if (dropped_) (void)::seteuid(0);
        ::chmod(folder_.c_str(), 0755);
        ::chmod(file_.c_str(), 0644);
    }

private:
    std::string folder_, file_;
    bool dropped_ = false;
};

}  // namespace platform_test
