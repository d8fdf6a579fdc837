#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/Geometry.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

namespace tips {
// The go request of a way: {cmd "btn_go", mType name[, itemToBuy]} to "newgui.ItemSource.onPanelData".
void sendSourceGo(const platform::Json& name, const platform::Json* itemToBuy);
// A row's way text: desp, then "(num/max)" when both are given and max is above 0.
std::string sourceLine(const platform::Json& way);
// A named control of the panel's widget, of type T, or null.
using panels::control;
}  // namespace tips

// The pop-up that tells how to get an item: its name, a recommendation and the ways, each with a
// go button. The server opens it with one event; later events of the same opening are ignored.
class Panel_item_source : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;

private:
    void fill(const platform::Json& e);
    void placeByKind(const platform::Json& params);
    void fillWays(const platform::Json& srcs);
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

    bool filled_ = false;
    platform::Json itemToBuy_;
    bool hasItemToBuy_ = false;
    engine::Vec2 itemPos_, getPos_, widgetPos_;
    engine::Size bgSize_;
};
