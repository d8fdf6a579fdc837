/*
 * Drives the start-up update as a chain of callbacks. onEnter asks the centre server for one
 * update entry, updateGame runs the script pass with it, and updateAndroidSo follows when a
 * library is named. The chain ends in successCallBack, which fills the account globals and enters
 * the next scene, or in RestartApp. Asynchronous answers hold a weak reference to alive_ and do
 * nothing once onExit has reset it. A failed pass shows the message panel, from which doReDownLoad
 * begins the whole chain again.
 */
#include <cstdlib>
#include <filesystem>

#include "app/session/Session.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PlatformManager.h"
#include "app/manager/UpdateManager.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace scenes {

namespace {

// True for the empty string as well, since the search then finds nothing either; updateGame uses
// this to decide whether a library is named.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// A field of the update information as text ("" when absent or null).
std::string field(const platform::Json& entry, const char* key) {
    // A string comes back without its quotes and any other value as its JSON text, so both "3" and
    // 3 give 3.
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void show(engine::ui::Widget* w, bool on) {
    if (w) w->setVisible(on);
}

}  // namespace

SceneUpdate::SceneUpdate(Session& session) : SceneBase("SceneUpdate", session) {}

SceneUpdate::~SceneUpdate() {
    if (request_) platform::httpClient().cancel(request_);
}

// The reference leads to one static function, so an assignment holds for the rest of the process.
// RestartApp tests it before calling, which lets an empty function turn the exit into nothing.
std::function<void()>& SceneUpdate::exitApp() {
    static std::function<void()> fn = [] {
        engine::director().endScene();
        std::exit(0);
    };
    return fn;
}

void SceneUpdate::onEnter() {
    SceneBase::onEnter();
    if (!loadLayout("uilayout/Scene_update.csb")) return;
    // Created only after the layout has loaded and before checkUpdate, because each request and
    // pass copies a weak reference from it. Without a layout no update starts.
    alive_ = std::make_shared<int>(0);
    const engine::Size size = engine::director().getVisibleSize();
    if (auto* bg = find("Image_2")) {
        bg->setContentSize(size);
        bg->setPosition(size.width / 2, size.height / 2);
    }
    // Half of the space left over: a 600 wide box on a 1136 wide screen gets x = (1136 - 600) / 2
    // = 268. The height stays as the layout has it.
    if (auto* box = find("box_update")) box->setPosition((size.width - box->getContentSize().width) / 2, box->getPositionY());
    if (auto* msg = find("Panel_Message")) {
        msg->setPosition(size.width / 2, size.height / 2);
        msg->setVisible(false);
    }
    show(find("Panel_Exit"), false);
    show(find("txt_loading_index"), false);
    onClick("Button_ReDownLoad", [this] { doReDownLoad(); });
    checkUpdate();
}

void SceneUpdate::onExit() {
    // The token goes before the cancels, so a callback raised while they run already finds it
    // expired.
    alive_.reset();
    if (request_) platform::httpClient().cancel(request_);
    // Zero keeps the destructor from cancelling the same request a second time.
    request_ = 0;
    UpdateManager::create().cancel();
    SceneBase::onExit();
}

void SceneUpdate::checkUpdate() {
    show(find("box_update"), true);
    getUpdateVersion();
}

void SceneUpdate::doReDownLoad() {
    show(find("Panel_Message"), false);
    checkUpdate();
}

void SceneUpdate::getUpdateVersion() {
    PlatformManager* pm = platformBridge();
    if (!pm) {
        // Nothing to download on the desktop build.
        later(0, [this] { successCallBack(); });
        return;
    }
    // A retry can come while an earlier request is still open; dropping that one keeps a single
    // answer to wait for, the one request_ names.
    if (request_) platform::httpClient().cancel(request_);
    platform::HttpRequest req;
    req.url = pm->getCenterUrl() + "/getVersion?" +
              platform::buildQuery({{"platform", std::to_string(pm->getPlatformId())}, {"sku", pm->getSku()}});
    req.timeoutMs = 15000;
    std::weak_ptr<int> alive = alive_;
    request_ = platform::httpClient().send(std::move(req), [this, alive](const platform::HttpResponse& r) {
        if (alive.expired()) return;
        request_ = 0;
        // Both conditions are needed: an answer with status 200 still counts as failed when it
        // carries an error text.
        if (r.status != 200 || !r.error.empty()) {
            platform::log("update: the update information failed (status {}, {})", r.status, r.error);
            alert(kInfoFailed);
            return;
        }
        std::string why;
        const std::optional<platform::Json> j = platform::decodeJson(r.body, &why);
        const platform::Json* list = nullptr;
        // Accepts only an object such as {"result": [{...}]}, and only the first entry is used.
        // The list pointer refers into j and is valid only inside this handler.
        if (j && j->is_object()) {
            auto it = j->find("result");
            if (it != j->end() && it->is_array() && !it->empty() && (*it)[0].is_object()) list = &*it;
        }
        if (!list) {
            // When the text decoded but had the wrong shape there is no decoder message, so the
            // log names the missing list instead.
            platform::log("update: the update information is unusable ({})", why.empty() ? "no result list" : why);
            alert(kCheckFailed);
            return;
        }
        const platform::Json& e = (*list)[0];
        updateGame(field(e, "url"), field(e, "platformid"), field(e, "version"), field(e, "filename"),
                   field(e, "libversion"), field(e, "libfilename"));
    }, alive_);
}

// Leaves the success callbacks, folders and manifest to the caller, because the two passes differ
// in them.
UpdateParams SceneUpdate::passParams(const std::string& url, const std::string& version, const std::string& filename) {
    std::weak_ptr<int> alive = alive_;
    UpdateParams p;
    p.onProgress = [this, alive](double percent, const std::string& text) {
        if (!alive.expired()) progressCallBack(percent, text);
    };
    p.onError = [this, alive](const std::string& message) {
        if (!alive.expired()) errorCallBack(message);
    };
    p.packageUrl = url;
    p.versionFileName = version;
    p.projectFileName = filename;
    return p;
}

void SceneUpdate::updateGame(const std::string& url, const std::string& platformid, const std::string& version,
                             const std::string& filename, const std::string& libversion,
                             const std::string& libfilename) {
    std::weak_ptr<int> alive = alive_;
    // After the script pass: the library pass when both its names are given.
    auto next = [this, alive, url, platformid, libversion, libfilename](bool restart) {
        if (alive.expired()) return;
        if (!blank(libversion) && !blank(libfilename)) {
            // Kept for the library pass, whose "already up to date" ending would otherwise forget
            // that the new scripts need a restart.
            restartAfterLibrary_ = restart;
            updateAndroidSo(url, platformid, libversion, libfilename);
        } else if (restart) {
            RestartApp();
        } else {
            successCallBack();
        }
    };
    UpdateParams p = passParams(url, version, filename);
    p.onSuccess = [next](const std::string&, bool restart) { next(restart); };
    // Nothing new was installed, so no restart is due, but the library may still be out of date
    // and is checked all the same.
    p.onAlreadyUpdate = [next] { next(false); };
    p.updateName = "update";
    p.rootPath = "games/";
    p.localManifest = "res/manifest/update.manifest";
    p.bCheckZip = false;
    UpdateManager::create().update(std::move(p));
}

void SceneUpdate::updateAndroidSo(const std::string& url, const std::string&, const std::string& version,
                                  const std::string& filename) {
    std::weak_ptr<int> alive = alive_;
    UpdateParams p = passParams(url, version, filename);
    // The restart flag is ignored, as successCallBackUpdateSo ends in RestartApp whatever it says.
    p.onSuccess = [this, alive](const std::string& fileName, bool) {
        if (!alive.expired()) successCallBackUpdateSo(fileName, "games/lib/", "update/");
    };
    p.onAlreadyUpdate = [this, alive] {
        if (alive.expired()) return;
        // New scripts that asked for a restart still need one.
        if (restartAfterLibrary_)
            RestartApp();
        else
            successCallBack();
    };
    p.updateName = "update/";
    p.rootPath = "games/lib/";
    p.localManifest = "res/manifest/lib.manifest";
    p.bCheckZip = true;
    p.library = true;
    UpdateManager::create().update(std::move(p));
}

void SceneUpdate::progressCallBack(double percent, const std::string& text) {
    if (auto* bar = findAs<engine::ui::LoadingBar>("pro_loading")) bar->setPercent(static_cast<float>(percent));
    // Only exactly 100 switches to the unpacking text; at 99.9 the text of the pass is still
    // shown.
    if (auto* t = findAs<engine::ui::Text>("txt_loading")) t->setString(percent == 100 ? std::string(kUnpacking) : text);
}

void SceneUpdate::errorCallBack(const std::string& message) {
    if (auto* t = findAs<engine::ui::Text>("Text_Message")) t->setString(message);
    show(find("Panel_Message"), true);
}

void SceneUpdate::successCallBack() {
    Session* s = session();
    if (s) s->requireAll();
    if (PlatformManager* pm = platformBridge()) {
        // Without a platform bridge these globals keep their values. The centre address gets its
        // closing slash here because the bridge gives it without one, as getUpdateVersion also
        // assumes.
        game::Vars& v = game::vars();
        v.mAccount = pm->getAccount();
        v.mToken = pm->getToken();
        v.mCenterUrl = pm->getCenterUrl() + "/";
        if (s && s->layerManager()) LayoutManager::setLayoutParam(pm->getDeviceType());
    }
    show(find("box_update"), false);
    enter("SceneStart");
}

void SceneUpdate::successCallBackUpdateSo(const std::string& fileName, const std::string& rootPath,
                                          const std::string& updateName) {
    const std::string writable = platform::fileUtils().writablePath();
    // With "games/lib/" and "update/" this is games/lib/update/ below the writable path, while
    // libso.txt lies one level higher, outside the folder that is cleared.
    const std::string folder = writable + rootPath + updateName;
    // Only a phone loads a native library, and only one that passed its digest check.
    if (platformBridge() && !fileName.empty()) {
        // The new path is recorded before the other libraries are removed, and the same file name
        // is passed on so that the recorded one is kept.
        writeFile(writable + rootPath + "libso.txt", folder + fileName);
        clearOldSoFile(folder, fileName);
    } else if (fileName.empty()) {
        platform::log("update: the library pass put no library in place; nothing recorded");
    }
    RestartApp();
}

void SceneUpdate::clearOldSoFile(const std::string& dir, const std::string& filename) {
    // Without the name of the library to keep nothing is removed.
    if (filename.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error code form keeps a missing folder from throwing: ec is set and the loop does not
    // start. A failed type check skips just that entry, since a successful increment clears ec
    // again.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        // The length test comes first because compare would throw on a name shorter than three
        // characters. "libold.so" is removed, while ".so" itself and the library to keep stay.
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".so") != 0 || name == filename) continue;
        platform::removeFile(it->path().string());
    }
}

bool SceneUpdate::writeFile(const std::string& path, const std::string& text) {
    return platform::writeFile(path, text);
}

void SceneUpdate::RestartApp() {
    Session* s = session();
    // Read before the question is shown and captured by value, so the answer does not depend on
    // the session still being there.
    const bool android = s && s->platform() == Platform::Android;
    // Neither answer goes on with the game: the first restarts through the platform on Android and
    // exits elsewhere, the second exits.
    alert(
        kRestart,
        [this, android] {
            PlatformManager* pm = platformBridge();
            if (android && pm)
                pm->restartApp();
            else if (exitApp())
                exitApp()();
        },
        [] {
            if (exitApp()) exitApp()();
        });
}

}  // namespace scenes
