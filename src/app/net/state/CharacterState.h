#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/net/NetRecords.h"

// Character area: the own character, server parameters, model values, attack mode, count-down,
// the shortcut bar and the character's extended states.
struct CharacterState {
    NetCharacter mCharacter;
    std::map<uint32_t, std::map<int, std::string>> mParam;
    std::map<uint32_t, std::map<int, int>> mModels;
    int mAttackMode = 101;
    int m_nCountDownDelay = 0;
    std::string m_strCountDownMsg;
    std::map<int, ShortCut> mShortCut;
    std::map<std::string, int> mExtendState;
    bool m_bReqMountUp = false;
    bool m_IsWaBao = false;
};
