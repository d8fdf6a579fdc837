// The hand-in pages: books handed in towards the server's milestones, and equipment handed in for
// the server's three ranks.
#include <string>
#include <vector>

#include "app/core/CString.h"
#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/panels/event/EventKit.h"
#include "app/panels/event/EventRules.h"
#include "app/core/records/ItemDef.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/KitFields.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;

namespace event {
namespace {

using namespace activity;

// Draws two hand-in pages from server counts and ranks. The book page fills its totals and gives
// the hand-in button a tap when a book is held. The equipment page gathers numbered fields into
// three rows, and a list callback draws each row and picks its claim button from the rank's state.
// Its hand-in button is bound on open, because that request carries nothing from the data, while
// the claim buttons are prepared on each draw since they capture a rank number and the row's
// icons.
class Books : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_books"; }

    void draw(const Json& d) override {
        showEnd(d);
        setText("txt_book_num", str(d, "svrBookNum") + "本");
        setText("txt_leiji", str(d, "perBookNum") + "本");
        setText("txt_need", std::to_string(booksNeeded(num(d, "svrBookNum"), num(d, "base"))) + "本");
        ButtonDraw b;
        b.title = btn("btn_tijiao") ? btn("btn_tijiao")->getTitleText() : std::string();
        // Glow, lock and handler go together with a held book. With none, the button is dimmed and
        // has no tap.
        if (num(d, "hasBook") > 0) {
            b.glow = "btn_big4";
            b.lock = 0.6;
            b.onTap = [this](Widget*) { send({{"cmd", "reqTijiaoBook"}}); };
        } else {
            b.look = Look::Dimmed;
            b.lock = 0;
        }
        drawButton(btn("btn_tijiao"), b);
    }
};

class Equipment : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_duihuan"; }

    void onOpen(const PanelEvent& event) override {
        if (Button* b = btn("btn_tijiao"))
            b->addClickEventListener([this](Widget* w) {
                // The request leaves first and the button then pauses for two seconds, which keeps
                // quick repeated taps from sending it again.
                send({{"cmd", "reqTijiaoEquip"}});
                MyUtil::delayEnabled(w, 2.0, false);
            });
        emptyRows(list("list_lianxu"), 4);
        EventPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        Json rows = Json::array();
        // Three rows are built whatever the data holds, so a rank nobody has taken still shows its
        // placeholder texts. Row 2 combines svrrank2, svritem2, svrranklq2 and items[1].
        for (int n = 1; n <= 3; ++n) {
            const std::string k = std::to_string(n);
            Json award = Json::array();
            // The tests run from the outside in, so nothing is indexed before its presence is
            // known. With two entries in items, n = 3 fails the size test and keeps the empty
            // award list.
            if (d.contains("items") && d["items"].is_array() && d["items"].size() >= size_t(n) && d["items"][size_t(n - 1)].is_array())
                award = d["items"][size_t(n - 1)];
            // The item stays raw JSON, unlike player and mark, because drawRow has to tell an
            // empty string or null from a real item.
            rows.push_back({{"n", n}, {"player", str(d, "svrrank" + k)}, {"item", d.value("svritem" + k, Json(""))},
                            {"mark", str(d, "svrranklq" + k)}, {"award", award}});
        }
        if (ListView* l = list("list_lianxu")) {
            auto grid = Com_listView::create(l, rows, allAtOnce(), [this](Widget* row, const Json& e, int, Com_listView&) { drawRow(row, e); });
            l->refreshView();
            if (grid) grid->setSelected(1, true);
        }
        // The condition is passed on at every draw, so the dot can follow the latest data.
        redDot(btn("btn_tijiao"), num(d, "hascon") == 1, {-10, -4});
    }

private:
    void drawRow(Widget* row, const Json& e) {
        const int n = kit::intField(e, "n", 1);
        setRowText(row, "txt_ci", "第" + std::string(CString::Nums(n)) + "名");
        const std::string player = e.value("player", std::string());
        setRowText(row, "txt_player", player.empty() ? "暂无玩家上榜" : player);
        auto* awards = kit::find<ListView>(row, "list_award");
        const auto cells = heldCells(fillRewards(awards, e["award"], {false}));
        Widget* img = kit::find(row, "img_item");
        const Json& item = e["item"];
        // Null and the empty string both mean that no equipment was handed in; any other value
        // goes to showItem.
        const bool hasItem = !(item.is_string() && item.get<std::string>().empty()) && !item.is_null();
        // Cleared before the branch, so a rank that no longer has an item does not keep its old
        // icon.
        if (img) img->removeAllChildren();
        if (hasItem && img) {
            // The item callback may run after the row is gone, so it holds a reference that must
            // be locked before use and does nothing if the label no longer exists.
            engine::NodeRef label(kit::find(row, "txt_item"));
            // Blanks the old name first, so it is not left beside the new icon until the callback
            // supplies the name and colour.
            setRowText(row, "txt_item", "");
            if (Com_item* c = MyUtil::showItem(img, item, [label](Com_item&, const ItemDef& def) {
                    if (auto l = label.lock()) event::setText(l.get(), def.mName, uint32_t(def.mColor));
                }))
                c->setScale(0.5f);
        } else {
            setRowText(row, "txt_item", "暂无装备");
        }
        ButtonDraw b;
        // The claimable state is the one that gets a handler; the other two are disabled and
        // differ in caption.
        switch (rankClaim(player, e.value("mark", std::string()))) {
            case RankClaim::Claimed:
                b.title = "已领取", b.look = Look::Disabled;
                break;
            case RankClaim::Claimable:
                b.title = "可领取", b.glow = "btn_mid1";
                b.onTap = [this, n, cells](Widget*) {
                    send({{"cmd", "reqDuihuanAward"}, {"index", n}});
                    kit::playClickSound();
                    auto net = ctx().net();
                    // The claim has been sent by now, so a full bag affects only the flying icons:
                    // two free places show them, one does not.
                    if (net && net->items().getLeftBagNum() > 1) fly(liveCells(cells));
                };
                break;
            case RankClaim::NotHanded:
                b.title = "未提交", b.look = Look::Disabled;
                break;
        }
        drawButton(button(row, "btn_get"), b);
    }
};

}  // namespace
}  // namespace event

class Panel_module_book : public event::Books {};
CLIENT_REGISTER_PANEL(Panel_module_book)
class Panel_module_duihuan : public event::Equipment {};
CLIENT_REGISTER_PANEL(Panel_module_duihuan)
