#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/ui/Widget.h"

// The player action menu: up to eight actions on another player (view equipment, friend, rival,
// block, trade, private chat, team, guild) on a carrier's box of buttons ("box_operate"). Every
// screen that lists players carries one; what differs between the carriers is the data of
// PlayerMenuCopy.
//
//   auto menu = PlayerMenu::create(box, PlayerMenuCopy::friends());
//   menu->open(record.name, 0, record.online_state != 0);   // a tapped row
//
//   auto frame = PlayerMenu::create(box, PlayerMenuCopy::targetFrame());
//   frame->bind(name, actorId);       // the target frame, when it builds its player box
//   frame->bindToggle(btnOperate);    // "btn_operate" toggles, a tap elsewhere hides
struct PlayerMenuCopy {
    enum class PrivateChat {
        OpenWithType,    // open Panel_chat with {type "private"}
        OpenThenSwitch,  // open Panel_chat, then call its privateChat
        SwitchTab,       // the carrier is the chat window: its private-tab handler
        OpenWithTarget,  // open Panel_chat with {type "private", target}; the partner is left to it
    };
    // The item buttons this carrier has, by node name; the others are not wired.
    std::vector<std::string> items{"btn_checkequip", "btn_addfriend",   "btn_addenemy",    "btn_shield",
                                   "btn_applytrade", "btn_privatechat", "btn_invitegroup", "btn_inviteguild"};
    // The header text that shows the target's name.
    std::string header = "txt_friendname";
    // Entries other than view equipment and private chat play the click sound.
    bool clickSound = false;
    // The own name is refused with a prompt per entry.
    bool refuseOwnName = false;
    // Blocking a player who is already blocked says so.
    bool blockedNotice = false;
    // View equipment refuses a target the carrier's record shows offline.
    bool checksOnline = false;
    // View equipment opens the own role sheet for the own name (else the equipment view for anyone).
    bool ownSheet = false;
    // View equipment closes the chat window first.
    bool closesChat = false;
    // Sending a trade invitation prompts "交易请求已发送,请稍候".
    bool tradeSentPrompt = false;
    PrivateChat privateChat = PrivateChat::OpenWithType;
    // Any tap anywhere hides the box (a carrier without a close button).
    bool hideOnAnyTap = false;
    // The colour of the guild link in the invitation.
    std::string guildColour = "#ff0000";
    // The target's team record is found by the bound actor id (else by name among the players in view).
    bool teamByActorId = true;

    // The carriers.
    static PlayerMenuCopy targetFrame();
    static PlayerMenuCopy miniChat();
    static PlayerMenuCopy chatWindow();
    static PlayerMenuCopy team();
    static PlayerMenuCopy friends();
    static PlayerMenuCopy rankings();
    static PlayerMenuCopy guildMembers();
};

class PlayerMenu : public std::enable_shared_from_this<PlayerMenu> {
public:
    static std::shared_ptr<PlayerMenu> create(engine::ui::Widget* box, PlayerMenuCopy copy);

    // Binds the entries to a target: the name, the actor id of a row of players in view (or of the
    // target frame) and, where the carrier's record tells it, whether the target is online.
    void bind(const std::string& name, uint32_t actorId = 0, std::optional<bool> online = std::nullopt);
    // Shows the menu for a name and binds it (the header shows the name); nothing for an empty name.
    void open(const std::string& name, uint32_t actorId = 0, std::optional<bool> online = std::nullopt);
    void show();
    void hide();
    void toggle();
    bool isShown() const;
    // The target frame's opening and closing: the button toggles, a tap anywhere else hides.
    void bindToggle(engine::ui::Widget* button);
    // The chat window's private chat: called with the target after the partner is set.
    void setPrivateChatHandler(std::function<void(const std::string&)> fn) { privateHandler_ = std::move(fn); }

    const std::string& targetName() const { return name_; }
    uint32_t targetId() const { return actorId_; }
    const PlayerMenuCopy& copy() const { return copy_; }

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
    // Every stretch from an "@" to the last ":" it reaches before the next ">" removed (an "@"
    // without such a ":" goes alone): private texts never carry a partner's name prefix.
    static std::string stripAtStretches(std::string text);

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
    std::optional<bool> online_;
    std::function<void(const std::string&)> privateHandler_;
};
