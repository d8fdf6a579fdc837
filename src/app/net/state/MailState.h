#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/net/NetRecords.h"

// Mail area: game parameters, enhancement values and suit bonuses, and marriage.
struct MailState {
    std::optional<GameParam> mGameParam;
    std::map<int, QiangHuaEquip> mEquipItems;  // enhancement values by worn position
    std::map<int, SuitAttr> mTaozhuangAttr;
    std::string mMarryInviter;
    std::string mLoverMapName;
};
