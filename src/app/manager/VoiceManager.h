#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Voice messages: the voice SDK's login, recordings and playback through the phone bridge's "Kw"
// calls, and a finished recording turned into a chat message of its channel. Silent on the
// desktop build. The chat screen makes one instance for recording; playback is static.
class VoiceManager {
public:
    static constexpr int64_t kMinHoldMs = 1500;
    static constexpr const char* kNoVoice = "novoice";
    static constexpr const char* kUnrecognised = "……";
    static constexpr const char* kUnrecognisedText = "[语音未识别]";
    static constexpr const char* kTooShort = "您说话的时间太短了，请重新输入语音！";

    // True when voice is available (a phone); logs in to the voice SDK when it has not yet for
    // this server, account and role.
    bool init();
    void startAudioRecord(int channel);
    void stopAudioRecord();
    void cancelAudioRecord();
    static void playAudioRecord(const std::string& url);
    static bool checkPlatform();

    // A finished recording ("onSendKwVoice"): the chat message of its channel, or the notice.
    static void onRecordFinished(const std::string& text, const std::string& url, int64_t duration, int channel);

private:
    std::optional<int64_t> start_;
};
