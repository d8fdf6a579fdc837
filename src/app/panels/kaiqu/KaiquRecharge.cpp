// The server-opening recharge pages: cumulative recharge and recharge feedback (one page with two
// claim operations), daily recharge and consecutive recharge days.
#include <string>
#include <utility>

#include "app/panels/kaiqu/KaiquPage.h"
#include "app/panels/kaiqu/KaiquRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;
using activity::Look;


// Cumulative recharge (page 4) and recharge feedback (page 9).
class KaiquLeijiPage : public KaiquPage {
public:
    // The two recharge pages read the same `leiji` list and differ only in layout, request index
    // and claim operation.
    KaiquLeijiPage(std::string layout, int index, std::string claim)
        : layout_(std::move(layout)), index_(index), claim_(std::move(claim)) {}

protected:
    std::string layoutName() const override { return layout_; }
    int pageIndex() const override { return index_; }
    std::string mainKey() const override { return "leiji"; }
    // Placeholder rows fill the list on opening, until draw() replaces them with the server's
    // tiers.
    void placeholders() override { emptyRows("list_leiji", 4); }

    void draw(const Json& r) override {
        const Json& tiers = kaiqu::listOf(r, "leiji");
        const long long allcz = kaiqu::integer(r, "allcz");
        setText("txt_leiji_num", activity::str(r, "allcz") + "元");
        // `con` has three states: 0 is an ordinary open claim, 1 a compensation claim and above 1
        // already claimed. Both open states count here, so a tier with `con` 1 can lead the list.
        auto order = kaiqu::rotation(tiers, [](const Json& t) { return kaiqu::integer(t, "con") <= 1; });
        drawRows(list("list_leiji"), tiers, order, [this, allcz](Widget* row, const Json& t, int index) {
            auto cells = kaiqu::showAwards(kaiqu::childList(row, "list_award"), t.value("awards", Json()));
            kaiqu::setChildText(row, "txt_money", activity::str(t, "money") + "元");
            const long long con = kaiqu::integer(t, "con");
            const bool reached = allcz >= kaiqu::integer(t, "money");
            // With `allcz` 300 and a tier of 500 the button is dimmed and has no glow. At 500 it
            // turns bright and glows, because the comparison includes equality.
            activity::ButtonDraw b = kaiqu::rowClaim(con > 1, reached, reached ? "btn_mid1" : "");
            if (con <= 1) {
                // rowClaim() knows only claimed and unclaimed, so the compensation title has to be
                // set after it, replacing "领 取".
                if (con == 1) b.title = "领取补偿";
                // The first award cell is greyed for a compensation claim only. The call is made
                // with false for an ordinary one too.
                if (!cells.empty()) MyUtil::setGray(cells.front(), con == 1);
                // The tap is attached to tiers not reached yet as well. It then sends the request,
                // but `reached` being false keeps the cells from flying.
                b.onTap = claim(claim_, index,
                                   reached, 1, cells);
            }
            activity::drawButton(kaiqu::childButton(row, "btn_get"), b);
        });
    }

private:
    std::string layout_;
    int index_;
    std::string claim_;
};

class Panel_kaiqu_leiji : public KaiquLeijiPage {
public:
    Panel_kaiqu_leiji() : KaiquLeijiPage("UI_kaiqu_leiji", 4, "reqLeijiCz") {}
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_leiji)

class Panel_kaiqu_leiji_new : public KaiquLeijiPage {
public:
    Panel_kaiqu_leiji_new() : KaiquLeijiPage("UI_kaiqu_leiji_new", 9, "reqLeijiCzz") {}
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_leiji_new)

// Daily recharge (page 3).
class Panel_kaiqu_money : public KaiquPage {
protected:
    std::string layoutName() const override { return "UI_kaiqu_money"; }
    int pageIndex() const override { return 3; }
    std::string mainKey() const override { return "money"; }
    void placeholders() override { emptyRows("list_lv", 4); }

    void draw(const Json& r) override {
        const Json& tiers = kaiqu::listOf(r, "money");
        const long long cz = kaiqu::integer(r, "cz");
        if (Widget* box = control("box_money")) {
            // Each picture changes only when the record names one, so a record without `imgnum` or
            // `imgname` leaves the picture on display as it is.
            if (r.contains("imgnum")) kaiqu::image(kaiqu::child(box, "img_num"), activity::str(r, "imgnum") + ".png");
            if (r.contains("imgname")) kaiqu::image(kaiqu::child(box, "img_lbname"), activity::str(r, "imgname") + ".png");
            kaiqu::setChildText(box, "txt_hascz", activity::str(r, "cz") + "元宝");
        }
        // Starts the list at the first tier with `con` 0. If all tiers are claimed, rotation()
        // falls back to the first one.
        auto order = kaiqu::rotation(tiers, [](const Json& t) { return kaiqu::integer(t, "con") == 0; });
        drawRows(list("list_lv"), tiers, order, [this, cz](Widget* row, const Json& t, int index) {
            auto cells = kaiqu::showAwards(kaiqu::childList(row, "list_award"), t.value("awards", Json()));
            kaiqu::setChildText(row, "txt_lv", activity::str(t, "needlv") + "元宝");
            const bool reached = cz >= kaiqu::integer(t, "needlv");
            const bool claimed = kaiqu::integer(t, "con") > 0;
            // Every unclaimed row is bright on this page, and only the glow tells a reached tier
            // from one not reached.
            activity::ButtonDraw b = kaiqu::rowClaim(claimed, true, reached ? "btn_mid1" : "");
            if (!claimed) {
                // The cells fly only with at least 4 free bag cells, against 1 on the other
                // recharge pages.
                b.onTap = claim("reqChongzhiAward",
                                   index, reached, 4, cells);
            }
            activity::drawButton(kaiqu::childButton(row, "btn_get"), b);
        });
    }
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_money)

// Consecutive recharge days (page 5) with its grand prize.
class Panel_kaiqu_lianxu : public KaiquPage {
public:
    void onOpen(const PanelEvent& e) override {
        // The grand prize button's caption comes from the layout. It is read before the base opens
        // the page, so that draw(), which sets a title on every redraw, can give the same text
        // back.
        if (Button* b = button("btn_get_zong")) zongTitle_ = b->getTitleText();
        KaiquPage::onOpen(e);
    }

protected:
    std::string layoutName() const override { return "UI_kaiqu_lianxu"; }
    int pageIndex() const override { return 5; }
    std::string mainKey() const override { return "lianxu"; }
    void placeholders() override { emptyRows("list_lianxu", 3); }

    void draw(const Json& r) override {
        const Json& tiers = kaiqu::listOf(r, "lianxu");
        const long long days = kaiqu::integer(r, "czleiji");
        if (Text* t = label("txt_czstate")) {
            // `czstate` affects only this label and its colour. The rows and the grand prize are
            // judged by the day count in `czleiji`.
            const bool done = activity::isSet(r, "czstate");
            t->setString(done ? "已充值" : "未充值");
            t->setTextColor(done ? engine::Color3B{0xFF, 0x00, 0x00} : engine::Color3B{0xFF, 0xC6, 0x1A});
        }
        setText("txt_czdays", activity::str(r, "czleiji") + "天");
        setText("txt_kaiqu", kaiqu::serverDayText(r));
        auto order = kaiqu::rotation(tiers, [](const Json& t) { return kaiqu::integer(t, "con") == 0; });
        drawRows(list("list_lianxu"), tiers, order, [this, days](Widget* row, const Json& t, int index) {
            // `award` may be present without being an object, so its fields are read only after a
            // check. The item is then null and showCell() leaves the row without a cell.
            const Json award = t.value("award", Json::object());
            const Json item = award.is_object() ? award.value("item", Json()) : Json();
            const long long count = kaiqu::integer(award, "num", 1);
            Com_item* cell = kaiqu::showCell(kaiqu::child(row, "img_item"), item, award.is_object() ? award.value("num", Json()) : Json(), false);
            // The count is written only above 1: `num` 5 adds "*5" to the item, while 1 or a
            // missing `num` adds nothing.
            kaiqu::setChildText(row, "txt_item", activity::str(item) + (count > 1 ? "*" + std::to_string(count) : std::string()));
            kaiqu::setChildText(row, "txt_money", activity::str(t, "needday") + "天");
            const bool reached = days >= kaiqu::integer(t, "needday");
            const bool claimed = kaiqu::integer(t, "con") > 0;
            activity::ButtonDraw b = kaiqu::rowClaim(claimed, reached, reached ? "btn_mid1" : "");
            if (!claimed) {
                // Rows send their server position with the same operation as the grand prize,
                // which is told apart by its own index.
                b.onTap = claim("reqLianxuCz", index,
                                   reached, 1, {cell});
            }
            activity::drawButton(kaiqu::childButton(row, "btn_get"), b);
        });

        // The grand prize: claimed with index 8, never flown, no tap pause.
        if (Com_item* z = kaiqu::showCell(control("img_zitem"), r.value("zongitem", Json()), r.value("zongnum", Json()), false))
            z->setFlagNosale(true);
        setText("txt_zjl", activity::str(r, "zongitem") + "*" + activity::str(r, "zongnum"));
        activity::ButtonDraw z;
        z.title = zongTitle_;
        z.lock = 0;
        // A claimed grand prize gets neither a tap nor a glow. The title stays the layout's
        // caption, unlike the rows, which change to "已领取".
        if (kaiqu::integer(r, "zongcon") > 0) {
            z.look = Look::Disabled;
        } else {
            // The grand prize needs as many recharge days as there are tiers, not a fixed number.
            // With 7 tiers, 6 days leave it dimmed and 7 make it bright.
            const bool reached = days >= (long long)tiers.size();
            z.look = reached ? Look::Bright : Look::Dimmed;
            if (reached) z.glow = "btn_big2";
            // Attached in the dimmed state too, so an early tap also reaches the server.
            z.onTap = [this](Widget*) {
                send("reqLianxuCz", {{"index", 8}});
                kaiqu::click();
            };
        }
        activity::drawButton(button("btn_get_zong"), z);
    }

private:
    // The layout's caption for the grand prize button, filled in onOpen() and reused by each draw.
    std::string zongTitle_;
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_lianxu)
