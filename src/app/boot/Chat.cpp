/*
 * Carries out chat requests against whatever is live at the moment of the call: player menus go to
 * an open screen, voice messages to the voice manager. A Chat provided through live takes
 * precedence over the built-in one.
 */
#include "app/services/Chat.h"

#include "app/manager/LayerManager.h"
#include "app/manager/VoiceManager.h"
#include "app/services/Provided.h"
#include "platform/Log.h"

namespace services {

namespace {
// The player menu of the open screen of that registry key, or null.
ChatPlayerMenu* openMenu(const std::string& key) {
    LayerManager* lm = LayerManager::current();
    // The cast gives null for a panel that is no ChatPlayerMenu, so that case ends in the same log
    // line as a closed screen.
    return lm && lm->isPanelOpened(key) ? dynamic_cast<ChatPlayerMenu*>(lm->getPanelByName(key)) : nullptr;
}
}  // namespace

void Chat::openChatOperate(const std::string& player) {
    if (ChatPlayerMenu* chat = openMenu("Panel_chat")) chat->openOperate(player);
    else platform::log("chat window: not open, no player menu for {}", player);
}

void Chat::openMiniChatOperate(const std::string& player) {
    if (ChatPlayerMenu* chat = openMenu("minichat")) chat->openOperate(player);
    else platform::log("mini chat: not loaded, no player menu for {}", player);
}

void Chat::playAudioRecord(const std::string& url) { VoiceManager::playAudioRecord(url); }

Chat& chat() {
    static Chat session;
    if (Chat* c = live<Chat>()) return *c;
    return session;
}

}  // namespace services
