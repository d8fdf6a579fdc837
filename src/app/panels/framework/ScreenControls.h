#pragma once

// A screen's own controls by name and kind: the widget kit's lookup below the screen's root, so a
// missing control or one of another kind is a console error naming the screen and the control.
#include <string_view>

#include "app/manager/Panel.h"
#include "app/ui/WidgetKit.h"

namespace panels {

template <class T = engine::ui::Widget>
T* control(const Panel& panel, std::string_view name, kit::Need need = kit::Need::Required) {
    return kit::find<T>(panel.getWidget(), name, need);
}

}  // namespace panels
