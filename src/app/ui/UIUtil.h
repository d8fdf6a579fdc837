/*
 * Declares a label maker whose options all have defaults, so a caller sets just what differs, and
 * whose optional fields tell "not given" from a real zero.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/ui/Text.h"

// The text label factory of the widget kit.
namespace UIUtil {

struct LabelOptions {
    std::string text;
    std::string font = "DFYuan.ttf";
    float fontSize = 24;
    engine::Color3B color{255, 255, 255};
    std::optional<engine::Size> contentSize;
    std::optional<engine::Vec2> anchor;
    std::optional<engine::Vec2> position;
    std::string mName;
    std::optional<uint8_t> opacity;
    std::optional<engine::Color3B> outline;
    // Has no effect unless outline is set.
    int outlineSize = 1;
};

std::shared_ptr<engine::ui::Text> newUILabel(const LabelOptions& options = {});

}  // namespace UIUtil
