// The welfare pages of events: all-server boss, blessing, guild gift, seven-day activity, sand
// city, supplies and the empty experience page.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/world/MainRole.h"
#include "app/panels/welfare/FuliPage.h"
#include "app/panels/welfare/FuliRules.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/util/Widget.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using activity::ButtonDraw;
using activity::Look;
using platform::Json;
using fuli::alive;
using fuli::image;
using fuli::refs;

namespace {

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

// Empty both when no main role is present and when the role has no guild name, so the guild gift
// page treats the two cases alike.
std::string guildName() {
    MainRole* role = MainRole::current();
    return role && role->getMainRole() ? role->getAttrText(native::net_guild_name) : std::string();
}

}  // namespace

// ---- all-server boss ----
class Panel_fuli_boss : public FuliPage {
public:
    ~Panel_fuli_boss() override = default;

protected:
    void placeholders() override {
        emptyRows("list_mon", 4);
        // Both buttons stay hidden until a tier is drawn; drawTier then shows one of them
        // according to lbflag.
        for (const char* n : {"btn_go", "btn_getaward"})
            if (Widget* b = control(n)) b->setVisible(false);
        // One loop wires both arrows, each with its own step. The handler reads shownMonsters_ at
        // the tap, so it works with the tier drawn last.
        for (const auto& [name, delta] : {std::pair{"btn_left", -1}, std::pair{"btn_right", 1}})
            if (Button* b = button(name))
                b->addClickEventListener([this, delta = delta](Widget*) {
                    first_ = fuli::stepCounter(first_, delta, shownMonsters_, 4);
                    // Without rows there is nothing to jump to, so the scroll is skipped.
                    if (ListView* v = list("list_mon"); v && !v->getItems().empty()) {
                        v->refreshView();
                        v->jumpToItem(size_t(first_), {0, 1}, {0, 1});
                    }
                    fuli::click();
                });
    }

    void draw(const Json& r) override {
        // The whole answer is kept because changing tabs asks the server for nothing: drawTier
        // reads each tier from this copy.
        data_ = r;
        setText("txt_kaiqu", "当前开区第 " + activity::str(r, "svrday") + " 天");
        setText("txt_time", activity::str(r, "time"));
        setText("txt_desp", activity::str(r, "desp"));
        // The old group lets go of the buttons before the new one takes them.
        tabs_.reset();
        // draw does not call drawTier itself. The tier's content appears when the tab group calls
        // back with a button; a null button is refused and leaves the tier as it was.
        tabs_ = std::make_unique<Com_tab>(control("box_boss"), [this](int i, Widget* b) {
            if (!b) return false;
            tier_ = i;
            drawTier();
            return true;
        });
        if (services::RedDots* dots = redDots())
            for (const auto& ref : tabs_->getButtons()) {
                // The dot is removed before it may be added again, so repeated answers do not
                // stack dots and a tier that is no longer claimable loses its own. The button's
                // tag serves as the tier number.
                dots->removeRedNodeFrom(ref);
                auto b = ref.lock();
                if (b && fuli::bossClaimable(fuli::bossTier(data_, b->getTag())))
                    dots->addRedNodeTo(ref, "img_rednode.png", {0.98f, 0.93f}, {0, 0});
            }
    }

private:
    void drawTier() {
        const Json& t = fuli::bossTier(data_, tier_);
        image(control("img_libao"), activity::str(t, "lbimg") + ".png");
        // An lbflag above 0 swaps the go button for the award button. Whether that button is
        // bright depends on con, and its glow on bossClaimable.
        const bool earned = fuli::integer(t, "lbflag") > 0;
        if (Widget* go = control("btn_go")) go->setVisible(!earned);
        if (Widget* get = control("btn_getaward")) get->setVisible(earned);
        const Json mons = fuli::listOf(t, "mons");
        shownMonsters_ = int(mons.size());
        if (ListView* v = list("list_mon")) {
            Json shown = Json::array();
            // Each monster is packed with its killed flag, because the row builder sees only its
            // own entry and has no access to the tier.
            for (size_t i = 0; i < mons.size(); ++i) shown.push_back({{"mon", mons[i]}, {"killed", fuli::monsterKilled(t, i)}});
            Com_listView::create(v, shown, activity::allAtOnce(), [](Widget* cell, const Json& e, int, Com_listView&) {
                const Json& m = e["mon"];
                image(fuli::child(cell, "touxiang"), "monhead/" + activity::str(m, "tx") + ".png");
                fuli::setChildText(cell, "name", activity::str(m, "name"));
                if (Widget* mark = fuli::child(cell, "img_jisha")) {
                    image(mark, "img_yjs.png");
                    // The mark's picture is loaded for living monsters too, and only its
                    // visibility tells them apart.
                    mark->setVisible(e.value("killed", false));
                }
            });
            v->refreshView();
        }
        // The tap handler holds references to the award cells and passes them through alive when
        // tapped, since a later draw may have replaced the cells by then.
        const auto cells = refs(fuli::showAwards(list("list_jl"), fuli::listOf(t, "awards")));
        const bool claimable = fuli::bossClaimable(t);
        // Copied so that the handlers request the tier their button was drawn for, whatever tier_
        // holds later.
        const int tier = tier_;
        ButtonDraw get = fuli::look(titleOf("btn_getaward"), fuli::integer(t, "con", 1) == 0 ? Look::Bright : Look::Dimmed);
        if (claimable) get.glow = "btn_big2";
        get.onTap = [this, tier, claimable, cells](Widget*) {
            // The request goes out whether or not the tier is claimable; claimable only has a say
            // in the award flight.
            send("reqGetBossAward", {{"index", tier}});
            if (activity::expectFlight(claimable, 3)) activity::fly(alive(cells));
            fuli::click();
        };
        activity::drawButton(button("btn_getaward"), get);
        ButtonDraw go = fuli::look(titleOf("btn_go"), Look::Bright, 0);
        go.onTap = [this, tier](Widget*) {
            send("reqKillBoss", {{"index", tier}});
            fuli::click();
        };
        activity::drawButton(button("btn_go"), go);
    }

    Json data_ = Json::object();
    int tier_ = 1;
    // Zero-based index of the monster the list was last scrolled to by the arrows.
    int first_ = 0;
    // Written by drawTier and read by the arrow handlers as the upper figure for stepping.
    int shownMonsters_ = 0;
    // Declared last and so destroyed first, while the fields its callback uses still exist.
    std::unique_ptr<Com_tab> tabs_;
};
CLIENT_REGISTER_PANEL(Panel_fuli_boss)

// ---- blessing ----
class Panel_fuli_caishen : public FuliPage {
protected:
    void placeholders() override {
        // Both buttons share one handler and differ only in the request name, which is copied into
        // a string owned by the handler.
        for (const auto& [name, action] : {std::pair{"btn_qf1", "reqQifuMoney"}, std::pair{"btn_qf2", "reqQifuVcoin"}})
            if (Button* b = button(name))
                b->addClickEventListener([this, action = std::string(action)](Widget*) {
                    send(action);
                    fuli::click();
                });
    }

    void draw(const Json& r) override {
        const Json rows = fuli::listOf(r, "qifu");
        auto n = ctx().net();
        // Without a network client, or before the amount is known, the balance counts as 0, so a
        // positive price fails the affordability test below.
        const long long vcoin = n ? n->character()->mCharacter.mVCoin.value_or(0) : 0;
        for (int k = 1; k <= 2; ++k) {
            // Control names count from 1 and the list from 0: k = 2 reads the second row and fills
            // txt_left2, txt_need2 and so on. A missing row leaves its controls as they are.
            const Json& row = fuli::at(rows, k - 1);
            if (!row.is_object()) continue;
            const std::string s = std::to_string(k);
            setText("txt_lj_" + s, fuli::blessingAmount(row.value("leiji", Json())));
            image(control("img_cs" + s), "img_shuzi_" + activity::str(row, "bjtimes") + ".png");
            setText("txt_left" + s, activity::str(row, "left"));
            MyUtil::checkTextColor(label("txt_left" + s), fuli::integer(row, "left") > 0);
            setText("txt_all" + s, "/" + activity::str(row, "alltimes"));
            setText("txt_need" + s, activity::str(row, "needs"));
            // The price may equal the balance: needs 100 with 100 held still passes, 101 does not.
            MyUtil::checkTextColor(label("txt_need" + s), fuli::integer(row, "needs") <= vcoin);
            setText("txt_get" + s, activity::str(row, "gets"));
        }
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_caishen)

// ---- guild gift ----
class Panel_fuli_guildgift : public FuliPage {
protected:
    void draw(const Json& r) override {
        const bool hasGuild = !guildName().empty();
        const bool got = fuli::integer(r, "got") > 0;
        const auto cells = refs(fuli::showAwards(list("list_award"), fuli::listOf(r, "ggift")));
        Button* b = button("btn_getaward");
        // The button is dimmed when the gift is taken or there is no guild, yet it keeps its
        // handler and still sends the request. Only the award flight depends on having a guild and
        // an untaken gift.
        ButtonDraw d = fuli::look(titleOf("btn_getaward"), got || !hasGuild ? Look::Dimmed : Look::Bright);
        d.onTap = [this, hasGuild, got, cells](Widget*) {
            send("reqGuildGift");
            fuli::click();
            if (activity::expectFlight(hasGuild && !got, 3)) activity::fly(alive(cells));
        };
        activity::drawButton(b, d);
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_guildgift)

// ---- seven-day activity ----
class Panel_fuli_huoyue : public FuliPage {
protected:
    void placeholders() override { emptyRows("list_huoyue", 4); }

    void draw(const Json& r) override {
        const long long loginday = fuli::integer(r, "loginday"), hy7d = fuli::integer(r, "hy7d");
        setText("txt_loginday", std::to_string(loginday) + "天");
        setText("txt_hy7d", std::to_string(hy7d) + "点");
        // The day count in this caption stops at 7: with loginday 12 it uses 7, while txt_loginday
        // above shows 12.
        setText("txt_hy7d_", fuli::numeralText(std::min<long long>(7, loginday), "日累计活跃值："));
        const Json rows = fuli::listOf(r, "hydata");
        // The last row's day as the server ordered the list, read before the rows are rearranged
        // for display; 0 for an empty list. dayState weighs each row against it.
        const long long lastDays = rows.empty() ? 0 : fuli::integer(rows.back(), "days");
        ListView* view = list("list_huoyue");
        if (!view) return;
        Json shown = Json::array();
        // huoyueOrder gives row numbers counted from 1, hence the step back by one when indexing.
        for (int i : fuli::huoyueOrder(rows)) shown.push_back(rows[size_t(i - 1)]);
        Com_listView::create(view, shown, activity::allAtOnce(), [=, this](Widget* cell, const Json& row, int, Com_listView&) {
            drawDay(cell, row, fuli::dayState(row, loginday, hy7d, lastDays));
        });
        view->refreshView();
    }

private:
    // Fills one row and lets the state decide the button. Claimed and expired rows get a disabled
    // button with no handler, a claimable row sends a request, and the remaining state only opens
    // another screen.
    void drawDay(Widget* cell, const Json& row, fuli::DayState state) {
        const long long days = fuli::integer(row, "days");
        fuli::setChildText(cell, "txt_need_", fuli::numeralText(days, "日累计活跃 >= "));
        fuli::setChildText(cell, "txt_need", activity::str(row, "ndhy"));
        fuli::setChildText(cell, "txt_day", "第" + std::to_string(days) + "天");
        const Json awards = fuli::listOf(row, "awards");
        const Json& first = fuli::at(awards, 0);
        // The caption names just the first award, such as "X*5" for name X and num 5, while the
        // list below it receives them all.
        fuli::setChildText(cell, "txt_item", first.is_object() ? activity::str(first, "name") + "*" + activity::str(first, "num") : "");
        const auto cells = refs(fuli::showAwards(fuli::childList(cell, "list_award"), awards));
        ButtonDraw b;
        switch (state) {
            case fuli::DayState::Claimed:
                b = fuli::look("已领取", Look::Disabled);
                break;
            case fuli::DayState::Expired:
                b = fuli::look("已过期", Look::Disabled);
                break;
            case fuli::DayState::Claim:
                b = fuli::look("领 取");
                b.glow = "btn_mid3";
                b.onTap = [this, days, cells](Widget*) {
                    // The request carries the row's own day number, not its place in the list,
                    // because the rows are shown in a different order from the one received.
                    send("reqHuoYueAward", {{"day", days}});
                    fuli::click();
                    if (activity::expectFlight(true, 1)) activity::fly(alive(cells));
                };
                break;
            case fuli::DayState::Go:
                b = fuli::look("前 往", Look::Bright, 0);
                b.onTap = [](Widget*) {
                    fuli::click();
                    activity::openScreen("Panel_richang");
                };
                break;
        }
        activity::drawButton(fuli::childButton(cell, "btn_get"), b);
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_huoyue)

// ---- sand city ----
class Panel_fuli_shacheng : public FuliPage {
protected:
    void draw(const Json& r) override {
        // A missing wczb is read as an empty object, so the awards are looked up in an object in
        // either case.
        fuli::showAwards(list("list_award"), fuli::listOf(r.value("wczb", Json::object()), "awards"));
        setText("txt_time", activity::str(r, "time"));
        setText("txt_desp", activity::str(r, "desp"));
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_shacheng)

// ---- supplies ----
class Panel_fuli_shouji : public FuliPage {
protected:
    void draw(const Json& r) override {
        const Json& s = r["shouji"];
        // Null stands for no usable item. The branch below then hides the picture and shows the
        // not-yet-open text, so an earlier answer's item does not linger.
        const Json obj = s.is_object() && s.contains("obj") && s["obj"].is_object() ? s["obj"] : Json();
        Widget* itemImage = control("img_item");
        if (obj.is_object()) {
            if (itemImage) itemImage->setVisible(true);
            fuli::showBareItem(itemImage, obj.value("itemname", Json()), false);
            setText("txt_item", activity::str(obj, "itemname"));
            if (Text* t = label("txt_item")) t->setTextColor(fuli::hexColour(obj.value("itemcolor", Json())));
        } else {
            if (itemImage) itemImage->setVisible(false);
            setText("txt_item", "活动尚未开启");
        }
        const fuli::HandIn hand = fuli::handIn(s);
        // An award needs at least two elements, the item first and its count second. A shorter
        // array is treated as no award, which keeps award[1] within bounds.
        const Json award = s.is_object() && s.contains("award") && s["award"].is_array() && s["award"].size() >= 2 ? s["award"] : Json();
        Widget* awardImage = control("img_award");
        if (award.is_array()) {
            if (awardImage) awardImage->setVisible(true);
            fuli::showBareItem(awardImage, award[0], false);
            setText("txt_award", activity::str(award[0]) + "*" + activity::str(award[1]));
        } else {
            if (awardImage) awardImage->setVisible(false);
            // With no award to show, the hand-in state picks the wording: already submitted this
            // round, or not yet open.
            setText("txt_award", hand == fuli::HandIn::Done ? "本轮物资已提交" : "活动尚未开启");
        }
        Button* b = button("btn_switch");
        ButtonDraw d = fuli::look(titleOf("btn_switch"), Look::Bright, 0);
        // Only the possible state sends a hand-in request. After a hand-in the button is dimmed
        // but still answers a tap with a notice, and in the remaining case it is disabled and gets
        // no handler.
        if (hand == fuli::HandIn::Possible) {
            d.glow = "btn_big2";
            d.onTap = [this](Widget*) {
                send("reqHandWuzi");
                fuli::click();
            };
        } else if (hand == fuli::HandIn::Done) {
            d.look = Look::Dimmed;
            d.onTap = [](Widget*) { activity::notice("本轮物资已经提交"); };
        } else {
            d.look = Look::Disabled;
        }
        activity::drawButton(b, d);
        send("shoujiNode");
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_shouji)

// ---- experience: the layout alone ----
class Panel_fuli_exp : public FuliPage {
protected:
    // Nothing is drawn from the answer, so the page shows what its layout holds.
    void draw(const Json&) override {}
};
CLIENT_REGISTER_PANEL(Panel_fuli_exp)
