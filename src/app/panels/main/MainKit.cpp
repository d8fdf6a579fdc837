/*
 * Builds a progress bar where the layout holds a picture, and gives the main-screen layers short
 * helpers for taps, the main role, the ghost manager and script requests. The bar takes over the
 * picture's name, draw order and scaled size, so callers can treat it as the same control. A
 * request is written to the log when there is no network client.
 */
#include "app/panels/main/MainKit.h"

#include "app/world/MainRole.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/WidgetKit.h"
#include "engine/display/Sprite.h"
#include "engine/ui/ImageView.h"
#include "native/ghost/GhostManager.h"
#include "platform/Log.h"

using namespace engine;

namespace mainkit {

std::shared_ptr<Com_progressBar> barInPlaceOf(ui::Widget* picture, const std::string& dir) {
    auto* image = dynamic_cast<ui::ImageView*>(picture);
    Node* parent = picture ? picture->getParent() : nullptr;
    if (!image || !parent) return nullptr;
    auto bar = Com_progressBar::create(image->getPicture().name(), nullptr, std::nullopt, dir);
    const Size size = image->getContentSize();
    const Size own = bar->getContentSize();
    // The picture's size is divided by the bar's own, so an empty bar keeps its scale. A 200 wide
    // picture at scale 1.5 gives a 100 wide bar a scale of 3.
    if (own.width > 0 && own.height > 0) {
        bar->setScaleX(size.width / own.width * image->getScaleX());
        bar->setScaleY(size.height / own.height * image->getScaleY());
    }
    const Vec2 a = image->getAnchorPoint();
    const Vec2 p = image->getPosition();
    // A radial bar is placed by the picture's centre, the others by the middle of its left edge: x
    // 300, anchor 0.5 and width 200 give 200.
    if (dir == "radial")
        bar->setPosition({p.x + (0.5f - a.x) * size.width, p.y + (0.5f - a.y) * size.height});
    else
        bar->setPosition({p.x - a.x * size.width, p.y + (0.5f - a.y) * size.height});
    // Name and draw order are read before the picture leaves its parent, which may release it.
    bar->setName(image->getName());
    parent->addChild(bar, image->getLocalZOrder());
    image->removeFromParent();
    return bar;
}

void onTap(ui::Widget* control, std::function<void()> fn) {
    if (!control) return;
    control->setTouchEnabled(true);
    control->addClickEventListener([fn](ui::Widget*) { fn(); });
}

MainRole* role() { return MainRole::current(); }

native::CCGhostManager& ghosts() { return native::CCGhostManager::getInstance(); }

void send(const std::string& entry, const platform::Json& body) {
    if (auto n = screen::ctx().net()) n->script().PushLuaTable(entry, body.dump());
    else platform::log("main screen: no network client for '{}'", entry);
}

}  // namespace mainkit
