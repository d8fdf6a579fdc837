/*
 * Places and animates the hint box that points at a guide's target, and offers the hit test and
 * pressed look shared by the guide overlays. HintBox needs bind before show; show measures the
 * target, asks placeHint for the geometry and starts the bobbing. Nodes are held weakly and locked
 * at each use, so parts that have gone are skipped.
 */
#include "app/panels/guide/GuideHint.h"

#include "engine/Director.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "app/ui/WidgetKit.h"

namespace guide {

using engine::Size;
using engine::Vec2;

// With no dir, the outer quarters of the width put the box toward the middle, and elsewhere the
// height decides. For a screen centre of (480, 320), x from 720 gives "left" and x up to 240 gives
// "right"; between them, y from 320 gives "down" and lower gives "up". A dir that matches no
// branch below is placed as "up".
HintPlace placeHint(Vec2 c, Size s, Size box, Size bg, Vec2 sc, const std::string& dir) {
    std::string side = dir;
    if (side.empty()) {
        if (c.x >= sc.x)
            side = c.x >= 1.5f * sc.x ? "left" : (c.y >= sc.y ? "down" : "up");
        else
            side = c.x <= 0.5f * sc.x ? "right" : (c.y < sc.y ? "up" : "down");
    }
    HintPlace p;
    p.side = side;
    if (side == "left") {
        // Half of each width makes the box touch the target's edge: a target 100 wide at x 800 and
        // a box 200 wide give 800 - 50 - 100 = 650.
        p.centre = {c.x - s.width / 2 - box.width / 2, c.y};
        p.arrowRotation = 270;
        p.arrowPlace = {bg.width / 2 - 8, 0};
        p.bob = {10, 0};
    } else if (side == "right") {
        p.centre = {c.x + s.width / 2 + box.width / 2, c.y};
        p.arrowRotation = 90;
        p.arrowPlace = {-bg.width / 2 + 8, 0};
        p.bob = {-10, 0};
    } else if (side == "down") {
        p.centre = {c.x, c.y - s.height / 2 - box.height / 2};
        p.arrowRotation = 180;
        p.arrowPlace = {0, bg.height / 2 - 8};
        p.bob = {0, 10};
    } else {
        p.centre = {c.x, c.y + s.height / 2 + box.height / 2};
        p.arrowRotation = 0;
        p.arrowPlace = {0, -bg.height / 2 + 8};
        p.bob = {0, -10};
    }
    return p;
}

void HintBox::bind(engine::Node* root) {
    auto* w = dynamic_cast<engine::ui::Widget*>(root);
    auto find = [w](const char* name) {
        engine::ui::Widget* n = w ? kit::find(w, name) : nullptr;
        return n ? engine::NodeRef(n) : engine::NodeRef();
    };
    box_ = find("box_guide");
    bg_ = find("img_txtbg");
    arrow_ = find("img_arrow");
    text_ = find("txt_guide");
}

void HintBox::show(engine::Node* target, const std::string& tips, const std::string& dir) {
    auto box = box_.lock();
    if (!box || !target) return;
    // Text and visibility are set before the early return below, so new tips, or a show after
    // hide, take effect even when the placement is unchanged.
    if (auto* t = dynamic_cast<engine::ui::Text*>(text_.lock().get())) t->setString(tips.empty() ? kDefaultTips : tips);
    box->setVisible(true);
    const Size s = target->getContentSize();
    const Vec2 c = target->convertToWorldSpace({s.width / 2, s.height / 2});
    const Size visible = engine::director().getVisibleSize();
    auto bg = bg_.lock();
    const HintPlace p = placeHint(c, s, box->getContentSize(), bg ? bg->getContentSize() : Size{}, {visible.width / 2, visible.height / 2}, dir);
    // lastCentre_ is the box's centre, not the target's. An unchanged placement keeps the running
    // bob instead of restarting it.
    if (lastTarget_ == engine::NodeRef(target) && lastCentre_ && lastCentre_->x == p.centre.x && lastCentre_->y == p.centre.y)
        return;
    lastTarget_ = engine::NodeRef(target);
    lastCentre_ = p.centre;
    if (auto arrow = arrow_.lock()) {
        arrow->setRotation(p.arrowRotation);
        arrow->setPosition((bg ? bg->getPosition() : Vec2{}) + p.arrowPlace);
    }
    engine::Node* parent = box->getParent();
    box->setPosition(parent ? parent->convertToNodeSpace(p.centre) : p.centre);
    // The old bob has to stop first, or two movements would add up. Each cycle moves out and back
    // by the same amount, so the box does not drift.
    box->stopAllActions();
    box->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(0.4, p.bob), engine::MoveBy::create(0.4, Vec2{-p.bob.x, -p.bob.y})})));
}

void HintBox::hide() {
    if (auto box = box_.lock()) box->setVisible(false);
}

bool inside(engine::Node* node, Vec2 world) {
    if (!node) return false;
    // Testing in the node's own space takes its position, scale and rotation into account; points
    // on the edges count as inside.
    const Vec2 p = node->convertToNodeSpace(world);
    const Size s = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void pressLook(engine::Node* target, bool pressed) {
    auto* b = dynamic_cast<engine::ui::Button*>(target);
    if (b && b->isBright()) b->setHighlighted(pressed);
}

}  // namespace guide
