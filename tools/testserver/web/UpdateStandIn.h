#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testserver {

// The centre server and download host of the hot update and the resource sub-packages, on
// 127.0.0.1 only: "/getVersion" and "/getRemainingResource" (under any base path) answer the set
// replies, and every other path serves the file set under it. Serves on its own thread; every
// method is thread-safe.
class UpdateStandIn {
public:
    explicit UpdateStandIn(uint16_t port = 0);
    ~UpdateStandIn();
    UpdateStandIn(const UpdateStandIn&) = delete;
    UpdateStandIn& operator=(const UpdateStandIn&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;

    // A file served at "/" + path.
    void setFile(const std::string& path, std::string bytes);
    // The answers of the two centre paths (status and body as given).
    void setVersionReply(int status, std::string body);
    void setResourceReply(int status, std::string body);
    // Paths asked so far, in order.
    std::vector<std::string> requests() const;

    // Test data: a zip with these entries (raw names, so "../x" and "/abs" stay as given).
    static std::string zip(const std::vector<std::pair<std::string, std::string>>& entries);
    // The SHA-256 of bytes, lower-case hex.
    static std::string digest(const std::string& bytes);
    struct Asset {
        Asset(std::string b, bool c = false, std::optional<std::string> wrong = std::nullopt)
            : bytes(std::move(b)), compressed(c), wrongDigest(std::move(wrong)) {}
        std::string bytes;
        bool compressed = false;
        std::optional<std::string> wrongDigest;  // announced instead of the real one
    };
    // A manifest of these assets (digests and sizes from their bytes).
    static std::string manifest(const std::string& version, bool restart, const std::map<std::string, Asset>& assets);
    // Serves a whole pass under "/" + folder: prefix + "version.json", prefix + "project.manifest"
    // and every asset. The library pass shares the folder under kLibPrefix.
    static constexpr const char* kLibPrefix = "lib_";
    void setPass(const std::string& folder, const std::string& version, bool restart,
                 const std::map<std::string, Asset>& assets, const std::string& prefix = "");
    // The "/getVersion" answer naming the pass under folder, and the library pass beside it.
    static std::string versionReply(const std::string& base, const std::string& folder, bool library);

    // Sub-packages: serves "/pkg/NAME.zip" and "/pkg/NAME.ver" for each, and the list answer.
    struct Package {
        std::string name;
        std::string zipBytes;
    };
    void setPackages(const std::vector<Package>& packages);
    // The play command's sample data: a three-package set of generated pictures.
    void loadSample();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::pair<int, std::string> version_{404, ""};
    std::pair<int, std::string> resource_{404, ""};
    std::vector<std::string> requests_;
};

}  // namespace testserver
