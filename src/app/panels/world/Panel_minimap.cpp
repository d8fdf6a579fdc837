/*
 * Scales the current map's picture to the window and lays NPCs, exits, the player and the walking
 * route over it, all placed through one geometry, geo_. placeMapAndPlayer fills geo_, so it has to
 * run before the markers are positioned. Tappable markers, names and rows are entered in targets_
 * under their address; clickGotoTarget looks the target up, tapAction picks flying or walking, and
 * startAutoMoveToPos hands a walk to the role. A repeating timer then draws and shortens the route
 * from the avatar's remaining steps, with path_nodes holding what it drew.
 */
#include "app/panels/world/Panel_minimap.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/autoplay/AutoPlay.h"
#include "app/manager/AIManager.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/net/EventBus.h"
#include "app/net/Notify.h"
#include "app/panels/tips/Panel_item_source.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/util/Text.h"
#include "app/world/NativeHandlers.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/map/LogicMap.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
constexpr Color3B kGreen{0, 255, 0};

MainRole* role() { return MainRole::current(); }

// With no current role the result is a default TilePos.
native::TilePos roleTile() {
    MainRole* r = role();
    if (!r) return {};
    return {int(r->getAttrInt(native::net_x)), int(r->getAttrInt(native::net_y))};
}

// Removes the first "】"-prefix or "("-suffix as the list titles do.
std::string afterFirst(const std::string& s, const std::string& mark) {
    // Without the mark the text comes back whole. The skip is the mark's size in bytes, as a mark
    // such as "】" takes more than one.
    const auto at = s.find(mark);
    return at == std::string::npos ? s : s.substr(at + mark.size());
}
std::string beforeFirst(const std::string& s, const std::string& mark) {
    const auto at = s.find(mark);
    return at == std::string::npos ? s : s.substr(0, at);
}
}  // namespace

// --- rules ---

Panel_minimap::TapAction Panel_minimap::tapAction(const Target& t) {
    // A flight wins over a position, so a target holding both flies.
    if (t.flyID > 0) return {Walk::Fly, false};
    // clickGotoTarget relies on this check: it reads targetPos without testing it whenever the
    // walk is ToPos or ToNpc.
    if (!t.targetPos) return {};
    // Exits and targets with flag 1 are walked to as plain tiles. The others, such as a list row
    // with mType 2 and flag 0, go ToNpc with feixie set.
    if (t.mType == 1 || t.mShowNpcFlag == 1) return {Walk::ToPos, false};
    return {Walk::ToNpc, true};
}

// Copies the name piece by piece, leaving out each complete level piece. "Wolf12(Lv:30)" finds the
// piece at 6, cuts "12" off the text before it and goes on after the ")", which gives "Wolf".
std::string Panel_minimap::handleNpcName(const std::string& name) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string out;
    size_t i = 0;
    while (i < name.size()) {
        const size_t at = name.find("(Lv:", i);
        if (at == std::string::npos) {
            out += name.substr(i);
            break;
        }
        // 4 is the length of "(Lv:". The digits may be missing: "(Lv:)" is dropped too.
        size_t end = at + 4;
        while (end < name.size() && digit(name[end])) ++end;
        if (end < name.size() && name[end] == ')') {
            // The piece goes with the digits right before it.
            std::string before = name.substr(i, at - i);
            while (!before.empty() && digit(before.back())) before.pop_back();
            out += before;
            i = end + 1;
        } else {
            // Not a complete level piece, so it stays. Only the text up to and including "(" is
            // copied and the search resumes right after it, so the loop moves on and a later piece
            // is still found.
            out += name.substr(i, at + 1 - i);
            i = at + 1;
        }
    }
    return out;
}

std::string Panel_minimap::listTitle(const std::string& fullName) {
    std::string s = handleNpcName(fullName);
    // At most one digit goes, and a final 0 stays. This runs before the cuts below, so it sees the
    // end of the whole name: "【A】Guard(B)2" becomes "【A】Guard(B)", then "Guard(B)", then "Guard".
    if (!s.empty() && s.back() >= '1' && s.back() <= '9') s.pop_back();
    s = afterFirst(s, "】");
    return beforeFirst(s, "(");
}

std::string Panel_minimap::markerName(const MiniNpc& npc) {
    std::string s = util::trimNumber(handleNpcName(npc.mNpcShortName));
    // A count of zero or less marks the NPC as dead.
    if (npc.mNum <= 0) s += "(死亡)";
    return s;
}

// Two passes keep the given order within each group. The result points into npcs, so it holds only
// while that vector lives and is not changed.
std::vector<const MiniNpc*> Panel_minimap::listOrder(const std::vector<MiniNpc>& npcs, const std::string& mapId) {
    std::vector<const MiniNpc*> out;
    for (const MiniNpc& n : npcs)
        if (!n.mNpcShortName.empty()) out.push_back(&n);
    if (mapId == "v002" || mapId == "v003") return out;
    for (const MiniNpc& n : npcs)
        if (n.mNpcShortName.empty()) out.push_back(&n);
    return out;
}

// With 7 dots below scale 2, places 3 and 5 hide and 1, 2, 4, 6 and 7 show. The result has one
// flag per step, so it can be indexed alongside the steps.
std::vector<bool> Panel_minimap::dotsShown(size_t n, float scale) {
    std::vector<bool> out(n, true);
    if (scale >= 2) return out;
    for (size_t k = 1; k <= n; ++k)
        if (k % 2 == 1 && k != 1 && k != n) out[k - 1] = false;
    return out;
}

int Panel_minimap::stoneCount(const screen::NetViews& net, std::string_view name) {
    int total = 0;
    // One past the last bag position; the added slots follow directly after the base size.
    const int end = Const::ITEM_BAG_BEGIN + Const::ITEM_BAG_SIZE + net.items()->mBagSlotAdd;
    for (int pos = Const::ITEM_BAG_BEGIN; pos < end; ++pos) {
        const NetItem* item = net.items().getNetItem(pos);
        if (!item || item->mTypeID <= 0) continue;
        const ItemDef* def = net.items().getItemDefByID(Json(item->mTypeID));
        // Adds the item's mDuration, not 1 per slot: two matching items with 5 and 3 count as 8.
        if (def && def->mName == name) total += item->mDuration;
    }
    return total;
}

// --- the window ---

NodePtr Panel_minimap::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_minimap.csb"); }

void Panel_minimap::close() {
    if (LayerManager* lm = manager()) lm->close("Panel_minimap");
}

void Panel_minimap::onOpen(const PanelEvent&) {
    // Bound to the widget: they end with it.
    listeners()
        .addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event&) { showHCNum(); })
        .addEventListener(Notify::EVENT_FORCE_MOVE, [this](Event&) { handleForceMove(); });
    // The listeners are already set here, but the timers and the drawing below are skipped, as
    // they need a map.
    if (!world::liveCC().getMap()) {
        // No map to show: the window goes at once (after the opening has finished).
        director().scheduler().scheduleOnce([this] { close(); }, 0, getWidget());
        return;
    }
    // Must come before the NPCs, exits and route, which are all placed with the geo_ it sets.
    placeMapAndPlayer();
    refreshPosText();
    director().scheduler().scheduleRepeat([this](double) { refreshPosText(); }, kTextRefresh, getWidget());
    showNpcAndMapConn();
    showMapConn();
    director().scheduler().scheduleOnce([this] { showMiniNpc(); }, 0, getWidget());
    if (auto* img = control<ImageView>("img_map")) {
        img->setTouchEnabled(true);
        img->addTouchEventListener([this](Widget* w, Widget::TouchEventType type) {
            if (type != Widget::TouchEventType::ENDED) return;
            const Vec2 p = w->convertToNodeSpace(w->getTouchEndPosition());
            // Rounds to the nearest whole point, so 10.5 becomes 11.
            const Vec2 rounded{std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)};
            // A point that gives no map tile falls back to the role's own tile, so the walk goal
            // is where the role already stands.
            const native::TilePos t = miniPosToMap(geo_, rounded).value_or(roleTile());
            startAutoMoveToPos(t.x, t.y, false, false);
        });
    }
    director().scheduler().scheduleRepeat([this](double) { showAutoMovePath(); }, kPathLoop, getWidget());
    showHCNum();
    if (auto* b = control<Button>("btn_huicheng"))
        b->addClickEventListener([this](Widget*) { useStone(CString::HuiChengShi, true); });
    if (auto* b = control<Button>("btn_suiji"))
        b->addClickEventListener([this](Widget*) { useStone(CString::SuiJiShi, false); });
}

// Fits the picture to the scroll view's width and keeps its height in proportion. A 200 x 300
// picture in a view 400 wide gets scale 2 and is shown at 400 x 600. If a needed control, the map
// or the connection is missing, geo_ is left as it was.
void Panel_minimap::placeMapAndPlayer() {
    auto net = ctx().net();
    const native::LogicMap* map = world::liveCC().getMap();
    auto* scroll = control<ScrollView>("scroll_map");
    auto* img = control<ImageView>("img_map");
    if (!net || !map || !scroll || !img) return;
    visibleSize = scroll->getContentSize();
    // The picture has to be loaded before its natural size is read below. The id is padded to five
    // digits: 12 loads "minimap/00012.jpg".
    MyUtil::loadTextureToVirutalSize(img, fmt::format("minimap/{:05d}.jpg", net->map()->mNetMap.mMiniMapID));
    const Size natural = img->getVirtualRendererSize();
    geo_ = Geometry{map->LogicWidth(), map->LogicHeight(), natural.width, natural.height, 1};
    // Scale 1 stays when the natural width is 0, which avoids a division by zero.
    if (natural.width > 0) geo_.s = visibleSize.width / natural.width;
    const Size scaled{natural.width * geo_.s, natural.height * geo_.s};
    img->setContentSize(scaled);
    img->setAnchorPoint({0, 0});
    scroll->setInnerContainerSize({visibleSize.width, std::max(scaled.height, visibleSize.height)});
    // A picture shorter than the window sits in its middle and does not scroll.
    img->setPosition(0, scaled.height >= visibleSize.height ? 0 : visibleSize.height / 2 - scaled.height / 2);
    if (Widget* player = control("img_player")) {
        const native::TilePos t = roleTile();
        const Vec2 p = mapPosToMini(geo_, t.x, t.y);
        player->setPosition(p);
        player->setLocalZOrder(1000);
        // The percentage counts down from the top while p.y counts up from the bottom, hence 100
        // minus the share: y 150 of 600 gives 75.
        if (scaled.height > 0) scroll->jumpToPercentVertical(100 - p.y * 100 / scaled.height);
    }
}

void Panel_minimap::refreshPosText() {
    auto net = ctx().net();
    auto* t = control<Text>("txt_mappos");
    if (!net || !t) return;
    const native::TilePos p = roleTile();
    t->setString(fmt::format("{}({},{})", net->map()->mNetMap.mName, p.x, p.y));
}

// Clones the model text, tries six places around the marker and enters the label in targets_. The
// picture owns the label through addChild; the returned pointer is only borrowed, and is null when
// the model or the picture is missing.
Widget* Panel_minimap::addLabel(const char* model, const std::string& text, Vec2 at, const Target& t) {
    Widget* m = control(model);
    Widget* img = control("img_map");
    if (!m || !img) return nullptr;
    WidgetPtr label = m->clone();
    // The text is set before any measuring, since the label's size depends on it.
    if (auto* tx = dynamic_cast<Text*>(label.get())) tx->setString(text);
    // A name that would cover one already placed for a marker nearby moves to a free place.
    auto box = [](const Node& n) {
        const auto* t = dynamic_cast<const Text*>(&n);
        Size s = n.getContentSize();
        // A text without a content size yet is measured by its rendered size; with an empty box it
        // would seem to cover nothing.
        if (t && (s.width <= 0 || s.height <= 0)) s = t->getAutoRenderSize();
        const Vec2 a = n.getAnchorPoint(), p = n.getPosition();
        // Turns the anchored position into a lower left corner: a 40 x 10 label at (100, 50) with
        // anchor (0.5, 0) starts at (80, 50).
        return Rect(p.x - a.x * s.width, p.y - a.y * s.height, s.width, s.height);
    };
    // How much of the names already placed the label covers where it stands.
    auto covered = [&] {
        const Rect mine = box(*label);
        float area = 0;
        for (const auto& other : img->getChildren()) {
            // Only children with the label's own node name count, so others on the picture don't
            // push names away. The label is not a child yet and can't meet itself here.
            if (other->getName() != label->getName()) continue;
            const Rect o = box(*other);
            const float w = std::min(o.maxX(), mine.maxX()) - std::max(o.minX(), mine.minX());
            const float h = std::min(o.maxY(), mine.maxY()) - std::max(o.minY(), mine.minY());
            // Both overlaps must be positive: boxes that merely touch cover nothing, and two
            // negative values would otherwise multiply to a positive area.
            if (w > 0 && h > 0) area += w * h;
        }
        return area;
    };
    // Over the marker, under it, right or left of it, then a line further up or down: the first
    // free place, else the one that covers least.
    struct Place {
        Vec2 anchor, offset;
    };
    // The label's own height, used to shift the last two places past a neighbouring name.
    const float line = box(*label).size.height;
    const Place places[] = {{{0.5f, 0}, {0, 4}},  {{0.5f, 1}, {0, -4}}, {{0, 0.5f}, {8, 0}},
                            {{1, 0.5f}, {-8, 0}}, {{0.5f, 0}, {0, 4 + line}}, {{0.5f, 1}, {0, -4 - line}}};
    Place best = places[0];
    // Negative means no place has been tried yet. A real area is never below 0.
    float least = -1;
    for (const Place& place : places) {
        label->setAnchorPoint(place.anchor);
        label->setPosition(at + place.offset);
        const float c = covered();
        // Only a strictly smaller area replaces the best, so on a tie the earlier place in the
        // list wins.
        if (least < 0 || c < least) least = c, best = place;
        if (c == 0) break;
    }
    // The loop leaves the label at the last place tried, which may not be the best one, so the
    // best is set again.
    label->setAnchorPoint(best.anchor);
    label->setPosition(at + best.offset);
    label->setVisible(true);
    label->setTouchEnabled(true);
    label->addClickEventListener([this](Widget* w) { clickGotoTarget(w); });
    // Keyed by the widget's address, which is how clickGotoTarget finds the target from the tapped
    // widget.
    targets_[label.get()] = t;
    img->addChild(label, 10);
    return label.get();
}

void Panel_minimap::addMarker(Widget& model, Widget& img, Vec2 at, const Target& t) {
    WidgetPtr marker = model.clone();
    marker->setAnchorPoint({0.5f, 0.5f});
    marker->setPosition(at);
    marker->setVisible(true);
    marker->setTouchEnabled(true);
    marker->addClickEventListener([this](Widget* w) { clickGotoTarget(w); });
    targets_[marker.get()] = t;
    // Drawing order on the picture: markers at 5, names at 10, route dots at 15 and the
    // destination image at 100.
    img.addChild(marker, 5);
}

void Panel_minimap::showMiniNpc() {
    auto net = ctx().net();
    Widget* model = control("img_npc");
    Widget* img = control("img_map");
    if (!net || !model || !img) return;
    const std::string mapId = net->map()->mNetMap.mMapID.value_or("");
    for (const MiniNpc& n : net->map()->mMiniNpc) {
        // NPCs without a short name get no marker, though listOrder may still list them, and NPCs
        // of other maps are passed over.
        if (n.mNpcShortName.empty() || n.mMapID != mapId) continue;
        const Vec2 at = mapPosToMini(geo_, n.mX, n.mY);
        Target t;
        t.mShowNpcFlag = n.mShowNpcFlag;
        // A marker with a fly id gets no position and teleports. Its name label below gets flyID 0
        // and the tile, so tapping the name walks instead.
        if (n.mDirectFlyID > 0) t.flyID = n.mDirectFlyID;
        else t.targetPos = native::TilePos{n.mX, n.mY};
        addMarker(*model, *img, at, t);
        addLabel("txt_npc", markerName(n), at, Target{0, native::TilePos{n.mX, n.mY}, 0, n.mShowNpcFlag});
    }
}

void Panel_minimap::showMapConn() {
    auto net = ctx().net();
    Widget* model = control("img_conn");
    Widget* img = control("img_map");
    if (!net || !model || !img) return;
    for (const MapConn& c : net->map()->mMapConn) {
        const Vec2 at = mapPosToMini(geo_, c.mFromX, c.mFromY);
        // Type 1 makes tapAction walk to the exit's tile and not to an NPC.
        const Target t{0, native::TilePos{c.mFromX, c.mFromY}, 1, 0};
        addMarker(*model, *img, at, t);
        addLabel("txt_conn", c.mDesMapName, at, t);
    }
}

void Panel_minimap::showNpcAndMapConn() {
    auto net = ctx().net();
    if (!net) return;
    auto bindRow = [this](Widget* row, const std::string& title, const Target& t) {
        kit::setText(row, title);
        // Assigning replaces an older target, so a row bound again leads to its new entry.
        targets_[row] = t;
        row->setTouchEnabled(true);
        row->addClickEventListener([this](Widget* w) { clickGotoTarget(w); });
    };
    const std::vector<const MiniNpc*> npcs = listOrder(net->map()->mMiniNpc, net->map()->mNetMap.mMapID.value_or(""));
    Json npcRows = Json::array();
    // The rows hold only indices; the callback uses them to find the record in the vector it
    // captured.
    for (size_t i = 0; i < npcs.size(); ++i) npcRows.push_back(int(i));
    if (auto* list = control<ListView>("list_npc"))
        Com_listView::create(list, npcRows, {}, [npcs, bindRow](Widget* row, const Json& e, int, Com_listView&) {
            const MiniNpc& n = *npcs[size_t(e.get<int>())];
            bindRow(row, listTitle(n.mNpcName), Target{0, native::TilePos{n.mX, n.mY}, 2, n.mShowNpcFlag});
        });
    Json connRows = Json::array();
    for (size_t i = 0; i < net->map()->mMapConn.size(); ++i) connRows.push_back(int(i));
    // The callback keeps a copy of the exits, so the indices above still match if the map record
    // changes later.
    const std::vector<MapConn> conns = net->map()->mMapConn;
    if (auto* list = control<ListView>("list_point"))
        Com_listView::create(list, connRows, {}, [conns, bindRow](Widget* row, const Json& e, int, Com_listView&) {
            const MapConn& c = conns[size_t(e.get<int>())];
            bindRow(row, c.mDesMapName, Target{0, native::TilePos{c.mFromX, c.mFromY}, 1, 0});
        });
}

// Moves the highlight to the tapped widget, then acts on its target. A widget without a target
// only gets the highlight, while a target that leads to no walk still closes the window.
void Panel_minimap::clickGotoTarget(Widget* w) {
    if (!w) return;
    // The reference is weak: a widget that is gone fails to lock and needs no reset.
    if (NodePtr last = lastClickObj.lock())
        if (auto* lw = dynamic_cast<Widget*>(last.get())) lw->setHighlighted(false);
    w->setHighlighted(true);
    lastClickObj = NodeRef(w);
    auto it = targets_.find(w);
    if (it == targets_.end()) return;
    // Copied, so the steps below don't depend on the entry in targets_.
    const Target t = it->second;
    const TapAction a = tapAction(t);
    if (a.walk == Walk::Fly) {
        if (auto n = ctx().net()) n->map().DirectFly(t.flyID);
        if (EventBus* b = bus()) b->dispatchEvent("EVENT_CLOSE_PANEL", Json{{"str", "Panel_minimap"}});
    } else if (a.walk != Walk::None) {
        startAutoMoveToPos(t.targetPos->x, t.targetPos->y, a.feixie, a.walk == Walk::ToNpc);
    }
    close();
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

void Panel_minimap::startAutoMoveToPos(int x, int y, bool hasFeixie, bool toNpc) {
    // showAutoMovePath draws a route only while path_nodes is empty, so the old one has to go
    // before a new walk can appear.
    clearPathNodes();
    MainRole* r = role();
    if (!r) return;
    // The current walk or fight is ended before the new one starts.
    r->stopMoveAndFight();
    r->startAutoMoveToMap(std::string(), x, y, toNpc ? native::move_to_npc : native::move_to_pos, !hasFeixie);
}

// Nodes already gone are skipped. The role's start_point is reset with the route, since
// showAutoMovePath sets it when it draws one.
void Panel_minimap::clearPathNodes() {
    for (const NodeRef& n : path_nodes)
        if (NodePtr p = n.lock()) p->removeFromParent();
    path_nodes.clear();
    if (MainRole* r = role()) r->autoPlay().start_point = {};
}

// Called every kPathLoop seconds. It draws the route once when a walk is found, then on each call
// trims it to the steps left, and clears it when the walk has ended.
void Panel_minimap::showAutoMovePath() {
    MainRole* r = role();
    native::PixesMainAvatar* me = r ? r->mainAvatar() : nullptr;
    Widget* model = control("img_npc");
    Widget* img = control("img_map");
    if (!me || !model || !img) return;
    // The check for steps also guards steps.back() below, which needs at least one.
    if (path_nodes.empty() && me->autoMoving() && !me->autoSteps().empty()) {
        const auto& steps = me->autoSteps();
        const std::vector<bool> shown = dotsShown(steps.size(), geo_.s);
        auto addDot = [&](native::TilePos t, bool visible) {
            WidgetPtr dot = model->clone();
            // Hidden dots are created as well, because the trimming below counts nodes against
            // steps and the player takes its position from them.
            dot->setAnchorPoint({0.5f, 0.5f});
            dot->setPosition(mapPosToMini(geo_, t.x, t.y));
            dot->setVisible(visible);
            dot->setScale(0.8f);
            dot->setColor(kGreen);
            img->addChild(dot, 15);
            path_nodes.emplace_back(dot.get());
        };
        r->autoPlay().start_point = me->tile();
        for (size_t i = 0; i < steps.size(); ++i) addDot(steps[i], shown[i]);
        // A negative _autoMoveX means the role has no goal tile set, so the last step serves as
        // the goal.
        const native::TilePos goal = r->_autoMoveX >= 0 ? native::TilePos{r->_autoMoveX, r->_autoMoveY} : steps.back();
        addDot(goal, true);
        auto dest = ImageView::create("img_destination.png");
        dest->setAnchorPoint({0.5f, 0});
        dest->setPosition(mapPosToMini(geo_, goal.x, goal.y));
        dest->setOpacity(255);
        img->addChild(dest, 100);
        // The image goes in last and is therefore trimmed last. A route of 5 steps gives 7 nodes:
        // 5 dots, the goal dot and this image.
        path_nodes.emplace_back(dest.get());
    }
    // A role that is not walking counts as 0 steps left, which leads to the clearing branch.
    const size_t left = me->autoMoving() ? me->autoSteps().size() : 0;
    if (left > 0) {
        // Nodes go from the front, the end nearest the start. With 5 steps left, 7 nodes shrink to
        // 5; with 1 left only the destination image remains.
        while (path_nodes.size() > left) {
            if (NodePtr p = path_nodes.front().lock()) p->removeFromParent();
            path_nodes.erase(path_nodes.begin());
        }
        // The player marker follows the first node still there, so it moves along the route as the
        // front is trimmed.
        if (Widget* player = control("img_player"))
            if (NodePtr first = path_nodes.empty() ? nullptr : path_nodes.front().lock())
                player->setPosition(first->getPosition());
    } else if (!path_nodes.empty()) {
        clearPathNodes();
    }
}

// Runs on opening and on each EVENT_ITEM_CHANGE, so useStone need not update the numbers itself.
void Panel_minimap::showHCNum() {
    auto net = ctx().net();
    if (!net) return;
    if (auto* b = control<Button>("btn_huicheng"))
        b->setTitleText(fmt::format("回城({})", stoneCount(*net, CString::HuiChengShi)));
    if (auto* b = control<Button>("btn_suiji"))
        b->setTitleText(fmt::format("随机传送({})", stoneCount(*net, CString::SuiJiShi)));
}

void Panel_minimap::useStone(std::string_view name, bool closeOnUse) {
    AIManager* ai = AIManager::current();
    auto net = ctx().net();
    if (!ai || !net) return;
    const std::optional<int> r = ai->useFlyItem(Json(std::string(name)), false);
    // No result means there is nothing to report, so the window stays as it is.
    if (!r) return;
    if (*r == AIManager::kFlyUsed) {
        if (closeOnUse) close();
    } else if (*r == AIManager::kFlyNoItem) {
        net->notices().alert(1, 0, std::string(name) + "已用完");
        // Along with the notice, the shop script is asked for the bag's goods.
        net->script().PushLuaTable(kShopScript, Json{{"cmd", "reqShopGoods"}, {"belong", "bag"}}.dump());
    } else if (*r == AIManager::kFlyTooSoon) {
        net->notices().alert(1, 0, std::string(AIManager::kTooSoonText));
    }
}

// The role was moved by something other than its own walk, so the drawn route no longer fits.
// Drops it, stops the role, then puts the marker, scroll position and text at the new tile,
// reusing geo_ without reloading the picture.
void Panel_minimap::handleForceMove() {
    clearPathNodes();
    if (MainRole* r = role()) r->stopMoveAndFight();
    auto net = ctx().net();
    if (!net || !net->map()->mNetMap.mMapID) return;
    auto* scroll = control<ScrollView>("scroll_map");
    if (Widget* player = control("img_player")) {
        const native::TilePos t = roleTile();
        const Vec2 p = mapPosToMini(geo_, t.x, t.y);
        player->setPosition(p);
        // The same scaled height placeMapAndPlayer used, rebuilt from geo_, so both scroll by the
        // same formula.
        const float h = geo_.h * geo_.s;
        if (scroll && h > 0) scroll->jumpToPercentVertical(100 - p.y * 100 / h);
    }
    // Updates the text at once instead of waiting up to kTextRefresh seconds for the timer.
    refreshPosText();
}

CLIENT_REGISTER_PANEL(Panel_minimap)
