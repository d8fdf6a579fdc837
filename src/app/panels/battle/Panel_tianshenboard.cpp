/*
 * Keeps one template row taken from the layout and builds the boss list by cloning it. Data comes
 * in two ways: onUpdate draws the full "boss" array and then fits the board to the row count,
 * while handlePanelData redraws from a "fresh" message without resizing. Both go through draw,
 * which throws the old rows away, so a row holds no state that must survive a redraw. Tapping a
 * row runs the link that came with its boss.
 */
#include <string>
#include <vector>

#include "app/ui/ActionLink.h"
#include "app/extends/NodeExtensions.h"
#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The god temple's boss board: each boss alive, counting down to its return or killed; a row
// takes the player to its boss. Opened and refreshed by the server.
class Panel_tianshenboard : public Panel {
public:
    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_tianshenboard.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        auto* list = ctl.get<ListView>("list_action");
        // The layout's first item becomes the template, and the list is emptied so that the sample
        // is not shown as a boss. If the list is missing or has no item, model_ stays null and
        // both draw and fit return early.
        if (list && list->getItemCount() > 0) {
            model_ = list->getItems().front()->clone();
            list->removeAllItems();
        }
        return w;
    }

    void onOpen(const PanelEvent&) override {
        if (auto* check = control<Text>(*this, "txt_check")) {
            ::enableUnderline(check, true);
            check->setTouchEnabled(true);
            battle::onTap(check, [this] {
                Widget* box = control(*this, "box_show");
                // The new state is read from box_show alone and applied to the background too, so
                // the two cannot drift apart. A missing box counts as hidden.
                const bool show = !(box && box->isVisible());
                battle::setVisible(box, show);
                battle::setVisible(control(*this, "img_tsbg"), show);
            });
        }
    }

    void onUpdate(const PanelEvent& e) override {
        if (!e.data.is_object() || !e.data.contains("boss") || !e.data["boss"].is_array()) return;
        // Entries that are no objects are dropped before counting, so the number given to fit
        // equals the rows drawn.
        std::vector<Json> rows;
        for (const Json& b : e.data["boss"])
            if (b.is_object()) rows.push_back(b);
        draw(rows, false);
        fit(int(rows.size()));
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "fresh" || !d.contains("boss")) return;
        draw(war::freshRows(d["boss"]), true);
    }

private:
    void draw(const std::vector<Json>& rows, bool pushed) {
        auto* list = control<ListView>(*this, "list_action");
        if (!list || !model_) return;
        list->removeAllItems();
        for (size_t i = 0; i < rows.size(); ++i) {
            WidgetPtr row = model_->clone();
            // The index passed on starts at 1, so rows 1, 3, 5 show img_bg and the even rows hide
            // it, which stripes the list.
            drawRow(row.get(), rows[i], int(i + 1), pushed);
            list->pushBackCustomItem(row);
        }
        list->refreshView();
    }

    static void drawRow(Widget* row, const Json& boss, int index, bool pushed) {
        auto text = [row](const char* name) { return kit::find<Text>(row, name); };
        battle::setVisible(kit::find(row, "img_bg"), index % 2 == 1);
        if (Text* name = text("txt_name")) {
            name->setString(war::bossName(battle::shownField(boss, "name"), pushed));
            ::enableUnderline(name, true);
        }
        Text* time = text("txt_time");
        Text* later = text("txt_later");
        Text* existed = text("txt_existed");
        const bool alive = battle::whole(boss, "exist") == 1;
        battle::setVisible(existed, alive);
        if (alive) {
            battle::setVisible(time, false);
            battle::setVisible(later, false);
            if (existed) ::enableUnderline(existed, true);
        } else {
            // A missing or non-numeric `stime` counts as 0 and hides the countdown; with 90 the
            // row shows a running time followed by "后刷新".
            const double wait = battle::number(boss, "stime").value_or(0);
            battle::setVisible(time, wait > 0);
            if (wait > 0) {
                battle::setVisible(later, true);
                battle::setText(later, "后刷新");
                MyUtil::showCountDown(time, wait, [](double s) { return util::formatTimer(s, 2); });
            }
            // This comes after the countdown branch because both write txt_later, and the killed
            // text has to win when a boss carries both fields.
            if (battle::flagSet(boss, "nocount")) {
                battle::setVisible(later, true);
                battle::setText(later, "已消灭");
            }
        }
        const std::string link = battle::shownField(boss, "goto");
        row->setTouchEnabled(true);
        // The link is captured by value because the row data it came from is gone once drawing
        // ends. Without a link the row still takes the tap but does nothing.
        battle::onTap(row, [link] {
            if (!link.empty()) util::clickAction(link);
        });
    }

    // Fewer than 8 bosses shrink the board so that the list stays under its top part.
    void fit(int n) {
        Widget* bg = control(*this, "img_tsbg");
        Widget* top = control(*this, "img_show");
        Widget* box = control(*this, "box_show");
        Widget* list = control(*this, "list_action");
        if (!bg || !top || !list || !model_) return;
        // The background's height is stored at the first fit, before this method has changed it.
        // Measuring afresh each time would feed an already shrunk height into boardFit.
        if (!full_) full_ = bg->getContentSize().height;
        const auto f = war::boardFit(n, *full_, top->getContentSize().height, top->getPositionY(),
                                     model_->getContentSize().height);
        if (!f) return;
        bg->setContentSize({bg->getContentSize().width, f->background});
        list->setContentSize({list->getContentSize().width, f->list});
        (box ? box : list)->setPositionY(f->listY);
    }

    // Owned here because the template is removed from the list in init and must outlive that
    // removal.
    WidgetPtr model_;
    std::optional<float> full_;
};

CLIENT_REGISTER_PANEL(Panel_tianshenboard)
