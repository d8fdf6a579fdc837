#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session/Live.h"
#include "platform/PackageDownloader.h"

// The resource sub-packages: the list from the centre server ("/getRemainingResource"), then the
// packages one after another into the writable folder, the count of those in place kept in the
// role's settings ("RemainingResourceVersion") after each, and "reqFinishLoad" to the server
// once all are in place. One instance per load of the client (instance() starts afresh after
// every full reload), so answers meant for an earlier load are dropped.
class AssetsManager {
public:
    static constexpr int kFinished = 1000, kListFailed = 1001, kListNotJson = 1002, kListEmpty = 1003,
                         kCreateFile = 1004, kNetwork = 1005, kUncompress = 1006, kDownloading = 1007;
    static constexpr const char* kCountKey = "RemainingResourceVersion";
    static constexpr const char* kEntry = "newgui.PanelDownLoad.onPanelData";
    static constexpr int kDefaultTotal = 3;
    static constexpr int kConnectTimeoutSeconds = 15;
    static constexpr int64_t kListTimeoutMs = 15000;
    // (percent, number of the package being fetched, total)
    using ProgressFun = std::function<void(int, int, int)>;

    // The instance of the current load of the client.
    static AssetsManager& instance();
    // The state text of a code ("" for 0 and unknown codes).
    static std::string stateText(int code);

    AssetsManager();
    ~AssetsManager();
    AssetsManager(const AssetsManager&) = delete;
    AssetsManager& operator=(const AssetsManager&) = delete;

    void init();
    void update();
    bool checkFinished();
    int getState() const { return state_; }
    const std::string& getStateMsg() const { return stateMsg_; }
    int getTotale() const { return static_cast<int>(names_.size()); }
    int getCurr() const { return getVersion(); }
    int getPercent() const { return percent_; }
    void setProgressFun(ProgressFun fn = {}) { progress_ = std::move(fn); }
    void setVersion(int n);
    int getVersion() const;
    // The background switch of the game scene: off, the run ends after the package in hand (kept
    // and counted) and fetches no more; a new start (update) switches it on again.
    void setAllowDown(bool allow) { allowDown_ = allow; }
    bool allowDown() const { return allowDown_; }

    void onSuccess();
    void onError(platform::PackageDownloader::Error code);
    void onProgress(int percent);

    bool initialised() const { return initialised_; }
    bool inProgress() const { return inProgress_; }
    bool listArrived() const { return listArrived_; }
    int total() const { return listArrived_ ? getTotale() : kDefaultTotal; }

private:
    void setState(int code);
    void onList(int status, const std::string& body, const std::string& error);
    // Starts package n (from 1); false when the list has none.
    bool fetch(int n);
    void endRun() { inProgress_ = false; }
    // This instance belongs to the live load of the client: answers for another are dropped.
    bool live() const;

    int platformId_ = 0;
    std::string sku_, centerUrl_, storage_;
    std::vector<std::string> names_, versions_;
    std::string url_;
    std::string zipUrl_, versionUrl_;
    int percent_ = 0;
    bool inProgress_ = false, initialised_ = false, listArrived_ = false, allowDown_ = true;
    int state_ = 0;
    std::string stateMsg_;
    ProgressFun progress_;
    std::shared_ptr<platform::PackageDownloader> downloader_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    util::live::Load load_;  // the session and load it was made for
};
