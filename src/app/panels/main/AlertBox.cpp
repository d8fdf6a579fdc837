/*
 * Decides which pending request is shown to the player. queue filters an incoming alert by its
 * type's duplicate rule, puts it at the front of that type's deque and makes it current, then
 * popNext settles what is shown. The current alert is a copy and its entry stays in the deque, so
 * dropping an entry and choosing the next alert are separate steps.
 */
#include "app/panels/main/AlertBox.h"

#include <algorithm>

using platform::Json;

namespace alertbox {

namespace {

// Makes fields comparable as text: the number 7 and the string "7" both give 7. A missing key, a
// null or a non-object gives an empty string.
std::string textField(const Json& data, const char* key) {
    if (!data.is_object() || !data.contains(key)) return {};
    const Json& v = data[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return v.is_null() ? std::string() : v.dump();
}

bool isInvite(const Json& data) { return textField(data, "msgType") == "invite"; }

}  // namespace

const AlertType* findType(std::string_view key) {
    for (const auto& t : kTypes)
        if (t.key == key) return &t;
    return nullptr;
}

// Needs a type that findType knows, since the null result is not checked here. Callers test first
// or pass the type of cur_, which queue has already checked.
std::deque<PopAlert>& AlertQueues::queueOf(std::string_view type) {
    const AlertType* t = findType(type);
    return queues_[static_cast<size_t>(t - kTypes.data())];
}

const std::deque<PopAlert>& AlertQueues::alerts(std::string_view type) const {
    static const std::deque<PopAlert> none;
    const AlertType* t = findType(type);
    return t ? queues_[static_cast<size_t>(t - kTypes.data())] : none;
}

bool AlertQueues::queue(PopAlert a, bool mailScreenOpen) {
    if (!findType(a.mType)) return false;
    auto& q = queueOf(a.mType);
    const bool curIs = cur_ && cur_->mType == a.mType;
    if (a.mType == "group") {
        // Invitations are told apart by team, applications (which carry no team) by applicant.
        const bool invite = isInvite(a.data);
        const std::string key = invite ? textField(a.data, "group_id") : textField(a.data, "name");
        for (const auto& o : q)
            if (isInvite(o.data) == invite && (invite ? textField(o.data, "group_id") : textField(o.data, "name")) == key)
                return false;
    } else if (a.mType == "marry" || a.mType == "divorce") {
        const std::string inviter = textField(a.data, "mInviter");
        for (const auto& o : q)
            if (textField(o.data, "mInviter") == inviter) return false;
    } else if (a.mType == "expbottle") {
        // Dropped while one is shown, otherwise it replaces the waiting one, so this queue holds
        // at most one alert.
        if (curIs) return false;
        q.clear();
    } else if (a.mType == "mail") {
        if (curIs || mailScreenOpen) return false;
        q.clear();
    } else if (a.mType == "trade") {
        if (curIs && cur_->data == a.data) return false;
        // An equal trade that is waiting moves to the front instead of being queued twice.
        auto same = std::find_if(q.begin(), q.end(), [&](const PopAlert& o) { return o.data == a.data; });
        if (same != q.end()) q.erase(same);
    }
    q.push_front(a);
    // Set before popNext, which looks first in the queue of cur_'s type and so picks the alert
    // just pushed.
    cur_ = std::move(a);
    popNext();
    return true;
}

const std::optional<PopAlert>& AlertQueues::popNext() {
    std::optional<PopAlert> next;
    if (cur_) {
        auto& q = queueOf(cur_->mType);
        if (!q.empty()) next = q.front();
    }
    if (!next)
        for (const auto& q : queues_)
            if (!q.empty()) {
                next = q.front();
                break;
            }
    cur_ = std::move(next);
    return cur_;
}

void AlertQueues::removeCurAlert(std::string_view type) {
    if (!findType(type)) return;
    auto& q = queueOf(type);
    if (!q.empty()) q.pop_front();
}

bool AlertQueues::close(std::string_view type) {
    if (!cur_ || cur_->mType != type || !findType(type)) return false;
    // With its own queue emptied first, popNext falls through to the scan in table order.
    queueOf(type).clear();
    popNext();
    return true;
}

}  // namespace alertbox
