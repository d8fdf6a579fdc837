#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The pieces the network target's seed writers build their inputs of (fuzz/net_fuzz.cpp reads them).
namespace seeds {
// A message in the aimed form: 0xFF (the id is in the body), a 3-byte length, the body.
std::string aimed(const std::vector<uint8_t>& body);
// A step of the client's own: selector 0xFE, a 3-byte length, the step's bytes (and a text).
std::string step(std::initializer_list<int> bytes, const std::string& text = "");
// A request step of the client's own: selector 0xFD, a 3-byte length, [index][arguments].
std::string requestStep(const std::string& body);
// The request step of the request called `name` (fuzz/NetRequests.h), its numbers and texts taken
// in turn from these; empty when there is no such request.
std::string request(std::string_view name, const std::vector<int32_t>& numbers, const std::vector<std::string>& texts = {});

// What the play world showed the role at its entry.
struct PlayValues {
    int32_t npc = 0, monster = 0, itemPos = 0, itemType = 0;
    std::string npcName, monsterName;
    std::string player;  // another player in view
    uint32_t playerId = 0;
};
// After the play world's entry, stories the server tells with its builders, each a state built
// and changed again by later messages and the client's own requests between them.
std::vector<std::pair<std::string, std::string>> storyRoads(uint32_t self, const PlayValues& world);
}  // namespace seeds
