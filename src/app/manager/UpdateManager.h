#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/AssetUpdater.h"

// What a pass of the hot update is given: where its files go, where they come from, and what to
// call as it goes. A callback that is not given does nothing.
struct UpdateParams {
    std::function<void(platform::AssetUpdater&, int64_t totalSize)> onFindNewVersion;
    std::function<void(double percent, const std::string& text)> onProgress;
    // (file name, restart flag): the library pass names the verified library it put in place.
    std::function<void(const std::string& fileName, bool restart)> onSuccess;
    std::function<void()> onAlreadyUpdate;
    std::function<void(const std::string& message)> onError;
    std::string updateName = "update";
    std::string rootPath = "games/";
    std::string packageUrl;
    std::string versionFileName;
    std::string projectFileName;
    std::string localManifest = "res/manifest/update.manifest";
    bool bCheckZip = false;
    // The library pass keeps its files right in the library folder (writable folder + rootPath +
    // updateName); the script pass in the storage folder's sub-folder of the update name.
    bool library = false;
};

// The wrapper of the asset updater: one updater per pass, the update folder in front of the
// search paths, the updater's events turned into the five callbacks. One shared instance.
class UpdateManager {
public:
    static constexpr const char* kCheckFailed = "检查更新文件失败，请尝试重启游戏。如果多次更新失败，请联系客服人员";
    static constexpr const char* kUpdateFailed = "更新文件出现异常，请尝试重启游戏。如果多次更新失败，请联系客服人员";
    static constexpr const char* kNoLocalManifest = "获取本地Manifest文件失败";
    static constexpr const char* kUnzipFailed = "解压文件出错，请尝试重新启动游戏。如果多次更新失败，请联系客服人员";

    static UpdateManager& create();

    // Runs one pass; a pass still running is dropped first.
    void update(UpdateParams params);
    // Drops the running pass: none of its callbacks runs after this.
    void cancel();
    platform::AssetUpdater* updater() const { return updater_.get(); }

    // "[ 正在更新，文件大小:1.50M 版本数:3/8 ]"
    static std::string progressText(int64_t totalBytes, int totalFiles, int waitingFiles);
    // The storage and install folders of a pass under the writable folder.
    static std::string storageFolder(const UpdateParams& p, const std::string& writable);
    static std::string installFolder(const UpdateParams& p, const std::string& writable);
    // The shipped manifest's text found along the search paths; nothing when absent.
    static std::optional<std::string> readLocalManifest(const std::string& name);

    // One updater event as the wrapper handles it (public for the event table's tests).
    void onEvent(const platform::AssetUpdater::EventData& e);

private:
    void release();
    UpdateParams params_;
    std::shared_ptr<platform::AssetUpdater> updater_;
    uint64_t generation_ = 0;  // events of a released updater are dropped
};
