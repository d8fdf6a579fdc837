/*
 * Carries one server choice through to an authenticated socket, with each stage started by the
 * answer to the one before. selectServer copies the chosen entry into the shared game vars,
 * prepares the ticket URL and the address, and calls doConnect. The socket's connect event then
 * runs refreshLoginData, whose HTTP answer goes to handleTicketReply, which sends the ticket over
 * the same client, and the authenticate event ends in onAuthenticate. The host, port and ticket
 * URL must therefore be in place before the connect starts. A failed stage reports through error()
 * and goes no further; nothing here retries.
 */
#include "app/manager/LoginManager.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/manager/ServerList.h"
#include "app/net/NetClient.h"
#include "app/util/Json.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Log.h"

namespace {

// A function-local static, so the override can be set before any manager exists and is shared by
// all of them.
std::string& webOverrideText() {
    static std::string url;
    return url;
}

int64_t wallSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Reads a JSON number, or a text that is a number to its last character: "7" gives 7, "7a" gives
// nothing. Other JSON types give nothing.
std::optional<double> numberOf(const platform::Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // For an empty text strtod stops where it began, which is also the end, so the test below
        // would accept it as 0.
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (end == s.c_str() + s.size()) return d;
    }
    return std::nullopt;
}

// Whole numbers lose their fraction so that ids compare and print alike: 7 and 7.0 both give "7",
// while 7.5 stays "7.5". Null gives an empty text; booleans, arrays and objects give their JSON
// form.
std::string textOf(const platform::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) {
        const double d = v.get<double>();
        // The bound keeps the cast inside int64_t and within the range where a double holds whole
        // numbers exactly.
        if (std::floor(d) == d && std::abs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
        return v.dump();
    }
    if (v.is_null()) return "";
    return v.dump();
}

// A missing key and a null value both come back as an empty text.
std::string textField(const platform::Json& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? std::string() : textOf(*it);
}

// Numeric text counts too, so "4" gives 4; a fraction is cut off, and a missing or unreadable
// value gives the fallback.
int intField(const platform::Json& r, const char* key, int fallback) {
    auto it = r.find(key);
    if (it == r.end()) return fallback;
    auto n = numberOf(*it);
    return n ? static_cast<int>(*n) : fallback;
}

// Strips every trailing slash, so "host//" becomes "host"; the callers put their own "/" in front
// of the path.
std::string withoutSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

std::optional<double> ServerEntry::idNumber() const { return numberOf(id); }
std::string ServerEntry::idText() const { return textOf(id); }

ServerEntry ServerEntry::fromJson(const platform::Json& r) {
    ServerEntry e;
    e.raw = r;
    if (auto it = r.find("id"); it != r.end()) e.id = *it;
    e.showid = intField(r, "showid", 1);
    e.name = textField(r, "name");
    e.socket = textField(r, "socket");
    // A record without a readable status gets 0, which selectServer does not let through.
    e.status = intField(r, "status", 0);
    e.giftUrl = textField(r, "giftUrl");
    e.renameUrl = textField(r, "renameUrl");
    e.loginCallback = textField(r, "loginCallback");
    return e;
}

void LoginManager::setWebOverride(std::string baseUrl) { webOverrideText() = withoutSlash(std::move(baseUrl)); }
const std::string& LoginManager::webOverride() { return webOverrideText(); }

LoginManager::LoginManager(NetClient& net, Options options)
    : given_(&net), givenAlive_(net.lifeToken()), options_(std::move(options)) {
    subscribe(net);
    setServers();
    setCenterUrl();
}

// Keeps the client's life token beside its pointer, because a rebuilt client may sit at the
// address of a freed one and the pointer alone would not show the change. The handlers capture
// this, so the group must not outlast the manager.
void LoginManager::subscribe(NetClient& net) {
    subscribed_ = &net;
    subscribedAlive_ = net.lifeToken();
    listeners_ = std::make_unique<ListenerGroup>(net);
    listeners_->addEventListener(Notify::EVENT_CONNECT_ON, [this](Event&) { refreshLoginData(); })
        .addEventListener(Notify::EVENT_CONNECT_FAILED, [this](Event&) { error(-1, "与服务器链接失败。"); })
        .addEventListener(Notify::EVENT_AUTHENTICATE, [this](Event& e) {
            // An event without a result passes null on, which onAuthenticate reports as a failure
            // without a code.
            onAuthenticate(e.data.contains("result") ? e.data["result"] : platform::Json());
        })
        .addEventListener(Notify::EVENT_SOCKET_ERROR, [](Event&) {});
}

NetClient* LoginManager::client() {
    NetClient* n = nullptr;
    // A live session decides alone: when it has no client, the one given at creation is not tried.
    if (Session* s = options_.session.lock().get()) n = s->netClient();
    else if (!givenAlive_.expired()) n = given_;
    if (!n) {
        platform::log("LoginManager: no network client");
        return nullptr;
    }
    // A destroyed manager stays unsubscribed; a rebuilt client is subscribed to afresh.
    if (listeners_ && (subscribedAlive_.expired() || subscribed_ != n)) subscribe(*n);
    return n;
}

std::unique_ptr<LoginManager> LoginManager::create(NetClient& net) {
    Options o;
    // Without a session the options keep their defaults: a desktop build with no platform module.
    if (Session* s = net.session()) {
        o.phone = s->isPhone();
        o.platform = s->platformManager();
        o.session = s->handle();
    }
    return std::make_unique<LoginManager>(net, std::move(o));
}

LoginManager::~LoginManager() { destroy(); }

// May run twice, since the destructor calls it again after an explicit call; the reset group and
// the zeroed request id leave the second pass nothing to undo.
void LoginManager::destroy() {
    if (listeners_) listeners_->removeAllEventListeners();
    listeners_.reset();
    if (request_) platform::httpClient().cancel(request_);
    request_ = 0;
    // Answers already on their way find no owner and are dropped.
    alive_ = std::make_shared<int>(0);
    host_.clear();
    port_.clear();
    ticketUrl_.clear();
    serverId_.clear();
}

void LoginManager::setServers() {
    const std::string file = !options_.serverListFile.empty()
                                 ? options_.serverListFile
                                 : platform::fileUtils().writablePath() + "serverList.json";
    std::optional<platform::Json> list;
    if (platform::isFile(file)) {
        std::optional<std::string> text = platform::readFile(file);
        if (!text || text->empty())
            platform::log("[ 区服描述文件不存在1 ]");
        else
            list = serverlist::parseServerList(*text, "serverList.json");
    } else {
        platform::log("[ 区服描述文件不存在2 ]");
    }
    // Desktop builds fall back to the built-in test servers whether the file is absent, empty or
    // does not parse. Phone builds have no fallback, so servers_ stays unset and getServers()
    // returns null.
    if (!list && !options_.phone) list = config::GAME_TEST_SERVERS();
    if (!list || !list->is_array()) {
        if (options_.phone) platform::log("[ 文件没解析出来 ]");
        return;
    }
    std::vector<ServerEntry> entries;
    for (const auto& r : *list)
        if (r.is_object()) entries.push_back(ServerEntry::fromJson(r));
    // Filled once, from the constructor, so the entry pointers handed out by getServerById hold
    // for the manager's life. An empty array still counts as a loaded list.
    servers_ = std::move(entries);
}

// The override is read here once for phone builds, so a later setWebOverride does not reach an
// existing phone manager; the desktop address is read again for each ticket URL.
void LoginManager::setCenterUrl() {
    if (!options_.phone) return;
    const std::string base = !webOverride().empty() ? webOverride()
                             : options_.platform   ? withoutSlash(options_.platform->getCenterUrl())
                                                   : std::string();
    centerBase_ = base + "/";
}

platform::Json LoginManager::getRecommendServer() const {
    if (!servers_ || servers_->empty()) return -1;
    return servers_->back().id;
}

// Compares as numbers, so 7, 7.0 and "7" find the same entry; of duplicate ids the first in the
// list wins.
const ServerEntry* LoginManager::getServerById(const platform::Json& id) const {
    if (!servers_) return nullptr;
    const std::optional<double> want = numberOf(id);
    // Two empty optionals compare equal, so without this an unreadable id would match the first
    // entry whose own id is unreadable.
    if (!want) return nullptr;
    for (const auto& e : *servers_)
        if (e.idNumber() == want) return &e;
    return nullptr;
}

std::string LoginManager::getServerNameById(const platform::Json& id) const {
    const ServerEntry* e = getServerById(id);
    return e ? e->name : "无区服信息";
}

void LoginManager::error(std::optional<int> code, const std::string& text) {
    platform::log("login: {} ({})", text, code ? std::to_string(*code) : "none");
    if (onError_) onError_(code, text);
}

void LoginManager::progress(int code, const std::string& text) {
    if (onProgress_) onProgress_(code, text);
}

void LoginManager::setIpAndPort(std::string host, std::string port) {
    host_ = std::move(host);
    port_ = std::move(port);
}

// Both forms must already contain a "?", because refreshLoginData appends its time with "&".
std::string LoginManager::buildTicketUrl(const ServerEntry& entry) const {
    const game::Vars& v = game::vars();
    if (options_.phone) {
        const PlatformManager* pm = options_.platform;
        std::string q = platform::buildQuery({{"token", v.mToken},
                                              {"serverId", entry.idText()},
                                              {"platformid", std::to_string(pm ? pm->getPlatformId() : 888)},
                                              {"deviceId", pm ? pm->getDeviceId() : std::string()}});
        // loginKey is joined by hand outside buildQuery, so it is encoded here.
        return centerBase_ + "notifyLogin?loginKey=" + platform::urlEncode(v.mAccount) + "&" + q;
    }
    const std::string base = !webOverride().empty() ? webOverride() : "http://" + config::vars().DEBUG_IP;
    // The default account is written to the shared game vars, not just to the URL, and must be
    // there before the query is built.
    if (game::vars().mAccount.empty()) game::vars().mAccount = "t1";
    return base + "/app/cklogin.php?&" +
           platform::buildQuery({{"uname", game::vars().mAccount},
                                 {"channelId", "0"},
                                 {"deviceId", "windows_test"},
                                 {"time", std::to_string(wallSeconds())},
                                 {"sign", options_.deskSign},
                                 {"isAdult", "1"},
                                 {"onlineip", "127.0.0.1"}});
}

void LoginManager::selectServer(const platform::Json& id, ErrorFn onError, ProgressFn onProgress,
                                SuccessFn onSuccess) {
    // An omitted callback leaves the one from an earlier call in place, so a repeat selection may
    // pass the id alone.
    if (onError) onError_ = std::move(onError);
    if (onProgress) onProgress_ = std::move(onProgress);
    if (onSuccess) onSuccess_ = std::move(onSuccess);
    const ServerEntry* entry = getServerById(id);
    if (!entry) {
        error(-3, "未找到该服信息,请重新选服。");
        return;
    }
    if (entry->status == 4) {
        error(-1, "服务器维护中,请稍后进入。");
        return;
    }
    if (entry->status == 5) {
        error(-2, "尚未到开区时间,请稍后进入。");
        return;
    }
    // Only 1 to 3 go on; any other status returns here with the game vars, the address and the
    // saved choice unchanged.
    if (entry->status < 1 || entry->status > 3) return;

    game::Vars& v = game::vars();
    v.mServerID = entry->idText();
    v.mServerIndex = entry->raw.contains("showid") ? entry->showid : 1;
    v.mServerName = entry->name;
    std::string host, port;
    // "host:8001:x" gives host "host" and port "8001". Without a colon the port stays empty, and
    // doConnect refuses it.
    if (auto colon = entry->socket.find(':'); colon != std::string::npos) {
        host = entry->socket.substr(0, colon);
        port = entry->socket.substr(colon + 1);
        if (auto more = port.find(':'); more != std::string::npos) port.resize(more);
    } else {
        host = entry->socket;
    }
    v.mServerIP = host;
    v.mServerPort = port;
    // Against a local web stand-in the gift-code page is the stand-in's, like the ticket.
    v.mGiftUrl = webOverride().empty() ? entry->giftUrl : webOverride() + "/app/actgift.php";
    v.mRenameUrl = entry->renameUrl;
    v.mLoginUrl = entry->loginCallback;
    serverId_ = entry->idText();
    setLoginUrl(buildTicketUrl(*entry));
    setIpAndPort(host, port);
    // Saved before the connection is tried, so the choice is remembered even if the login then
    // fails. The id keeps its JSON type.
    if (UserConfig* conf = UserConfig::current()) {
        conf->Data()["LastServer"] = entry->id;
        conf->Data()["LastServerName"] = entry->name;
        conf->save();
    }
    doConnect();
}

void LoginManager::doConnect() {
    progress(1, "连接服务器...");
    int port = 0;
    // The whole text must be a port from 1 to 65535: "8001" passes, while "8001x", " 8001", "0"
    // and "70000" are refused.
    const auto [p, ec] = std::from_chars(port_.data(), port_.data() + port_.size(), port);
    if (host_.empty() || port_.empty() || ec != std::errc() || p != port_.data() + port_.size() || port <= 0 ||
        port > 65535) {
        error(-1, "无法连接到服务器。");
        return;
    }
    // client() also renews the subscription after a rebuild, so the events of this connect arrive
    // here.
    if (NetClient* n = client()) n->connect(host_, port);
    else error(-1, "无法连接到服务器。");
}

void LoginManager::refreshLoginData() {
    progress(1, "获取用户...");
    if (ticketUrl_.empty()) {
        error(-99, "连接失败");
        return;
    }
    // The time goes on a copy; ticketUrl_ stays as it was, so repeated requests do not pile up
    // parameters.
    const std::string url = ticketUrl_ + "&tempostime=" + std::to_string(wallSeconds());
    // A newer request replaces the pending one, so one ticket answer at most is awaited.
    if (request_) platform::httpClient().cancel(request_);
    platform::HttpRequest req;
    req.url = url;
    req.timeoutMs = kHttpTimeoutMs;
    std::weak_ptr<int> alive = alive_;
    request_ = platform::httpClient().send(
        std::move(req),
        [this, alive](const platform::HttpResponse& r) {
            // Must come before any member is touched, since this may already be gone.
            if (alive.expired()) return;
            request_ = 0;
            handleTicketReply(r.status, r.body, r.timedOut);
        },
        alive_);
}

void LoginManager::handleTicketReply(int status, const std::string& body, bool timedOut) {
    if (timedOut || status != 200) {
        error(-99, "连接失败");
        return;
    }
    if (body.empty()) {
        error(-100, "服务器无响应");
        return;
    }
    // The JSON reader decodes escapes itself: backslashes stay as they came.
    std::optional<platform::Json> reply = util::decode(body);
    if (!reply || !reply->is_object()) {
        error(-15, "数据校验失败[-15]");
        return;
    }
    const platform::Json code = reply->contains("error_code") ? (*reply)["error_code"] : platform::Json();
    // Success is the text "1". A numeric 1 does not match and ends in the general failure below
    // with code 1.
    if (code.is_string() && code.get<std::string>() == "1") {
        game::Vars& v = game::vars();
        const std::string ticket = textField(*reply, "ticket");
        v.mTicket = ticket;
        // The account changes only when the reply names one.
        if (reply->contains("username")) v.mAccount = textField(*reply, "username");
        if (NetClient* n = client()) n->Authenticate(101, ticket, 0, 11);
        else error(-1, "与服务器链接失败。");
        return;
    }
    if (code.is_string() && code.get<std::string>() == "-15") {
        error(-15, "无进入区服权限,请联系客服[-15]");
        return;
    }
    // "-7" is reported with code -7 and "[-7]", "abc" without a code and "[abc]", and a missing
    // error_code without a code and "[null]".
    const std::optional<double> n = numberOf(code);
    const std::string shown = code.is_null() ? "null" : textOf(code);
    error(n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt, "登录验证失败[" + shown + "]");
}

void LoginManager::onAuthenticate(const platform::Json& result) {
    const std::optional<double> n = numberOf(result);
    // The -1 only fills in for an unreadable result and is never reported: the last call then
    // passes no code.
    const int r = n ? static_cast<int>(*n) : -1;
    if (n && r == 100) {
        if (onSuccess_) onSuccess_();
        return;
    }
    static const std::pair<int, const char*> texts[] = {
        {101, "验证失败 系统错误,请重新登录"}, {102, "验证失败 会话编号错误,请重新登录"},
        {103, "验证失败 请求信息错误,请重新登录"}, {104, "验证失败 认证类型错误,请重新登录"},
        {105, "验证失败 会话过期,请重新登录"},   {1, "TICKET验证错误"}};
    // A number outside the table, such as 106, gets the general text below but keeps its code.
    if (n) {
        for (const auto& [c, t] : texts)
            if (c == r) {
                error(r, t);
                return;
            }
    }
    error(n ? std::optional<int>(r) : std::nullopt, "验证失败 系统错误");
}
