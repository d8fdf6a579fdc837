// The online-time page on the activity hub: the welfare page's body on the hub's script, its rows
// in `awards`, with the end date and today's online minutes and without the bound-yuanbao claim.
#include "app/panels/activity/Panel_module_day_login.h"
#include "app/panels/activity/Panel_module_login.h"
#include "engine/ui/Text.h"

using platform::Json;

class Panel_module_day_online : public HubBodyPage<fuli::OnlineGifts> {
public:
    Panel_module_day_online() : HubBodyPage("UI_module_day_online", "awards", {.rowsKey = "awards", .bindClaim = false}) {}

protected:
    void drawRecord(const Json& d) override {
        if (auto* t = label("txt_time")) t->setString(activity::endDateText(d.value("endTime", Json())));
        if (auto* t = label("txt_leiji_num")) t->setString(activity::calendarAmount(activity::Calendar::Online, d));
        body_.draw(d);
    }
};
CLIENT_REGISTER_PANEL(Panel_module_day_online)
