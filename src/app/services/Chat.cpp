/*
 * Passes player-menu requests to whichever chat screen is live at the moment of the call; without
 * one, the request ends in a log line and is not kept for later.
 */
#include "app/services/Chat.h"

#include "app/manager/VoiceManager.h"
#include "app/panels/main/Layer_minichat.h"
#include "app/panels/social/Panel_chat.h"
#include "app/services/Provided.h"
#include "platform/Log.h"

namespace services {

void Chat::openChatOperate(const std::string& player) {
    if (Panel_chat* chat = Panel_chat::live()) chat->openOperate(player);
    else platform::log("chat window: not open, no player menu for {}", player);
}

void Chat::openMiniChatOperate(const std::string& player) {
    if (Layer_minichat* chat = Layer_minichat::live()) chat->openOperate(player);
    else platform::log("mini chat: not loaded, no player menu for {}", player);
}

void Chat::playAudioRecord(const std::string& url) { VoiceManager::playAudioRecord(url); }

Chat& chat() {
    static Chat session;
    // Looked up on every call, so a provider that appears later takes over from the session's own
    // object.
    if (Chat* c = live<Chat>()) return *c;
    return session;
}

}  // namespace services
