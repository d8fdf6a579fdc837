#pragma once

// Widget steps the event pages and the event-map dialogs share.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/panels/activity/Panel_module_czlibao.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "platform/Json.h"

namespace engine::ui {
class Text;
class Widget;
}  // namespace engine::ui

namespace event {

// A list field of a reply, or an empty list.
platform::Json listOf(const platform::Json& d, const char* key);

// The base of the event pages: controls hidden when the page is built, the end date and rules.
class EventPage : public activity::GiftPage {
protected:
    engine::NodePtr init(const PanelEvent& event) override;
    virtual std::vector<const char*> hiddenAtBuild() const { return {}; }
    // `txt_time` from `endTime`, `txt_rule` from `desp`.
    void showRules(const platform::Json& d) const;
};

inline engine::Color3B rgb(uint32_t c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }
inline constexpr uint32_t kGreen = 0x00FF00, kRed = 0xFF0000;
void setText(engine::Node* w, const std::string& text, std::optional<uint32_t> colour = {});
// The red dot of a control: removed, then added at the top right moved by `offset` when `on`.
void redDot(engine::Node* control, bool on, engine::Vec2 offset);
// Opens a screen with an argument record.
void openWith(const std::string& screen, const platform::Json& args);
// A boss figure: the look's attack played once, then its idle loop, facing 4.
void figure(engine::Node* holder, const platform::Json& look);
// A tap that replaces the earlier one.
void onTap(engine::Node* control, std::function<void()> fn);
// The chance mark of a reward cell.
void chanceBadge(engine::Node* cell);

}  // namespace event
