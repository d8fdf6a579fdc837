#pragma once

#include <cstdint>

// The ids of the messages this layer reads or sends. They are the protocol's ids (one table for
// the client and the test server); a test checks each against that table, so the native layer
// needs no header of the game client above it.
namespace native::msg {
inline constexpr uint16_t cNotifyCharacterLoad = 0x7003;
inline constexpr uint16_t cReqWalk = 0x7030;
inline constexpr uint16_t cResWalk = 0x7031;
inline constexpr uint16_t cNotifyWalk = 0x7032;
inline constexpr uint16_t cReqRun = 0x7040;
inline constexpr uint16_t cResRun = 0x7041;
inline constexpr uint16_t cNotifyRun = 0x7042;
inline constexpr uint16_t cReqTurn = 0x7060;
inline constexpr uint16_t cNotifyTurn = 0x7062;
inline constexpr uint16_t cReqAttack = 0x7070;
inline constexpr uint16_t cResAttack = 0x7071;
inline constexpr uint16_t cNotifyAttack = 0x7072;
inline constexpr uint16_t cNotifyUseSkill = 0x70C2;
inline constexpr uint16_t cNotifyForceMove = 0x7102;
inline constexpr uint16_t cNotifyAvatarChange = 0x7682;
inline constexpr uint16_t cNotifyDie = 0x76F2;
inline constexpr uint16_t cNotifyGuildInfo = 0x77C2;
inline constexpr uint16_t cNotifyHPMPChange = 0x77E2;
inline constexpr uint16_t cNotifyInjury = 0x7802;
inline constexpr uint16_t cNotifyMapBye = 0x7902;
inline constexpr uint16_t cNotifyMapConn = 0x7912;
inline constexpr uint16_t cNotifyMapEnter = 0x7922;
inline constexpr uint16_t cNotifyMapMeet = 0x7942;
inline constexpr uint16_t cNotifyMapMiniNpc = 0x7952;
inline constexpr uint16_t cNotifyMapOption = 0x7962;
inline constexpr uint16_t cNotifyVipChange = 0x7B42;
}  // namespace native::msg
