#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/PlatformBridge.h"

// The one module through which the client talks to the phone platform: the channel SDK (login,
// logout, payment, exit dialog, role data reports), the voice SDK and a few device queries. It
// exists on phone builds only (the desktop build has none and takes its own paths); it is not
// reloaded with the session, so what it learned lasts for the whole run.
class PlatformManager {
public:
    using Callback = std::function<void()>;
    // (recognised text, recording URL, duration in ms, channel)
    using VoiceCallback = std::function<void(const std::string&, const std::string&, int64_t, int)>;
    // Shows a text in a message box (the prompt manager's normal alert once it is loaded).
    using MessageBox = std::function<void(const std::string&)>;

    // The report kind sent before every payment, test channel or not.
    static constexpr int kPayReportKind = 999;
    // The report kind sent when the player enters a server.
    static constexpr int kEnterServerReportKind = 1;

    // The bridge outlives the manager (the client's bridge, or a test's). On iOS (ios) a few calls
    // take their own form: the pay fields, the voice channel as text, no restart, the battery.
    explicit PlatformManager(std::shared_ptr<platform::PlatformBridge> bridge, bool ios = false);
    ~PlatformManager();
    PlatformManager(const PlatformManager&) = delete;
    PlatformManager& operator=(const PlatformManager&) = delete;

    // Registers the message listener with the bridge ("setPlatfromListener").
    void init();
    // One message from the native side: fields separated by "|", the first naming it.
    void onMessage(std::string_view message);

    // --- callback setters: one function per slot, a later call replaces it ---
    void setSDKInitCallBack(Callback cb) { init_ = std::move(cb); }
    void setTestLoginCallBack(Callback cb) { testLogin_ = std::move(cb); }
    void setSDKLoginCallBack(Callback cb) { login_ = std::move(cb); }
    void setSDKLoginOutCallBack(Callback cb) { logout_ = std::move(cb); }
    void setSDKEnterWaitingScene(Callback cb) { enterWaiting_ = std::move(cb); }
    void setSDKSessionInvalid(Callback cb) { sessionInvalid_ = std::move(cb); }
    void setSDKPayCallBack(Callback cb) { pay_ = std::move(cb); }
    void setKwSDKStopAudioRecordCallback(VoiceCallback cb) { stopRecord_ = std::move(cb); }
    void setKwSDKNotifyPlayNextVoice(Callback cb) { playNext_ = std::move(cb); }
    void setKwSDKFinishPlayAudioRecordCallback(Callback cb) { finishPlay_ = std::move(cb); }
    void setMessageBox(MessageBox box) { messageBox_ = std::move(box); }

    // --- platform calls ---
    void doSdkLogin();
    void doSdkLogout();
    void doTestLogin(const std::string& account);
    void doSdkExit();
    // The role data report of that kind, filled from the session state `game`.
    void doQXSDKSubmitExtendDataExtend(int subType);
    // The report record as it is sent (without "func").
    static platform::Json roleReport(int subType);
    void doSdkPay(const std::string& name, const std::string& price, const std::string& number,
                  const std::string& sid, const std::string& accid);
    void doKwSDKLogin(const std::string& sid, const std::string& accid, const std::string& nickname);
    void doKwSDKStartAudioRecord(int channel);
    void doKwSDKStopAudioRecord();
    void doKwSDKCancelAudioRecord();
    void doKwSDKPlayAudioRecord(int channel, const std::string& url);
    void restartApp();

    // --- getters ---
    const std::string& getCenterUrl() const { return centerUrl_; }
    const std::string& getAccount() const { return account_; }
    const std::string& getToken() const { return token_; }
    int getPlatformId() const { return platformId_; }
    const std::string& getSku() const { return sku_; }
    const std::string& getDeviceId() const { return deviceId_; }
    const std::string& getDeviceType() const { return deviceType_; }
    const std::string& getDeviceVender() const { return deviceVendor_; }
    const std::string& getPlatform() const { return platform_; }
    const std::string& getDeviceOs() const { return deviceOs_; }
    const std::string& getVersionName() const { return versionName_; }
    const std::string& getVersionCode() const { return versionCode_; }
    // The stored network type; while none is known the platform is asked (0 when it cannot tell).
    int getNetworkType();
    // The stored battery level; while it is 0 the platform is asked.
    int getBatteryQuantity();
    // The app's version name, or nothing when the platform cannot tell.
    std::optional<std::string> getVersion();

    // The last voice message the platform reported.
    struct Voice {
        std::string url, text;
        int64_t duration = 0;
        int channel = 2;
    };
    const Voice& lastVoice() const { return voice_; }

    // True when the platform side is there (never on the desktop build).
    bool present() const { return bridge_ && bridge_->present(); }

private:
    void call(platform::Json record);

    std::shared_ptr<platform::PlatformBridge> bridge_;
    Callback init_, testLogin_, login_, logout_, enterWaiting_, sessionInvalid_, pay_, playNext_, finishPlay_;
    VoiceCallback stopRecord_;
    MessageBox messageBox_;

    std::string platform_;
    int platformId_ = 888;
    std::string sku_ = "WPQ";
    std::string deviceOs_, deviceVendor_, deviceId_, deviceType_;
    std::string centerUrl_;
    std::string versionName_, versionCode_;
    std::string account_, token_;
    int battery_ = 0;
    int networkType_ = 0;
    Voice voice_;
    bool ios_ = false;
};

// Role data reports go out only with a bridge and off the test channels.
bool shouldReportRoleData(const PlatformManager* pm);
// Sends the role data report of that kind through the bridge when reports go out.
void reportRoleData(PlatformManager* pm, int kind);
