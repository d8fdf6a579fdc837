// The job-change NPC dialog and the old-job equipment exchange, both opened by the server.
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemPages.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Both panels send every request to this one server entry; the "cmd" field tells reqChange,
// openDuihuan and resDuihuan apart.
constexpr const char* kScript = "npc.changejob.onPanelData";

// Read from the role attributes on each call and not kept, so a list drawn after a job change
// already works with the new job.
int ownJob() { return int(items::roleAttr(Const::net_job)); }

// A null pointer or a widget that is not a Button is passed over, so callers may hand in the
// result of a lookup unchecked.
void setTitle(Widget* w, const std::string& title) {
    if (auto* b = dynamic_cast<Button*>(w)) b->setTitleText(title);
}

}  // namespace

class Panel_changejob : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_changejob.csb"); }

    // The first two choices become job-change buttons that ask for confirmation; the third only
    // lends its title to the button that opens the equipment exchange. Buttons missing from the
    // layout are skipped.
    void onOpen(const PanelEvent&) override {
        const auto choices = itempages::changeChoices(ownJob());
        if (!choices) return;  // a job outside the three: the layout's buttons, without actions
        // Without a net the box count is 0 and the prompt can still be built.
        auto net = ctx().net();
        // The grants as they stand at opening.
        const int64_t boxes = net ? itempages::skillBoxes(net->combat()->m_netSkill, ownJob()) : 0;
        const int points = itempages::equipJifen(items::roleAttr(Const::net_zslevel));
        for (int k = 0; k < 2; ++k) {
            const int job = (*choices)[size_t(k)];
            Widget* b = items::control(*this, "btn_gn" + std::to_string(k + 1));
            if (!b) continue;
            setTitle(b, "转职为" + itempages::jobTitle(job));
            // Job, points and boxes are captured by value, so the prompt shows the grants computed
            // at opening even if the role's level or skills change while the dialog is up.
            b->addClickEventListener([job, points, boxes](Widget*) {
                PromptManager* prompts = PromptManager::current();
                if (!prompts) return;
                // The request goes out from the prompt's confirm callback and not from the tap
                // itself. That callback holds only the job number, so it does not depend on this
                // panel still being open.
                prompts->showPrompt(
                    itempages::grantMarkup(points, boxes),
                    [job](double) { items::sendScript(kScript, {{"cmd", "reqChange"}, {"index", job}}); }, {},
                    {{"big", true}, {"okTitle", "转职" + itempages::jobTitle(job)}});
            });
        }
        if (Widget* b = items::control(*this, "btn_gn3")) {
            setTitle(b, itempages::jobTitle((*choices)[2]));
            b->addClickEventListener([](Widget*) { items::sendScript(kScript, {{"cmd", "openDuihuan"}}); });
        }
    }
};
CLIENT_REGISTER_PANEL(Panel_changejob)

// Trades each rebirth-level piece of the previous job, found in the bag, plus exchange points for
// the matching piece of the own job; before any change a preview for a chosen other job.
class Panel_cjob_equip : public Panel {
public:
    // Seconds for which a tapped exchange button is held back, so that a double tap does not send
    // the same piece twice.
    static constexpr double kTradeLock = 0.5;

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_cjob_equip.csb"); }

    // The chooser is bound before the data is checked, so the job list is closed even when the
    // panel stays empty. The points are stored before the lists are drawn because the points text
    // and the button brightness read them.
    void onOpen(const PanelEvent& e) override {
        bindChooser();
        if (!e.data.is_object() || !e.data.contains("perjob")) return;  // stays empty
        curJifen_ = itempages::intOf(e.data, "jifen");
        showEquipList(int(itempages::intOf(e.data, "perjob")));
    }

    // Handles the server's points update. "pjob" is optional: with it the bag is searched again
    // and both lists are redrawn, without it only the points text changes.
    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "freshJifen") return;
        curJifen_ = itempages::intOf(d, "jifen");
        kit::setText(items::control(*this, "txt_jifen"), std::to_string(curJifen_));
        if (d.contains("pjob")) showEquipList(int(itempages::intOf(d, "pjob")));
    }

private:
    // Button, label and background act as one drop-down control, so touch is switched on for each
    // of them. A tap on box_hide closes the list without choosing.
    void bindChooser() {
        for (const char* name : {"btn_chose_job", "txt_job", "img_job_bg"})
            if (Widget* w = items::control(*this, name)) {
                w->setTouchEnabled(true);
                w->addClickEventListener([this](Widget*) { toggleJobList(); });
            }
        if (Widget* hide = items::control(*this, "box_hide")) {
            hide->setTouchEnabled(true);
            hide->addClickEventListener([this](Widget*) { showJobList(false); });
        }
        showJobList(false);
    }

    // The list and box_hide are shown and hidden together; an open list without box_hide could not
    // be closed by tapping beside it.
    void showJobList(bool on) {
        for (const char* name : {"list_job", "box_hide"})
            if (Widget* w = items::control(*this, name)) w->setVisible(on);
    }

    // The list's own visibility is the open or closed state, so no separate flag has to be kept in
    // step. The rows are rebuilt at each opening and leave out the own job: for JOB_FS they are
    // JOB_ZS and JOB_DS.
    void toggleJobList() {
        auto* list = items::control<ListView>(*this, "list_job");
        if (!list) return;
        const bool open = !list->isVisible();
        showJobList(open);
        if (!open) return;
        Json jobs = Json::array();
        for (int j : {Const::JOB_ZS, Const::JOB_FS, Const::JOB_DS})
            if (j != ownJob()) jobs.push_back(j);
        Com_listView::create(list, jobs, {}, [this](Widget* row, const Json& job, int, Com_listView&) {
            const int j = job.get<int>();
            // The row model may be the button itself or a container that holds btn_job.
            Widget* b = dynamic_cast<Button*>(row) ? row : kit::find(row, "btn_job");
            setTitle(b, "转职为" + std::string(Const::job_name(j)));
            if (b)
                b->addClickEventListener([this, j](Widget*) {
                    items::playClick();
                    showJobList(false);
                    // Must be set before showAwardList, which derives the offered pieces from
                    // cJob_.
                    cJob_ = j;
                    kit::setText(items::control(*this, "txt_job"), std::string(Const::job_name(j)));
                    showAwardList();
                });
        });
    }

    // Sets up the job pair for both lists. With perjob JOB_ZS and own job JOB_FS, the rows ask for
    // JOB_ZS pieces and offer JOB_FS ones. With perjob 0 and own job JOB_ZS, the rows ask for
    // JOB_ZS pieces and cJob_ becomes JOB_FS, the first other job, as a preview.
    void showEquipList(int perjob) {
        auto net = ctx().net();
        if (!net) return;
        perjob_ = perjob;
        const int own = ownJob();
        pJob_ = perjob > 0 ? perjob : own;
        cJob_ = own;
        if (perjob <= 0)
            for (int j : {Const::JOB_ZS, Const::JOB_FS, Const::JOB_DS})
                if (j != own) {
                    cJob_ = j;
                    break;
                }
        // Collected before the lists are drawn, since the red dots and the exchange buttons are
        // both decided from it.
        pieces_ = itempages::oldJobPieces(*net, perjob);
        if (Widget* box = items::control(*this, "box_chose_job")) {
            // Another job can be chosen only in the preview; after a change the offered job is
            // fixed to the own one.
            box->setVisible(perjob == 0);
            kit::setText(box, "txt_job", std::string(Const::job_name(cJob_)));
            kit::setText(box, "txt_cur_job", std::string(Const::job_name(own)));
        }
        kit::setText(items::control(*this, "txt_jifen"), std::to_string(curJifen_));

        auto* tiers = items::control<ListView>(*this, "list_equip");
        if (!tiers) return;
        Json data = Json::array();
        for (int t = 1; t <= itempages::kTiers; ++t) data.push_back(t);
        Com_listView::create(tiers, data, {}, [this](Widget* row, const Json& tier, int, Com_listView&) {
            const int t = tier.get<int>();
            Widget* b = dynamic_cast<Button*>(row) ? row : kit::find(row, "btn_tier");
            setTitle(b, std::to_string(t) + "转装备");
            if (!b) return;
            b->addClickEventListener([this, t](Widget*) { pickTier(t); });
            // A dot marks a tier with at least one tradable piece. The other branch takes off a
            // dot left from an earlier draw, for instance after the last piece of that tier was
            // traded.
            if (auto* dots = redDots()) {
                if (!pieces_[size_t(t - 1)].empty())
                    dots->addRedNodeTo(NodeRef(b), "", {1, 1}, {-10, -10});
                else
                    dots->removeRedNodeFrom(NodeRef(b));
            }
        });
        // Draws the award list too, and keeps the chosen tier when a points update rebuilds the
        // panel.
        pickTier(shownTier_);
    }

    static services::RedDots* redDots() {
        return screen::ctx().redDots();
    }

    void pickTier(int t) {
        items::playClick();
        shownTier_ = t;
        showAwardList();
    }

    // Draws the rows of shownTier_ from the current job pair, pieces and points, so it has to run
    // again whenever one of these changes. Tiers count from 1 and the table from 0, hence the
    // range check before the subtraction.
    void showAwardList() {
        auto* list = items::control<ListView>(*this, "list_award");
        if (!list || shownTier_ < 1 || shownTier_ > itempages::kTiers) return;
        const auto& rows = itempages::exchangeTiers()[size_t(shownTier_ - 1)];
        Json data = Json::array();
        for (size_t i = 0; i < rows.size(); ++i) data.push_back(int(i));
        const int gender = int(items::roleAttr(Const::net_gender));
        // Equal jobs mean that no change has taken place yet, so there is nothing to trade.
        const bool preview = pJob_ == ownJob();
        // The table rows are captured by reference, so exchangeTiers() must hand out a table that
        // outlives the list.
        Com_listView::create(list, data, {}, [this, &rows, gender, preview](Widget* row, const Json& idx, int, Com_listView&) {
            const size_t i = size_t(idx.get<int>());
            const itempages::ExchangeRow& r = rows[i];
            const int offered = itempages::pieceOf(r.warriorId, cJob_, gender);
            const int required = itempages::pieceOf(r.warriorId, pJob_, gender);
            auto* name = kit::find<Text>(row, "txt_itemname");
            auto* need = kit::find<Text>(row, "txt_neednum");
            auto* plus = kit::find(row, "txt_plus");
            auto* points = kit::find<Text>(row, "txt_havenum");
            if (name) name->setString("");
            if (need) need->setString("");
            if (points) points->setString("装备兑换积分*" + std::to_string(r.points));
            // Item definitions may arrive after the row is gone; the callbacks hold node
            // references and do nothing when the lock fails.
            NodeRef nameRef(name), needRef(need), plusRef(plus), pointsRef(points);
            auto arrange = [needRef, plusRef, pointsRef] {
                auto a = needRef.lock(), b = plusRef.lock(), c = pointsRef.lock();
                if (a && b && c) MyUtil::arrangeInRow({a.get(), b.get(), c.get()}, 4);
            };
            MyUtil::showItem(kit::find(row, "item_hc"), offered, [nameRef](Com_item&, const ItemDef& def) {
                if (auto* t = dynamic_cast<Text*>(nameRef.lock().get())) {
                    t->setString(def.mName);
                    t->setTextColor(game::getColor(uint32_t(def.mColor)));
                }
            });
            // The row is arranged again once the name is in, because the new text changes the
            // width. The call after this one places the texts in the meantime.
            MyUtil::getItemDef(required, [needRef, arrange](const ItemDef& def) {
                if (auto* t = dynamic_cast<Text*>(needRef.lock().get())) t->setString(def.mName);
                arrange();
            });
            arrange();
            Widget* btn = kit::find(row, "btnMerge");
            if (!btn) return;
            // Actions left from an earlier draw are stopped first, so they cannot alter the state
            // set below.
            btn->stopAllActions();
            if (preview) {
                btn->setBright(false);
                btn->setTouchEnabled(false);
                return;
            }
            const auto piece = itempages::firstPiece(pieces_, shownTier_, required);
            btn->setTouchEnabled(true);
            // Dull but still touchable when the piece or the points are lacking. Only a missing
            // piece stops the tap in the listener; with too few points the request is still sent.
            btn->setBright(piece && curJifen_ >= r.points);
            // The server counts rows from 1: the first row of tier 2 is sent as mTab 2, mIndex 1.
            const int tier = shownTier_, index = int(i) + 1;
            btn->addClickEventListener([piece, tier, index](Widget* w) {
                MyUtil::delayEnabled(w, kTradeLock, true);
                if (!piece) return;  // nothing to give
                items::sendScript(kScript, {{"cmd", "resDuihuan"},
                                            {"mTab", tier},
                                            {"mIndex", index},
                                            {"typeId", piece->typeId},
                                            {"pos", piece->pos}});
            });
        });
    }

    // pJob_ is the job whose pieces are given, cJob_ the job whose pieces are offered; shownTier_
    // counts from 1.
    int perjob_ = 0, pJob_ = 0, cJob_ = 0, shownTier_ = 1;
    int64_t curJifen_ = 0;
    // Indexed by tier minus 1.
    itempages::TierPieces pieces_;
};
CLIENT_REGISTER_PANEL(Panel_cjob_equip)
