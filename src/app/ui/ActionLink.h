#pragma once

#include <string_view>

// An action link reaches the rest of the client through the live session's services at the
// moment it runs: the walks of the main role (services::walks), the server requests
// (services::requests), the chat (services::chat), the notices and item tips (services::tips), the
// item definitions (services::inventory), the event bus of the network client, the panel
// framework and the main avatar. A link whose service is not there is a console line.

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
