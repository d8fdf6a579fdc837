#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace native {

class ByteArray;
class NetGhost;

// One entry of the actor tail that may follow the look fields of cNotifyAvatarChange: an
// attribute of the actor's record (a number or a text), or one of its statuses.
struct ActorTailEntry {
    enum Kind : uint8_t { Number = 0, Text = 1, Status = 2 };
    Kind kind = Number;
    int key = 0;          // the attribute id, or the status id
    int32_t value = 0;    // a number attribute's value, or a status's seconds (0 or less: gone)
    int32_t param = 0;    // a status's parameter
    std::string text;     // a text attribute's value
    bool operator==(const ActorTailEntry&) const = default;

    static ActorTailEntry number(int attr, int32_t value) { return {Number, attr, value, 0, {}}; }
    static ActorTailEntry textAttr(int attr, std::string value) { return {Text, attr, 0, 0, std::move(value)}; }
    static ActorTailEntry status(int id, int32_t seconds, int32_t param) { return {Status, id, seconds, param, {}}; }
};

// Entries a tail may hold at most.
inline constexpr int kMaxActorTailEntries = 64;

// Attributes a tail may set: every record attribute except the id and type, the look fields the
// message carries before the tail, the tile and direction (moves) and HP, MP and death (their
// own messages, which raise their own callbacks).
bool isTailAttr(int id);

// Reads the tail at the buffer's position, up to the end of the message. Nothing left: no tail,
// an empty list. Malformed (short, an unknown kind, an attribute a tail may not set or of the
// other value type, a key given twice, a count out of range, bytes after the last entry):
// nothing, with the reason in `error`.
std::optional<std::vector<ActorTailEntry>> readActorTail(ByteArray& m, std::string& error);

// What applying a tail changed.
struct ActorTailResult {
    bool protectBodyChanged = false;  // the magic-weapon attribute (net_fabao) took a new value
    std::vector<ActorTailEntry> statuses;  // the status entries, in order
};

// Writes the entries into the record: attributes set, statuses set or (seconds 0 or less)
// removed.
ActorTailResult applyActorTail(NetGhost& g, const std::vector<ActorTailEntry>& entries);

}  // namespace native
