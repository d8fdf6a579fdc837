#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

class HttpClient;
struct HttpResponse;

// One file of a manifest: its SHA-256 digest (lower-case hex), its size in bytes, and whether it
// is a zip package to unpack into the install folder instead of a file to put there.
struct ManifestAsset {
    std::string sha256;
    int64_t size = 0;
    bool compressed = false;
};

// A manifest: {"version": "...", "isNeedRestart": bool, "assets": {"name": {"sha256": "...",
// "size": n, "compressed": bool}}}. A version file is {"version": "..."}.
struct Manifest {
    std::string version;
    bool needRestart = false;
    std::map<std::string, ManifestAsset> assets;

    // Nothing (with the reason in why) for a text that is not such a record, a digest that is not
    // 64 hex digits, or a negative size.
    static std::optional<Manifest> parse(std::string_view text, std::string* why = nullptr);
    std::string dump() const;
};

// Brings a folder up to date from a web address: fetches the remote version file, and when its
// version differs from the local manifest's, the remote manifest; then downloads every file whose
// digest differs, checks each against the manifest's digest before it is put in place (zip
// packages are unpacked, every entry kept inside the install folder), and keeps the remote
// manifest as the new local one. Checking and unpacking run on a worker thread; events arrive
// on the thread that polls the HTTP client and drains the main-thread queue. Nothing is retried.
class AssetUpdater : public std::enable_shared_from_this<AssetUpdater> {
public:
    enum class Event {
        NewVersionFound,
        AlreadyUpToDate,
        UpdateFinished,
        FileUpdated,
        Progress,
        ManifestDownloadError,
        ManifestParseError,
        UpdatingError,
        NoLocalManifest,
        DecompressionError,
    };
    // The asset ids of the progress of the two control files.
    static constexpr std::string_view kVersionId = "@version";
    static constexpr std::string_view kManifestId = "@manifest";
    // The local manifest kept in the storage folder after an update.
    static constexpr std::string_view kLocalManifestName = "project.manifest";

    struct EventData {
        Event code;
        std::string assetId;
        double percent = 0;  // Progress: of all bytes to download
        std::string message;
    };
    using Listener = std::function<void(const EventData&)>;

    struct Config {
        std::string packageUrl;        // base address of the version file, manifest and files
        std::string localManifestText; // the manifest shipped with the app (may be empty)
        std::string storagePath;       // where the kept manifest and the downloads in progress go
        std::string installPath;       // where the files are put
        std::string versionFileName;
        std::string manifestFileName;
        int64_t controlTimeoutMs = 15000;  // version file and manifest
    };

    static std::shared_ptr<AssetUpdater> create(Config config, HttpClient& http);
    ~AssetUpdater();
    AssetUpdater(const AssetUpdater&) = delete;
    AssetUpdater& operator=(const AssetUpdater&) = delete;

    // True when a local manifest (the kept one, else the shipped one) was read.
    bool isLocalManifestLoaded() const { return local_.has_value(); }
    void setListener(Listener listener) { listener_ = std::move(listener); }
    void checkUpdate();
    // Starts the download after NewVersionFound.
    void update();
    // Check zip packages' directories against their local headers before unpacking.
    void setZipCheckValid(bool on) { zipCheck_ = on; }

    bool getNeedRestart() const { return remote_ && remote_->needRestart; }
    int64_t getTotalSize() const { return totalSize_; }
    int getTotalToDownload() const { return static_cast<int>(queue_.size()); }
    int getTotalWaitToDownload() const { return static_cast<int>(queue_.size() - next_); }
    // The install-folder paths of the files put in place (packages: the package name).
    const std::vector<std::string>& updatedFiles() const { return updated_; }
    const Config& config() const { return config_; }
    // Waits for the worker (tests and benchmarks).
    void join();

private:
    AssetUpdater(Config config, HttpClient& http);
    void emit(Event code, std::string assetId = {}, double percent = 0, std::string message = {});
    void fetchManifest();
    // GET of the version file or the manifest; a failed answer is the manifest download error.
    void fetchControl(const std::string& name, std::string_view id, std::function<void(const HttpResponse&)> done);
    void downloadNext();
    void verify(const std::string& name, const ManifestAsset& asset, const std::string& staged);
    void finish();
    // Writes the remote manifest as the local one on the worker, then emits done (or the error).
    void keepManifest(Event done);

    Config config_;
    HttpClient& http_;
    Listener listener_;
    std::optional<Manifest> local_;
    std::optional<Manifest> remote_;
    std::vector<std::pair<std::string, ManifestAsset>> queue_;
    size_t next_ = 0;
    int64_t totalSize_ = 0;
    int64_t doneBytes_ = 0;
    bool zipCheck_ = false;
    bool started_ = false;
    std::vector<std::string> updated_;
    std::thread worker_;
};

}  // namespace platform
