/*
 * Drives voice messages through the phone bridge: logs in to the voice SDK, mutes the game while
 * recording or playing, and sends a finished recording to the chat of its channel. init() comes
 * first, because it registers onRecordFinished as the callback that receives the recording.
 * Recording and playback do nothing when no bridge is present.
 */
#include "app/manager/VoiceManager.h"

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/services/Native.h"
#include "app/manager/Audio.h"
#include "app/session/Live.h"
#include "platform/Log.h"

namespace {

// The voice entries run for the screens and the bridge's answers, outside any owner.
PlatformManager* bridge() {
    PlatformManager* pm = util::live::platformManager();
    return pm && pm->present() ? pm : nullptr;
}

}  // namespace

bool VoiceManager::checkPlatform() { return bridge() != nullptr; }

bool VoiceManager::init() {
    PlatformManager* pm = bridge();
    if (!pm) return false;
    game::Vars& v = game::vars();
    std::string nickname;
    if (services::Avatar* avatar = util::live::mainAvatar()) nickname = avatar->textAttr(Const::net_name);
    // A new server, account or role since the last login needs a login of its own.
    const std::string key = v.mServerID + '\n' + v.mAccount + '\n' + nickname;
    // Without a main avatar the nickname in the key is empty, so init() logs in again once a named
    // role is there.
    if (!v.isKwSDKLogin || v.kwLoginKey != key) {
        pm->doKwSDKLogin(v.mServerID, v.mAccount, nickname);
        pm->setKwSDKStopAudioRecordCallback(&VoiceManager::onRecordFinished);
        pm->setKwSDKNotifyPlayNextVoice([] {});
        // Login state lives in the shared game variables, so another VoiceManager instance does
        // not repeat the login.
        v.isKwSDKLogin = true;
        v.kwLoginKey = key;
    }
    return true;
}

void VoiceManager::startAudioRecord(int channel) {
    PlatformManager* pm = bridge();
    if (!pm) return;
    util::muteAudioGame(true);
    start_ = game::getTime();
    pm->doKwSDKStartAudioRecord(channel);
}

void VoiceManager::stopAudioRecord() {
    PlatformManager* pm = bridge();
    if (!pm) return;
    // Comes before the start_ test, so a stop without a recording still brings the game's sound
    // back.
    util::muteAudioGame(false);
    if (!start_) return;
    const int64_t held = game::getTime() - *start_;
    start_.reset();
    // A hold of 1499 is cancelled, one of 1500 is finished normally.
    if (held < kMinHoldMs)
        pm->doKwSDKCancelAudioRecord();
    else
        pm->doKwSDKStopAudioRecord();
}

void VoiceManager::cancelAudioRecord() {
    PlatformManager* pm = bridge();
    if (!pm) return;
    util::muteAudioGame(false);
    // Cleared so that a stop arriving after the cancel only unmutes and makes no second call to
    // the SDK.
    start_.reset();
    pm->doKwSDKCancelAudioRecord();
}

void VoiceManager::playAudioRecord(const std::string& url) {
    PlatformManager* pm = bridge();
    if (!pm) return;
    util::muteAudioGame(true);
    pm->doKwSDKPlayAudioRecord(0, url);
}

void VoiceManager::onRecordFinished(const std::string& text, const std::string& url, int64_t duration, int channel) {
    NetClient* net = util::live::netClient();
    // The url doubles as a status here: this value brings up the notice, and no chat message is
    // sent.
    if (url == kNoVoice) {
        if (net) net->alertLocalMsg(kTooShort, "alert");
        return;
    }
    std::string msg = text;
    // The placeholder is replaced only when there is a url to go with it; with an empty url the
    // text stays as it came.
    if (!url.empty() && msg == kUnrecognised) msg = kUnrecognisedText;
    if (!net) {
        platform::log("voice: no network client for the message of channel {}", channel);
        return;
    }
    const int len = static_cast<int>(duration);
    switch (channel) {
    case Const::CHANNEL_SYSTEM_WILDCARD: net->NormalChat(msg, url, len); break;
    case Const::CHANNEL_WORLD_WILDCARD: net->WorldChat(msg, url, len); break;
    case Const::CHANNEL_GUILD_WILDCARD: net->GuildChat(msg, url, len); break;
    case Const::CHANNEL_GROUP_WILDCARD: net->GroupChat(msg, url, len); break;
    default: break;  // the master channel and unknown codes have no chat request
    }
}
