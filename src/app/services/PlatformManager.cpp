#include "app/services/PlatformManager.h"

#include <charconv>
#include <vector>

#include "app/config.h"
#include "platform/Log.h"

namespace services {

namespace {
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        out.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

void callIfSet(const PlatformManager::Callback& cb) {
    if (cb) cb();
}
}  // namespace

PlatformManager::PlatformManager(std::unique_ptr<NativeBridge> bridge) : bridge_(std::move(bridge)) {}

void PlatformManager::init() {
    if (!bridge_) return;
    bridge_->setListener([this](std::string_view message) { onMessage(message); });
}

std::optional<std::string> PlatformManager::getVersion() {
    if (!bridge_) return std::nullopt;
    platform::Json req{{"func", "getVersion"}};
    if (auto v = bridge_->call(req)) return v;
    return version_;
}

void PlatformManager::doSdkLogin() {
    if (!bridge_) return;
    bridge_->call(platform::Json{{"func", "login"}});
}

void PlatformManager::onMessage(std::string_view message) {
    auto f = splitFields(message);
    std::string_view kind = f[0];
    if (kind == "onInit") {
        // The twelfth field carries the test-channel number.
        if (f.size() >= 12) {
            int n = 0;
            auto [end, ec] = std::from_chars(f[11].data(), f[11].data() + f[11].size(), n);
            if (ec == std::errc() && end == f[11].data() + f[11].size())
                config::vars().IS_DEBUG_PLATFORM = n;
            else
                platform::log("platform: onInit test-channel field '{}' is not a number", f[11]);
        }
        callIfSet(init_);
        if (config::vars().IS_DEBUG_PLATFORM > 0) callIfSet(testLogin_);
    } else if (kind == "onLogin") {
        account_ = f.size() > 1 ? std::string(f[1]) : std::string();
        token_ = f.size() > 2 ? std::string(f[2]) : std::string();
        callIfSet(login_);
    } else if (kind == "onLogout") {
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
