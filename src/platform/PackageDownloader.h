#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class HttpClient;

// Fetches one zip package into a folder when its version is not there yet. The package's version
// file, {"version": "...", "sha256": "..."}, names the version and the package's digest; the
// version of each package in place is kept beside the unpacked files ("<folder>/.pkgversion/").
// The package is downloaded to a temporary file, checked against the digest, then unpacked off
// the frame with every entry kept inside the folder. Callbacks arrive on the thread that polls
// the HTTP client and drains the main-thread queue.
class PackageDownloader : public std::enable_shared_from_this<PackageDownloader> {
public:
    enum class Error { CreateFile, NoNewVersion, Network, Uncompress };
    struct Callbacks {
        std::function<void()> onSuccess;
        std::function<void(Error)> onError;
        std::function<void(int percent)> onProgress;
        // Asked before each step: false drops the answer in hand and ends the check silently
        // (an owner that is no longer the live one).
        std::function<bool()> stillWanted;
    };

    static std::shared_ptr<PackageDownloader> create(HttpClient& http, std::string packageUrl, std::string versionUrl,
                                                     std::string storagePath, int connectTimeoutSeconds,
                                                     Callbacks callbacks);
    ~PackageDownloader();
    PackageDownloader(const PackageDownloader&) = delete;
    PackageDownloader& operator=(const PackageDownloader&) = delete;

    void setPackageUrl(std::string url) { packageUrl_ = std::move(url); }
    void setVersionFileUrl(std::string url) { versionUrl_ = std::move(url); }
    void setStoragePath(std::string path);
    // Fetches the version file and, when that version is not in place, the package.
    void checkUpdate();
    // Waits for the worker (tests and benchmarks).
    void join();

    // Where the version of the package of that version file address is kept.
    std::string versionRecordPath(const std::string& versionUrl) const;

private:
    PackageDownloader(HttpClient& http, std::string packageUrl, std::string versionUrl, std::string storagePath,
                      int connectTimeoutSeconds, Callbacks callbacks);
    void fail(Error e);
    bool wanted() const { return !cb_.stillWanted || cb_.stillWanted(); }
    void download(const std::string& version, const std::string& digest);

    HttpClient& http_;
    std::string packageUrl_, versionUrl_, storagePath_;
    int connectTimeout_;
    Callbacks cb_;
    std::thread worker_;
};

}  // namespace platform
