/*
 * Runs hot update passes one at a time: works out the folders of a pass, puts them in front of the
 * search paths, creates an updater and turns its events into the caller's callbacks. update()
 * drops the previous pass before checkUpdate() starts the new one; a found version leads on to the
 * updater's own update(), and later events report success, up-to-date or an error. Each release
 * raises a generation number that the listener captured at its start, so late events of a dropped
 * updater are ignored.
 */
#include "app/manager/UpdateManager.h"

#include <fmt/format.h>

#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

using platform::AssetUpdater;

UpdateManager& UpdateManager::create() {
    static UpdateManager instance;
    return instance;
}

std::string UpdateManager::progressText(int64_t totalBytes, int totalFiles, int waitingFiles) {
    // Binary megabytes: 1572864 bytes show as 1.50. The first count is of finished files, so 8 in
    // total with 5 waiting reads 3/8.
    const double mb = static_cast<double>(totalBytes) / 1024.0 / 1024.0;
    return fmt::format("[ 正在更新，文件大小:{:.2f}M 版本数:{}/{} ]", mb, totalFiles - waitingFiles, totalFiles);
}

namespace {
std::string trimSlashes(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

std::string UpdateManager::storageFolder(const UpdateParams& p, const std::string& writable) {
    // With the default names and a writable folder "/w/", the library pass gets "/w/games/update/"
    // and the script pass "/w/update/". writable and rootPath must bring their own trailing slash;
    // only the update name is trimmed.
    if (p.library) return writable + p.rootPath + trimSlashes(p.updateName) + "/";
    return writable + trimSlashes(p.updateName) + "/";
}

std::string UpdateManager::installFolder(const UpdateParams& p, const std::string& writable) {
    if (p.library) return storageFolder(p, writable);
    // The script pass repeats the update name, "/w/update/update/", which keeps its installed
    // files apart from the storage folder's own.
    return storageFolder(p, writable) + trimSlashes(p.updateName) + "/";
}

std::optional<std::string> UpdateManager::readLocalManifest(const std::string& name) {
    platform::FileUtils& files = platform::fileUtils();
    if (auto text = files.getContents(name)) return text;
    // The app's own "res/" is a search folder itself.
    if (name.rfind("res/", 0) == 0) return files.getContents(name.substr(4));
    return std::nullopt;
}

void UpdateManager::release() {
    // Raised even when there is no updater, so a listener from before this point can no longer
    // match.
    ++generation_;
    // Freed from the main-thread queue: an event may be running inside the updater right now.
    if (updater_) platform::mainQueue().post([u = std::move(updater_)] {});
    updater_.reset();
}

void UpdateManager::cancel() {
    release();
    params_ = UpdateParams{};
}

void UpdateManager::update(UpdateParams params) {
    release();
    params_ = std::move(params);
    platform::FileUtils& files = platform::fileUtils();
    const std::string writable = files.writablePath();
    const std::string install = installFolder(params_, writable);
    // Precedence: src, then res, then the folder itself.
    files.addSearchPath(install, true);
    // Each call puts its folder in front of the earlier ones, so the last one added is searched
    // first.
    files.addSearchPath(install + "res", true);
    files.addSearchPath(install + "src", true);

    AssetUpdater::Config c;
    c.packageUrl = params_.packageUrl;
    // Read after the folders were added, so a copy of that name in them is found ahead of the
    // shipped one. A missing manifest becomes empty text.
    c.localManifestText = readLocalManifest(params_.localManifest).value_or("");
    c.storagePath = storageFolder(params_, writable);
    c.installPath = install;
    c.versionFileName = params_.versionFileName;
    c.manifestFileName = params_.projectFileName;
    updater_ = AssetUpdater::create(std::move(c), platform::httpClient());
    if (!updater_->isLocalManifestLoaded()) {
        release();
        if (params_.onError) params_.onError(kNoLocalManifest);
        return;
    }
    updater_->setListener([this, gen = generation_](const AssetUpdater::EventData& e) {
        if (gen == generation_) onEvent(e);
    });
    updater_->checkUpdate();
    // An event raised inside checkUpdate() can already have released the updater, hence the second
    // test.
    if (params_.bCheckZip && updater_) updater_->setZipCheckValid(true);
}

void UpdateManager::onEvent(const AssetUpdater::EventData& e) {
    using E = AssetUpdater::Event;
    // Callbacks may start the next pass: keep what this one needs.
    std::shared_ptr<AssetUpdater> u = updater_;
    const UpdateParams p = params_;
    switch (e.code) {
    case E::NewVersionFound:
        if (p.onFindNewVersion && u) p.onFindNewVersion(*u, u->getTotalSize());
        if (u) u->update();
        break;
    case E::AlreadyUpToDate:
        release();
        if (p.onAlreadyUpdate) p.onAlreadyUpdate();
        break;
    case E::UpdateFinished: {
        const bool restart = u && u->getNeedRestart();
        std::string fileName;
        if (p.library && u) {
            // The verified library this pass put in place.
            for (const std::string& f : u->updatedFiles()) {
                // Cuts the folder part: "lib/libx.so" gives "libx.so". Without a slash npos + 1
                // wraps to 0 and the whole name stays. With several libraries the last one is
                // reported.
                const std::string name = f.substr(f.find_last_of('/') + 1);
                if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) fileName = name;
            }
        }
        release();
        if (p.onSuccess) p.onSuccess(fileName, restart);
        break;
    }
    case E::FileUpdated:
        break;
    case E::Progress:
        if (e.assetId == AssetUpdater::kVersionId || e.assetId == AssetUpdater::kManifestId || !u) break;
        if (p.onProgress)
            p.onProgress(e.percent, progressText(u->getTotalSize(), u->getTotalToDownload(), u->getTotalWaitToDownload()));
        break;
    case E::ManifestDownloadError:
    case E::ManifestParseError:
        if (p.onError) p.onError(kCheckFailed);
        break;
    case E::UpdatingError:
        if (p.onError) p.onError(kUpdateFailed);
        break;
    case E::NoLocalManifest:
        if (p.onError) p.onError(kNoLocalManifest);
        break;
    case E::DecompressionError:
        // Released before the callback, so further events of this pass are dropped and onError may
        // start a new one.
        release();
        if (p.onError) p.onError(kUnzipFailed);
        break;
    }
}
