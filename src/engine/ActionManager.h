#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"

namespace engine {

class Node;

// Steps the running actions of every node. A node's actions make no progress while the node is
// off-stage; they end when the node is cleaned up or destroyed. An action added during a step
// makes its first progress in the next step. Stopping actions from inside an action is safe.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(const ActionPtr& action, Node* target);
    void removeAction(const Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    void removeAll();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    size_t numberOfRunningActions() const;

    void update(double dt);

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<ActionPtr> actions;
    };
    void compact();

    std::vector<Entry> entries_;
    std::unordered_map<const Node*, size_t> index_;
    bool updating_ = false;
    bool needCompact_ = false;
    std::vector<ActionPtr> fresh_;
};

}  // namespace engine
