/*
 * Keeps one entry of actions per node, with index_ giving the entry's place in the vector, and
 * steps them in update. Removal only empties a slot and sets needCompact_; compact erases empty
 * slots and entries, at once outside a step or else when the step ends. Places therefore hold
 * still while update walks them by index, even if actions add or remove others.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

void ActionManager::addAction(const ActionPtr& action, Node* target) {
    if (!action || !target) return;
    target->markOwnsActions();
    auto it = index_.find(target);
    size_t i;
    if (it == index_.end()) {
        i = entries_.size();
        entries_.push_back(Entry{target, {}});
        index_[target] = i;
    } else {
        i = it->second;
    }
    entries_[i].actions.push_back(action);
    action->startWithTarget(target);
    // The running loop may still reach a slot appended now, so the flag holds the action back
    // until this step is over.
    if (updating_) {
        action->skipStep_ = true;
        fresh_.push_back(action);
    }
}

void ActionManager::removeAction(const Action* action) {
    if (!action) return;
    for (auto& e : entries_)
        for (auto& a : e.actions)
            if (a.get() == action) {
                a.reset();
                needCompact_ = true;
            }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    auto it = index_.find(target);
    if (it == index_.end()) return;
    // Unbind at once: the node may be about to die while a step is under way.
    Entry& e = entries_[it->second];
    for (auto& a : e.actions) a.reset();
    // If the node gets a new action within the same step, it receives a new entry, and this one
    // waits for compact.
    e.target = nullptr;
    index_.erase(it);
    needCompact_ = true;
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    auto it = index_.find(target);
    if (it == index_.end()) return;
    for (auto& a : entries_[it->second].actions)
        if (a && a->getTag() == tag) {
            a.reset();
            needCompact_ = true;
            // Only the first action with the tag goes; later ones with the same tag stay.
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeAll() {
    for (auto& e : entries_) {
        for (auto& a : e.actions) a.reset();
        e.target = nullptr;
    }
    index_.clear();
    needCompact_ = true;
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = index_.find(target);
    if (it == index_.end()) return nullptr;
    for (auto& a : entries_[it->second].actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    auto it = index_.find(target);
    if (it == index_.end()) return 0;
    auto& v = entries_[it->second].actions;
    return static_cast<size_t>(std::count_if(v.begin(), v.end(), [](auto& a) { return a != nullptr; }));
}

size_t ActionManager::numberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : entries_)
        n += static_cast<size_t>(std::count_if(e.actions.begin(), e.actions.end(),
                                               [](auto& a) { return a != nullptr; }));
    return n;
}

void ActionManager::compact() {
    if (!needCompact_) return;
    needCompact_ = false;
    for (size_t i = 0; i < entries_.size();) {
        auto& v = entries_[i].actions;
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        if (!v.empty()) {
            ++i;
            continue;
        }
        // Swap-remove the empty entry and re-point the moved one.
        if (entries_[i].target) index_.erase(entries_[i].target);
        // With entries A, B, C and A empty, C moves to place 0 and index_ must say so. i does not
        // advance, so C is checked next.
        if (i + 1 != entries_.size()) {
            entries_[i] = std::move(entries_.back());
            if (entries_[i].target) index_[entries_[i].target] = i;
        }
        entries_.pop_back();
    }
}

void ActionManager::update(double dt) {
    updating_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Node* target = entries_[i].target;
        if (!target || !target->isRunning()) continue;
        // The target may be released by its own action (removeSelf); keep it for this step.
        NodePtr hold = target->weak_from_this().lock();
        for (size_t j = 0; j < entries_[i].actions.size(); ++j) {
            // The copy keeps the action alive if its own step removes it. entries_[i] is looked up
            // anew each time because an added action can reallocate either vector.
            ActionPtr a = entries_[i].actions[j];
            if (!a || a->skipStep_) continue;
            a->step(dt);
            // An action removed during its own step has left its slot empty and is not stopped
            // here.
            if (a->isDone() && j < entries_[i].actions.size() && entries_[i].actions[j] == a) {
                a->stop();
                entries_[i].actions[j].reset();
                needCompact_ = true;
            }
        }
    }
    for (auto& a : fresh_) a->skipStep_ = false;
    fresh_.clear();
    updating_ = false;
    compact();
}

}  // namespace engine
