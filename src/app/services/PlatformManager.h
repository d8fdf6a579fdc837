#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace services {

// The phone's native bridge as the platform manager talks to it: calls go out as one JSON text
// with "func", messages come back as texts of "|"-separated fields, the first naming the message.
class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    // The answer text of a call, or nothing when the call failed.
    virtual std::optional<std::string> call(const platform::Json& request) = 0;
    virtual void setListener(std::function<void(std::string_view message)> listener) = 0;
};

// The platform bridge module of phones: stores the six callbacks of the application object and
// calls them on the bridge's messages; keeps the account, token and centre address it reports.
class PlatformManager {
public:
    using Callback = std::function<void()>;

    explicit PlatformManager(std::unique_ptr<NativeBridge> bridge);

    void setSDKSessionInvalid(Callback cb) { sessionInvalid_ = std::move(cb); }
    void setSDKEnterWaitingScene(Callback cb) { enterWaiting_ = std::move(cb); }
    void setSDKLoginCallBack(Callback cb) { login_ = std::move(cb); }
    void setSDKLoginOutCallBack(Callback cb) { logout_ = std::move(cb); }
    void setSDKInitCallBack(Callback cb) { init_ = std::move(cb); }
    void setTestLoginCallBack(Callback cb) { testLogin_ = std::move(cb); }

    // Registers the message listener with the bridge.
    void init();
    // The app's version name, or nothing when the bridge call fails.
    std::optional<std::string> getVersion();
    const std::string& getAccount() const { return account_; }
    const std::string& getToken() const { return token_; }
    const std::string& getCenterUrl() const { return centerUrl_; }
    // Asks the channel SDK to log in; the answer arrives later as "onLogin".
    void doSdkLogin();

    // One message from the native side.
    void onMessage(std::string_view message);

private:
    std::unique_ptr<NativeBridge> bridge_;
    Callback sessionInvalid_, enterWaiting_, login_, logout_, init_, testLogin_;
    std::string account_, token_, centerUrl_;
    std::optional<std::string> version_;
};

}  // namespace services
