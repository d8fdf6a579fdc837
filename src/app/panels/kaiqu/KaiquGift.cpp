// The gift packs, the investment fund and the seven-day login of the server-opening menu.
#include <memory>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/kaiqu/KaiquPage.h"
#include "app/panels/kaiqu/KaiquRules.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;
using activity::Look;

namespace {

constexpr int kPacks = 4;
constexpr int kFunds = 3;
constexpr int kLoginBoxes = 3;
// Width and height of one reward cell; a grid line of four is 360 wide.
constexpr float kCell = 90;

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

}  // namespace

// Gift packs (page 1): four tabs, pack 1 chosen on every drawing.
class Panel_kaiqu_libao : public KaiquPage {
public:
    ~Panel_kaiqu_libao() override = default;
    int selectGift() const { return selectGift_; }

protected:
    std::string layoutName() const override { return "UI_kaiqu_libao"; }
    int pageIndex() const override { return 1; }
    std::string mainKey() const override { return "gift"; }

    void draw(const Json& r) override {
        // The packs are copied into the member because choose reads them again on later taps,
        // after the reply passed to draw is gone.
        gifts_ = kaiqu::listOf(r, "gift");
        Widget* box = control("box_libao");
        for (int k = 1; k <= kPacks; ++k) {
            if (Widget* mark = kaiqu::child(box, "img_selected" + std::to_string(k))) mark->setVisible(false);
            if (Widget* stamp = kaiqu::child(box, "img_lq" + std::to_string(k)))
                stamp->setVisible(kaiqu::integer(kaiqu::at(gifts_, size_t(k - 1)), "con") > 0);
        }
        // The old tab control is destroyed before the next one is built on the same box. The
        // assignment alone would build the new one first and destroy the old one afterwards.
        tabs_.reset();
        if (box)
            tabs_ = std::make_unique<Com_tab>(
                box,
                [this](int i, Widget*) {
                    kaiqu::click();
                    choose(i);
                    return true;
                },
                0);
        if (tabs_) tabs_->setBright(1);
        // Tabs and packs count from 1. The direct call fills the page for the first pack without
        // waiting for a tap.
        choose(1);
        if (services::RedDots* dots = redDots()) dots->setOneTimeRedNode(6, false);
    }

private:
    void choose(int i) {
        selectGift_ = i;
        Widget* box = control("box_libao");
        for (int k = 1; k <= kPacks; ++k)
            if (Widget* mark = kaiqu::child(box, "img_selected" + std::to_string(k))) mark->setVisible(k == i);
        // Tab i shows entry i - 1. The tests for an object below cover a reply with fewer packs
        // than tabs: picture and price are then left alone, and the button is dimmed and gets no
        // tap.
        const Json& pack = kaiqu::at(gifts_, size_t(i - 1));
        const Json& awards = kaiqu::listOf(pack, "awards");
        std::vector<Com_item*> cells = fillGrid(awards);
        if (Widget* money = control("img_money"); money && pack.is_object()) {
            kaiqu::image(money, "img_m" + activity::str(pack, "money") + ".png");
            money->setScale(0.9f);
        }
        if (pack.is_object() && pack.contains("pic")) kaiqu::image(control("img_libao"), activity::str(pack, "pic"));
        // con above 0 means the pack has been bought, which is also when draw shows its stamp.
        const bool bought = kaiqu::integer(pack, "con") > 0;
        activity::ButtonDraw b;
        b.title = button("btn_libao") ? button("btn_libao")->getTitleText() : std::string();
        b.look = bought || !pack.is_object() ? Look::Dimmed : Look::Bright;
        if (pack.is_object()) {
            const long long price = kaiqu::integer(pack, "money");
            const int need = int(awards.size());
            // The handler outlives this drawing, and choosing another tab empties the grid. It
            // therefore holds references to the cells and passes on only those still alive when
            // the tap comes.
            auto held = kaiqu::refs(cells);
            b.onTap = [this, bought, price, need, held](Widget*) {
                // The request goes out on each tap, even when the tests below fail; they decide
                // only whether the rewards fly to the bag. A pack priced 100 with 3 awards flies
                // when it was not bought at drawing time, the player owns at least 100 and 3 bag
                // cells are free.
                send("reqKaiquLibao", {{"index", selectGift_}});
                kaiqu::click();
                if (!bought && kaiqu::ownVcoin() >= price && kaiqu::freeBagCells() >= need) activity::fly(kaiqu::alive(held));
            };
        }
        activity::drawButton(button("btn_libao"), b);
    }

    // Four cells to a row, at least two rows; missing cells are not drawn.
    std::vector<Com_item*> fillGrid(const Json& awards) {
        std::vector<Com_item*> cells;
        ListView* grid = list("list_libao");
        if (!grid) return cells;
        grid->removeAllItems();
        const int job = activity::roleJob(), gender = activity::roleGender();
        // An empty list still gives 2 rows, 5 awards give 2 and 9 give 3.
        const int rows = std::max(2, MyUtil::ceilDiv(int(awards.size()), 4));
        for (int row = 0; row < rows; ++row) {
            auto line = Layout::create();
            line->setContentSize({4 * kCell, kCell});
            for (int col = 0; col < 4; ++col) {
                // Entries run row by row: row 1, column 2 is entry 6. Past the end of the list
                // there is no item, so the test below skips the cell.
                const Json& a = kaiqu::at(awards, size_t(row * 4 + col));
                const Json item = activity::rewardItem(a, job, gender);
                if (!item.is_string() && !item.is_number()) continue;
                auto cell = Com_itemById::create(item);
                if (!cell) continue;
                if (a.contains("num")) cell->setNum(a["num"]);
                if (activity::str(a, "bq") == "fm") cell->setFlagNosale(true);
                // The place follows from the column, not from the number of cells made, so a
                // skipped entry leaves a gap and the others stay in their columns. Column 2 sits
                // at x = 183.
                cell->setPosition({col * kCell + 3, 3});
                line->addChild(cell);
                // The returned pointers do not own their cells; the line they were added to keeps
                // them alive until the grid is emptied.
                cells.push_back(cell.get());
            }
            grid->pushBackCustomItem(line);
        }
        grid->refreshView();
        return cells;
    }

    Json gifts_ = Json::array();
    int selectGift_ = 1;
    std::unique_ptr<Com_tab> tabs_;
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_libao)

// The investment fund (page 7): three funds and the payout window `box_jl`.
class Panel_kaiqu_jijin : public KaiquPage {
public:
    void onOpen(const PanelEvent& e) override {
        // The payout window starts closed on every opening, before the base class does its part.
        // It is opened by a fund's reward button.
        if (Widget* w = control("box_jl")) w->setVisible(false);
        if (Button* close = button("btn_close"))
            close->addClickEventListener([this](Widget*) {
                if (Widget* w = control("box_jl")) w->setVisible(false);
            });
        KaiquPage::onOpen(e);
    }

protected:
    std::string layoutName() const override { return "UI_kaiqu_jijin"; }
    int pageIndex() const override { return 7; }
    std::string mainKey() const override { return "jijin"; }

    void draw(const Json& r) override {
        if (Widget* box = control("box_jijin")) kaiqu::setChildText(box, "txt_kaiqu", kaiqu::serverDayText(r));
        const Json& funds = kaiqu::listOf(r, "jijin");
        const int svrday = int(kaiqu::integer(r, "svrday"));
        // Fund i uses box_i and entry i - 1 of the reply, and i is also the index sent when
        // buying.
        for (int i = 1; i <= kFunds; ++i) {
            Widget* box = control("box_" + std::to_string(i));
            const Json& fund = kaiqu::at(funds, size_t(i - 1));
            activity::ButtonDraw buy, reward;
            buy.lock = reward.lock = 0;
            // The button's present text is read and handed back through the draw data, so these
            // two buttons keep their titles.
            buy.title = titleIn(box, "btn_all");
            reward.title = titleIn(box, "btn_first");
            if (fund.is_object()) {
                // fundButtons makes the whole decision from the opening day, the bought flag, the
                // purchase condition and the fund's number. The switch below only turns its answer
                // into a request, a notice or no tap.
                const auto b = kaiqu::fundButtons(svrday, activity::isSet(fund, "buyflag"), kaiqu::integer(fund, "buycon"), i);
                buy.look = b.buy;
                reward.look = b.reward;
                switch (b.buyTap) {
                case kaiqu::BuyTap::Buy: buy.onTap = [this, i](Widget*) { send("reqBuyjijin", {{"index", i}}); }; break;
                case kaiqu::BuyTap::Bought: buy.onTap = [](Widget*) { kaiqu::notice("已购买过基金理财产品"); }; break;
                case kaiqu::BuyTap::LowVip: buy.onTap = [](Widget*) { kaiqu::notice("VIP等级不足，无法购买"); }; break;
                case kaiqu::BuyTap::None: break;
                }
                if (b.rewardTap != kaiqu::RewardTap::None) {
                    const bool preview = b.rewardTap == kaiqu::RewardTap::Preview;
                    // The rows are copied for the handler, since the reply that `fund` refers to
                    // need not live until the tap.
                    const Json rows = kaiqu::listOf(fund, "awards");
                    reward.onTap = [this, rows, preview](Widget*) {
                        // The window is filled from the rows of the last drawing, with no request
                        // sent. In a preview the rows can be read but not claimed.
                        if (Widget* w = control("box_jl")) w->setVisible(true);
                        fillPayouts(rows, preview);
                    };
                }
            } else {
                buy.look = reward.look = Look::Dimmed;
            }
            activity::drawButton(kaiqu::childButton(box, "btn_all"), buy);
            activity::drawButton(kaiqu::childButton(box, "btn_first"), reward);
        }
    }

    void onAction(const std::string& action, const Json& d) override {
        if (action != "resJijinList") return;
        // Without an array of rows the reply is dropped, and the window keeps what it showed
        // before.
        if (!d.contains("result") || !d["result"].is_array()) {
            platform::log("{}: \"resJijinList\" without its rows, ignored", name());
            return;
        }
        // Rows from this reply are drawn as claimable, not as a preview. The window is not opened
        // here; only its list is refilled.
        fillPayouts(d["result"], false);
    }

private:
    static std::string titleIn(Widget* box, const std::string& name) {
        Button* b = kaiqu::childButton(box, name);
        return b ? b->getTitleText() : std::string();
    }

    void fillPayouts(const Json& rows, bool preview) {
        // The test picks out the rows not yet claimed, those with con 0, for the rotation to
        // arrange. The resulting order is handed to drawRows, and `rows` itself is not rearranged.
        auto order = kaiqu::rotation(rows, [](const Json& p) { return kaiqu::integer(p, "con") == 0; });
        drawRows(list("list_jl"), rows, order, [this, preview](Widget* row, const Json& p, int index) {
            Com_item* cell = kaiqu::showCell(kaiqu::child(row, "img_vcoin"), 19008, p.value("num", Json()), true);
            kaiqu::setChildText(row, "txt_lv", kaiqu::payoutNeed(p));
            kaiqu::setChildText(row, "txt_item", "元宝*" + activity::str(p, "num"));
            activity::ButtonDraw b;
            Button* get = kaiqu::childButton(row, "btn_get");
            b.title = get ? get->getTitleText() : std::string();
            // Preview is tested first, so it disables the button whatever the row's state and
            // keeps its title. Otherwise con 1 gives a disabled button marked as claimed, and con
            // 0 with lqflag set gives a bright one with a glow.
            if (preview) {
                b.look = Look::Disabled;
            } else if (kaiqu::integer(p, "con") > 0) {
                b.title = "已领取";
                b.look = Look::Disabled;
            } else {
                const bool open = activity::isSet(p, "lqflag");
                b.title = "领 取";
                b.look = open ? Look::Bright : Look::Dimmed;
                if (open) b.glow = "btn_mid2";
                // The claim handler is set for a closed row too and is told through `open` that
                // the row is not due yet.
                b.onTap = claim("reqJijinAward", index, open, 0, {cell});
            }
            activity::drawButton(get, b);
        });
    }
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_jijin)

// The seven-day login (page 8): three boxes.
class Panel_kaiqu_seven : public KaiquPage {
protected:
    std::string layoutName() const override { return "UI_kaiqu_seven"; }
    int pageIndex() const override { return 8; }
    std::string mainKey() const override { return "seven"; }

    void draw(const Json& r) override {
        Widget* box = control("box_seven");
        kaiqu::setChildText(box, "txt_kaiqu", "当前登录第 " + activity::str(r, "loginday") + " 天");
        const Json& entries = kaiqu::listOf(r, "seven");
        for (int i = 1; i <= kLoginBoxes; ++i) {
            Widget* min = kaiqu::child(box, "box_min" + std::to_string(i));
            const Json& e = kaiqu::at(entries, size_t(i - 1));
            // The box picture follows from the box number, not from the reply: box 1 shows item
            // 10146 and box 3 shows 10148, even when the entry is missing.
            kaiqu::showCell(kaiqu::child(min, "img_libao"), 10146 + i - 1, Json(), false);
            const Json award = e.is_object() ? e.value("award", Json()) : Json();
            kaiqu::setChildText(min, "txt_day", activity::str(e, "day"));
            // Without an entry the text is emptied; joining two missing values would leave a lone
            // "*".
            kaiqu::setChildText(min, "txt_item", e.is_object() ? activity::str(award, "item") + "*" + activity::str(award, "num") : "");
            activity::ButtonDraw b;
            Button* get = kaiqu::childButton(min, "btn_lingqu");
            b.title = get ? get->getTitleText() : std::string();
            b.look = activity::isSet(e, "lqflag") ? Look::Bright : Look::Dimmed;
            // Each existing entry gets the handler, whether or not lqflag is set; the flag decides
            // only the look. The index sent is the box number, counted from 1, not the entry's
            // day.
            if (e.is_object()) b.onTap = [this, i](Widget*) { send("reqSevenLogin", {{"index", i}}); };
            activity::drawButton(get, b);
        }
    }
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_seven)
