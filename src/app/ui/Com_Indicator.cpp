/*
 * Puts one spinner widget into a scene and takes it out again. Showing it moves the widget to the
 * given parent, closing it stops the turning and detaches it, and disposing drops it, after which
 * the other calls return at once. The start-up scenes share one instance, built on first use and
 * again after a reset.
 */
#include "app/ui/Com_Indicator.h"

#include "app/extends/cca.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr const char* kScreen = "Com_Indicator";
}  // namespace


Com_Indicator::Com_Indicator() {
    widget_ = layout::LoadWidget("uilayout/UI_Indicator.csb");
    if (widget_) widget_->setAnchorPoint({0.5f, 0.5f});
}

Com_Indicator::~Com_Indicator() {
    if (widget_ && widget_->getParent()) widget_->removeFromParent();
}

void Com_Indicator::stopTurning() {
    if (!widget_) return;
    if (auto* img = kit::find(widget_.get(), kScreen, "img_bg")) img->stopActionByTag(kTurnActionTag);
}

void Com_Indicator::show(Node* parent, const std::string& message) {
    if (!parent || !widget_) return;
    // Only some spinner layouts have a background to stretch over the parent.
    if (auto* bg = kit::find(widget_.get(), kScreen, "img_background", kit::Need::Optional))
        bg->setContentSize(parent->getContentSize());

    // The widget may still be on screen from an earlier call, so it leaves its old parent before
    // it joins the new one.
    if (widget_->getParent()) widget_->removeFromParent();
    parent->addChild(widget_);
    Size vis = director().getVisibleSize();
    // Placed by the visible area and not by the parent's size: 960 by 640 gives 480, 370.
    widget_->setPosition(vis.width / 2, vis.height / 2 + 50);
    if (auto* txt = kit::find<Text>(widget_.get(), kScreen, "txt_msg")) txt->setString(message);
    if (auto* img = kit::find(widget_.get(), kScreen, "img_bg")) {
        // A spinner already turning keeps its one turning.
        if (!img->getActionByTag(kTurnActionTag)) {
            auto turn = cca::repeatForever(cca::rotateBy(kTurnSeconds, -360));
            // The tag is how the test above and stopTurning find this action.
            turn->setTag(kTurnActionTag);
            img->runAction(turn);
        }
    }
}

void Com_Indicator::close() {
    if (!widget_) return;
    stopTurning();
    if (widget_->getParent()) widget_->removeFromParent();
}

void Com_Indicator::dispose() {
    if (!widget_) return;
    stopTurning();
    if (auto* img = kit::find(widget_.get(), kScreen, "img_bg")) img->removeFromParent();
    if (auto* txt = kit::find(widget_.get(), kScreen, "txt_msg")) txt->removeFromParent();
    if (widget_->getParent()) widget_->removeFromParent();
    widget_.reset();
}

namespace {
std::unique_ptr<Com_Indicator>& sharedIndicator() {
    static std::unique_ptr<Com_Indicator> s;
    return s;
}
}  // namespace

Com_Indicator& ComIndicator() {
    auto& s = sharedIndicator();
    if (!s) s = std::make_unique<Com_Indicator>();
    return *s;
}

// References from earlier ComIndicator calls are invalid after this.
void resetComIndicator() { sharedIndicator().reset(); }
