/*
 * Turns field text into numbers and back, passes notices and server requests to the services, and
 * sets up the OK and cancel pair for the dialogs. The functions keep no state of their own;
 * applyButtons stores the buttons' first positions on the buttons themselves. Input that doesn't
 * fit, such as a missing root or a malformed action, is dropped without a report.
 */
#include "app/panels/framework/DialogKit.h"

#include <cmath>
#include <cstdlib>

#include "app/services/Notices.h"
#include "app/services/ServerScript.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

namespace dialogkit {

std::optional<double> toNumber(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    size_t e = text.find_last_not_of(" \t");
    const std::string t = text.substr(b, e - b + 1);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The end pointer must reach the terminator, so " 12 " gives 12 while "12a" gives nothing.
    // strtod also reads "inf" and "nan", which the finite test turns away.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string shown(double v) {
    // floor rounds towards minus infinity: 2.9 shows as "2" and -0.5 as "-1".
    const double f = std::floor(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", f);
    return buf;
}

void notice(const std::string& text) { services::showNotice(text); }

void sendAction(const platform::Json& action) {
    if (!action.is_object() || !action.contains("src") || !action["src"].is_string()) return;
    const std::string data = action.contains("data") ? action["data"].dump() : "{}";
    if (services::ServerScript* script = services::serverScript())
        script->pushLuaTable(action["src"].get<std::string>(), data);
}

engine::ui::Button* button(engine::Node* root, const std::string& name) {
    return root ? kit::find<engine::ui::Button>(root, name) : nullptr;
}

void applyButtons(engine::Node* root, const platform::Json& params) {
    auto* ok = button(root, "btn_ok");
    auto* cancel = button(root, "btn_cancel");
    if (!ok || !cancel || !params.is_object()) return;
    if (params.contains("okTitle") && params["okTitle"].is_string()) ok->setTitleText(params["okTitle"].get<std::string>());
    if (params.contains("cancelTitle") && params["cancelTitle"].is_string())
        cancel->setTitleText(params["cancelTitle"].get<std::string>());
    // Remember where both buttons stand so a later update can bring the cancel button back.
    if (!ok->getUserObject("homeX")) {
        // Stored on the first call only, because a later call may find OK already moved to the
        // middle.
        ok->setUserObject("homeX", ok->getPosition().x);
        cancel->setUserObject("homeX", cancel->getPosition().x);
    }
    const float okX = std::any_cast<float>(*ok->getUserObject("homeX"));
    const float cancelX = std::any_cast<float>(*cancel->getUserObject("homeX"));
    if (params.value("buttonNum", 2) == 1) {
        cancel->setVisible(false);
        // Worked out from the stored positions, so repeated calls agree: homes at 100 and 300 put
        // a lone OK at 200.
        ok->setPositionX((okX + cancelX) / 2);
    } else {
        cancel->setVisible(true);
        ok->setPositionX(okX);
    }
}

}  // namespace dialogkit
