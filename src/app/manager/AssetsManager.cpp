/*
 * Downloads packages in a chain driven by callbacks: update() asks for the list, onList() parses
 * it and calls fetch(), and each onSuccess() raises the stored count and fetches the next number.
 * That count is the cursor, so the package to fetch is getVersion() + 1 and an interrupted run
 * resumes where it stopped. update() does nothing until init() has found its platform values.
 * Paths that stop the chain go through endRun(), because a set inProgress_ makes later update()
 * calls return at once.
 */
#include "app/manager/AssetsManager.h"

#include "app/session/Live.h"
#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/manager/PlatformManager.h"
#include "app/net/NetClient.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/CheckedText.h"

using platform::Json;
using platform::PackageDownloader;

namespace {

// Keeps empty pieces, so that a name and its version file stay at the same index. "a,,b" gives
// three pieces, "a," gives two and an empty string gives one empty piece, which fetch() refuses.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

AssetsManager& AssetsManager::instance() {
    // A static entry, reached from screens and native callbacks alike: keyed on the live load.
    static std::unique_ptr<AssetsManager> current;
    // A changed load replaces the instance and destroys the old one, so a reference from an
    // earlier call must not be kept across a reload.
    const util::live::Load now = util::live::load();
    if (!current || current->load_ != now) {
        current = std::make_unique<AssetsManager>();
        current->load_ = now;
    }
    return *current;
}

std::string AssetsManager::stateText(int code) {
    switch (code) {
    case kFinished: return "已全部下载完毕";
    case kListFailed: return "网络请求失败，请检查您的网络";
    case kListNotJson: return "获取资源信息失败，请联系客服";
    case kListEmpty: return "获取资源列表失败，请联系客服";
    case kCreateFile: return "创建文件出错，请联系客服";
    case kNetwork: return "下载资源出错，重启游戏再次尝试";
    case kUncompress: return "解压资源出错，重启游戏再次尝试";
    case kDownloading: return "正在下载资源......";
    default: return {};
    }
}

AssetsManager::AssetsManager() = default;

// A zero session never counts as live, even when both loads are equal.
bool AssetsManager::live() const { return load_.session != 0 && util::live::load() == load_; }
AssetsManager::~AssetsManager() = default;

void AssetsManager::setState(int code) {
    state_ = code;
    stateMsg_ = stateText(code);
}

void AssetsManager::init() {
    storage_ = platform::fileUtils().writablePath();
    PlatformManager* pm = util::live::platformManager();
    if (pm) {
        platformId_ = pm->getPlatformId();
        sku_ = pm->getSku();
        centerUrl_ = pm->getCenterUrl();
        initialised_ = true;
    } else if (!util::live::phone()) {
        platformId_ = 666;
        sku_ = "KTRV";
        centerUrl_ = config::vars().CONFIG_DESK_CENTER_URL;
        initialised_ = true;
    }
}

// Accepts the count as an integer, a fraction (cut, 2.9 gives 2) or text. No settings record, no
// entry or another type reads as 0, which makes package 1 the next one.
int AssetsManager::getVersion() const {
    UserConfig* uc = UserConfig::current();
    if (!uc || !uc->Data().is_object()) return 0;
    auto it = uc->Data().find(kCountKey);
    if (it == uc->Data().end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_number()) return static_cast<int>(it->get<double>());
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        return text.empty() ? 0 : platform::textIntOr<int>(text, 0, "assets version");
    }
    return 0;
}

void AssetsManager::setVersion(int n) {
    UserConfig* uc = UserConfig::current();
    if (!uc) {
        platform::log("sub-package: no settings record to keep the count {}", n);
        return;
    }
    // Writing by key needs an object, so any other value is replaced by an empty one first.
    if (!uc->Data().is_object()) uc->Data() = Json::object();
    uc->Data()[kCountKey] = n;
    uc->save();
}

// Has side effects when it returns true: it sets the state, tells the server and ends the run. A
// stored count above the total also passes, for example 3 in place when the list names 2.
bool AssetsManager::checkFinished() {
    // Without this load's list the real total is unknown: never finished before it arrives.
    if (!listArrived_) return false;
    const int count = getVersion();
    if (count < total()) return false;
    setState(kFinished);
    if (NetClient* net = util::live::netClient())
        net->PushLuaTable(kEntry, Json{{"actionid", "reqFinishLoad"}, {"downNo", count}, {"totalNo", total()}, {"isSync", true}}.dump());
    endRun();
    return true;
}

void AssetsManager::update() {
    if (!initialised_ || inProgress_) return;
    // Set before the request goes out, so that a second update() cannot start a parallel run.
    inProgress_ = true;
    allowDown_ = true;
    platform::HttpRequest req;
    req.url = centerUrl_ + "/getRemainingResource?" +
              platform::buildQuery({{"platformid", std::to_string(platformId_)}, {"sku", sku_}});
    req.timeoutMs = kListTimeoutMs;
    platform::httpClient().send(std::move(req), [this](const platform::HttpResponse& r) {
        if (live()) onList(r.status, r.body, r.error);
    }, alive_);
}

void AssetsManager::onList(int status, const std::string& body, const std::string& error) {
    // A list that fails here or below leaves the stored count alone, so a later update() simply
    // asks again.
    if (status != 200 || !error.empty()) {
        platform::log("sub-package: the list request failed (status {}, {})", status, error);
        setState(kListFailed);
        return endRun();
    }
    std::string why;
    const std::optional<Json> j = platform::decodeJson(body, &why);
    if (!j || !j->is_object()) {
        platform::log("sub-package: the list is not a JSON object ({})", why.empty() ? "another value" : why);
        setState(kListNotJson);
        return endRun();
    }
    auto code = j->find("code");
    // Any code but 20006 ends the run quietly: state and text keep their earlier values.
    if (code == j->end() || !code->is_number() || code->get<double>() != 20006) return endRun();
    auto message = j->find("message");
    const Json* first = message != j->end() && message->is_array() && !message->empty() ? &(*message)[0] : nullptr;
    // Returns a pointer into j, or null unless the first entry holds a string under that key.
    auto text = [&](const char* key) -> const Json* {
        if (!first || !first->is_object()) return nullptr;
        auto it = first->find(key);
        return it != first->end() && it->is_string() ? &*it : nullptr;
    };
    if (!text("filename") || !text("versionfile") || !text("url")) {
        platform::log("sub-package: the list has no usable first entry");
        setState(kListEmpty);
        return endRun();
    }
    names_ = splitComma(text("filename")->get<std::string>());
    versions_ = splitComma(text("versionfile")->get<std::string>());
    url_ = text("url")->get<std::string>();
    // Must be set before checkFinished(), which refuses to finish without it, and total() would
    // still give the default 3.
    listArrived_ = true;
    if (checkFinished()) return;
    // The switch may have been turned off while the request was on its way.
    if (!allowDown_) return endRun();
    if (!fetch(getVersion() + 1)) endRun();
}

bool AssetsManager::fetch(int n) {
    // n counts from 1 while the lists count from 0. Both sizes are tested before the lookup, so
    // lists of unequal length end the run at the shorter one. For names "a,b" and n = 2 the
    // package is url_ + "b.zip".
    if (n < 1 || n > static_cast<int>(versions_.size()) || n > static_cast<int>(names_.size()) ||
        versions_[n - 1].empty() || names_[n - 1].empty())
        return false;
    zipUrl_ = url_ + names_[n - 1] + ".zip";
    versionUrl_ = url_ + versions_[n - 1];
    percent_ = 0;
    setState(kDownloading);
    // One downloader serves all packages: its callbacks are set once and later calls change only
    // the addresses and the folder.
    if (!downloader_) {
        // The callbacks hold a weak pointer; a shared one would keep the count above zero and
        // expired() would never turn true.
        std::weak_ptr<int> alive = alive_;
        PackageDownloader::Callbacks cb;
        cb.stillWanted = [this, alive] { return !alive.expired() && live(); };
        cb.onSuccess = [this] { onSuccess(); };
        cb.onError = [this](PackageDownloader::Error e) { onError(e); };
        cb.onProgress = [this, alive](int p) {
            if (!alive.expired() && live()) onProgress(p);
        };
        downloader_ = PackageDownloader::create(platform::httpClient(), zipUrl_, versionUrl_, storage_,
                                                kConnectTimeoutSeconds, std::move(cb));
    } else {
        downloader_->setPackageUrl(zipUrl_);
        downloader_->setVersionFileUrl(versionUrl_);
        downloader_->setStoragePath(storage_);
    }
    downloader_->checkUpdate();
    return true;
}

void AssetsManager::onSuccess() {
    // The count is saved before the next fetch, so a stop after this point does not repeat the
    // package. With 1 of 3 in place it becomes 2 and package 3 follows.
    setVersion(getVersion() + 1);
    if (checkFinished()) return;
    if (!allowDown_) {
        platform::log("sub-package: switched off after package {}", getVersion());
        return endRun();
    }
    if (!fetch(getVersion() + 1)) endRun();
}

// A real failure leaves the count unchanged, so the next update() tries the same package again.
void AssetsManager::onError(PackageDownloader::Error code) {
    switch (code) {
    case PackageDownloader::Error::CreateFile: setState(kCreateFile); break;
    case PackageDownloader::Error::Network: setState(kNetwork); break;
    case PackageDownloader::Error::Uncompress: setState(kUncompress); break;
    case PackageDownloader::Error::NoNewVersion:
        // That version is in place already: it counts, and the run goes on.
        onSuccess();
        return;
    }
    endRun();
}

void AssetsManager::onProgress(int percent) {
    percent_ = percent;
    // The count rises only once a package is in place, so the one in hand is count + 1: half of
    // the second of three reports (50, 2, 3).
    if (progress_) progress_(percent, getVersion() + 1, total());
}
