/*
 * Shows the wing blessing screen from server replies: opening it, choosing a part and pressing the
 * upgrade button each send a script message, and the levels, bonuses and costs are filled in when
 * a reply reaches handlePanelData. A "baseData" reply refreshes the four part boxes, the threshold
 * line and the bonus summary; a "shenYouData" reply refreshes the detail box of one part. onOpen
 * creates the rich texts and the tabs that the replies and the upgrade request rely on. Part
 * numbers count from 1 in messages and control names, but from 0 in the arrays.
 */
#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/growth/LineRules.h"
#include "app/panels/growth/LineWidgets.h"
#include "app/panels/growth/Panel_wing.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr double kTapLock = 0.3;
constexpr int kParts = 4;
constexpr int kWatchZ = 100;  // above the controls, so it sees the touches they take
constexpr const char* kPartPictures[kParts] = {"img_wingsypj.png", "img_wingsyys.png", "img_wingsyjg.png", "img_wingsygq.png"};

}  // namespace

// Both are defaulted here, not in the header, because the header only forward-declares Com_tab and
// the unique_ptr needs the complete type to delete it.
Panel_wing_shenyou::Panel_wing_shenyou() = default;
Panel_wing_shenyou::~Panel_wing_shenyou() = default;

// Gives 0, which is no valid part, until onOpen has built the tabs.
int Panel_wing_shenyou::selectedPart() const { return parts_ ? parts_->getSelected() : 0; }

NodePtr Panel_wing_shenyou::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_wingshenyou.csb"); }

void Panel_wing_shenyou::onOpen(const PanelEvent&) {
    items::sendScript(kEntry, Json{{"cmd", "onOpen"}, {"src", "Panel_wing_shenyou"}});
    if (Widget* host = control("img_txt")) {
        threshold_ = UIRichText::create({{"width", 400}, {"height", 22}, {"fontSize", 18}, {"fontColor", "#DE7DDE"}}, host);
        threshold_->setName("rich_threshold");
        // The starting x is kept so that each "baseData" reply shifts the line from the same
        // origin; shifting from the current x would add up over replies.
        thresholdX_ = threshold_->getPositionX();
    }
    if (Widget* host = control("box_jiacheng")) {
        // The summary becomes a child of img_pos, and showBase relies on that when it moves the
        // summary by way of its parent.
        if (Widget* pos = kit::find(host, "img_pos")) {
            summary_ = UIRichText::create(
                {{"width", 400}, {"height", 22}, {"fontSize", 16}, {"fontColor", "#EBEBEC"}, {"outline", "#000000"}}, pos);
            summary_->setName("rich_summary");
        }
    }
    std::vector<Widget*> tabs;
    for (int k = 1; k <= kParts; ++k) tabs.push_back(kit::find(control("box_" + std::to_string(k)), "tab"));
    // Choosing a tab requests that part's details. The callback returns true at once, so the
    // switch does not wait for the reply.
    parts_ = std::make_unique<Com_tab>(tabs, [](int index, Widget*) {
        items::sendScript(kEntry, Json{{"cmd", "getShenYouData"}, {"src", "Panel_wing_shenyou"}, {"ind", index}});
        return true;
    }, 1);
    if (Widget* b = control("btn_shengji"))
        b->addClickEventListener([this](Widget* w) {
            // The check box is read at the moment of the tap; if the layout has none, useVcoin is
            // sent as false.
            auto* box = items::control<CheckBox>(*this, "ckbox");
            items::sendScript(kEntry, Json{{"cmd", "syShengji"}, {"src", "Panel_wing_shenyou"}, {"ind", selectedPart()},
                                           {"useVcoin", box && box->isSelected()}});
            MyUtil::delayEnabled(w, kTapLock, true);
        });
    if (Widget* link = control("txt_chakan")) {
        link->setTouchEnabled(true);
        link->addClickEventListener([this](Widget*) {
            if (Widget* box = control("box_jiacheng")) box->setVisible(!box->isVisible());
        });
        // A touch anywhere else hides the bonus box; the watching layer takes no touches away.
        MyUtil::clickOtherPlace(getWidget(), [this, link = NodeRef(link)](Vec2 at) {
            // The link is held weakly and locked for each touch, so the watcher does nothing once
            // the link is gone.
            auto l = link.lock();
            Widget* box = control("box_jiacheng");
            if (!box || !l) return;
            auto* w = dynamic_cast<Widget*>(l.get());
            // Touches on the link are left to its own click listener. Hiding the box here as well
            // would let that listener toggle it straight back to visible. A touch inside the box
            // hides it too, since the link is the one area tested.
            if (w && !w->hitTest(at)) box->setVisible(false);
        }, kWatchZ);
    }
}

// Data that is not an object, or whose cmd is neither of the two below, is ignored.
void Panel_wing_shenyou::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = lines::shown(d.value("cmd", Json()));
    if (cmd == "baseData") showBase(d);
    else if (cmd == "shenYouData") showPart(d);
}

void Panel_wing_shenyou::showBase(const Json& d) {
    // The same control name may be an image or another kind of widget: an image gets a still
    // picture for the level, anything else is handed to showWing2.
    if (Widget* host = control("spwing")) {
        if (auto* wing = dynamic_cast<ImageView*>(host))
            wing->loadTextureAny(lines::wingPicture(lines::intOf(d, "wingLv")));
        else
            MyUtil::showWing2(host, lines::intOf(d, "wingLv"));
    }

    // In this reply syInfo is an array with one entry per part, while in "shenYouData" the same
    // key holds a single object. Entries beyond the fourth are ignored, and a shorter array leaves
    // the remaining boxes as they were.
    const Json parts = d.value("syInfo", Json());
    if (parts.is_array())
        for (size_t k = 0; k < parts.size() && k < size_t(kParts); ++k) {
            Widget* box = control("box_" + std::to_string(k + 1));
            if (!box || !parts[k].is_object()) continue;
            const Json& p = parts[k];
            // The old dot is taken off first, so that repeated replies do not stack dots and a
            // part whose isRed has been cleared loses its dot.
            lines::removeRedDot(box);
            lines::setText(kit::find(box, "txt_lv"), "Lv." + lines::shown(p.value("lv", Json())));
            lines::setText(kit::find(box, "txt_num_"), lines::shown(p.value("attName", Json())) + "：");
            lines::setText(kit::find(box, "txt_num"), lines::bonusText(p));
            if (lines::flag(p, "isRed")) lines::addRedDot(box, {-30, -10});
        }
    if (threshold_) {
        threshold_->setString(lines::blessingThreshold(d));
        threshold_->formatText();
        // Moves the line left by half its width less 20, held between 0 and 200. A width of 100
        // gives 30, a width of 30 gives -5 and so no shift, and a width of 500 gives 230, cut to
        // 200. The width has to be read after formatText, or it would belong to the previous text.
        const float shift = std::min(200.f, threshold_->getContentSize().width / 2 - 20);
        threshold_->setPositionX(thresholdX_ - std::max(0.f, shift));
    }
    if (summary_) {
        summary_->setString(lines::blessingSummary(d));
        summary_->formatText();
        const float h = summary_->getContentSize().height;
        if (Widget* box = control("box_jiacheng")) {
            // The box grows with the text and img_pos is set 20 lower than the box height: a
            // summary 66 high gives a box of 86 and a y of 66.
            box->setContentSize({box->getContentSize().width, h + 20});
            if (Node* pos = summary_->getParent()) pos->setPositionY(h + 20 - 20);
        }
    }
}

void Panel_wing_shenyou::showPart(const Json& d) {
    const int ind = lines::intOf(d, "ind");
    // The detail texts share their names with the part boxes' texts: they are read in their box.
    Widget* detail = control("box_detail");
    // From here on this lambda hides the member template of the same name. Controls outside the
    // detail box, such as the list and the name picture, are therefore fetched through
    // items::control with the panel.
    auto control = [detail](const char* name) { return kit::find(detail, name); };
    if (d.contains("syInfo") && d["syInfo"].is_object()) {
        const Json& info = d["syInfo"];
        lines::setText(control("txt_lv"), "(Lv." + lines::shown(info.value("lv", Json())) + ")");
        lines::setText(control("txt_num_"), lines::shown(info.value("attName", Json())) + "：");
        lines::setText(control("txt_num"), lines::bonusText(info));
        // syInfoNext may be absent, in which case nextBonusText is given a null value.
        lines::setText(control("txt_num_add"), lines::nextBonusText(info, d.value("syInfoNext", Json())));
    }
    if (d.contains("needInfo") && d["needInfo"].is_object()) {
        // needs and bagNum run in parallel: entry k of bagNum is the owned count for entry k of
        // needs. With two needs and a bagNum of [5], the second row gets 0.
        const Json needs = d["needInfo"].value("needs", Json::array());
        const Json owned = d.value("bagNum", Json::array());
        auto* list = items::control<ListView>(*this, "list_item");
        if (list && needs.is_array()) {
            Json rows = Json::array();
            for (size_t k = 0; k < needs.size(); ++k)
                rows.push_back({{"need", needs[k]}, {"has", owned.is_array() && k < owned.size() ? owned[k] : Json(0)}});
            ListViewOptions o;
            o.delayRender = false;
            Com_listView::create(list, rows, o, [](Widget* cell, const Json& row, int, Com_listView&) {
                // The values are copied out of the row and captured by value, so the item callback
                // does not depend on how long the row reference stays valid.
                const Json need = row["need"];
                // An owned count that is not a number still appears in the text as it came, but
                // counts as 0 when the colour is chosen.
                const double has = row["has"].is_number() ? row["has"].get<double>() : 0;
                                MyUtil::showItem(cell, need.value("name", Json()), [need, has, row](Com_item& item, const ItemDef&) {
                    // Red marks a shortage: 3 owned of 5 needed shows "3/5" in red, while 5 of 5
                    // is enough and shows green.
                    item.setDesp(lines::shown(row["has"]) + "/" + lines::shown(need.value("num", Json())), 16,
                                 lines::num(need, "num") > has ? engine::Color3B{255, 0, 0} : engine::Color3B{0, 255, 0});
                });
            });
            list->refreshView();
        }
        const double price = lines::num(d, "needVcoin");
        auto net = ctx().net();
        // With no network service, or no coin value on the character, the player counts as owning
        // 0, so a positive price is marked as not affordable.
        const double own = net ? double(net->character()->mCharacter.mVCoin.value_or(0)) : 0;
        // A price of 0 shows the currency word without a number and passes the check even with 0
        // owned. needVcoin is indexed only after the price has proved positive.
        lines::setOkText(control("txt_yuanbao"), price > 0 ? lines::shown(d["needVcoin"]) + "元宝" : "元宝", own >= price);
    }
    // The range check guards the table index: part 4 reads entry 3, and a number outside 1 to 4
    // keeps the present picture.
    if (auto* name = items::control<ImageView>(*this, "img_name"); name && ind >= 1 && ind <= kParts)
        name->loadTextureAny(kPartPictures[ind - 1]);
    // Placed after both texts have been set, because the row depends on their new widths.
    MyUtil::arrangeInRow({control("txt_num"), control("txt_num_add")}, 5);
    Widget* button = control("btn_shengji");
    lines::removeRedDot(button);
    if (lines::flag(d, "isRed")) lines::addRedDot(button, {-5, -15});
}

CLIENT_REGISTER_PANEL(Panel_wing_shenyou)
