// The fifteen-day login page on the activity hub: the welfare page's body on its own script; the
// day names and the big day background stay hidden and the rewards stand 28 apart.
#include "app/panels/activity/Panel_module_login.h"

using platform::Json;

class Panel_module_login : public HubBodyPage<fuli::FifteenDays> {
public:
    Panel_module_login() : HubBodyPage("UI_module_login", "fifteen", {.awardGap = 28, .dayNames = false, .dayBackground = false}) {}

protected:
    void onCommand(const std::string& cmd, const Json& push) override {
        if (cmd == "resFifAwards") body_.drawDay(push.contains("result") ? push["result"] : Json());
    }
};
CLIENT_REGISTER_PANEL(Panel_module_login)
