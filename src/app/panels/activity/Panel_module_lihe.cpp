// The packs bought or opened: the gift box, the seven-day pack, the discount pack and the
// mystery pack.
#include "app/panels/activity/Panel_module_lihe.h"

#include <string>

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;

namespace activity {
namespace {

// Gives callers an array in every case: a missing key, a null or an object under `key` comes back
// as an empty array, so sizes and loops need no check of their own.
Json listOf(const Json& d, const char* key) { return d.contains(key) && d[key].is_array() ? d[key] : Json::array(); }

// A tap set once: the request, then a 0.3 s pause without greying.
void tapOnce(Button* b, std::function<void()> action, bool lock = true) {
    if (!b) return;
    b->addClickEventListener([action = std::move(action), lock](Widget* w) {
        action();
        // The pause comes after the action, so the request has already gone out when the button
        // stops taking taps; with `lock` false the button stays live throughout.
        if (lock) MyUtil::delayEnabled(w, 0.3, true);
    });
}

// ---- the gift box ----
class GiftBox : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_module_lihe"; }

    // The rewards are filled before the buttons because both tap handlers capture the cells they
    // animate. A tap sends its request at once; the local checks decide only whether the cells
    // fly, never whether the request goes out.
    void draw(const Json& d) override {
        showEnd(d);
        setText("txt_rule", str(d, "desp"));
        if (Widget* img = control("img_libao"))
            if (Com_item* c = MyUtil::showItem(img, d.value("mitem", Json()))) c->setScale(0.5f);
        setText("txt_libao", str(d, "mitem") + "*" + str(d, "has"));
        const Json free = listOf(d, "award1");
        const auto freeCells = heldCells(fillGrid(list("list_award"), free, {2, 1, 10, 30}));
        fillGrid(list("list_award1"), listOf(d, "award2"), {4, 2, 10, 30});
        const auto paidCells = heldCells(fillGrid(list("list_award2"), listOf(d, "award3"), {2, 1, 10, 30}));
        // One bag place for each entry of `award1`. With three free rewards, a free tap animates
        // only if at least 3 places are left.
        const int room = int(free.size());
        const bool held = num(d, "has") > 0;
        ButtonDraw f, v;
        // The caption already on each button is read back into its draw record, so drawing changes
        // look and tap but passes on the same title.
        f.title = btn("btn_free") ? btn("btn_free")->getTitleText() : std::string();
        v.title = btn("btn_vcoin") ? btn("btn_vcoin")->getTitleText() : std::string();
        if (held) {
            f.onTap = [this, room, freeCells](Widget*) {
                send({{"cmd", "freeLingqu"}});
                kit::playClickSound();
                auto net = ctx().net();
                if (net && net->items().getLeftBagNum() >= room) fly(liveCells(freeCells));
            };
            v.onTap = [this, room, paidCells](Widget*) {
                send({{"cmd", "vcoinLingqu"}});
                kit::playClickSound();
                auto net = ctx().net();
                // An absent balance counts as 0. With 588 yuanbao the flight may start, with 587
                // it does not; the request above was sent either way.
                if (net && net->character()->mCharacter.mVCoin.value_or(0) >= kGiftBoxVcoin && net->items().getLeftBagNum() >= room)
                    fly(liveCells(paidCells));
            };
        } else {
            // With no box held, neither record gets a tap handler, so the disabled look and the
            // missing action go together.
            f.look = v.look = Look::Disabled;
        }
        drawButton(btn("btn_free"), f);
        drawButton(btn("btn_vcoin"), v);
    }

};

// May return null, so the caller tests the pointer before using it; the page then draws without
// the service's glow.
services::RedDots* dotsOf() {
    return screen::ctx().redDots();
}

// ---- the seven-day pack ----
class SevenDays : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_module_qirilibao"; }

    // The taps are set here and not in `draw`, which only changes captions, grey state and glow
    // and can therefore run again for each push without touching the handlers.
    void onOpen(const PanelEvent& event) override {
        tapOnce(btn("btn_get"), [this] { send({{"cmd", "getLiBao"}}); });
        tapOnce(btn("btn_open"), [this] { send({{"cmd", "openLiBao"}}); });
        GiftPage::onOpen(event);
    }

    void draw(const Json& d) override {
        // Written only when the push carries text; otherwise the label keeps what it showed
        // before.
        if (d.contains("tips") && d["tips"].is_string()) setText("txt_tips", d["tips"].get<std::string>());
        if (Button* get = btn("btn_get")) {
            const bool bought = num(d, "ljNum") > 0;
            get->setTitleText(bought ? "已经购买" : "购买礼包");
            MyUtil::setGray(get, bought);
        }
        Button* open = btn("btn_open");
        services::RedDots* dots = dotsOf();
        if (open) {
            // Both kinds of glow are taken off first and one is put back below only if still due.
            // Without this a redraw after the pack was opened would leave the old glow on the
            // button.
            engine::NodeRef ref(open);
            if (dots) dots->removeBinEffectFrom(ref);
            MyUtil::removeBinEffectFrom(open);
            // `lqInd` is today's opening and drives the 0/1 text and the glow; `lqInd2`, used
            // further down, is the running count of openings.
            const bool opened = num(d, "lqInd") > 0;
            setText("txt_dakai", opened ? "今日已打开1/1次" : "今日已打开0/1次");
            // The glow needs a pack in hand that has not been opened today, and the service to
            // draw it.
            if (!opened && num(d, "hasLiBao") > 0 && dots) dots->showBinEffect(ref, "btn_mid1", {});
        }
        // With a limit of 7 and 3 openings the label reads 4 in green; at 7 openings it reads 0 in
        // red.
        const int rest = restOpenings(num(d, "limitNum"), num(d, "lqInd2"));
        setText("txt_rest", std::to_string(rest));
        MyUtil::checkTextColor(label("txt_rest"), rest > 0, engine::Color3B{0x00, 0xFF, 0x00}, engine::Color3B{0xFF, 0x00, 0x00});
        // A push without the reward lists still updates the texts and buttons above and leaves the
        // boxes as they are.
        if (!d.contains("items") || !d["items"].is_array()) return;
        const Json& items = d["items"];
        const double opened = num(d, "lqInd2");
        for (int i = 1; i <= kSevenDayBoxes; ++i) {
            Widget* box = control("box_" + std::to_string(i));
            if (!box) continue;
            // Boxes count from 1 and `items` from 0. With five entries, boxes 1 to 5 show entries
            // 0 to 4, and boxes 6 and 7 are hidden.
            const bool has = size_t(i) <= items.size();
            box->setVisible(has);
            if (!has) continue;
            auto* l = kit::find<ListView>(box, "list_item");
            // Boxes are used up in order: with `lqInd2` at 3, the rewards of boxes 1 to 3 are
            // marked as got and box 4 is the next.
            for (Com_item* c : fillRewards(l, items[size_t(i - 1)], {false})) MyUtil::setAlreadyGot(c, opened >= i);
        }
    }
};

// ---- the discount pack ----
class Discount : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_module_tehuilibao"; }

    void onOpen(const PanelEvent& event) override {
        tapOnce(btn("btn_get"), [this] { send({{"cmd", "getLiBao"}}); });
        GiftPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        // A missing or null field leaves its label alone, so a partial push does not blank the
        // texts guarded by this test.
        const auto has = [&d](const char* k) { return d.contains(k) && !d[k].is_null(); };
        if (has("ruleDesp")) setText("txt_rule", str(d, "ruleDesp"));
        if (has("tips")) setText("txt_tips", str(d, "tips"));
        if (has("needVcoin")) setText("txt_need", "需要" + str(d, "needVcoin") + "元宝");
        // Must follow the `needVcoin` line, since both write `txt_need`: a ready-made text from
        // the server replaces the one composed from the amount.
        if (has("txtNeed")) setText("txt_need", str(d, "txtNeed"));
        if (has("yuanJia"))
            if (Widget* bg = control("img_libaobg"))
                if (auto* t = kit::find<Text>(bg, "txt_num")) t->setString(str(d, "yuanJia"));
        if (has("limitStr")) setText("txt_limit", str(d, "limitStr"));
        if (Button* show = btn("btn_show")) show->setTitleText(isSet(d, "suiji") ? "查看随机物品" : "查看礼包物品");
        if (Button* get = btn("btn_get")) {
            // With a limit of 2, one purchase keeps the button open and the second turns it grey.
            const bool full = num(d, "lqInd") >= num(d, "limitNum");
            get->setTitleText(full ? "已经购买" : "购买礼包");
            MyUtil::setGray(get, full);
        }
        if (!d.contains("items") || !d["items"].is_array()) return;
        Widget* box = control("box_items");
        if (!box) return;
        if (auto* t = kit::find<Text>(box, "txt_name")) t->setString(str(d, "libaoName"));
        drawContents(kit::find<ListView>(box, "list_item"), d["items"]);
        // The handlers keep a reference to the box instead of a raw pointer, and do nothing if
        // `lock()` finds it gone.
        engine::NodeRef boxRef(box);
        if (Button* close = kit::find<Button>(box, "btn_close"))
            close->addClickEventListener([boxRef](Widget*) {
                if (auto b = boxRef.lock()) b->setVisible(false);
            });
        if (Button* show = btn("btn_show"))
            show->addClickEventListener([boxRef](Widget*) {
                // The same button opens and closes the contents box by flipping its present
                // visibility; `btn_close` only hides it.
                if (auto b = boxRef.lock()) b->setVisible(!b->isVisible());
            });
    }

private:
    void drawContents(ListView* l, const Json& items) {
        if (!l) return;
        Json rows = Json::array();
        // Entries that are not objects are dropped here, so the row callback can read the fields
        // of each entry without testing its type.
        for (const auto& a : items)
            if (a.is_object()) rows.push_back(a);
        Com_listView::create(l, rows, allAtOnce(), [](Widget* row, const Json& a, int, Com_listView&) {
            const Json item = rewardItem(a, roleJob(), roleGender());
            const std::string count = str(a, "num");
            // The item definition reaches the label through a callback, so the label is held by
            // reference; if it is gone or is not a text, the cast gives null and the callback
            // stops.
            engine::NodeRef nameRef(kit::find(row, "txt_name"));
            if (Widget* img = kit::find(row, "img_item"))
                MyUtil::showItem(img, item, [nameRef, count](Com_item&, const ItemDef& def) {
                    auto* t = dynamic_cast<Text*>(nameRef.lock().get());
                    if (!t) return;
                    t->setString(def.mName + "*" + count);
                    t->setTextColor(game::getColor(static_cast<uint32_t>(def.mColor)));
                });
        });
        l->refreshView();
    }
};

// ---- the mystery pack ----
class Mystery : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_smlibao"; }

    void onOpen(const PanelEvent& event) override {
        // Lays out one empty row for each calendar date, so the list already has its full length
        // before the data is drawn.
        emptyRows(list("list_libao"), int(kMysteryDates.size()));
        tapOnce(btn("btn_buy"), [this] { send({{"cmd", "buyLibao"}}); }, false);
        GiftPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        setText("txt_rule", str(d, "desp"));
        // Without the `has` array and `money`, only the end time and the rule text are updated;
        // button and calendar stay as they were.
        if (!d.contains("has") || !d["has"].is_array() || !d.contains("money")) return;
        setText("atlas_vc", str(d, "money"));
        setText("txt_key", str(d, "key"));
        ButtonDraw b;
        b.lock = 0;
        b.title = btn("btn_buy") ? btn("btn_buy")->getTitleText() : std::string();
        // Only a `bcon` of 0 makes the button glow. Other values dim it, yet the tap below is set
        // in both cases and still sends the request.
        if (num(d, "bcon") == 0)
            b.glow = "btn_mid1";
        else
            b.look = Look::Dimmed;
        b.onTap = [this](Widget*) { send({{"cmd", "buyLibao"}}); };
        drawButton(btn("btn_buy"), b);
        const Json& has = d["has"];
        Json rows = Json::array();
        // Pairs dates with `has` by position: entry 0 belongs to 9月30日, entry 1 to 10月1日. If `has`
        // holds three entries, the rows from 10月3日 on get a null `day`, which the row callback
        // shows as not yet announced.
        for (size_t i = 0; i < kMysteryDates.size(); ++i)
            rows.push_back({{"date", std::string(kMysteryDates[i])}, {"day", i < has.size() && has[i].is_object() ? has[i] : Json()}});
        ListView* l = list("list_libao");
        if (!l) return;
        Com_listView::create(l, rows, allAtOnce(), [](Widget* row, const Json& e, int, Com_listView&) {
            setRowText(row, "txt_date", e.value("date", std::string()));
            Widget* img = kit::find(row, "img_item");
            const Json& day = e["day"];
            // The slot is emptied before it is filled, so an item or question mark from an earlier
            // fill cannot remain under the new one.
            if (img) img->removeAllChildren();
            if (day.is_object()) {
                if (img)
                    if (Com_item* c = MyUtil::showItem(img, rewardItem(day, roleJob(), roleGender()))) {
                        if (day.contains("num")) c->setNum(day["num"]);
                        c->setScale(0.8f);
                    }
                setRowText(row, "txt_desp", str(day, "need") + "元宝");
            } else {
                if (img) {
                    auto q = ImageView::create("img_wenhao.png");
                    q->setName("img_wenhao");
                    q->setScale(0.9f);
                    // Half the slot's own size, because a child's position is measured inside its
                    // parent; this centres the mark.
                    q->setPosition({img->getContentSize().width / 2, img->getContentSize().height / 2});
                    img->addChild(q);
                }
                setRowText(row, "txt_desp", "次日公布");
            }
        });
        l->refreshView();
    }
};

}  // namespace
}  // namespace activity

// The page classes stay inside `activity`; these empty subclasses give them the global names that
// the registration macro takes.
class Panel_module_lihe : public activity::GiftBox {};
CLIENT_REGISTER_PANEL(Panel_module_lihe)
class Panel_module_qirilibao : public activity::SevenDays {};
CLIENT_REGISTER_PANEL(Panel_module_qirilibao)
class Panel_module_tehuilibao : public activity::Discount {};
CLIENT_REGISTER_PANEL(Panel_module_tehuilibao)
class Panel_module_smlibao : public activity::Mystery {};
CLIENT_REGISTER_PANEL(Panel_module_smlibao)
