/*
 * Holds an actor's attributes in an array whose slots become number or text at construction;
 * setNetValue drops a value of the other kind.
 */
#include "native/NetGhost.h"

namespace native {

NetGhost::NetGhost(uint32_t id, int type) {
    id_ = id;
    for (int i = 0; i < net_attr_num; ++i) attrs_[size_t(i)] = isTextAttr(i) ? NetValue(std::string()) : NetValue(int64_t(0));
    attrs_[net_id] = int64_t(id);
    attrs_[net_type] = int64_t(type);
}

const NetValue& NetGhost::NetAttr(int id) const {
    static const NetValue zero = int64_t(0);
    if (id < 0 || id >= net_attr_num) return zero;
    return attrs_[size_t(id)];
}

void NetGhost::setNetValue(int id, NetValue value) {
    // net_id stays fixed, because NetCC keys the record by it.
    if (id < 0 || id >= net_attr_num || id == net_id) return;
    if (isTextAttr(id) != std::holds_alternative<std::string>(value)) return;
    attrs_[size_t(id)] = std::move(value);
}

}  // namespace native
