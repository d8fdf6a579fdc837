/*
 * Lets the player browse titles by kind, see the details of one and ask the server to show or hide
 * it. Choosing a kind sends a list request; its reply marks the owned titles, orders the rows and
 * selects the first. Choosing a title fills the texts from the local table and asks for its state,
 * and that reply sets the light and actions of the two buttons. Kinds and titles are numbered from
 * 1, and the current pair goes into the title commands.
 */
#include "app/panels/growth/Panel_chenghao.h"

#include "app/core/Const.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/manager/LayerManager.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr float kConditionY = 20;

}  // namespace

NodePtr Panel_chenghao::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_chenghao.csb");
    if (!w) return nullptr;
    auto* root = dynamic_cast<Widget*>(w.get());
    // The second bonus pair stays hidden until selectTitle meets a title that has one.
    for (const char* hidden : {"txt_attr_desp2", "txt_attr2"})
        if (Widget* c = kit::find(root, panelName(), hidden)) c->setVisible(false);
    if (Widget* host = kit::find(root, panelName(), "img_cond")) {
        condition_ = UIRichText::create(
            {{"width", 300}, {"fontSize", 20}, {"fontColor", "#F2E5B7"}, {"outline", "#000000"}}, host);
        // The x position is half the width the 300 wide text leaves free: a host 360 wide gives
        // 30. Without the host condition_ stays null, which selectTitle checks.
        condition_->setName("rich_cond");
        condition_->setPosition({(host->getContentSize().width - 300) / 2, kConditionY});
    }
    // Until the first list reply no title is shown.
    if (auto* list = kit::find<ListView>(root, panelName(), "list_subTitle"))
        Com_listView::create(list, Json::array());
    return w;
}

void Panel_chenghao::onOpen(const PanelEvent&) {
    auto* list = items::control<ListView>(*this, "list_title");
    if (list) {
        Json names = Json::array();
        for (const growth::TitleKind& k : growth::titleKinds()) names.push_back(k.name);
        ListViewOptions o;
        o.delayRender = false;
        auto grid = Com_listView::create(list, names, o, [](Widget* cell, const Json& name, int, Com_listView&) {
            if (auto* b = dynamic_cast<Button*>(cell)) b->setTitleText(name.get<std::string>());
        });
        if (grid) grid->addSelectListener([this](Widget*, const Json&, int index, Com_listView&) { selectKind(index); }, {});
        if (grid) grid->setSelected(1, true);
        list->refreshView();
    }
    // Called directly so that the first kind is requested even when the layout has no title list.
    selectKind(1);
    send("onOpen", false);
    // Both buttons stay dim until a reply reaches setButtons, which is also where they get their
    // click actions.
    if (Widget* b = control("btn_jihuo")) b->setBright(false);
    if (Widget* b = control("btn_use")) b->setBright(false);
}

void Panel_chenghao::send(const char* cmd, bool withTitle) {
    Json r{{"cmd", cmd}};
    // Kind and title are read at the moment of sending, so a button's command concerns the title
    // selected when it is tapped.
    if (withTitle) {
        r["mType"] = kind_;
        r["mSubType"] = index_;
    }
    items::sendScript(kEntry, r);
}

void Panel_chenghao::selectKind(int kind) {
    if (!growth::titleKind(kind)) return;
    kind_ = kind;
    // Each request puts exactly one entry in the queue, before it is sent, and each list reply
    // takes one out. A list request sent without an entry here would pair later replies with the
    // wrong kind.
    pendingLists_.push_back(kind);
    items::sendScript(kEntry, Json{{"cmd", "reqchList"}, {"mType", kind}});
}

void Panel_chenghao::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = d.contains("cmd") && d["cmd"].is_string() ? d["cmd"].get<std::string>() : std::string();
    if (cmd == "openTitle" || cmd == "getChInfo") {
        setButtons(d);
        return;
    }
    if (cmd != "getTitleList") return;
    // Replies come in the order of the requests: only the answer to the latest one, which is for
    // the kind now shown, is drawn.
    if (pendingLists_.empty()) {
        platform::log("titles: a title list nobody asked for dropped");
        return;
    }
    // The entry is removed even if the reply is then dropped, which keeps the queue in step.
    // Choosing kind 1 and quickly kind 2 queues 1, 2: the first reply takes 1 and is dropped as 2
    // still waits, the second takes 2 and is drawn.
    const int answered = pendingLists_.front();
    pendingLists_.pop_front();
    if (!pendingLists_.empty() || answered != kind_) return;
    showTitles(d.value("result", Json()));
}

void Panel_chenghao::showTitles(const Json& result) {
    const growth::TitleKind* kind = growth::titleKind(kind_);
    auto* list = items::control<ListView>(*this, "list_subTitle");
    if (!kind || !list) return;
    // Set before the list is created, because the cell callback reads owned_. The rows carry title
    // numbers, not positions, since the order changes: if row 1 holds title 3, its data is
    // titles[2] and its mark owned_[2].
    owned_ = growth::ownedMarks(result, kind->titles.size());
    rows_ = growth::ownedFirst(owned_);
    Json data = Json::array();
    for (int index : rows_) data.push_back(index);
    const int job = int(items::roleAttr(Const::net_job));
    ListViewOptions o;
    o.delayRender = false;
    auto grid = Com_listView::create(list, data, o, [this, kind, job](Widget* cell, const Json& entry, int, Com_listView&) {
        const int index = entry.get<int>();
        const bool owned = owned_[size_t(index - 1)];
        if (auto* img = kit::find<ImageView>(cell, "img_title")) {
            img->loadTextureAny(growth::titleImage(kind->titles[size_t(index - 1)].sCode, job));
            MyUtil::setGray(img, !owned);
        }
        if (Widget* shade = kit::find(cell, "box_shade")) shade->setVisible(!owned);
    });
    if (!grid) return;
    grid->addSelectListener(
        [this](Widget*, const Json& entry, int, Com_listView&) {
            if (entry.is_number_integer()) selectTitle(entry.get<int>());
        },
        {});
    list->refreshView();
    list->jumpToTop();
    // Selected last, once the listener is in place. With no rows nothing is selected, and the
    // detail texts keep what they showed.
    if (!rows_.empty()) grid->setSelected(1);
}

void Panel_chenghao::selectTitle(int index) {
    const growth::TitleKind* kind = growth::titleKind(kind_);
    if (!kind || index < 1 || size_t(index) > kind->titles.size()) return;
    const growth::Title& t = kind->titles[size_t(index - 1)];
    // Must be set before the send below, which puts index_ into the request.
    index_ = index;
    // Choosing the same title again sends nothing, and the buttons keep the state of the last
    // reply.
    if (t.sCode != lastCode_) {
        lastCode_ = t.sCode;
        send("getChInfo", true);
    }
    growth::setLabel(control("txt_title"), t.name);
    Widget* label = control("txt_attr_desp");
    Widget* value = control("txt_attr");
    growth::setLabel(label, t.bonusLabel);
    growth::setLabel(value, t.bonusValue);
    MyUtil::arrangeInRow({label, value});
    Widget* label2 = control("txt_attr_desp2");
    Widget* value2 = control("txt_attr2");
    // Visibility is set both ways, so going from a title with two bonuses to one with a single
    // bonus hides the second pair again.
    for (Widget* w : {label2, value2})
        if (w) w->setVisible(t.bonusLabel2 != nullptr);
    if (t.bonusLabel2) {
        growth::setLabel(label2, t.bonusLabel2);
        growth::setLabel(value2, t.bonusValue2);
        MyUtil::arrangeInRow({label2, value2});
    }
    growth::setLabel(control("txt_time"), t.expiry);
    // The condition is plain text, so it is escaped to keep its characters from being read as
    // rich-text markup.
    if (condition_) condition_->setString(UIRichText::escape(t.condition));
}

void Panel_chenghao::setButtons(const Json& reply) {
    Widget* show = control("btn_jihuo");
    Widget* hide = control("btn_use");
    // One state drives both buttons, so at most one of them is bright; any state other than the
    // two tested leaves both dim.
    const growth::TitleButtons state = growth::titleButtons(reply);
    // Dimming changes only the look: a button keeps the action it was last given.
    if (show) show->setBright(state == growth::TitleButtons::CanShow);
    if (hide) hide->setBright(state == growth::TitleButtons::CanHide);
    if (state == growth::TitleButtons::CanShow && show)
        show->addClickEventListener([this](Widget*) { send("useCh", true); });
    if (state == growth::TitleButtons::CanHide && hide)
        hide->addClickEventListener([this](Widget*) { send("hideCh", true); });
}

CLIENT_REGISTER_PANEL(Panel_chenghao)
