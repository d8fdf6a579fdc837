#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

class NetClient;
class ListenerGroup;
class PlatformManager;
class Session;

// One entry of the server list; `raw` keeps the record as read.
struct ServerEntry {
    platform::Json id;  // a number or a numeric text; compared as a number
    int showid = 1;
    std::string name;
    std::string socket;  // "host:port"
    int status = 0;      // 1 normal, 2 crowded, 3 full, 4 maintenance, 5 not yet open
    std::string giftUrl, renameUrl, loginCallback;
    platform::Json raw;

    // The id as a number, when it reads as one.
    std::optional<double> idNumber() const;
    // The id as it is written ("7" for 7 and "7").
    std::string idText() const;
    static ServerEntry fromJson(const platform::Json& record);
};

// The login handshake for one server of the list: socket connect, then the ticket from the centre
// server over HTTP, then the socket's authentication with the ticket. Every outcome goes to the
// caller's callbacks in words; the manager shows nothing itself. The server selection owns one
// instance for its life; after destroy() (or destruction) nothing reaches the callbacks. The
// network client is the live session's at each call (the one given at creation when no session
// is live, while it lasts), so a rebuilt client is taken up and a freed one never reached.
class LoginManager {
public:
    using ErrorFn = std::function<void(std::optional<int> code, const std::string& text)>;
    using ProgressFn = std::function<void(int code, const std::string& text)>;
    using SuccessFn = std::function<void()>;

    // Every web request of the handshake gives up after this long and reports "连接失败".
    static constexpr int64_t kHttpTimeoutMs = 15000;

    struct Options {
        bool phone = false;            // phone builds: server list file only, centre-server ticket
        PlatformManager* platform = nullptr;
        // The session whose network client of the moment the manager uses (it rebuilds the
        // client on every reload); none: the client it was given.
        std::weak_ptr<Session> session;
        std::string serverListFile;    // "" : the writable folder's "serverList.json"
        std::string deskSign = "qubo";  // the desktop test signature
    };

    LoginManager(NetClient& net, Options options);
    // The network client, and its session's platform bridge module and build kind.
    static std::unique_ptr<LoginManager> create(NetClient& net);
    ~LoginManager();
    LoginManager(const LoginManager&) = delete;
    LoginManager& operator=(const LoginManager&) = delete;

    void destroy();

    // The list loaded at creation; null when none could be loaded.
    const std::vector<ServerEntry>* getServers() const { return servers_ ? &*servers_ : nullptr; }
    // The id of the last entry, or -1.
    platform::Json getRecommendServer() const;
    const ServerEntry* getServerById(const platform::Json& id) const;
    std::string getServerNameById(const platform::Json& id) const;

    void selectServer(const platform::Json& id, ErrorFn onError = {}, ProgressFn onProgress = {},
                      SuccessFn onSuccess = {});
    void doConnect();
    void refreshLoginData();
    void setIpAndPort(std::string host, std::string port);
    void setLoginUrl(std::string url) { ticketUrl_ = std::move(url); }
    const std::string& ticketUrl() const { return ticketUrl_; }

    // Replaces the web address of the ticket request on every build (the --web flag): the
    // centre server on phones, the desktop login host's base on the desktop build. "" drops it.
    static void setWebOverride(std::string baseUrl);
    static const std::string& webOverride();

    // Turns a centre-server reply into its outcome (exposed for the reply table's tests).
    void handleTicketReply(int status, const std::string& body, bool timedOut);

private:
    void setServers();
    void setCenterUrl();
    std::string buildTicketUrl(const ServerEntry& entry) const;
    void error(std::optional<int> code, const std::string& text);
    void progress(int code, const std::string& text);
    void onAuthenticate(const platform::Json& result);
    // The network client now, subscribed to; null (and a console line) when there is none.
    NetClient* client();
    void subscribe(NetClient& net);

    NetClient* given_;
    std::weak_ptr<void> givenAlive_;
    NetClient* subscribed_ = nullptr;
    std::weak_ptr<void> subscribedAlive_;
    Options options_;
    std::unique_ptr<ListenerGroup> listeners_;
    std::optional<std::vector<ServerEntry>> servers_;
    std::string centerBase_;
    std::string host_, port_, ticketUrl_, serverId_;
    ErrorFn onError_;
    ProgressFn onProgress_;
    SuccessFn onSuccess_;
    uint64_t request_ = 0;
    // Web answers are tied to this: one that arrives after the manager went is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
