/*
 * Carries out the one-shot changes to a node: visibility, mirroring, placement, removal and plain
 * function calls. The node changes check target_ first and do nothing without one, and the
 * progress argument is ignored throughout.
 */
#include "engine/actions/InstantActions.h"

#include "engine/Node.h"

namespace engine {

void Show::update(double) {
    if (target_) target_->setVisible(true);
}
// Defined here because Hide is declared after Show in the header.
ActionPtr Show::reverse() const { return Hide::create(); }

void Hide::update(double) {
    if (target_) target_->setVisible(false);
}

void ToggleVisibility::update(double) {
    if (target_) target_->setVisible(!target_->isVisible());
}

void RemoveSelf::update(double) {
    if (target_) target_->removeFromParent(true);
}

void FlipX::update(double) {
    if (target_) target_->setFlippedX(flip_);
}

void FlipY::update(double) {
    if (target_) target_->setFlippedY(flip_);
}

void Place::update(double) {
    if (target_) target_->setPosition(pos_);
}

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    // update() calls the stored function unchecked, so an empty one is turned away here.
    if (!fn) return nullptr;
    return std::make_shared<CallFunc>(std::move(fn));
}

void CallFunc::update(double) {
    // A copy: the function may stop this action and release it.
    auto fn = fn_;
    fn();
}

std::shared_ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    if (!fn) return nullptr;
    return std::make_shared<CallFuncN>(std::move(fn));
}

void CallFuncN::update(double) {
    auto fn = fn_;
    fn(target_);
}

}  // namespace engine
