#pragma once

#include <string>
#include <vector>

#include "app/panels/activity/ActionPage.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "platform/Json.h"

class Com_item;
namespace engine::ui {
class Button;
class ListView;
class Text;
class Widget;
}  // namespace engine::ui

// The base of the welfare centre's pages: the layout of the page table, placeholder rows, the
// request {"reqFuliInfo", pName} on open and a full redraw on every "resFuliInfo" whose `result`
// holds the page's key (a page of the table without a key asks for nothing). Claims go to the
// centre's script with their own `actionid`. draw(), onAction(), placeholders(), send() and the
// lookups come from the base.
class FuliPage : public activity::RecordPage {
public:
    FuliPage();
    engine::NodePtr init(const PanelEvent& event) override;

protected:
    std::optional<Request> request() const override;
    std::optional<std::string> recordKey() const override;
};

namespace fuli {
// Small helpers of the pages' rows.
using activity::child;
using activity::childButton;
using activity::childLabel;
using activity::childList;
using activity::setChildText;
// Item cells of the rewards (counts shown), for a later flight.
std::vector<Com_item*> showAwards(engine::ui::ListView* list, const platform::Json& awards);
// A cell of one item under a node, without its background and touches when `bare`.
Com_item* showBareItem(engine::Node* parent, const platform::Json& item, bool bare = true);
void click();
// A picture on an image or sprite (nothing without the control).
void image(engine::ui::Widget* w, const std::string& picture);
// Item cells held weakly for a later flight, and those of them still on the screen.
std::vector<engine::NodeRef> refs(const std::vector<Com_item*>& cells);
std::vector<Com_item*> alive(const std::vector<engine::NodeRef>& cells);
// One drawing of a button (glow and tap action set afterwards where the row has them).
activity::ButtonDraw look(std::string title, activity::Look look = activity::Look::Bright, double lock = 0.3);
// Removes the button's glows, then plays the named one (none when empty).
void glow(engine::ui::Button* button, const std::string& name);
}  // namespace fuli
