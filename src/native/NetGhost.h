#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>

#include "native/GameDefs.h"

namespace native {

// An attribute value: a number, or a text for the name attributes.
using NetValue = std::variant<int64_t, std::string>;

inline int64_t asInt(const NetValue& v) {
    const int64_t* n = std::get_if<int64_t>(&v);
    return n ? *n : 0;
}
inline const std::string& asText(const NetValue& v) {
    static const std::string empty;
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : empty;
}

// A status on an actor (a buff): `dura` is the remaining duration in seconds, above 0 while it
// lasts.
struct StatusInfo {
    int id = 0;
    double dura = 0;
    int param = 0;
};

// The record of one actor the server reported: its attributes by `GhostAttr` id.
class NetGhost {
public:
    NetGhost(uint32_t id, int type);

    // The attribute of that id (net_id .. net_canstopprepare); 0 for an unknown id.
    const NetValue& NetAttr(int id) const;
    int64_t attr(int id) const { return asInt(NetAttr(id)); }
    const std::string& text(int id) const { return asText(NetAttr(id)); }
    // Writes one attribute; numbers into number attributes, texts into text attributes.
    void setNetValue(int id, NetValue value);

    uint32_t id() const { return id_; }
    int type() const { return int(attr(net_type)); }
    int x() const { return int(attr(net_x)); }
    int y() const { return int(attr(net_y)); }
    int dir() const { return int(attr(net_dir)); }
    const std::string& name() const { return text(net_name); }
    bool dead() const { return attr(net_dead) != 0; }

    std::unordered_map<int, StatusInfo>& statuses() { return statuses_; }
    const std::unordered_map<int, StatusInfo>& statuses() const { return statuses_; }

private:
    uint32_t id_;
    std::array<NetValue, net_attr_num> attrs_;
    std::unordered_map<int, StatusInfo> statuses_;
};

}  // namespace native
