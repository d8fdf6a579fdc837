#pragma once

#include <optional>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace guide {

// Where the hint box of a guide arrow stands beside its target.
struct HintPlace {
    std::string side;        // "left", "right", "down" or "up"
    engine::Vec2 centre;     // of the box, in screen space
    float arrowRotation = 0;  // degrees; the arrow points down at 0
    engine::Vec2 arrowPlace;  // relative to the text background's position
    engine::Vec2 bob;         // the box moves by this toward the target and back
};

// The side (`dir`, else chosen from the quadrant of the target's centre `c`), the box centre,
// arrow and bob for a target of size `s`, a box of size `box` and a text background of size `bg`.
HintPlace placeHint(engine::Vec2 c, engine::Size s, engine::Size box, engine::Size bg, engine::Vec2 screenCentre,
                    const std::string& dir);

// The hint box of an overlay: "box_guide" with "img_txtbg", "img_arrow" and "txt_guide".
class HintBox {
public:
    void bind(engine::Node* root);
    // Sets the text (the default hint when empty), places the box beside the target and shows it;
    // a target and centre equal to the last placement's change nothing.
    void show(engine::Node* target, const std::string& tips, const std::string& dir);
    void hide();
    engine::Node* box() const { return box_.lock().get(); }

private:
    engine::NodeRef box_, bg_, arrow_, text_;
    engine::NodeRef lastTarget_;
    std::optional<engine::Vec2> lastCentre_;
};

// Whether a point of screen space lies inside the node's own rectangle.
bool inside(engine::Node* node, engine::Vec2 world);
// A bright button target takes or drops its pressed look.
void pressLook(engine::Node* target, bool pressed);

inline constexpr const char* kDefaultTips = "点击箭头所指";

}  // namespace guide
