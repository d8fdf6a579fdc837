#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Node.h"
#include "engine/ui/Widget.h"

// The player action menu: eight actions on another player (view equipment, friend, rival, block,
// trade, private chat, team, guild) on a box of buttons. The target frame and the mini chat each
// carry one copy; what differs between the two copies is the data of PlayerMenuCopy.
//
//   auto menu = PlayerMenu::create(box, PlayerMenuCopy::targetFrame());
//   menu->bind(name, actorId);        // the target frame, when it builds its player box
//   menu->bindToggle(btnOperate);     // "btn_operate" toggles, a tap elsewhere hides
//
//   auto chat = PlayerMenu::create(box, PlayerMenuCopy::miniChat());
//   chat->open(name);                 // openOperate(name) of the mini chat
struct PlayerMenuCopy {
    // Entries other than view equipment and private chat play the click sound.
    bool clickSound = false;
    // The own name is refused with a prompt per entry.
    bool refuseOwnName = false;
    // View equipment closes the chat window first and opens the own role sheet for the own name.
    bool viewFromChat = false;
    // Sending a trade invitation prompts "交易请求已发送,请稍候".
    bool tradeSentPrompt = false;
    // Private chat opens the chat window with {type "private"} (else without data, then switches
    // it to the private channel).
    bool privateChatByOpenData = true;
    // The colour of the guild link in the invitation.
    std::string guildColour = "#ff0000";
    // The target's team record is found by the bound actor id (else by name among the players in view).
    bool teamByActorId = true;

    static PlayerMenuCopy targetFrame();
    static PlayerMenuCopy miniChat();
};

class PlayerMenu : public std::enable_shared_from_this<PlayerMenu> {
public:
    // What the menu reads of the own role (the main role's name and guild by default); tests
    // replace them.
    struct Own {
        std::function<std::string()> name;
        std::function<std::string()> guild;
    };
    static Own& own();

    static std::shared_ptr<PlayerMenu> create(engine::ui::Widget* box, PlayerMenuCopy copy);

    // Binds the entries to a target: the name and, for the target frame, the actor id.
    void bind(const std::string& name, uint32_t actorId = 0);
    // Shows the menu for a name and binds it ("txt_friendname" shows the name); nothing for an
    // empty name.
    void open(const std::string& name);
    void show();
    void hide();
    void toggle();
    bool isShown() const;
    // The target frame's opening and closing: the button toggles, a tap anywhere else hides.
    void bindToggle(engine::ui::Widget* button);

    const std::string& targetName() const { return name_; }
    uint32_t targetId() const { return actorId_; }

    // The entries.
    void checkEquip();
    void addRelation(int relation);  // 100 friend, 50 rival, 20 blocked
    void applyTrade();
    void privateChat();
    void inviteGroup();
    void inviteGuild();

    // The guild invitation text for a guild name, with a link in the colour given; every "@" goes
    // with what follows it up to the last ":" before the next ">".
    static std::string guildInvitation(const std::string& guild, const std::string& colour);

private:
    PlayerMenu(engine::ui::Widget* box, PlayerMenuCopy copy);
    void wire();
    void sound() const;
    // The prompt for the own name, when this copy refuses it; true when refused.
    bool refusedOwn(const char* prompt) const;

    engine::WeakRef<engine::ui::Widget> box_;
    PlayerMenuCopy copy_;
    std::string name_;
    uint32_t actorId_ = 0;
};
