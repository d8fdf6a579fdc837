/*
 * Fills the map box from three sources: a one-second tick for clock, map piece and position, the
 * map-enter event for the name and the per-map resets, and panel data that handlePanelData routes
 * by its "cmd" field. The last boss answer is kept in bossTap_, which the tap handler reads later,
 * so a tap acts on the newest answer and not on the label's text. The summon prompt has two ways
 * in, freshHeroBox and genHeroOndead, and both pass through the refusals in openSummon. Several
 * steps depend on the map id, matched against lists of pieces.
 */
#include "app/panels/main/Layer_minimap.h"
#include "app/world/MiniMapPiece.h"

#include <ctime>

#include "app/ui/ActionLink.h"
#include "app/world/MainRole.h"
#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/Layer_minitop.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/main/MainTopRules.h"
#include "app/screen/ScreenContext.h"
#include "app/services/MainScreen.h"
#include "app/ui/MyUtil.h"
#include "app/util/Text.h"
#include "app/util/Timer.h"
#include "engine/Director.h"
#include "engine/display/AssetPaths.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// The name under which a later call finds the line drawn by an earlier one.
constexpr const char* kUnderline = "__underline";

// A line under a label (the kit's labels draw none of their own).
void underline(Text* label, bool on, Color3B colour, float thickness) {
    if (!label) return;
    // The old line goes first, so repeated calls do not stack lines. The new one takes the label's
    // width at this moment, which is why callers set the text before underlining.
    if (Node* old = label->getChildByName(kUnderline)) label->removeChild(old);
    if (!on) return;
    auto line = Layout::create();
    line->setName(kUnderline);
    line->setBackgroundColorType(Layout::BackgroundColorType::SOLID);
    line->setBackgroundColor(colour);
    line->setContentSize({label->getContentSize().width, thickness});
    line->setPosition({0, -thickness});
    label->addChild(line);
}

// A missing bar counts as folded, so handleMapEnter leaves the top of the screen alone without
// one.
bool bottomBarFolded() {
    auto* bar = services::bottomBar();
    return !bar || bar->getPKState();
}

}  // namespace

Layer_minimap* Layer_minimap::live() { return maintop::livePanel<Layer_minimap>("minimap"); }

bool Layer_minimap::liveInSafe() {
    Layer_minimap* m = live();
    return m && m->isInSafe();
}

NodePtr Layer_minimap::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_main_minimap.csb");
    if (!root) return root;
    // The server writes the area label through its node command.
    if (Node* area = maintop::child(root.get(), "txt_area")) setVar("txt_area", area);
    // Both boxes stay hidden until showActInfo or showBossIndex receives usable data for them.
    for (const char* name : {"box_activity", "box_boss"})
        if (Node* b = maintop::child(root.get(), name)) b->setVisible(false);
    if (Node* act = maintop::child(root.get(), "box_activity")) {
        MyUtil::BinEffectOptions o;
        o.scaleX = 0.8f;
        o.scaleY = 0.75f;
        o.offset = Vec2{9, -3};
        o.blend = std::pair<int, int>{1, 0x0303};
        o.loop = 1;
        MyUtil::showBinEffect("900066", act, o);
    }
    return root;
}

void Layer_minimap::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_MAP_ENTER, [this](Event&) { handleMapEnter(); });
    auto n = ctx().net();
    if (n) maintop::setText(getWidget(), "txt_mapName", util::trimNumber(n->map()->mNetMap.mName));
    // The schedule below first fires after a second; this call fills the clock and position
    // straight away.
    tick();
    if (Node* w = getWidget()) {
        w->schedule([this](double) { tick(); }, 1.0);
        // The map id is read when the timer fires, so a map change within the delay is taken into
        // account.
        w->scheduleOnce([this] { reqHeroInfo(); }, kHeroDelay);
    }
    if (Widget* act = maintop::child(getWidget(), "txt_act")) {
        act->setTouchEnabled(true);
        act->addClickEventListener([](Widget*) {
            if (LayerManager* lm = maintop::layers()) lm->open("Panel_activity");
        });
    }
    if (Widget* touch = maintop::child(getWidget(), "box_touch")) {
        touch->setTouchEnabled(true);
        touch->addClickEventListener([this](Widget*) { openMiniMap(); });
    }
    if (Widget* boss = maintop::child(getWidget(), "box_boss"))
        boss->addClickEventListener([this](Widget*) {
            // bossTap_ is no object until the first accepted boss answer, and a tap before that
            // does nothing. Afterwards "exist" above 0 follows the answer's "goto", and any other
            // value shows the notice.
            if (!bossTap_.is_object()) return;
            if (bossTap_.value("exist", 0.0) > 0) {
                util::clickAction(bossTap_.value("goto", std::string()));
            } else if (auto n = ctx().net()) {
                n->notices().alert(1, 0, std::string("当前BOSS尚未刷新，可点击小地图寻路"));
            }
        });
}

// Gives an empty string both without a client and without a map id, so callers can compare and
// search without a null check.
std::string Layer_minimap::mapId() const {
    auto n = ctx().net();
    return n && n->map()->mNetMap.mMapID ? *n->map()->mNetMap.mMapID : std::string();
}

void Layer_minimap::tick() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    maintop::setText(getWidget(), "txt_time", maintop::clockText(local.tm_hour, local.tm_min));
    world::showMiniMapPiece(maintop::child(getWidget(), "box_touch"));
    MainRole* role = MainRole::current();
    // Without a role or its avatar the label keeps the last position written.
    if (role && role->mainAvatar())
        maintop::setText(getWidget(), "txt_position",
                         "(" + std::to_string(role->getAttrInt(native::net_x)) + "," +
                             std::to_string(role->getAttrInt(native::net_y)) + ")");
}

// The state is read back from the label's text, so whatever changes that text also changes this
// answer. A missing label counts as not safe.
bool Layer_minimap::isInSafe() const {
    auto* area = maintop::childAs<Text>(getWidget(), "txt_area");
    return area && area->getString() == maintop::kSafeArea;
}

void Layer_minimap::reqHeroInfo() {
    if (maintop::matchesAny(mapId(), maintop::noCompanionPieces())) return;
    maintop::sendScript(kHeroEntry, {{"actionid", "reqHeroInfo"}});
}

void Layer_minimap::handleMapEnter() {
    auto n = ctx().net();
    if (n) maintop::setText(getWidget(), "txt_mapName", util::trimNumber(n->map()->mNetMap.mName));
    LayerManager* lm = maintop::layers();
    if (lm) lm->close("Panel_ghosthead");
    // The box describes the boss of the map just left; it stays hidden until showBossIndex gets
    // data again.
    if (Node* boss = maintop::child(getWidget(), "box_boss")) boss->setVisible(false);
    const std::string id = mapId();
    Layer_minitop* top = Layer_minitop::live();
    if (id == "v002" && top && !top->isMinitopVisible() && !bottomBarFolded())
        // On a timer of its own: the unfolding does not wait on this layer.
        director().scheduler().scheduleOnce(
            [] {
                // The top layer is looked up again because it may have closed during the delay,
                // and a pointer captured earlier could then dangle.
                if (Layer_minitop* t = Layer_minitop::live()) t->showBox();
            },
            kTopBackDelay);
    // The pieces match anywhere in the id, so "tianshend2" would start the automatic fight just as
    // "tianshend" does.
    if (id.find("tianshend") != std::string::npos || id.find("andian") != std::string::npos)
        if (MainRole* role = MainRole::current()) role->startAutoFight();
    // On maps that match the no-companion pieces nothing is requested, and a summon panel still
    // open from the previous map is closed.
    if (!maintop::matchesAny(id, maintop::noCompanionPieces())) reqHeroInfo();
    else if (lm) lm->close("Panel_zhaohuan");
}

// Absent fields are passed on as null values, so each handler checks the types itself. An unknown
// "cmd" is ignored.
void Layer_minimap::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = d.value("cmd", std::string());
    if (cmd == "resActInfo") showActInfo(d.value("result", Json()));
    else if (cmd == "resBossIndex") showBossIndex(d);
    else if (cmd == "resHeroInfo") freshHeroBox(d.value("state", Json()), d.value("herolv", Json()));
}

void Layer_minimap::showActInfo(const Json& result) {
    if (!result.is_object() || !result.contains("counttime") || !result["counttime"].is_number()) return;
    Node* root = getWidget();
    if (Node* box = maintop::child(root, "box_activity")) box->setVisible(true);
    const double count = result["counttime"].get<double>();
    // A negative count shows the box but leaves its texts as they were. A count of 90 runs down
    // from 90 seconds and then announces the opening; 0 means the activity is already running.
    if (count < 0) return;
    auto* name = maintop::childAs<Text>(root, "txt_act");
    if (name) {
        name->setString(result.value("name", std::string()));
        underline(name, true, Color3B{57, 209, 57}, 1.7f);
    }
    auto* left = maintop::childAs<Text>(root, "txt_left");
    if (!left) return;
    if (count > 0) {
        MyUtil::showCountDown(left, count, [](double s) { return util::formatTimer(s, 2); },
                              [left] { left->setString("即将开启"); });
    } else {
        // A count-down left from an earlier answer would otherwise overwrite the text set next.
        left->stopAllActions();
        left->setString("正在进行");
    }
}

void Layer_minimap::showBossIndex(const Json& d) {
    if (!d.contains("exist") || !d["exist"].is_number()) return;
    Node* root = getWidget();
    if (Node* box = maintop::child(root, "box_boss")) box->setVisible(true);
    if (auto* name = maintop::childAs<Text>(root, "txt_boss")) {
        name->setString(d.value("mon", std::string()));
        underline(name, true, name->getTextColor(), 1.3f);
    }
    const double exist = d["exist"].get<double>();
    if (auto* live = maintop::childAs<Text>(root, "txt_live")) {
        if (exist > 0) {
            // Ends the count-down to the boss's return, which would otherwise replace the link
            // text.
            live->stopAllActions();
            live->setString("点击前往");
            underline(live, true, live->getTextColor(), 1.3f);
        } else {
            // While the boss is absent the label shows a time and is no link, so its line is
            // removed; the colour and thickness are not used then.
            underline(live, false, {}, 0);
            MyUtil::showCountDown(live, d.value("stime", 0.0), [](double s) { return util::formatTimer(s, 10); });
        }
    }
    if (Widget* box = maintop::child(root, "box_boss")) box->setTouchEnabled(true);
    // The whole answer is kept because the tap handler needs both "exist" and "goto" from it.
    bossTap_ = d;
}

void Layer_minimap::openSummon() {
    LayerManager* lm = maintop::layers();
    if (!lm) return;
    // No prompt during the companion guides or while the awakening screen is open.
    if (GuideManager* g = GuideManager::current(); g && (g->isGuiding("heroup") || g->isGuiding("huwei"))) return;
    if (lm->isPanelOpened("Panel_juexing")) return;
    lm->open("Panel_zhaohuan");
}

void Layer_minimap::freshHeroBox(const Json& state, const Json& herolv) {
    // A missing state becomes -1 because 0 is the value that prompts. State 0 with level 3 opens
    // the summon panel; level 3 without a state does not, nor does state 0 without a level.
    const double s = state.is_number() ? state.get<double>() : -1;
    const double lv = herolv.is_number() ? herolv.get<double>() : 0;
    if (s == 0 && lv > 0) openSummon();
}

// Asks for no state or level, unlike freshHeroBox: the map and the refusals in openSummon decide
// alone.
void Layer_minimap::genHeroOndead() {
    if (!maintop::matchesAny(mapId(), maintop::noCompanionPieces())) openSummon();
}

void Layer_minimap::openMiniMap() {
    const std::string id = mapId();
    if (maintop::matchesAny(id, maintop::noMapWindowPieces())) return;
    auto n = ctx().net();
    // mapId() turns a missing id into an empty string, which the piece test cannot tell apart, so
    // the id itself is tested here.
    if (!n || !n->map()->mNetMap.mMapID) return;
    // The window opens only if the map's picture resolves to an asset; otherwise the tap has no
    // effect.
    if (engine::resolveAsset(maintop::miniMapPicture(n->map()->mNetMap.mMiniMapID)).empty()) return;
    if (LayerManager* lm = maintop::layers()) lm->open("Panel_minimap");
}

CLIENT_REGISTER_PANEL(Layer_minimap)
