#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

// The operations an action link can ask of the rest of the client. The modules that own them
// (main role, network client, chat screens, tips and voice managers) install their members when
// the session is built; a missing member turns its link into a console line, except the current
// map, the event bus, the panel opens and the own guild name, which then come from the live
// network client, panel framework and main role.
struct ActionLinkHooks {
    // Main role: end the running auto-walk and auto-fight.
    std::function<void()> stopMoveAndFight;
    // Main role: `_targetNPCName` and `_taskTarget` of the walk.
    std::function<void(const std::string& target)> setWalkTarget;
    // Main role: auto-walk to a tile of a map, across maps when needed; noFeiXie is given only
    // by the five-field goto form.
    std::function<void(const std::string& mapId, int x, int y, int walkFlag, std::optional<bool> noFeiXie)>
        startAutoMoveToMap;
    // Main role: `_moveEndAutoFight`.
    std::function<void(bool)> setMoveEndAutoFight;
    // The map id of the current map record.
    std::function<std::string()> currentMapId;
    // The player menus of the chat window and of the mini chat.
    std::function<void(const std::string& player)> openChatOperate;
    std::function<void(const std::string& player)> openMiniChatOperate;
    // Request senders of the network client.
    std::function<void(int flyId)> directFly;
    std::function<void(const std::string& param)> serverScript;
    std::function<void(const std::string& cue, const std::string& jsonText)> pushLuaTable;
    std::function<void(const std::string& guildName, int flag)> joinGuild;
    // Raises an event on the event bus (name plus free fields); the network client installs it.
    std::function<void(const std::string& name, const platform::Json& fields)> dispatchEvent;
    // Opens a screen by name with its parameters (empty: the live session's panel framework).
    std::function<void(const std::string& panel, const platform::Json& params)> openPanel;
    // True when the definition of an item (type id or name) is held; asks the server otherwise.
    std::function<bool(const std::string& item)> hasItemDef;
    // The item tips window of an item.
    std::function<void(const std::string& item)> showTips;
    // Plays a voice message.
    std::function<void(const std::string& recordPath)> playAudioRecord;
    // The own role's guild name (net_guild_name).
    std::function<std::string()> ownGuildName;
    // A local notice through the network client.
    std::function<void(const std::string& msg, int level, int flags)> alert;
};

// The hooks in use (one set for the client).
ActionLinkHooks& actionLinkHooks();

namespace util {
// Runs an action link: "local_goto_…", "local_walkto_…", "local_func_chat_…",
// "local_func_minichat_…", "fly_…", "click_…", "guide_{json}", "open_{json}" ("&qt" for a double
// quote), "cue_{json}". Anything else, and a malformed link, does nothing.
void clickAction(std::string_view link);
}  // namespace util

namespace MyUtil {
// Runs the link of a tapped rich-text element: a leading "event:" is dropped, then "tips_…",
// "voice_…" and "guild_…" are handled here and every other link goes to util::clickAction.
void clickUrl(std::string_view link);
}  // namespace MyUtil
