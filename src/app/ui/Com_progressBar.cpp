/*
 * Builds a progress bar from a frame name or from a picture already in the scene, then fits and
 * animates it. Both ways start from the empty bar, give it a sprite and let shapeFor set the fill
 * direction. setPercent takes a fraction from 0 to 1, while the animated calls and getPercent work
 * from 0 to 100.
 */
#include "app/ui/Com_progressBar.h"

#include "app/extends/cca.h"
#include "engine/display/Sprite.h"

using namespace engine;

std::shared_ptr<Com_progressBar> Com_progressBar::create() {
    auto bar = std::make_shared<Com_progressBar>();
    bar->setSprite(Sprite::create());
    return bar;
}

void Com_progressBar::shapeFor(const std::string& direction) {
    if (direction == "radial") {
        setType(Type::RADIAL);
        setAnchorPoint({0.5f, 0.5f});
        return;
    }
    // The midpoint in the lower left corner fixes the edge the bar grows from, and the change rate
    // picks the axis. A direction other than "radial" or "virtical" is treated as horizontal.
    setMidpoint({0, 0});
    setType(Type::BAR);
    setAnchorPoint({0, 0.5f});
    setBarChangeRate(direction == "virtical" ? Vec2{0, 1} : Vec2{1, 0});
}

std::shared_ptr<Com_progressBar> Com_progressBar::create(const std::string& frameName, Node* parent,
                                                         std::optional<Vec2> offset, const std::string& dir) {
    auto bar = create();
    if (frameName.empty()) return bar;
    // Remembered so that autoAdjustSize measures against this parent before it looks at the node's
    // current one.
    if (parent) bar->parent_ = NodeRef(parent->self());
    bar->setSprite(Sprite::createWithSpriteFrameName(frameName));
    bar->shapeFor(dir);
    if (!parent) return bar;
    parent->addChild(bar);
    if (dir == "horizontal") bar->autoAdjustSize(1.0, std::nullopt);
    else if (dir == "virtical") bar->autoAdjustSize(std::nullopt, 1.0);
    if (offset) {
        // A straight bar counts offset y from the parent's middle: height 40 and offset 5 give y
        // 25. A radial one takes the offset as it is.
        if (dir == "radial") bar->setPosition(*offset);
        else bar->setPosition(offset->x, parent->getContentSize().height / 2 + offset->y);
    }
    return bar;
}

std::shared_ptr<Com_progressBar> Com_progressBar::create(const NodePtr& image, const std::string& dir) {
    auto bar = create();
    auto* sprite = dynamic_cast<Sprite*>(image.get());
    if (!image) return bar;
    // A layout picture widget is not a sprite: show its frame through a sprite of the same size.
    SpritePtr pic = sprite ? std::static_pointer_cast<Sprite>(image->clone()) : Sprite::create();
    if (!pic) pic = Sprite::create();
    if (!sprite) pic->setContentSize(image->getContentSize());
    bar->setSprite(pic);
    bar->shapeFor(dir);
    bar->setContentSize(image->getContentSize());
    Node* parent = image->getParent();
    if (parent) {
        // Added at the image's own z-order before the image is removed, so the bar is drawn at the
        // same depth.
        parent->addChild(bar, image->getLocalZOrder());
        if (dir != "radial") {
            bar->setAnchorPoint(image->getAnchorPoint());
            bar->setPosition(image->getPosition());
            bar->setScaleX(image->getScaleX());
            bar->setScaleY(image->getScaleY());
        }
        image->removeFromParent();
    }
    return bar;
}

Com_progressBar& Com_progressBar::setPercent(double fraction) {
    setPercentage(float(fraction * 100.0));
    return *this;
}

Com_progressBar& Com_progressBar::runPercentTo(double seconds, double target, std::function<void()> cb) {
    return runPercentFromTo(seconds, getPercentage(), target, std::move(cb));
}

Com_progressBar& Com_progressBar::runPercentFromTo(double seconds, double from, double target, std::function<void()> cb) {
    // The callback follows the progress action in one sequence, so it runs once the target is
    // reached.
    runAction(cca::seq({cca::progressFromTo(seconds, float(from), float(target)), cca::callFunc([cb] {
                            if (cb) cb();
                        })}));
    return *this;
}

Com_progressBar& Com_progressBar::autoAdjustSize(std::optional<double> fx, std::optional<double> fy) {
    Node* p = parent_.lock().get();
    if (!p) p = getParent();
    if (!p) return *this;
    Size own = getContentSize();
    // The factor is a share of the parent's size: parent width 300, own width 200 and factor 1
    // give scale 1.5. An absent factor leaves that axis alone, and a zero size is skipped to avoid
    // dividing by it.
    if (fx && own.width > 0) setScaleX(float(p->getContentSize().width / own.width * *fx));
    if (fy && own.height > 0) setScaleY(float(p->getContentSize().height / own.height * *fy));
    return *this;
}
