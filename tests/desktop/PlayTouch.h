#pragma once

// Controls of local play's screens and a finger's tap on them, for the play tests.
#include <string>

#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace desktoptest {

// A named control of an open panel, or null.
inline engine::ui::Widget* control(const char* panel, const char* name) {
    LayerManager* lm = LayerManager::current();
    return lm ? engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(lm->getWidgetByName(panel)), name)
              : nullptr;
}

// A touch at the control's centre, as a finger would; false without the control.
inline bool touch(engine::ui::Widget* w) {
    if (!w) return false;
    const engine::Vec2 c = w->convertToWorldSpace({w->getContentSize().width / 2, w->getContentSize().height / 2});
    engine::director().eventDispatcher().touchBegan(0, c);
    engine::director().eventDispatcher().touchEnded(0, c);
    return true;
}

// The text of a label ("<none>" for anything else).
inline std::string labelText(engine::ui::Widget* w) {
    auto* t = dynamic_cast<engine::ui::Text*>(w);
    return t ? t->getString() : "<none>";
}

// The live session's network client, or null.
inline NetClient* liveNet() {
    Session* s = Session::current();
    return s ? s->netClient() : nullptr;
}

}  // namespace desktoptest
