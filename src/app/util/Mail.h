#pragma once

namespace util {

// The sort key of the mail list: 1 for a mail whose items have not been taken, or that carries
// no items and has not been opened; else 0. Works on any mail record with `item` (a container),
// `isReceive` and `isOpen`.
template <typename Mail>
int checkMailPriority(const Mail& mail) {
    if (!mail.item.empty()) return mail.isReceive == 0 ? 1 : 0;
    return mail.isOpen == 0 ? 1 : 0;
}

}  // namespace util
