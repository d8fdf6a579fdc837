#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/net/NetRecords.h"
#include "app/panels/guild/GuildKit.h"

namespace guild {

// The guild of a row at draw time (the list may have changed since), or null.
using GuildAt = std::function<const NetGuild*(size_t index)>;

// Draws the guild list, in the order it is kept, into the page view of `root`; with `actions` each row
// gets the browser's action text for the own title and guild, else the action is hidden.
std::shared_ptr<Com_pageViewLarge> drawGuildList(engine::Node* root, const RowPages& spec, const std::vector<NetGuild>& list,
                                                 bool actions, GuildAt at);

}  // namespace guild
