// The recycling NPC's dialog: one kind of the listed goods sold for gold at a time.
#include <optional>
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemPages.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The count being sold lives only in the text of `txt_input`: each step parses the label, changes
// the number and writes it back. `onUpdate` fills `entries_`, a touch on the box opens the list,
// `pick` stores an index in `chosen_`, plus and minus move the count, and `sell` sends one
// request. The `resListItems` reply then puts the labels back to their resting state.
class Panel_huishou : public Panel {
public:
    // Seconds: a held plus waits 0.8 before it repeats, then steps every 0.11, about nine a
    // second.
    static constexpr double kHoldDelay = 0.8, kHoldStep = 0.11, kRowLock = 0.3;

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_huishou.csb"); }

    void onOpen(const PanelEvent&) override {
        if (Widget* touch = items::control(*this, "box_touch")) {
            touch->setTouchEnabled(true);
            touch->addClickEventListener([this](Widget*) { showList(); });
        }
        if (Widget* b = items::control(*this, "btn_dec")) b->addClickEventListener([this](Widget*) { decrease(); });
        // The plus listens to raw touches, not clicks, because holding it needs both the press and
        // the release.
        if (Widget* b = items::control(*this, "btn_add"))
            b->addTouchEventListener([this](Widget*, Widget::TouchEventType t) {
                // A cancelled touch must stop the timers too, or the count would keep climbing
                // until it met the bound.
                if (t == Widget::TouchEventType::BEGAN) pressAdd();
                else if (t == Widget::TouchEventType::ENDED || t == Widget::TouchEventType::CANCELED) releaseAdd();
            });
        if (Widget* b = items::control(*this, "btn_huishou")) b->addClickEventListener([this](Widget*) { sell(); });
    }

    // The goods of every opening ({`item_data`: [...]}, or the list itself) replace the list; an
    // opening without them changes nothing.
    void onUpdate(const PanelEvent& e) override {
        if (!e.given) return;
        if (e.data.is_array()) entries_ = itempages::saleEntries(e.data);
        else if (e.data.is_object() && e.data.contains("item_data") && e.data["item_data"].is_array())
            entries_ = itempages::saleEntries(e.data["item_data"]);
    }

    void handlePanelData(const Json& d) override {
        if (d.is_object() && d.value("actionid", std::string()) == "resListItems") resetList();
    }

private:
    // Null when nothing is picked or the index no longer fits, such as index 4 after the list
    // shrank to three entries. The pointer goes into `entries_`, so it must not be kept across an
    // `onUpdate`.
    const itempages::SaleEntry* chosen() const {
        return chosen_ && *chosen_ < entries_.size() ? &entries_[*chosen_] : nullptr;
    }

    void setLabel(const char* name, const std::string& text) {
        if (auto* t = items::control<Text>(*this, name)) t->setString(text);
    }
    void show(const char* name, bool on) {
        if (Widget* w = items::control(*this, name)) w->setVisible(on);
    }

    // Reads the label back as the current count; a missing label gives 0.
    int64_t shownCount() const {
        auto* t = items::control<Text>(*this, "txt_input");
        return t ? itempages::parseCount(t->getString()) : 0;
    }

    void showCount(int64_t count) {
        setLabel("txt_input", std::to_string(count));
        if (const auto* e = chosen()) setLabel("txt_gold", itempages::goldText(e->gold, count));
    }

    // Works as a toggle: a second touch closes the list. The count box is hidden and the gold line
    // zeroed first, even when there is nothing to sell.
    void showList() {
        show("box_num", false);
        setLabel("txt_gold", "金币*0");
        if (entries_.empty()) {
            items::notice("背包中暂无可回收道具");
            return;
        }
        Widget* box = items::control(*this, "box_list");
        if (!box) return;
        box->setVisible(!box->isVisible());
        // Visibility was just flipped, so hidden here means this touch closed the list and no rows
        // need building.
        if (!box->isVisible()) return;
        auto* list = items::control<ListView>(*this, "list_items");
        if (!list) return;
        Json data = Json::array();
        // Rows carry indexes instead of names, so two entries with the same name still lead back
        // to their own stock and price.
        for (size_t i = 0; i < entries_.size(); ++i) data.push_back(int(i));
        ListViewOptions o;
        o.delayRender = false;  // every row at once
        Com_listView::create(list, data, o, [this](Widget* row, const Json& idx, int, Com_listView&) {
            const size_t i = size_t(idx.get<int>());
            // The row template may be the button itself or a container holding `btn_item`.
            auto* b = dynamic_cast<Button*>(row) ? static_cast<Button*>(row)
                                                 : kit::find<Button>(row, "btn_item");
            if (!b || i >= entries_.size()) return;
            b->setTitleText(entries_[i].item);
            b->addClickEventListener([this, i](Widget*) { pick(i); });
        });
    }

    // `chosen_` has to be set before `showBoxNum`, which reads the chosen entry without a null
    // test.
    void pick(size_t i) {
        if (i >= entries_.size()) return;
        chosen_ = i;
        show("box_list", false);
        setLabel("txt_item", entries_[i].item);
        if (entries_[i].num > 0) showBoxNum();
        if (auto list = Com_listView::getWidget(items::control(*this, "list_items")))
            for (Widget* row : list->getItems()) MyUtil::delayEnabled(row, kRowLock, true);
    }

    // Requires a valid choice. The count starts at the full stock: an entry with `num` 5 opens at
    // 5, so the next press of plus already meets the bound.
    void showBoxNum() {
        show("box_num", true);
        showCount(chosen()->num);
    }

    // The floor is 1: from 1 the next value would be 0, so 1 is written back with a notice. An
    // unreadable label counts as 0 and also ends at 1.
    void decrease() {
        int64_t next = shownCount() - 1;
        if (next < 1) {
            next = 1;
            items::notice("数量不能少于1");
        }
        showCount(next);
    }

    // Steps once at once, then arms the hold. With 3 shown and 5 in stock, the press shows 4;
    // after 0.8 s the first repeat shows 4 again, the next one 5, and the one after finds 6 above
    // the stock and stops.
    void pressAdd() {
        const auto* e = chosen();
        if (!e) return;
        const int64_t next = shownCount() + 1;
        if (next > e->num) {
            items::notice("数量不能超过" + std::to_string(e->num));
            stopRepeat();
            return;
        }
        showCount(next);
        // Clears timers left from an earlier press, so two repeats cannot run side by side.
        stopRepeat();
        repeatValue_ = next;
        Node* w = getWidget();
        if (!w) return;
        holdTimer_ = w->scheduleOnce(
            [this] {
                // The one-shot has fired, so its handle is dropped before `stopRepeat` could try
                // to unschedule it.
                holdTimer_ = 0;
                if (!repeatStep()) return;
                if (Node* n = getWidget()) repeatTimer_ = n->schedule([this](double) { repeatStep(); }, kHoldStep);
            },
            kHoldDelay);
    }

    // One step of the held plus: shows the value and steps it; false once it has passed the bound.
    bool repeatStep() {
        const auto* e = chosen();
        if (!e) return stopRepeat(), false;
        if (repeatValue_ > e->num) {
            items::notice("数量不能超过" + std::to_string(e->num));
            stopRepeat();
            return false;
        }
        showCount(repeatValue_);
        ++repeatValue_;
        return true;
    }

    // Timers stop before the choice is checked, so a release ends the repeat even with nothing
    // chosen.
    void releaseAdd() {
        const auto* e = chosen();
        stopRepeat();
        if (!e) return;
        int64_t count = shownCount();
        if (count > e->num) {
            count = e->num;
            items::notice("数量不能超过" + std::to_string(e->num));
        }
        showCount(count);
    }

    // A handle of 0 means no timer, which makes repeated calls harmless.
    void stopRepeat() {
        if (Node* w = getWidget()) {
            if (holdTimer_) w->unschedule(holdTimer_);
            if (repeatTimer_) w->unschedule(repeatTimer_);
        }
        holdTimer_ = repeatTimer_ = 0;
    }

    void sell() {
        const auto* e = chosen();
        if (!e) return;
        // A count that is no whole number reads 0 and sends nothing.
        const int64_t count = shownCount();
        // With 5 in stock, 1 to 5 are sent while 0 and 6 are dropped silently. Nothing changes
        // locally; the labels wait for the reply.
        if (count < 1 || count > e->num) return;
        items::sendScript("npc.huishou.onPanelData", {{"actionid", "reqHuishou"}, {"item", e->item}, {"num", count}});
    }

    void resetList() {
        // Stops the hold first, since a running repeat would write its count over the "0" set
        // below.
        stopRepeat();
        show("box_num", false);
        show("box_list", false);
        setLabel("txt_input", "0");
        setLabel("txt_item", "点击选择道具");
        setLabel("txt_gold", "金币*0");
    }

    std::vector<itempages::SaleEntry> entries_;
    std::optional<size_t> chosen_;
    // The value the next repeat will show, already one past the last one shown by a repeat.
    int64_t repeatValue_ = 0;
    uint64_t holdTimer_ = 0, repeatTimer_ = 0;
};
CLIENT_REGISTER_PANEL(Panel_huishou)
