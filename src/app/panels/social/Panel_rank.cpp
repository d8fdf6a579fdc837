/*
 * Shows four ranking boards, one per tab, each fetched from the server when its tab is selected. A
 * selection runs the tab callback, which stores tab_ and requests the board; the answer comes back
 * as an event to draw, which drops it unless it belongs to the current tab. draw splits the
 * entries into the first three places and the rest, and fills two lists with one shared row
 * renderer. Tapping a row marks it and opens the player menu, so tapped_ and the menu are reset
 * whenever a board is drawn.
 */
#include "app/panels/social/Panel_rank.h"

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/social/PlayerMenu.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The order is the tab order: tab n uses kBoards[n - 1], and the callback and draw both rely on
// it. The number is the chart type sent to the server and returned in its answer.
const Panel_rank::Board Panel_rank::kBoards[4] = {
    {100, "等级榜", "img_rankdj.png", "此榜根据玩家的等级排行"},
    {106, "战神榜", "img_rankzl.png", "此榜根据战士的战力排行"},
    {107, "法神榜", "img_rankzl.png", "此榜根据法师的战力排行"},
    {108, "道尊榜", "img_rankzl.png", "此榜根据道士的战力排行"},
};

// Gives null for a type not in the table, which makes draw ignore the answer.
const Panel_rank::Board* Panel_rank::board(int type) {
    for (const Board& b : kBoards)
        if (b.type == type) return &b;
    return nullptr;
}

Color3B Panel_rank::placeColour(int place) {
    switch (place) {
        case 1: return Color3B::fromRGB(0xD271FF);
        case 2: return Color3B::fromRGB(0xFF8A00);
        case 3: return Color3B::fromRGB(0x7CFF3C);
        default: return Color3B::fromRGB(0xFAE9C4);
    }
}

// The level board joins two numbers, so zslv 2 and lv 80 read "2转80级"; the other boards show param
// alone. Missing fields count as 0.
std::string Panel_rank::valueText(int type, const Json& e) {
    if (type == 100) return std::to_string(e.value("zslv", 0)) + "转" + std::to_string(e.value("lv", 0)) + "级";
    return std::to_string(e.value("param", 0));
}

NodePtr Panel_rank::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_rank.csb");
    if (!root) return root;
    auto* other = maintop::childAs<ListView>(root.get(), "list_other");
    auto* front = maintop::childAs<ListView>(root.get(), "list_front");
    // The first item of the later places is the row model of both lists.
    if (other && front && other->getItemCount() > 0) {
        front->removeAllItems();
        front->pushBackCustomItem(other->getItem(0)->clone());
    }
    // Hidden until an answer arrives, so the model row is not seen as an entry.
    if (other) other->setVisible(false);
    if (auto* box = maintop::child(root.get(), "box_operate")) menu_ = PlayerMenu::create(box, PlayerMenuCopy::rankings());
    return root;
}

void Panel_rank::onOpen(const PanelEvent&) {
    // The listener has to be in place before selectTab(1) below sends the first request.
    listeners().addEventListener(Notify::EVENT_REQCHART_LIST, [this](Event& e) { draw(e.data); });
    // tab_ changes only in here, together with the request, so it names the board asked for last.
    // An index outside 1..4 is refused before it can reach kBoards.
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, Widget* button) {
        if (index < 1 || index > 4) return false;
        tab_ = index;
        if (auto n = ctx().net()) n->trade().GetChartInfo(kBoards[index - 1].type, 0);
        if (button) MyUtil::delayEnabled(button, kTabLock, true);
        return true;
    }, 0);
    selectTab(1);
}

void Panel_rank::selectTab(int index) {
    if (index < 1 || index > 4 || !tabs_) return;
    tabs_->setSelected(index);
}

void Panel_rank::draw(const Json& e) {
    // The key is checked before it is read, because operator[] on a const JSON object must not be
    // used with a missing key.
    if (!e.is_object() || !e.contains("chartType") || !e["chartType"].is_number_integer()) return;
    const int type = e["chartType"].get<int>();
    const Board* b = board(type);
    // A late answer for another board than the selected tab's stays off the screen.
    if (!b || b->type != kBoards[tab_ - 1].type) return;
    drawn_ = type;
    // The rows are about to be rebuilt, so the marked row is forgotten and the menu, opened for a
    // player of the old rows, is hidden.
    tapped_ = engine::NodeRef();
    if (menu_) menu_->hide();
    Node* root = getWidget();
    if (auto* pic = maintop::childAs<ImageView>(root, "img_rankType")) pic->loadTextureAny(b->picture);
    maintop::setText(root, "txt_tips", b->tip);
    const auto rank = e.find("chartRank");
    maintop::setText(root, "txt_myRank",
                     rank != e.end() && rank->is_number() ? std::to_string(platform::checkedInt<int>(rank->get<double>())) : std::string("未上榜"));
    Json front = Json::array(), other = Json::array();
    const Json& data = e.contains("chartData") && e["chartData"].is_array() ? e["chartData"] : Json::array();
    for (size_t i = 0; i < data.size(); ++i) {
        // An entry that is not an object becomes an empty one instead of being dropped, so the
        // places after it do not move up. With 5 entries, places 1 to 3 go to front, 4 and 5 to
        // other.
        Json entry = data[i].is_object() ? data[i] : Json::object();
        entry["place"] = int(i) + 1;
        (i < 3 ? front : other).push_back(std::move(entry));
    }
    // The row handlers hold the menu weakly, so they do not keep it alive after the panel lets it
    // go; a tap then only moves the mark.
    std::weak_ptr<PlayerMenu> menu = menu_;
    auto render = [this, menu, type](Widget* row, const Json& r, int, Com_listView&) {
        if (!row || !r.is_object()) return;
        const int place = r.value("place", 0);
        const Color3B colour = placeColour(place);
        if (auto* pic = kit::find<ImageView>(row, "img_rank")) {
            // Places 1 to 3 show a medal picture and the rest a number: place 4 hides img_rank and
            // shows "4" in txt_rank, place 2 the reverse.
            pic->setVisible(place <= 3);
            if (place <= 3) pic->loadTextureAny("img_rank" + std::to_string(place) + ".png");
        }
        const std::string guild = r.value("guild", std::string());
        const std::pair<const char*, std::string> texts[] = {
            {"txt_rank", place > 3 ? std::to_string(place) : std::string()},
            {"txt_player", r.value("name", std::string())},
            {"txt_job", std::string(Const::job_name(r.value("job", 0)))},
            {"txt_value", valueText(type, r)},
            {"txt_guild", guild.empty() ? std::string("无") : guild},
        };
        for (const auto& [name, value] : texts)
            if (auto* t = kit::find<Text>(row, name)) {
                t->setString(value);
                t->setTextColor(colour);
                t->setVisible(std::string_view(name) != "txt_rank" || place > 3);
            }
        if (auto* bg = kit::find<ImageView>(row, "img_rbg"))
            bg->loadTextureAny(place % 2 == 1 ? "img_phbbg1.png" : "img_phbbg2.png");
        if (Widget* mark = kit::find(row, "img_selected")) mark->setVisible(false);
        const std::string name = r.value("name", std::string());
        // A missing state counts as offline.
        const bool online = r.value("state", 0) > 0;
        row->setTouchEnabled(true);
        row->addClickEventListener([this, menu, name, online](Widget* w) {
            // The old mark goes off before the new one comes on. In the other order, a second tap
            // on the same row would leave it unmarked.
            if (auto old = tapped_.lock())
                if (Node* mark = kit::find(old.get(), "img_selected")) mark->setVisible(false);
            if (Widget* mark = kit::find(w, "img_selected")) mark->setVisible(true);
            tapped_ = w->self();
            if (auto m = menu.lock()) m->open(name, 0, online);
            maintop::clickSound();
        });
    };
    Com_listView::Options o;
    o.hideTailItem = true;
    // Both lists are rebuilt even when empty, so no rows of the last board remain; an empty one is
    // also hidden. With three entries or fewer only list_front shows.
    for (auto [name, rows] : {std::pair{"list_front", &front}, {"list_other", &other}}) {
        auto* list = maintop::childAs<ListView>(root, name);
        if (!list) continue;
        list->setVisible(!rows->empty());
        Com_listView::create(list, *rows, o, render);
        list->jumpToTop();
    }
}

CLIENT_REGISTER_PANEL(Panel_rank)
