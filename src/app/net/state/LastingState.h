#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/net/NetRecords.h"

// The slot enhancements of the last other player whose slots were reported.
struct OtherPosData {
    uint32_t srcId = 0;
    std::map<int, PosAttr> posAttrs;
};

// The state of the areas that outlives a login: set as messages arrive, left by the per-login
// reset, gone only with the client object.
struct LastingState {
    // Login: the role list and whether it was asked for; the cross-server ticket record (absent
    // until the server sends one).
    std::vector<NetChar> _netChars;
    bool _reqChar = false;
    std::optional<KuafuInfo> kuaFuInfo;
    // Team: nearby players' teams, by the player's actor id. No value until the first team info
    // change of this object; true while it is handled.
    std::map<uint32_t, NearGroup> nearByGroupInfo;
    std::optional<bool> isFirstGetGroupInfoChange;
    // Map: players in view, the maps of player fights, the map's hide flags.
    std::map<uint32_t, NearPlayer> nearPlayers;
    std::vector<std::string> PKMapIds{"smzc", "wwdz"};
    int _mapHideFlag = 0;
    std::optional<int> _mapnohero;
    // Character: the attributes of every actor, by actor id.
    std::unordered_map<uint32_t, NetAttrs> _netAttrs;
    // Items: the own slot enhancements by equipment position, and another player's.
    std::map<int, PosAttr> posAttrs;
    std::optional<OtherPosData> otherPosData;
    // Mail and guild red packets.
    std::vector<NetMail> mails;
    std::vector<GuildGift> guildGifts;
};
