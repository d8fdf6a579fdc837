/*
 * Carries requests from the client to the phone's native side and the native side's messages back.
 * The do... methods build a JSON record whose "func" names the request, and call hands it to the
 * bridge, or drops it when there is none. After init, messages arrive in onMessage, which splits
 * them, stores their fields for the getters and then runs the callback set for that kind. A
 * callback must be set before its message comes, since nothing is replayed later.
 */
#include "app/manager/PlatformManager.h"

#include <charconv>
#include <string>
#include <vector>

#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/Audio.h"
#include "platform/Log.h"

namespace {

// Calling an empty std::function throws, so an unset slot is skipped here.
void callIfSet(const PlatformManager::Callback& cb) {
    if (cb) cb();
}

// A field that must be a number and does not read as one counts as absent.
std::optional<int64_t> number(const std::string& text) {
    // The whole text must be one decimal integer: "12" and "-3" pass, while "12a", "+5", " 12" and
    // a value too large for 64 bits give nothing.
    int64_t n = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return n;
}

// Joins fields from up to but not including to, putting back the "|" the split removed: a, b, c
// with 1 and 3 gives "b|c". A start beyond the end gives an empty text.
std::string join(const std::vector<std::string>& f, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < f.size(); ++i) {
        if (i > from) out += '|';
        out += f[i];
    }
    return out;
}

}  // namespace

// Reads the flag that field 11 of onInit sets, so the answer can change when that message arrives.
bool shouldReportRoleData(const PlatformManager* pm) {
    return pm && pm->present() && config::vars().IS_DEBUG_PLATFORM == 0;
}

void reportRoleData(PlatformManager* pm, int kind) {
    if (shouldReportRoleData(pm)) pm->doQXSDKSubmitExtendDataExtend(kind);
}

PlatformManager::PlatformManager(std::shared_ptr<platform::PlatformBridge> bridge, bool ios)
    : bridge_(std::move(bridge)), ios_(ios) {}

PlatformManager::~PlatformManager() {
    // The bridge may outlive us: leave it no listener that points here.
    if (bridge_) bridge_->setListener(nullptr);
}

void PlatformManager::init() {
    if (!bridge_) return;
    bridge_->setListener([this](const std::string& message) { onMessage(message); });
}

void PlatformManager::call(platform::Json record) {
    if (!bridge_) return;
    bridge_->call(record);
}

// Values are stored before the callbacks run, so a callback already sees the new ones through the
// getters.
void PlatformManager::onMessage(std::string_view message) {
    const std::vector<std::string> f = platform::splitBridgeMessage(message);
    const std::string kind = f.empty() ? std::string() : f[0];
    auto has = [&](size_t i) { return i < f.size(); };
    if (kind == "onInit") {
        if (has(1)) platform_ = f[1];
        // A field that is missing or not a number leaves platformId_ as it was, 888 at first.
        if (has(2)) {
            if (auto n = number(f[2])) platformId_ = static_cast<int>(*n);
        }
        if (has(3)) sku_ = f[3];
        if (has(4)) deviceOs_ = f[4];
        if (has(5)) deviceVendor_ = f[5];
        if (has(6)) deviceId_ = f[6];
        if (has(7)) deviceType_ = f[7];
        if (has(8)) centerUrl_ = f[8];
        if (has(9)) versionName_ = f[9];
        if (has(10)) versionCode_ = f[10];
        // Must be read before the callbacks below, as the flag decides whether the test login
        // callback runs after the init one.
        if (has(11)) {
            if (auto n = number(f[11]))
                config::vars().IS_DEBUG_PLATFORM = static_cast<int>(*n);
            else
                platform::log("platform: onInit test-channel field '{}' is not a number", f[11]);
        }
        callIfSet(init_);
        if (config::vars().IS_DEBUG_PLATFORM > 0) callIfSet(testLogin_);
    } else if (kind == "onLogin") {
        // Unlike onInit, a missing field clears the old value, so an account never stays paired
        // with another login's token.
        account_ = has(1) ? f[1] : std::string();
        token_ = has(2) ? f[2] : std::string();
        callIfSet(login_);
    } else if (kind == "onLogout") {
        // The client's callback runs first, then the logout request goes to the native side.
        // onRelogin runs the same callback without that request.
        callIfSet(logout_);
        doSdkLogout();
    } else if (kind == "onRelogin") {
        callIfSet(logout_);
    } else if (kind == "onEnterWaiting") {
        callIfSet(enterWaiting_);
    } else if (kind == "onSessionInvalid") {
        callIfSet(sessionInvalid_);
    } else if (kind == "onPay") {
        callIfSet(pay_);
    } else if (kind == "onBattery") {
        if (has(1)) {
            if (auto n = number(f[1])) battery_ = static_cast<int>(*n);
        }
    } else if (kind == "onNetwork") {
        if (has(1)) {
            if (auto n = number(f[1])) networkType_ = static_cast<int>(*n);
        }
    } else if (kind == "onSendKwVoice") {
        // URL first, duration and channel last: whatever lies between is the recognised text, so
        // a "|" the speaker's words produced cannot shift the numbers. Every message stands on its
        // own: a field it lacks is empty, never the previous message's value.
        Voice v;
        const size_t m = f.size();  // fields including the name
        if (has(1)) v.url = f[1];
        // With five or more fields the last two are the numbers: in "onSendKwVoice|u|a|b|1200|2" m
        // is 6, the text is fields 2 and 3 joined as "a|b", the duration 1200 and the channel 2.
        // Shorter messages are read from the front and keep channel 2.
        if (m >= 5) {
            v.text = join(f, 2, m - 2);
            v.duration = number(f[m - 2]).value_or(0);
            v.channel = static_cast<int>(number(f[m - 1]).value_or(2));
        } else {
            if (has(2)) v.text = f[2];
            if (has(3)) v.duration = number(f[3]).value_or(0);
        }
        voice_ = v;
        // The strings are references into voice_, which the next voice message overwrites; a
        // callback that needs them later must copy them.
        if (stopRecord_) stopRecord_(voice_.text, voice_.url, voice_.duration, voice_.channel);
    } else if (kind == "onFinishPlay") {
        util::muteAudioGame(false);
        const std::optional<int64_t> result = has(1) ? number(f[1]) : std::nullopt;
        const std::string desc = join(f, 2, f.size());
        // The player is told only of a non-zero result that comes with a description. The
        // description is joined from all remaining fields, so a "|" inside it survives.
        if (result && *result != 0 && !desc.empty()) {
            const std::string text = "语音播放失败," + desc;
            if (messageBox_)
                messageBox_(text);
            else
                platform::log("platform: {}", text);
        }
        // Both run after a failed playback too, so a queue of voices goes on to its next one.
        callIfSet(playNext_);
        callIfSet(finishPlay_);
    } else if (kind == "onLoadServer" || kind == "onAnnc") {
        // Accepted; nothing of the client reads them.
    } else if (!kind.empty()) {
        platform::log("platform: unknown bridge message '{}'", kind);
    }
}

void PlatformManager::doSdkLogin() { call({{"func", "login"}}); }
void PlatformManager::doSdkLogout() { call({{"func", "logout"}}); }
void PlatformManager::doTestLogin(const std::string& account) { call({{"func", "testlogin"}, {"account", account}}); }
void PlatformManager::doSdkExit() { call({{"func", "showExit"}}); }

platform::Json PlatformManager::roleReport(int subType) {
    const game::Vars& v = game::vars();
    platform::Json r = platform::Json::object();
    r["subType"] = subType;
    // An empty id is sent as the number 0, not as an empty string; the role id below follows the
    // same rule.
    r["seedId"] = v.seedId.empty() ? platform::Json(0) : platform::Json(v.seedId);
    r["roleId"] = v.seedName.empty() ? platform::Json(0) : platform::Json(v.seedName);
    r["roleName"] = v.chrName;
    r["roleLevel"] = v.roleLevel;
    r["roleCreateTime"] = v.roleCreateTime;
    // A role that never levelled reports its creation time.
    r["roleLevelUpTime"] = v.roleLevelUpTime != 0 ? v.roleLevelUpTime : v.roleCreateTime;
    r["zoneId"] = v.mServerID;
    r["zoneIndex"] = v.mServerIndex.value_or(1);
    r["zoneName"] = v.mServerName;
    r["viplevel"] = v.viplevel;
    return r;
}

// Sends without asking shouldReportRoleData; callers that want that test go through
// reportRoleData.
void PlatformManager::doQXSDKSubmitExtendDataExtend(int subType) {
    platform::Json r = roleReport(subType);
    r["func"] = "submitExtendDataExtend";
    call(std::move(r));
}

void PlatformManager::doSdkPay(const std::string& name, const std::string& price, const std::string& number,
                               const std::string& sid, const std::string& accid) {
    // The report goes out before the pay request, and directly, so the test-channel check does not
    // hold it back.
    doQXSDKSubmitExtendDataExtend(kPayReportKind);
    platform::Json r{{"func", "pay"},     {"order", ""},         {"goodsname", name},
                     {"goodsprice", price}, {"goodsnumber", number}, {"serverid", sid}};
    // iOS takes the account under "uniquekey" and the server id a second time as "roleId";
    // elsewhere the account goes under "account".
    if (ios_) {
        r["uniquekey"] = accid;
        r["roleId"] = sid;
    } else {
        r["account"] = accid;
    }
    call(std::move(r));
}

void PlatformManager::doKwSDKLogin(const std::string& sid, const std::string& accid, const std::string& nickname) {
    call({{"func", "Kwlogin"}, {"serverid", sid}, {"account", accid}, {"nickname", nickname}});
}

void PlatformManager::doKwSDKStartAudioRecord(int channel) {
    platform::Json ch = ios_ ? platform::Json(std::to_string(channel)) : platform::Json(channel);
    call({{"func", "KwStartAudioRecord"}, {"channel", ch}});
}

void PlatformManager::doKwSDKStopAudioRecord() { call({{"func", "KwStopAudioRecord"}}); }
void PlatformManager::doKwSDKCancelAudioRecord() { call({{"func", "KwCancelAudioRecord"}}); }

void PlatformManager::doKwSDKPlayAudioRecord(int /*channel*/, const std::string& url) {
    // The channel is not part of the request.
    call({{"func", "KwPlayAudioRecord"}, {"url", url}});
}

void PlatformManager::restartApp() {
    if (bridge_ && !ios_) bridge_->restartApp();
}

// 0 stands for unknown. An answer from the bridge is stored, so later calls return it without
// asking again until an onNetwork message changes it.
int PlatformManager::getNetworkType() {
    if (networkType_ != 0) return networkType_;
    if (!bridge_) return 0;
    if (auto n = bridge_->getNetworkType()) networkType_ = *n;
    return networkType_;
}

// The bridge's answer is not stored here, so it is asked anew on each call until onBattery brings
// a non-zero level. Off iOS only that message supplies a level.
int PlatformManager::getBatteryQuantity() {
    if (battery_ != 0) return battery_;
    if (!bridge_ || !ios_) return 0;
    return bridge_->getBatteryQuantity().value_or(0);
}

std::optional<std::string> PlatformManager::getVersion() {
    if (!bridge_) return std::nullopt;
    return bridge_->getVersion();
}
