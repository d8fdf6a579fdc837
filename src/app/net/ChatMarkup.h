#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/core/records/ItemDef.h"

// Markup of other players' chat lines. A player's typed text is plain text: it is escaped before
// it becomes markup, and of the links a line may carry only the forms the chat itself writes
// stay, so a tapped line can never run a server script, teleport or open a panel.
namespace ChatMarkup {

// The most bytes of a line taken from outside; the rest is cut (at a character boundary).
inline constexpr size_t kMaxLineBytes = 1024;

// Plain text made safe to put into markup (also inside a quoted attribute).
std::string escape(std::string_view text);
// The link forms the chat writes: position links that walk without teleporting (a "noFeiXie"
// field), "tips_", "item_", "voice_" (with or without "event:"), "event:guild_" and
// "event:local_func_".
bool isSafeLink(std::string_view link);
// Markup from outside: known tags keep their plain attributes and their safe links; a tag that
// is not known, an unsafe link, an image source that is not a picture name
// (engine::richtext::isPictureName) and a stray "<" or ">" become plain text or are dropped.
// Lines longer than kMaxLineBytes are cut first.
std::string sanitize(std::string_view markup);
// The markup of another player's typed text: the text escaped, the chat's item notation
// "##name##" turned into an item cell of `iconSize` and a tips link. Cut to kMaxLineBytes first.
std::string playerLine(std::string_view text, int iconSize = 25);

// A guild name fit for an invitation link: 1 to kMaxGuildNameBytes bytes of valid UTF-8 without
// control characters or markup characters (< > ' " &).
inline constexpr size_t kMaxGuildNameBytes = 64;
bool isGuildName(std::string_view name);
// The body of another player's chat line: only the two links other players may send stay active,
// the position link <a href='event:local_goto_MAP_X_Y_noFeiXie'>text</a> (a map id of ASCII letters
// and digits, the tile whole numbers) and the guild invitation <a color='#RRGGBB' href='event:guild_NAME'>[NAME]</a> (a name
// that passes isGuildName); everything else shows as text. Cut to kMaxLineBytes first.
std::string foreignBody(std::string_view text);

// The names of known items in a line coloured with their item colour (itemDef finds an item by
// name or id, null for none): only text outside tags is touched, longer names first.
std::string colourItemNames(const std::string& text, const std::function<const ItemDef*(const std::string&)>& itemDef);

}  // namespace ChatMarkup
