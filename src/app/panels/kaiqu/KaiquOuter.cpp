// The server-opening pages that no menu row opens: rebate red packets, level awards, wing awards
// and the tower-floor race. They share the page indices 10, 4, 5 and 3 with pages of the menu.
#include <string>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/panels/kaiqu/KaiquPage.h"
#include "app/panels/kaiqu/KaiquRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;
using activity::Look;

// Rebate red packets (index 10).
class Panel_kaiqu_fanli : public KaiquPage {
protected:
    std::string layoutName() const override { return "UI_kaiqu_fanli"; }
    int pageIndex() const override { return 10; }
    // No single field is required here: a record without `fanli` still draws its totals, because
    // listOf() turns the missing list into zero rows.
    std::string mainKey() const override { return ""; }

    void draw(const Json& r) override {
        setText("txt_kaiqu", kaiqu::serverDayText(r));
        setText("txt_time", activity::str(r, "hdtime"));
        // The rule text is replaced only when the record brings one, so the text already in the
        // layout stays otherwise.
        if (const std::string rule = activity::str(r, "desp"); !rule.empty()) setText("txt_rule", rule);
        setText("txt_leiji_cz", activity::str(r, "allcz") + "元");
        setText("txt_leiji_fl", activity::str(r, "leijifl") + "元宝");
        setText("txt_cur_fl", activity::str(r, "hasfl") + "元宝");
        const Json& rows = kaiqu::listOf(r, "fanli");
        drawRows(list("list_info"), rows, activity::rotated(int(rows.size()), 1), [](Widget* row, const Json& f, int) {
            kaiqu::setChildText(row, "txt_hb", activity::str(f, "fl") + "元宝红包");
            kaiqu::setChildText(row, "txt_hbdesp", "单笔充值" + activity::str(f, "hb") + "元可领1个");
            kaiqu::setChildText(row, "txt_kl", activity::str(f, "num") + "个");
        }, false);
        activity::ButtonDraw b;
        // `hasfl` decides what the one button does: above 0 it asks for the red packets, otherwise
        // it opens the recharge screen. The request carries no index, since there is one claim for
        // the whole page rather than one per row.
        if (kaiqu::integer(r, "hasfl") > 0) {
            b.title = "领取新区红包";
            b.glow = "btn_big4";
            b.onTap = [this](Widget*) { send("reqGetHongbao"); };
        } else {
            b.title = "前往充值";
            b.lock = 0;
            b.onTap = [](Widget*) { activity::openScreen("Panel_chongzhi"); };
        }
        activity::drawButton(button("btn_get"), b);
    }
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_fanli)

// Level awards (index 4) and wing awards (index 5): places-limited rows against a figure.
class KaiquPlacesPage : public KaiquPage {
protected:
    // Everything that differs between the two pages. `layout`, `key` and `claim` are kept as bare
    // pointers, so pass string literals, which outlive the page. `wing` switches the row label,
    // the condition tested and the initial row selection.
    struct Kind {
        const char* layout;
        int index;
        const char* key;
        const char* claim;
        bool wing;
    };
    explicit KaiquPlacesPage(Kind kind) : kind_(kind) {}
    std::string layoutName() const override { return kind_.layout; }
    int pageIndex() const override { return kind_.index; }
    std::string mainKey() const override { return kind_.key; }

    void draw(const Json& r) override {
        setText("txt_kaiqu", kaiqu::serverDayText(r));
        const Json& rows = kaiqu::listOf(r, kind_.key);
        const long long figure = kaiqu::integer(r, "cb");
        // The role's values are read once per draw and copied into the row callback. A level
        // gained while the page is open changes the buttons only at the next redraw.
        const long long level = game::GetRoleLevel(), zs = kit::ownAttr(Const::net_zslevel);
        // The list starts at the first row with `con` 0, so claimed rows at the front don't hide
        // the next open award. Each row keeps its server position as `index`, which the claim
        // request needs.
        auto order = kaiqu::rotation(rows, [](const Json& t) { return kaiqu::integer(t, "con") == 0; });
        drawRows(list("list_lv"), rows, order, [this, figure, level, zs](Widget* row, const Json& t, int index) {
            // A level row shows one condition but tests both: with `needlv` 80 and `needzs` 2 the
            // label reads "2转", yet the role needs level 80 as well. For a wing row `needzs` is
            // only the label, and `cb` is compared with `needlv`.
            const long long needlv = kaiqu::integer(t, "needlv"), needzs = kaiqu::integer(t, "needzs");
            if (kind_.wing) kaiqu::setChildText(row, "txt_lv", activity::str(t, "needzs"));
            else kaiqu::setChildText(row, "txt_lv", needzs == 0 ? activity::str(t, "needlv") + "级" : activity::str(t, "needzs") + "转");
            kaiqu::setChildText(row, "txt_left", activity::str(t, "left"));
            auto cells = kaiqu::showAwards(kaiqu::childList(row, "list_award"), t.value("awards", Json()));
            const bool reached = kind_.wing ? figure >= needlv : level >= needlv && zs >= needzs;
            const bool places = kaiqu::integer(t, "left") > 0;
            const bool claimed = kaiqu::integer(t, "con") > 0;
            // Brightness follows the places left, while the glow also needs the condition met.
            // With `left` 5 and a level of 70 against 80, the button is bright but does not glow.
            activity::ButtonDraw b = kaiqu::rowClaim(claimed, places, places && reached ? "btn_mid1" : "");
            if (!claimed) {
                // An unclaimed row sends its request even when the condition is not met, leaving
                // the answer to the server. `reached && places` decides only whether the cells
                // fly, which also takes 3 free bag cells.
                b.onTap = claim(kind_.claim, index, reached && places, 3, cells);
            }
            activity::drawButton(kaiqu::childButton(row, "btn_get"), b);
        }, !kind_.wing);
    }

private:
    Kind kind_;
};

class Panel_kaiqu_level : public KaiquPlacesPage {
public:
    // The cumulative recharge page also asks with index 4, but its list is called `leiji`. The
    // main key `level` is what keeps such a record from being drawn here.
    Panel_kaiqu_level() : KaiquPlacesPage({"UI_kaiqu_level", 4, "level", "reqLevelAward", false}) {}
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_level)

class Panel_kaiqu_wing : public KaiquPlacesPage {
public:
    Panel_kaiqu_wing() : KaiquPlacesPage({"UI_kaiqu_wing", 5, "wing", "reqWingAward", true}) {}
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_wing)

// The tower-floor race (index 3): claims only on the eighth server day.
class Panel_kaiqu_zhen : public KaiquPage {
protected:
    std::string layoutName() const override { return "UI_kaiqu_zhenyuan"; }
    int pageIndex() const override { return 3; }
    std::string mainKey() const override { return "zhen"; }

    void draw(const Json& r) override {
        setText("txt_myceng", activity::str(r, "ceng"));
        setText("txt_kaiqu", kaiqu::serverDayText(r));
        setText("txt_qmceng", activity::str(r, "baselv") + "层");
        const Json& rows = kaiqu::listOf(r, "zhen");
        const long long base = kaiqu::integer(r, "baselv");
        // The whole record is copied into the callback because towerRowClaimable() reads `zyflag`
        // and `svrday` from it. `p` is the server position, and it serves as the rank picture
        // number and the claim index too.
        drawRows(list("list_pm"), rows, activity::rotated(int(rows.size()), 1), [this, r, base](Widget* row, const Json& z, int p) {
            kaiqu::image(kaiqu::child(row, "img_pm"), "img_zyrank" + std::to_string(p) + ".png");
            // An entry below the base floor counts as an empty place: with `baselv` 30 and `ceng`
            // 28 the row shows " 无人上榜 " and floor 0, whatever name it holds.
            const bool ranked = kaiqu::integer(z, "ceng") >= base;
            // Names go into plain labels: markup in a name shows as typed.
            kaiqu::setChildText(row, "txt_name", ranked ? activity::str(z, "strname") : std::string(" 无人上榜 "));
            kaiqu::setChildText(row, "txt_ceng", ranked ? activity::str(z, "ceng") : std::string("0"));
            auto cells = kaiqu::showAwards(kaiqu::childList(row, "list_award"), z.value("awards", Json()));
            for (Com_item* c : cells) {
                c->setScale(0.9f);
                c->setItemBgVisible(false);
            }
            activity::ButtonDraw b;
            if (kaiqu::towerRowClaimable(p, r, z)) {
                b.title = "领 取";
                b.glow = "btn_mid1";
                // The success flag can be a plain true, because this branch is reached only after
                // the claim conditions were checked.
                b.onTap = claim("reqZyjjAward", p, true, 1, cells);
            } else {
                b.title = "不可领取";
                b.look = Look::Disabled;
            }
            activity::drawButton(kaiqu::childButton(row, "btn_get"), b);
        }, false);

        const Json& all = kaiqu::listOf(r, "zyqmawd");
        const Json& first = kaiqu::at(all, 0);
        // Only the first entry of `zyqmawd` is shown. If the list is empty, null goes to
        // showCell(), which removes the cell of the previous draw and returns null, hence the
        // check before scaling.
        Com_item* cell = kaiqu::showCell(control("img_qm"), first.is_object() ? first.value("item", Json()) : Json(),
                                         first.is_object() ? first.value("num", Json()) : Json(), false);
        if (cell) cell->setScale(0.9f);
        activity::ButtonDraw b;
        if (kaiqu::towerAllClaimable(r)) {
            b.title = "领 取";
            b.glow = "btn_mid1";
            // Same operation as the ranking rows, which send their position. Index 4 stands for
            // the prize open to everyone.
            b.onTap = claim("reqZyjjAward", 4, true, 1, {cell});
        } else {
            b.title = "不可领取";
            b.look = Look::Dimmed;
            b.lock = 0;
            // Unlike a disabled row button, this one still takes taps, to tell the player that the
            // condition is not met. Nothing is sent.
            b.onTap = [](Widget*) {
                kaiqu::notice("未达成领取条件");
                kaiqu::click();
            };
        }
        activity::drawButton(button("btn_qm"), b);
    }
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_zhen)
