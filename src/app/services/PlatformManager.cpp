/*
 * Carries traffic both ways between the native platform bridge and the application object.
 * Outgoing requests are JSON objects whose "func" field names the operation, and without a bridge
 * they do nothing. Incoming text is split into fields, the first of which picks the branch in
 * onMessage; data is stored first and the matching callback runs after it. Messages reach that
 * code through the listener set by init, so callbacks should be in place before then.
 */
#include "app/services/PlatformManager.h"

#include <charconv>
#include <string>
#include <vector>

#include "app/config.h"
#include "platform/Log.h"

namespace services {

namespace {
void callIfSet(const PlatformManager::Callback& cb) {
    if (cb) cb();
}
}  // namespace

PlatformManager::PlatformManager(std::shared_ptr<platform::PlatformBridge> bridge)
    : bridge_(std::move(bridge)) {}

PlatformManager::~PlatformManager() {
    // The bridge may outlive us: leave it no listener that points here.
    if (bridge_) bridge_->setListener(nullptr);
}

void PlatformManager::init() {
    if (!bridge_) return;
    // The listener captures this, which is why the class cannot be copied and the destructor
    // clears the listener.
    bridge_->setListener([this](const std::string& message) { onMessage(message); });
}

std::optional<std::string> PlatformManager::getVersion() {
    if (!bridge_) return std::nullopt;
    return bridge_->getVersion();
}

void PlatformManager::doSdkLogin() {
    if (!bridge_) return;
    bridge_->call(platform::Json{{"func", "login"}});
}

void PlatformManager::doQXSDKSubmitExtendDataExtend(int kind, const RoleReport& role) {
    if (!bridge_) return;
    bridge_->call(platform::Json{{"func", "submitExtendDataExtend"},
                                 {"subType", kind},
                                 {"roleId", role.roleId},
                                 {"roleKey", role.roleKey},
                                 {"roleName", role.roleName},
                                 {"roleLevel", role.level},
                                 {"createTime", role.createTime},
                                 // A role that never levelled reports its creation time.
                                 {"levelUpTime", role.levelUpTime != 0 ? role.levelUpTime : role.createTime},
                                 {"serverId", role.serverId},
                                 {"serverIndex", role.serverIndex},
                                 {"serverName", role.serverName},
                                 {"vipLevel", role.vipLevel}});
}

void PlatformManager::onMessage(std::string_view message) {
    const std::vector<std::string> f = platform::splitBridgeMessage(message);
    const std::string kind = f.empty() ? std::string() : f[0];
    if (kind == "onInit") {
        // The twelfth field carries the test-channel number.
        if (f.size() >= 12) {
            int n = 0;
            // The whole field must be a number: "3" stores 3, while "3x" stops before the end and
            // an empty field fails to parse, so both are logged and the earlier value stays.
            auto [end, ec] = std::from_chars(f[11].data(), f[11].data() + f[11].size(), n);
            if (ec == std::errc() && end == f[11].data() + f[11].size())
                config::vars().IS_DEBUG_PLATFORM = n;
            else
                platform::log("platform: onInit test-channel field '{}' is not a number", f[11]);
        }
        callIfSet(init_);
        // Tested after the init callback, on the stored value, so an onInit with fewer than twelve
        // fields still follows the number set earlier.
        if (config::vars().IS_DEBUG_PLATFORM > 0) callIfSet(testLogin_);
    } else if (kind == "onLogin") {
        // Both values are set before the callback so that it can read them through the getters. A
        // missing field clears the old value instead of keeping it.
        account_ = f.size() > 1 ? std::string(f[1]) : std::string();
        token_ = f.size() > 2 ? std::string(f[2]) : std::string();
        callIfSet(login_);
    } else if (kind == "onLogout") {
        // The application's callback runs first, then the bridge is told to log out; "onRelogin"
        // runs the same callback but sends nothing back.
        callIfSet(logout_);
        if (bridge_) bridge_->call(platform::Json{{"func", "logout"}});
    } else if (kind == "onRelogin") {
        callIfSet(logout_);
    } else if (kind == "onEnterWaiting") {
        callIfSet(enterWaiting_);
    } else if (kind == "onSessionInvalid") {
        callIfSet(sessionInvalid_);
    } else {
        platform::log("platform: unknown bridge message '{}'", kind);
    }
}

}  // namespace services
