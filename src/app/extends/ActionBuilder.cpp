/*
 * Builds a tree of engine actions through chained calls. Each level collects actions under a
 * command; begin() opens a level inside the current one, and done() composes the current level's
 * list into one action and adds it to the parent. levels_ owns the levels, while current_ and the
 * parent links are plain pointers to them. action() closes the current level and hands over the
 * result, and addTo() also runs it on a node.
 */
#include "app/extends/ActionBuilder.h"

#include <algorithm>
#include <cctype>

#include "app/core/ErrorHook.h"

ActionBuilder::ActionBuilder(std::string cmd, cca::ComposeArg arg, engine::Node* target) : target_(target) {
    auto root = std::make_unique<Level>();
    root->cmd = cmd.empty() ? "seq" : std::move(cmd);
    root->arg = std::move(arg);
    // The root is its own parent. depth() stops its walk on that, and closing the root still
    // leaves a current level.
    root->parent = root.get();
    current_ = root.get();
    levels_.push_back(std::move(root));
}

size_t ActionBuilder::depth() const {
    size_t d = 0;
    for (const Level* l = current_; l->parent != l; l = l->parent) ++d;
    return d;
}

ActionBuilder& ActionBuilder::begin(std::string_view cmd, cca::ComposeArg arg) {
    if (cmd.empty()) cmd = "seq";
    if (!cca::findCommand(cmd)) {
        errorHook("cmd '" + std::string(cmd) + "' not found");
        return *this;
    }
    auto level = std::make_unique<Level>();
    level->cmd = std::string(cmd);
    level->arg = std::move(arg);
    level->parent = current_;
    current_ = level.get();
    levels_.push_back(std::move(level));
    return *this;
}

ActionBuilder& ActionBuilder::done(std::string_view ease, std::optional<float> param) {
    Level* level = current_;
    std::vector<engine::ActionPtr> list = std::move(level->actions);
    level->actions.clear();
    engine::ActionPtr act;
    // A command that is not found leaves act null, and add() then puts nothing into the parent.
    if (const cca::CommandFn* cmd = cca::findCommand(level->cmd)) act = (*cmd)(list, level->arg);
    if (act && !ease.empty()) {
        std::string up(ease);
        // Ease names are looked up in upper case, so "sineOut" is searched as "SINEOUT". One that
        // is not found leaves the action without an ease.
        for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (const cca::EaseFn* e = cca::findEase(up)) act = (*e)(act, param);
    }
    built_ = act;
    // The parent must be current before add(), so that the result lands there. At the root, whose
    // list was just emptied, the composed action becomes the only entry.
    current_ = level->parent;
    add(act);
    // A closed nested level is gone for good; the root stays.
    if (level != current_) {
        auto it = std::find_if(levels_.begin(), levels_.end(), [&](auto& l) { return l.get() == level; });
        if (it != levels_.end()) levels_.erase(it);
    }
    return *this;
}

engine::ActionPtr ActionBuilder::action() {
    done();
    // The caller takes the action: it is not left in the parent level too, where a later close
    // would run the same action object a second time.
    if (!current_->actions.empty() && current_->actions.back() == built_) current_->actions.pop_back();
    return built_;
}

ActionBuilder& ActionBuilder::add(const engine::ActionPtr& a) {
    if (a) current_->actions.push_back(a);
    return *this;
}

ActionBuilder& ActionBuilder::clear() {
    current_->actions.clear();
    return *this;
}

// Takes only the actions of the other builder's current level, not its command or its outer
// levels.
ActionBuilder& ActionBuilder::clone(const ActionBuilder& other) {
    current_->actions.clear();
    // Copies, not shared actions: one action object cannot run on two nodes at once.
    for (auto& a : other.current_->actions)
        if (a) current_->actions.push_back(a->clone());
    return *this;
}

engine::ActionPtr ActionBuilder::addTo(engine::Node* node) {
    engine::NodePtr hold;
    if (node) {
        // The strong reference keeps a shared node alive until the action has been built and
        // started.
        hold = node->weak_from_this().lock();
    } else {
        hold = target_.lock();
        node = hold.get();
    }
    if (!node) {
        errorHook("ActionBuilder: no node to run the action on");
        return nullptr;
    }
    engine::ActionPtr act = action();
    if (act) node->runAction(act);
    return act;
}

// A missing coordinate is read from the target now, not when the action starts: with the target at
// (10, 20), moveTo(1, 50) goes to (50, 20). Without a target it becomes 0.
ActionBuilder& ActionBuilder::moveTo(double d, std::optional<float> x, std::optional<float> y) {
    engine::Node* t = target();
    if (!x && t) x = t->getPositionX();
    if (x && !y && t) y = t->getPositionY();
    return add(cca::moveTo(d, x.value_or(0), y.value_or(0)));
}
