#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/PlatformBridge.h"

namespace services {

// The platform bridge module of phones: stores the six callbacks of the application object and
// calls them on the bridge's messages; keeps the account, token and centre address it reports.
class PlatformManager {
public:
    using Callback = std::function<void()>;

    // The bridge outlives the manager (the client's bridge, or a test's).
    explicit PlatformManager(std::shared_ptr<platform::PlatformBridge> bridge);
    ~PlatformManager();
    PlatformManager(const PlatformManager&) = delete;
    PlatformManager& operator=(const PlatformManager&) = delete;

    void setSDKSessionInvalid(Callback cb) { sessionInvalid_ = std::move(cb); }
    void setSDKEnterWaitingScene(Callback cb) { enterWaiting_ = std::move(cb); }
    void setSDKLoginCallBack(Callback cb) { login_ = std::move(cb); }
    void setSDKLoginOutCallBack(Callback cb) { logout_ = std::move(cb); }
    void setSDKInitCallBack(Callback cb) { init_ = std::move(cb); }
    void setTestLoginCallBack(Callback cb) { testLogin_ = std::move(cb); }

    // Registers the message listener with the bridge.
    void init();
    // The app's version name, or nothing when the bridge cannot tell.
    std::optional<std::string> getVersion();
    const std::string& getAccount() const { return account_; }
    const std::string& getToken() const { return token_; }
    const std::string& getCenterUrl() const { return centerUrl_; }
    // Asks the channel SDK to log in; the answer arrives later as "onLogin".
    void doSdkLogin();
    // Sends the role data report of that kind (Const::SDK_SUBMIT_QX_...) to the channel SDK.
    struct RoleReport {
        std::string roleId, roleKey, roleName;
        int level = 0;
        int64_t createTime = 0, levelUpTime = 0;
        std::string serverId;
        int serverIndex = 1;
        std::string serverName;
        int vipLevel = 0;
    };
    void doQXSDKSubmitExtendDataExtend(int kind, const RoleReport& role);

    // One message from the native side.
    void onMessage(std::string_view message);

private:
    std::shared_ptr<platform::PlatformBridge> bridge_;
    Callback sessionInvalid_, enterWaiting_, login_, logout_, init_, testLogin_;
    std::string account_, token_, centerUrl_;
};

}  // namespace services
