/*
 * Carries out the widget side of the tower and dice screens, while the choice of picture comes
 * from TowerRules. The longest path is rollDie, which marks the die as busy, plays the effect,
 * then sets the face and hands control back to the caller. The helpers do nothing when given a
 * null node.
 */
#include "app/panels/battle/TowerKit.h"

#include "app/manager/FrameworkModule.h"
#include "app/manager/GuideManager.h"
#include "app/screen/ScreenContext.h"
#include "app/services/PanelFramework.h"
#include "app/services/RedDots.h"
#include "app/ui/MyUtil.h"
#include "app/panels/battle/TowerRules.h"
#include "app/util/Widget.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Text.h"

using namespace engine;
using platform::Json;

namespace tower {

namespace {
constexpr int kRollTag = 900025;

services::RedDots* redDots() {
    return screen::ctx().redDots();
}
}  // namespace

void startGuide(const Json& reply) {
    // A reply without a text in guide is normal and starts nothing.
    if (!reply.is_object() || !reply.contains("guide") || !reply["guide"].is_string()) return;
    if (FrameworkModule* fw = FrameworkModule::current()) fw->guides().addGuide(reply["guide"].get<std::string>());
}

void lock(Node* button) {
    if (button) MyUtil::delayEnabled(button, 0.3, true);
}

void rollDie(ui::Widget* die, const Json& face, std::function<void()> done) {
    if (!die) return;
    NodeRef ref(die);
    // Stands for the effect among the die's actions (the effect itself may be a child node).
    auto busy = RepeatForever::create(DelayTime::create(1));
    busy->setTag(kRollTag);
    die->runAction(busy);
    const std::string picture = tower::diceFace(face);
    MyUtil::BinEffectOptions o;
    o.loop = 1;
    MyUtil::showBinEffect("900025", die, o, [ref, picture, done] {
        auto n = ref.lock();
        // If the die is gone, the picture and `done` are both skipped.
        if (!n) return;
        // The marker is removed before `done`, so the caller no longer finds it on the die.
        n->stopActionByTag(kRollTag);
        util::loadTexture(ref, picture);
        if (done) done();
    });
}

void addRedDot(Node* control, Vec2 offset) {
    if (services::RedDots* d = redDots(); d && control) d->addRedNodeTo(NodeRef(control), "img_rednode.png", {0.98f, 0.93f}, offset);
}

void removeRedDot(Node* control) {
    if (services::RedDots* d = redDots(); d && control) d->removeRedNodeFrom(NodeRef(control));
}

void colour(Node* label, bool green) {
    // The cast gives null for a null node or one that is not a Text, and such a node is left
    // alone.
    if (auto* t = dynamic_cast<ui::Text*>(label)) t->setTextColor(green ? Color3B{0, 255, 0} : Color3B{255, 0, 0});
}

void setColoured(Node* label, const std::string& text, bool green) {
    if (auto* t = dynamic_cast<ui::Text*>(label)) {
        t->setString(text);
        colour(t, green);
    }
}

}  // namespace tower
