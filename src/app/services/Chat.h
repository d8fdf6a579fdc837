#pragma once

#include <string>

// What the chat offers to links: the player menus of the chat window and the mini chat, and the
// playback of voice messages.
namespace services {

// The player action menu of a chat screen (the chat window, the mini chat).
class ChatPlayerMenu {
public:
    virtual ~ChatPlayerMenu() = default;
    virtual void openOperate(const std::string& player) = 0;
};

class Chat {
public:
    virtual ~Chat() = default;
    // The player action menu of the open chat window (a console line while it is not open).
    virtual void openChatOperate(const std::string& player);
    // The player action menu of the mini chat (a console line while it is not loaded).
    virtual void openMiniChatOperate(const std::string& player);
    // Plays a voice message through the voice SDK (phones only).
    virtual void playAudioRecord(const std::string& url);
};

// The provider in the live session (services::Provided), else the session's own.
Chat& chat();

}  // namespace services
