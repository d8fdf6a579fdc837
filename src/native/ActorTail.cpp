/*
 * Decodes the list of attribute and status changes at the end of an actor message and writes it
 * into the actor's record. readActorTail accepts or refuses the tail as a whole and never touches
 * the record, so a malformed message leaves the actor unchanged. applyActorTail repeats none of
 * those checks and depends on its entries having passed them.
 */
#include "native/ActorTail.h"

#include <fmt/format.h>

#include <unordered_set>

#include "native/GameDefs.h"
#include "native/NetGhost.h"
#include "native/net/ByteArray.h"

namespace native {

namespace {
// Kind byte, 16-bit key and a 32-bit value (or a text's length): the shortest entry.
constexpr size_t kMinEntryBytes = 7;
}  // namespace

bool isTailAttr(int id) {
    if (id < 0 || id >= net_attr_num) return false;
    // The listed ids are the exceptions: an attribute added to the range later can be set by a
    // tail unless it is named here.
    switch (id) {
        case net_id: case net_type:
        case net_cloth: case net_weapon: case net_mount: case net_wing: case net_fashion:
        case net_x: case net_y: case net_dir:
        case net_hp: case net_maxhp: case net_mp: case net_maxmp: case net_dead:
            return false;
        default:
            return true;
    }
}

std::optional<std::vector<ActorTailEntry>> readActorTail(ByteArray& m, std::string& error) {
    std::vector<ActorTailEntry> out;
    if (m.remaining() == 0) return out;
    // The least entry size ties the count to the bytes left: three entries need at least 3 * 7 =
    // 21.
    const int32_t count = m.readCount(kMinEntryBytes);
    if (m.bad()) {
        error = "entry count missing, negative or beyond the message";
        return std::nullopt;
    }
    // Checked before the reserve below, so the count sizes no allocation past the limit: 64
    // passes, 65 is refused.
    if (count > kMaxActorTailEntries) {
        error = fmt::format("{} entries, more than {}", count, kMaxActorTailEntries);
        return std::nullopt;
    }
    // Two sets, because attribute and status ids are separate: attribute 5 and status 5 may share
    // a tail.
    std::unordered_set<int> attrs, statuses;
    out.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        ActorTailEntry e;
        const uint8_t kind = m.readByte();
        e.key = m.readShort();
        if (kind == ActorTailEntry::Text) {
            e.text = m.readString();
        } else {
            e.value = m.readInt();
            if (kind == ActorTailEntry::Status) e.param = m.readInt();
        }
        // One check covers all reads of this entry and comes before its fields are used. An
        // unknown kind was read as a number, so a short one is reported as cut short.
        if (m.bad()) {
            error = fmt::format("entry {} is cut short", i + 1);
            return std::nullopt;
        }
        if (kind > ActorTailEntry::Status) {
            error = fmt::format("entry {} has the unknown kind {}", i + 1, int(kind));
            return std::nullopt;
        }
        // The cast is valid only after the range check above.
        e.kind = ActorTailEntry::Kind(kind);
        if (e.kind == ActorTailEntry::Status) {
            if (e.key < 0) {
                error = fmt::format("entry {} names the status {}", i + 1, e.key);
                return std::nullopt;
            }
            if (!statuses.insert(e.key).second) {
                error = fmt::format("status {} is given twice", e.key);
                return std::nullopt;
            }
        } else {
            if (!isTailAttr(e.key)) {
                error = fmt::format("entry {} sets the attribute {}, which a tail may not set", i + 1, e.key);
                return std::nullopt;
            }
            // Refuses both mismatches: a text for a number attribute and a number for a text one.
            if (isTextAttr(e.key) != (e.kind == ActorTailEntry::Text)) {
                error = fmt::format("entry {} gives attribute {} a value of the wrong type", i + 1, e.key);
                return std::nullopt;
            }
            if (!attrs.insert(e.key).second) {
                error = fmt::format("attribute {} is given twice", e.key);
                return std::nullopt;
            }
        }
        out.push_back(std::move(e));
    }
    if (m.remaining() != 0) {
        error = fmt::format("{} bytes after the last entry", m.remaining());
        return std::nullopt;
    }
    return out;
}

ActorTailResult applyActorTail(NetGhost& g, const std::vector<ActorTailEntry>& entries) {
    ActorTailResult r;
    for (const auto& e : entries) {
        switch (e.kind) {
            case ActorTailEntry::Number:
                // Compared before the write below, which would make the two values equal and hide
                // the change.
                if (e.key == net_fabao && g.attr(net_fabao) != e.value) r.protectBodyChanged = true;
                g.setNetValue(e.key, int64_t(e.value));
                break;
            case ActorTailEntry::Text:
                g.setNetValue(e.key, e.text);
                break;
            case ActorTailEntry::Status:
                // A positive time adds the status or replaces it whole; with 0 or less it is
                // erased.
                if (e.value > 0)
                    g.statuses()[e.key] = StatusInfo{e.key, double(e.value), e.param};
                else
                    g.statuses().erase(e.key);
                // Removals are recorded too, so the caller can tell which statuses ended.
                r.statuses.push_back(e);
                break;
        }
    }
    return r;
}

}  // namespace native
