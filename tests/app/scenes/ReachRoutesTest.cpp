// Local play: every registered screen that no main-screen button opens is reached the way a player
// reaches it, against the test server on loopback under the stepped clock: shown with the main
// screen, a tap on a control or a row of a screen that holds its link, a line of an NPC's dialog
// walked to and tapped in the world, the server's push as an account enters, or a fight.
#include <gtest/gtest.h>

#include "ReachFixture.h"
#include "ReachRoutes.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/manager/PanelComponent.h"
#include "app/net/EventBus.h"
#include "app/net/Notify.h"
#include "app/ui/Com_item.h"
#include "app/services/GameWorld.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "testserver/script/overlays.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/World.h"

namespace {

using engine::ui::Widget;
using reach::Reach;
using namespace reach;

struct ReachRoutes : Reach {
    std::string folder() const override { return "reach_routes"; }
    std::set<std::string> mainLayers;
    // Every screen opened since the entry, in order (one that closes at once is seen too).
    std::vector<std::string> seen;
    std::unique_ptr<ListenerGroup> watch;
    // Where in the log the fight of the Fight rows (or the stand of the Stand rows) began.
    std::optional<size_t> fightBegan;

    // Signs in and, once in the world, watches every screen opened later.
    void enterAndWatch(const std::string& account) {
        for (const Route& r : allRoutes())
            if (r.way == Way::MainScreen) mainLayers.insert(r.screen);
        // Watched from the start: what the entry itself opens comes first in the log.
        enterAs(account, [this] {
            watch = std::make_unique<ListenerGroup>(net());
            watch->addEventListener(Notify::EVENT_PANEL_OPENED, [this](Event& e) {
                const std::string name = e.data.value("pName", std::string());
                if (!mainLayers.count(name)) seen.push_back(name);
            });
        });
    }
    // The screen opened since the mark in the log, or is open now.
    bool appeared(const std::string& screen, size_t mark, int64_t ms = 3000) {
        return play_until([&] {
            if (layers().isPanelOpened(screen)) return true;
            for (size_t i = mark; i < seen.size(); ++i)
                if (seen[i] == screen) return true;
            return false;
        }, ms);
    }

    const std::vector<Route> routes = allRoutes();
    const Route* routeOf(const std::string& screen) const {
        for (const Route& r : routes)
            if (screen == r.screen) return &r;
        return nullptr;
    }
    bool opened(const std::string& screen, int64_t ms = 3000) {
        return play_until([&] { return layers().isPanelOpened(screen); }, ms);
    }
    // The shown button of an open screen whose title is that text, scrolled into view.
    engine::ui::Button* buttonTitled(const std::string& screen, const std::string& title) {
        return buttonTitledIn(layers().getWidgetByName(screen), title);
    }
    engine::ui::Button* buttonTitledIn(engine::Node* root, const std::string& title) {
        engine::ui::Button* found = nullptr;
        const std::function<void(engine::Node*)> seek = [&](engine::Node* n) {
            for (const engine::NodePtr& child : n->getChildren()) {
                engine::Node* c = child.get();
                if (found) return;
                if (auto* b = dynamic_cast<engine::ui::Button*>(c); b && b->getTitleText() == title && shown(b)) found = b;
                else seek(c);
            }
        };
        if (root) seek(root);
        // Within a list: its row brought to the list's middle.
        engine::ui::ListView* list = nullptr;
        for (engine::Node* n = found ? found->getParent() : nullptr; n && !list; n = n->getParent())
            list = dynamic_cast<engine::ui::ListView*>(n);
        for (engine::Node* n = found; list && n && n != list; n = n->getParent())
            if (const int row = list->getIndex(dynamic_cast<Widget*>(n)); row >= 0) {
                list->jumpToItem(size_t(row), {0.5f, 0.5f}, {0.5f, 0.5f});
                break;
            }
        if (found) play_until([] { return false; }, 100);
        return found;
    }
    // Screens a group keeps open (the game master keeps his screen, which only the entry opens).
    std::set<std::string> kept;
    static std::vector<std::string> controlsOf(const std::string& via) {
        std::vector<std::string> names;
        for (size_t at = 0; at <= via.size();) {
            const size_t end = std::min(via.find('>', at), via.size());
            names.push_back(via.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
    // Back to the bare main screen: every screen but the main screen's layers closed; the target
    // frame, once nothing covers it, let go by its close button as a player lets it go.
    void bare() {
        // Twice: a pop-up that an answer brings up late closes too.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& name : PanelRegistry::load().order)
                if (!mainLayers.count(name) && !kept.count(name) && name != "Panel_ghosthead" && layers().isPanelOpened(name))
                    layers().close(name, true);
            if (layers().isPanelOpened("Panel_ghosthead")) {
                // The closed screens' shade fades first.
                play_until([] { return false; }, 500);
                if (Widget* c = control("Panel_ghosthead", "btn_close"); c && shown(c)) touch(c);
                play_until([&] { return !layers().isPanelOpened("Panel_ghosthead"); }, 1000);
                layers().close("Panel_ghosthead", true);
            }
            // The bottom bar folded again, as it is at the entry.
            if (services::bottomBar()) services::bottomBar()->setToState("fold");
            play_until([] { return false; }, 500);
        }
    }
    // Walks next to an actor of this map (an NPC, another player) and taps it in the world; one out
    // of sight is sought where it is known to lie.
    bool walkAndTap(const std::string& name) {
        native::NetGhost* g = cc().findGhostByName(name);
        if (!g && goToSpot(name)) play_until([&] { return (g = cc().findGhostByName(name)) != nullptr; }, 20000);
        if (!g) return false;
        const uint32_t id = g->id();
        // To a free tile beside it.
        const int x = g->x(), y = g->y();
        bool walking = std::abs(me()->x() - x) <= 1 && std::abs(me()->y() - y) <= 1;
        for (auto [dx, dy] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}})
            if (!walking) walking = avatar()->startAutoMoveToPos(x + dx, y + dy, native::move_to_pos);
        if (!walking) return false;
        play_until([&] { return !avatar()->autoMoving(); }, 20000);
        play_until([] { return false; }, 300);
        native::PixesGhost* v = net().ghosts()->getPixesGhostByID(id);
        if (!v || !v->getParent()) return false;
        // A tap on the actor already chosen would only let it go.
        net().ghosts()->selectSomeOne(0);
        const engine::Rect r = v->hitRect();
        const engine::Vec2 c = v->getParent()->convertToWorldSpace({r.midX(), r.midY()});
        engine::director().eventDispatcher().touchBegan(0, c);
        engine::director().eventDispatcher().touchEnded(0, c);
        return true;
    }
    // A control of an open screen by name; "LIST:ROW:NAME": the control of that name in the row
    // (from 0) of the list ("#K": the row's K-th cell); "*TITLE": the shown button of that title
    // anywhere on the screen (an item's tips, drawn over the screens).
    Widget* controlIn(const std::string& screen, const std::string& name) {
        if (name.starts_with("*")) return buttonTitledIn(engine::director().getRunningScene(), name.substr(1));
        if (name.starts_with("item:")) return itemCellIn(layers().getWidgetByName(screen), std::atoi(name.c_str() + 5));
        const size_t a = name.find(':'), b = a == std::string::npos ? a : name.find(':', a + 1);
        if (b == std::string::npos) return control(screen, name);
        auto* list = dynamic_cast<engine::ui::ListView*>(control(screen, name.substr(0, a)));
        const size_t row = size_t(std::atoi(name.substr(a + 1, b - a - 1).c_str()));
        if (!list || row >= list->getItemCount()) return nullptr;
        // The row brought into view as a finger brings it (the list lays its rows out).
        list->jumpToItem(row, {0.5f, 0.5f}, {0.5f, 0.5f});
        const std::string inRow = name.substr(b + 1);
        if (!inRow.starts_with("#")) return Widget::seekWidgetByName(list->getItem(row), inRow);
        const auto& cells = list->getItem(row)->getChildren();
        const size_t k = size_t(std::atoi(inRow.c_str() + 1));
        return k < cells.size() ? dynamic_cast<Widget*>(cells[k].get()) : nullptr;
    }
    // The shown item cell of a screen that holds an item of that type.
    Com_item* itemCellIn(engine::Node* root, int type) {
        Com_item* found = nullptr;
        const std::function<void(engine::Node*)> seek = [&](engine::Node* n) {
            for (const engine::NodePtr& child : n->getChildren()) {
                if (found) return;
                auto* cell = dynamic_cast<Com_item*>(child.get());
                if (cell && cell->getNetItem() && cell->getNetItem()->mTypeID == type && shown(cell)) found = cell;
                else seek(child.get());
            }
        };
        if (root) seek(root);
        return found;
    }
    // Taps a shown control of an open screen ("SCREEN/NAME": of another screen the taps before
    // opened); false when it is not there.
    bool tapIn(const std::string& from, const std::string& control) {
        const size_t slash = control.starts_with("*") ? std::string::npos : control.find('/');
        const std::string screen = slash == std::string::npos ? from : control.substr(0, slash);
        const std::string name = slash == std::string::npos ? control : control.substr(slash + 1);
        Widget* w = nullptr;
        play_until([&] { return (w = controlIn(screen, name)) && shown(w); }, 1000);
        if (!w || !shown(w)) return false;
        touch(w);
        return true;
    }
    // Walks (across maps) to where a player knows the actor lies; false when none is known.
    bool goToSpot(const std::string& name) {
        services::MainRole* role = services::mainRole();
        for (const Spot& spot : kSpots)
            if (name == spot.name && role) return role->startAutoMoveToMap(spot.map, spot.x, spot.y, native::move_to_pos);
        return false;
    }
    // Taps the line of the open NPC dialog that shows that text (a line broken over two rows of
    // the dialog is one link).
    bool chooseLine(const std::string& text) {
        auto* rich = dynamic_cast<engine::ui::RichText*>(control("Panel_npctalk", "rich_talk"));
        if (!rich) return false;
        std::map<std::string, std::string> shownBy;  // link -> its text
        std::map<std::string, engine::ui::RichElement*> first;
        for (engine::ui::RichElement* e : rich->getElements()) {
            if (e->getCueParam().empty()) continue;
            shownBy[e->getCueParam()] += e->getText();
            first.emplace(e->getCueParam(), e);
        }
        auto* scroll = dynamic_cast<engine::ui::ScrollView*>(control("Panel_npctalk", "npc_scroll"));
        for (const auto& [link, shownText] : shownBy) {
            if (shownText.find(text) == std::string::npos) continue;
            engine::ui::RichElement* e = first[link];
            // Dragged into view as a finger would, when the dialog is longer than its box.
            const auto centre = [e] {
                return e->convertToWorldSpace({e->getContentSize().width / 2, e->getContentSize().height / 2});
            };
            for (float percent : {100.f, 75.f, 50.f, 25.f, 0.f}) {
                if (!scroll || !e->isClippedOut(centre())) break;
                scroll->jumpToPercentVertical(percent);
                play_until([] { return false; }, 50);
            }
            touch(e);
            return true;
        }
        return false;
    }
    // The screens the rows of a list opened, each row scrolled into view and tapped in turn
    // (walked once per list).
    std::map<std::string, std::set<std::string>> rowsOpened;
    const std::set<std::string>& walkRows(const Route& r, size_t hubOpened) {
        const std::string key = std::string(r.from) + "/" + r.via;
        if (auto it = rowsOpened.find(key); it != rowsOpened.end()) return it->second;
        std::set<std::string>& got = rowsOpened[key];
        // The row chosen as the hub opens: its page came with the hub.
        for (size_t k = hubOpened; k < seen.size(); ++k) got.insert(seen[k]);
        auto* list = dynamic_cast<engine::ui::ListView*>(control(r.from, r.via));
        if (!list) return got;
        for (size_t i = 0; i < list->getItemCount(); ++i) {
            list->jumpToItem(i, {0.5f, 0.5f}, {0.5f, 0.5f});
            play_until([] { return false; }, 100);
            const size_t mark = seen.size();
            touch(list->getItem(i));
            play_until([] { return false; }, 800);
            for (size_t k = mark; k < seen.size(); ++k) {
                got.insert(seen[k]);
                rowOf.emplace(seen[k], i);
            }
        }
        return got;
    }
    // The row of its list that opened a page.
    std::map<std::string, size_t> rowOf;
    // A page of a list's rows open again, its row tapped once more (for a control on it).
    bool openRow(const Route& r) {
        auto* list = dynamic_cast<engine::ui::ListView*>(control(r.from, r.via));
        const auto it = rowOf.find(r.screen);
        if (layers().isPanelOpened(r.screen)) return true;
        if (!list || it == rowOf.end() || it->second >= list->getItemCount()) return false;
        list->jumpToItem(it->second, {0.5f, 0.5f}, {0.5f, 0.5f});
        play_until([] { return false; }, 100);
        touch(list->getItem(it->second));
        return opened(r.screen);
    }
    // Reaches a screen by its route (the screens it passes through first); false when it never
    // opened.
    bool reach(const std::string& screen, int depth = 0) {
        if (layers().isPanelOpened(screen)) return true;
        const size_t mark = seen.size();
        if (const reach::Button* b = buttonOf(screen)) return reachAndTap(*b) && appeared(screen, mark);
        const Route* r = routeOf(screen);
        if (!r || depth > 6) return false;
        switch (r->way) {
            case Way::MainScreen: return opened(screen);
            case Way::OpensWith: return reach(r->from, depth + 1) && appeared(screen, mark);
            case Way::Control: {
                if (!reach(r->from, depth + 1)) return false;
                // A finger's next tap comes a moment later (a guide takes no second tap within 0.5 s).
                play_until([] { return false; }, 600);
                letGoAbove(r->from);
                const size_t tapped = seen.size();
                for (const std::string& name : controlsOf(r->via)) {
                    if (!tapIn(r->from, name)) return false;
                    // What the tap brings (an answer, a pop-up) comes before the next tap.
                    play_until([] { return false; }, 600);
                }
                return appeared(screen, tapped);
            }
            case Way::Rows:
                if (!reach(r->from, depth + 1) || !walkRows(*r, mark).count(screen)) return false;
                // A page that a control is tapped on stays up: its row tapped again.
                return depth == 0 || openRow(*r);
            case Way::Push: return appeared(screen, 0);
            case Way::Fight: {
                // One fight serves every screen it brings: begun once, then looked up in the log
                // since it began.
                if (!fightBegan) {
                    Widget* w = control(r->from, r->via);
                    if (!w || !shown(w)) return false;
                    fightBegan = seen.size();
                    touch(w);
                }
                return appeared(screen, *fightBegan, 60000);
            }
            case Way::Stand:
                if (!fightBegan) {
                    fightBegan = seen.size();
                    if (!goToSpot(r->from)) return false;
                }
                return appeared(screen, *fightBegan, 90000);
            case Way::Titled: {
                if (!reach(r->from, depth + 1) || !layers().isPanelOpened(r->from)) return false;
                engine::ui::Button* b = buttonTitled(r->from, r->via);
                if (!b) return false;
                const size_t tapped = seen.size();
                touch(b);
                return appeared(screen, tapped);
            }
            case Way::Strike: {
                if (!walkAndTap(r->from)) return false;
                play_until([] { return false; }, 300);
                Widget* w = control("miniskill", r->via);
                if (!w || !shown(w)) return false;
                const size_t tapped = seen.size();
                touch(w);
                return appeared(screen, tapped, 10000);
            }
            case Way::Npc:
                if (!walkAndTap(r->from)) return false;
                if (*r->via && !opened("Panel_npctalk")) return false;
                for (const std::string& step : *r->via ? controlsOf(r->via) : std::vector<std::string>{})
                    if (!(step.starts_with("btn_") ? tapIn("Panel_npctalk", step) : chooseLine(step))) return false;
                return appeared(screen, mark);
        }
        return false;
    }
    void walkGroup(std::span<const Route> group, const std::function<void()>& before = {}, const std::string& account = "master");
    // With REACH_SHOTS set to a folder, each screen reached is drawn there as NAME.png, a moment
    // after it came (to look at it as a player sees it).
    void shoot(const std::string& screen) {
        const char* dir = std::getenv("REACH_SHOTS");
        if (!dir) return;
        play_until([] { return false; }, 800);
        engine::OffscreenTarget target(1334, 750);
        if (!target.ok()) return;
        engine::RenderView v;
        v.pixelWidth = target.width();
        v.pixelHeight = target.height();
        v.scale = engine::director().getContentScale();
        target.renderer().setView(v);
        engine::Renderer* before = engine::director().getRenderer();
        engine::director().setRenderer(&target.renderer());
        engine::director().tick();
        target.renderer().saveScreenshot(std::string(dir) + "/" + screen + ".png");
        engine::director().setRenderer(before);
    }
    // The screens drawn over `screen` (a pop-up that came with it, the dialog or entrance that led
    // to it) let go as a player lets them go: a tap on their close button or their shade.
    void letGoAbove(const std::string& screen) {
        for (const std::string& name : PanelRegistry::load().order) {
            if (name == screen || mainLayers.count(name) || !layers().isPanelOpened(name) || !above(name, screen)) continue;
            for (const char* closer : {"btn_close", "panel_shade"})
                if (Widget* c = control(name, closer); c && shown(c)) {
                    touch(c);
                    play_until([&] { return !layers().isPanelOpened(name); }, 1000);
                    break;
                }
        }
    }
    // Whether a screen is drawn above another (its layer, then its order in the layer).
    static bool above(const std::string& a, const std::string& b) {
        const PanelRegistry& registry = PanelRegistry::load();
        const auto ia = registry.rows.find(a), ib = registry.rows.find(b);
        if (ia == registry.rows.end() || ib == registry.rows.end()) return false;
        return std::pair{ia->second.layerLv, ia->second.zorder.value_or(0)} > std::pair{ib->second.layerLv, ib->second.zorder.value_or(0)};
    }
};

// Every registered screen has a route: a main-screen button or a row of the table.
TEST(ReachRoutesTable, EveryRegisteredScreenHasItsRoute) {
    std::vector<std::string> missing;
    for (const std::string& name : PanelRegistry::fromFile(roadtest::resDir() + "/config/panels.json").order) {
        bool routed = reach::Reach::buttonOf(name) != nullptr;
        for (const Route& r : allRoutes()) routed = routed || name == r.screen;
        if (!routed) missing.push_back(name);
    }
    EXPECT_TRUE(missing.empty()) << "no route: " << testing::PrintToString(missing);
    // Each row names a registered screen that no button opens, once.
    const PanelRegistry registry = PanelRegistry::fromFile(roadtest::resDir() + "/config/panels.json");
    std::set<std::string> rows;
    for (const Route& r : allRoutes()) {
        EXPECT_TRUE(registry.rows.count(r.screen)) << r.screen << " is not registered";
        EXPECT_EQ(reach::Reach::buttonOf(r.screen), nullptr) << r.screen << " has a button";
        EXPECT_TRUE(rows.insert(r.screen).second) << r.screen << " has two rows";
    }
}

// The automatic fight goes for the nearest monster in sight: in the demo dungeon every demon, the
// boss included, stays in sight of a role fighting any other, and the ore (a monster to the fight)
// out of its sight, so the fight clears the dungeon in every run.
TEST(ReachDungeon, EveryMonsterOfTheDemoDungeonStaysInSightOfAFightWithAnyOtherAndTheOreOutOfIt) {
    std::string error;
    const auto data = testserver::LiveWorldData::load(testserver::defaultWorldFile(), error);
    ASSERT_TRUE(data) << error;
    // Where a role striking each monster may stand: the monster's wandering box and a tile around.
    struct Box {
        std::string name;
        int x0, y0, x1, y1;
    };
    std::vector<Box> fights;
    for (const auto& m : data->monsters)
        if (m.map == testserver::script::kDungeonMap)
            for (auto [x, y] : m.at) fights.push_back({m.name, x - m.leash - 1, y - m.leash - 1, x + m.leash + 1, y + m.leash + 1});
    ASSERT_GE(fights.size(), 4u);
    const int sight = testserver::World::kSight;
    for (const Box& a : fights) {
        for (const Box& b : fights)
            EXPECT_LE(std::max({a.x1 - b.x0, b.x1 - a.x0, a.y1 - b.y0, b.y1 - a.y0}), sight) << a.name << " and " << b.name;
        const int ox = testserver::script::kOreX, oy = testserver::script::kOreY;
        EXPECT_GT(std::max({ox - a.x1, a.x0 - ox, oy - a.y1, a.y0 - oy}), sight) << "the ore in sight of a fight with " << a.name;
    }
}

// An account ("master": every function open) reaches each screen of a group by its route; the
// screens it could not reach are named. `before` plays what the group needs first.
void ReachRoutes::walkGroup(std::span<const Route> group, const std::function<void()>& before, const std::string& account) {
    enterAndWatch(account);
    if (HasFatalFailure()) return;
    if (before) before();
    if (HasFatalFailure()) return;
    std::string unreached;
    for (const Route& r : group) {
        bare();
        if (!reach(r.screen)) unreached += (unreached.empty() ? "" : ", ") + std::string(r.screen) + " (from " + r.from + " " + r.via + ")";
        else shoot(r.screen);
    }
    EXPECT_TRUE(unreached.empty()) << "not reached: " << unreached;
}

TEST_F(ReachRoutes, TheHubsPagesControlsAndRowsReachTheirScreens) { walkGroup(kHubRoutes); }

TEST_F(ReachRoutes, TheLinesOfTheNpcsDialogsReachTheirScreens) { walkGroup(kNpcRoutes); }

// A guild founded through the creation dialog, as a player founds one; then its screens.
TEST_F(ReachRoutes, AGuildFoundedThroughItsDialogOpensEveryGuildScreen) {
    walkGroup(kGuildRoutes, [this] {
        ASSERT_TRUE(reach("Panel_guild_create"));
        auto* name = dynamic_cast<engine::ui::TextField*>(control("Panel_guild_create", "txt_input"));
        ASSERT_NE(name, nullptr);
        name->setString("星辰阁");
        play_until([] { return false; }, 300);
        touch(control("Panel_guild_create", "btn_ok"));
        ASSERT_TRUE(opened("Panel_guild_info")) << "the guild window shows its first tab once founded";
    });
}

TEST_F(ReachRoutes, AMaterialDungeonRunBringsItsBoardResultAndReward) { walkGroup(kDungeonRoutes); }

TEST_F(ReachRoutes, TheServerOpensTheGmScreenAsAGameMasterEntersAndAnswersItsCommands) {
    walkGroup(kPushRoutes, [this] { kept.insert("Panel_GM"); }, "gm");
}

TEST_F(ReachRoutes, TheTowersLinksReachTheirScreens) { walkGroup(kTowerRoutes); }

// The target frame of a player closed by its button opens again at the next tap on the player,
// whatever the player chose since (the NPC beside him, talked to, let him go).
TEST_F(ReachRoutes, APlayersTargetFrameClosedByItsButtonOpensAgainAtTheNextTapOnHim) {
    enterAndWatch("master");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reach("Panel_ghosthead"));
    ASSERT_TRUE(walkAndTap("比奇仓库"));
    ASSERT_TRUE(opened("Panel_npctalk"));
    layers().close("Panel_npctalk", true);
    Widget* close = control("Panel_ghosthead", "btn_close");
    ASSERT_TRUE(close && shown(close));
    touch(close);
    ASSERT_TRUE(play_until([&] { return !layers().isPanelOpened("Panel_ghosthead"); }, 1000));
    ASSERT_TRUE(walkAndTap("龙城少主"));
    EXPECT_TRUE(opened("Panel_ghosthead")) << "the frame did not open again";
}

TEST_F(ReachRoutes, AnAccountUnderThePlayTimeLimitShowsItsPlayTime) { walkGroup(kPlayLimitRoutes, {}, "minor"); }

TEST_F(ReachRoutes, TheChiefsGuideLinksStartTheirGuides) { walkGroup(kGuideRoutes); }

TEST_F(ReachRoutes, TheWarGodsGuideLeadsToTheSummonThatAwakensTheCompanion) {
    walkGroup(kWarGodGuideRoutes, [this] {
        kept.insert("Panel_guide");
        // The entry's greeting let go first: a guide waits while a screen is up.
        bare();
        ASSERT_TRUE(walkAndTap("村长"));
        ASSERT_TRUE(opened("Panel_npctalk") && chooseLine("【战神指引】"));
        play_until([] { return false; }, 500);
        ASSERT_TRUE(tapIn("Panel_npctalk", "btn_close"));
        play_until([] { return false; }, 500);
        ASSERT_TRUE(opened("Panel_guide")) << "the strong guide did not start";
    });
}

// The feathers bought in the quick buy are the wing's: its cultivation counts them.
TEST_F(ReachRoutes, TheWingsFirstStageAndItsLackingFeathersReachTheEventsAwardsAndTheQuickBuyOfFeathers) {
    walkGroup(kWingRoutes);
    if (HasFailure()) return;
    const auto textOf = [this](const std::string& screen, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(control(screen, name));
        return t ? t->getString() : std::string("(none)");
    };
    ASSERT_TRUE(opened("Panel_quickshop"));
    EXPECT_EQ(textOf("Panel_quickshop", "txt_name"), "羽毛");
    EXPECT_EQ(textOf("Panel_wing_jinjie", "txt_has"), "0");
    ASSERT_TRUE(tapIn("Panel_quickshop", "btn_buy"));
    ASSERT_TRUE(opened("Panel_prompt_input"));
    play_until([] { return false; }, 600);
    ASSERT_TRUE(tapIn("Panel_prompt_input", "btn_ok"));
    EXPECT_TRUE(play_until([&] { return textOf("Panel_wing_jinjie", "txt_has") == "1"; }, 3000))
        << "the wing shows " << textOf("Panel_wing_jinjie", "txt_has") << " feathers";
}

// The pouch used through the offer pays its gold.
TEST_F(ReachRoutes, AChoiceGiftUsedFromTheBagOffersItsChoicesAndThePouchChosenItsUse) {
    walkGroup(kChoiceGiftRoutes);
    if (HasFailure()) return;
    ASSERT_TRUE(opened("Panel_prompt_use"));
    const auto gold = [this] { return net().state().mCharacter.mGameMoney.value_or(-1); };
    const double before = gold();
    play_until([] { return false; }, 600);
    ASSERT_TRUE(tapIn("Panel_prompt_use", "btn_ok"));
    EXPECT_TRUE(play_until([&] { return gold() == before + 10000; }, 3000)) << "gold " << before << " became " << gold();
    EXPECT_EQ(itemCellIn(layers().getWidgetByName("Panel_bag"), 10151), nullptr) << "the pouch is still in the bag";
}

TEST_F(ReachRoutes, ARoleWhoseCompanionRestsIsPromptedToSummonIt) { walkGroup(kRestingCompanionRoutes, {}, "summoner"); }

TEST_F(ReachRoutes, ARoleAtRebirthFourOpensItsZodiacPage) { walkGroup(kRebirthFourRoutes, {}, "elder"); }

// Any name but those of the stages' accounts creates a role at level 1.
TEST_F(ReachRoutes, ANewRolesFirstEntryGreetsItAndPreviewsItsNextFunction) { walkGroup(kNewRoleRoutes, {}, "rookie"); }

TEST_F(ReachRoutes, ANewRoleAmongTheWolvesRunsLowFallsAndIsOfferedItsRevival) { walkGroup(kFallRoutes, {}, "rookie"); }

// The demo dungeon entered from the boss envoy's material dungeons, as a new role enters it.
TEST_F(ReachRoutes, ANewRolesFirstDungeonRunLiftsItAcrossTheGateAndItsSkills) {
    walkGroup(kNewRoleRunRoutes, [this] {
        ASSERT_TRUE(reach("Miniboard_fuben"));
        ASSERT_TRUE(play_until([&] { return cc().getMap()->mapId() == testserver::script::kDungeonMap; }, 5000));
    }, "rookie");
}

}  // namespace

