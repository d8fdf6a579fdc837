/*
 * Creates a text label and applies the options in turn, where an unset optional or an empty name
 * leaves the engine's own value and an outline always gets full alpha.
 */
#include "app/ui/UIUtil.h"

namespace UIUtil {

std::shared_ptr<engine::ui::Text> newUILabel(const LabelOptions& o) {
    auto label = engine::ui::Text::create(o.text, o.font, o.fontSize);
    label->setTextColor(o.color);
    if (o.contentSize) label->setContentSize(*o.contentSize);
    if (o.anchor) label->setAnchorPoint(*o.anchor);
    if (o.position) label->setPosition(*o.position);
    if (!o.mName.empty()) label->setName(o.mName);
    if (o.opacity) label->setOpacity(*o.opacity);
    if (o.outline) label->enableOutline({o.outline->r, o.outline->g, o.outline->b, 255}, o.outlineSize);
    return label;
}

}  // namespace UIUtil
