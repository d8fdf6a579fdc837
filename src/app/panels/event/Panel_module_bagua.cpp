// The eight-trigram stones page (the stones, their bosses, the refresh countdown, the door or the
// boss figure) and the tower's entry page.
#include <string>

#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/panels/event/EventKit.h"
#include "app/panels/event/EventRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace event {
namespace {

using namespace activity;

// Redraws two event pages from the JSON of each update. The stones page derives one flag from its
// items and uses it to choose between the door with a button that sends flyToMap, and the boss
// figure with a dimmed button that shows a notice; it then fills the stone slots and the boss
// list. The tower page binds its two buttons on open, and guards its own texts by the presence of
// their fields, so a partial update leaves the others as they were.
class Stones : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_bagua"; }

    // Both start hidden because draw decides which of the two appears.
    std::vector<const char*> hiddenAtBuild() const override { return {"spriteBoss", "img_men"}; }

    void draw(const Json& d) override {
        showRules(d);
        if (Text* fresh = label("txt_fresh")) {
            // Clears actions left by an earlier draw, so that an old countdown cannot write over
            // the new text.
            fresh->stopAllActions();
            const int64_t left = refreshLeft(num(d, "fresh"), deviceNow());
            // A time that has run out gets the fixed text for 0 seconds and starts no countdown.
            if (left > 0)
                MyUtil::showCountDown(fresh, double(left), [](double s) { return refreshText(platform::checkedInt<int64_t>(s)); });
            else
                fresh->setString(refreshText(0));
        }
        const Json items = d.value("items", Json());
        const bool all = allStones(items);
        Widget* boss = control("spriteBoss");
        if (Widget* door = control("img_men")) door->setVisible(all);
        if (boss) boss->setVisible(!all);
        ButtonDraw go;
        // The caption is read back from the button because the ButtonDraw given to drawButton
        // carries a title of its own.
        go.title = btn("btn_go") ? btn("btn_go")->getTitleText() : std::string();
        go.lock = 0;
        if (all) {
            go.onTap = [this](Widget*) { send({{"cmd", "flyToMap"}}); };
        } else {
            figure(boss, d.value("mon", Json()));
            // The dimmed look still comes with a handler, which explains the condition instead of
            // sending a request.
            go.look = Look::Dimmed;
            go.onTap = [](Widget*) { activity::notice("集齐八种魔石方可挑战不灭帝王"); };
        }
        drawButton(btn("btn_go"), go);

        for (int k = 1; k <= kStones; ++k) {
            Widget* slot = control("img_item" + std::to_string(k));
            if (!slot) continue;
            const Json s = stone(items, k);
            // The loop walks a copy of the child list, since removeChild changes the original
            // during the walk. The img_zi child is spared because it is reused below.
            for (auto& c : std::vector<engine::NodePtr>(slot->getChildren().begin(), slot->getChildren().end()))
                if (c->getName() != "img_zi") slot->removeChild(c.get());
            // A missing stone leaves the slot without an icon, yet its img_zi picture is still
            // set.
            if (!s.is_null())
                if (Com_item* c = MyUtil::showItem(slot, s.value("name", Json()))) {
                    c->clearBg();
                    c->setScale(1.3f);
                    // A count above zero selects style 0, anything else style 1: 2 gives 0, and 0
                    // gives 1.
                    c->setBrightStyle(num(s, "num") > 0 ? 0 : 1);
                }
            if (auto* zi = kit::find<ImageView>(slot, "img_zi")) {
                zi->loadTexture("img_moshi" + std::to_string(k) + ".png");
                // The raised order keeps this picture above the icon just added to the same slot.
                zi->setLocalZOrder(10);
            }
        }
        if (ListView* l = list("list_show")) {
            // The lines are built anew on each draw; without this they would be appended to the
            // old ones.
            l->removeAllItems();
            for (int k = 1; k <= kStones; ++k) {
                const Json s = stone(items, k);
                // Stones count from 1 and the boss table from 0, so stone 3 reads entry 2 for both
                // name and colour.
                auto line = Text::create(str(s, "name") + ": " + std::string(kStoneBosses[size_t(k - 1)].boss), "", 18);
                line->setName("txt_stone" + std::to_string(k));
                line->setTextColor(rgb(kStoneBosses[size_t(k - 1)].colour));
                l->pushBackCustomItem(line);
            }
            l->refreshView();
        }
    }
};

class Tower : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_zongyunta"; }

    void onOpen(const PanelEvent& event) override {
        // Neither request depends on event data, so binding on open is enough and draw leaves
        // these buttons alone.
        onTap(btn("btn_buy"), [this] { send({{"cmd", "buyTimes"}}); });
        onTap(btn("btn_enter"), [this] { send({{"cmd", "enter"}}); });
        EventPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        if (d.contains("ruleDesp")) setText("txt_rule", str(d, "ruleDesp"));
        if (d.contains("needVcoin")) {
            // The colour stays unset when the held amount is not in the data. Otherwise an exact
            // match is enough: 50 held for 50 needed is green.
            std::optional<uint32_t> colour;
            if (d.contains("hasVcoin")) colour = num(d, "hasVcoin") >= num(d, "needVcoin") ? kGreen : kRed;
            event::setText(label("txt_need"), "需要" + str(d, "needVcoin") + "元宝", colour);
        }
        if (d.contains("ceng")) setText("txt_ceng", str(d, "ceng") + "层");
        // Both numbers are required, since the remaining tries are worked out from the pair.
        if (d.contains("cishu") && d.contains("maxCishu")) {
            const int64_t left = triesLeft(num(d, "cishu"), num(d, "maxCishu"));
            event::setText(label("txt_limit"), "今日剩余通关次数: " + std::to_string(left), left > 0 ? kGreen : kRed);
        }
        if (d.contains("txtCanBuy")) setText("txt_canbuy", str(d, "txtCanBuy"));
    }
};

}  // namespace
}  // namespace event

class Panel_module_bagua : public event::Stones {};
CLIENT_REGISTER_PANEL(Panel_module_bagua)
class Panel_module_zongyunta : public event::Tower {};
CLIENT_REGISTER_PANEL(Panel_module_zongyunta)
