#include <gtest/gtest.h>

#include <cstdio>
#include "Display.h"

#include "Screenshot.h"
#include "SettingsPanel.h"
#include "native/NativeWorld.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>

#include "app/boot/MyApp.h"
#include "app/session/UserConfig.h"
#include "app/game/game.h"
#include "app/panels/set/Panel_set.h"
#include "app/scenes/StartupScenes.h"
#include "app/ui/Com_prompt.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/layout/LayoutLoader.h"
#include "native/SceneGame.h"
#include "native/map/MapGround.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using desktoptest::Shot;
using desktoptest::worldRect;

namespace {

// Draws what the director runs in the loop's window and reads the frame back: its first run draws
// the loop's frames, a later one a single frame with the pictures the first one uploaded. With
// $CLIENT_KEEP_SHOT set the pictures stay in that folder for a look.
std::unique_ptr<Shot> draw(DesktopLoop& loop, const std::string& tag) {
    const char* keep = std::getenv("CLIENT_KEEP_SHOT");
    auto file = (keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path()) /
                ("art_" + tag + "_" + std::to_string(::getpid()) + ".png");
    loop.setScreenshot(file.string());
    if (loop.run() != 0) return nullptr;
    auto shot = std::make_unique<Shot>();
    if (!shot->load(file.string())) return nullptr;
    if (!keep || tag.find('-') != std::string::npos) std::filesystem::remove(file);
    return shot;
}

// A window of its own for a few frames, drawn once.
std::unique_ptr<Shot> draw(const std::string& tag) {
    DesktopOptions opt;
    opt.frames = 2;
    opt.title = tag;
    DesktopLoop loop(opt);
    if (!loop.open()) return nullptr;
    return draw(loop, tag);
}

bool shown(const Node& n) {
    for (const Node* p = &n; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

void walk(Node& n, const std::function<void(Node&)>& fn) {
    fn(n);
    for (const auto& c : n.getChildren()) walk(*c, fn);
}

// Pixels of the placeholder picture (magenta border, dark magenta checks) in the frame.
int placeholderPixels(const Shot& s) {
    int n = 0;
    for (int y = 0; y < s.png->h; ++y)
        for (int x = 0; x < s.png->w; ++x) {
            uint32_t c = s.rgb(x, y);
            int r = int(c >> 16), g = int((c >> 8) & 255), b = int(c & 255);
            n += r >= 100 && b >= 100 && g <= 16 && std::abs(r - b) <= 16;
        }
    return n;
}

// Pixels of a design rectangle that differ clearly between two frames, and their share.
struct Change {
    int pixels = 0;
    double share = 0;
};
Change changed(const Shot& a, const Shot& b, const Rect& r) {
    int x0 = std::max(0, int(r.minX())), x1 = std::min(a.png->w, int(r.maxX()));
    int y0 = std::max(0, a.png->h - int(r.maxY())), y1 = std::min(a.png->h, a.png->h - int(r.minY()));
    int total = 0, diff = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) {
            uint32_t p = a.rgb(x, y), q = b.rgb(x, y);
            int d = std::abs(int(p >> 16) - int(q >> 16)) + std::abs(int((p >> 8) & 255) - int((q >> 8) & 255)) +
                    std::abs(int(p & 255) - int(q & 255));
            diff += d > 60;
        }
    return {diff, total ? double(diff) / total : 0};
}

// Ink that stands out: a share of its box, or enough pixels for a short text in a wide box.
bool legible(const Change& c) { return c.share > 0.02 || c.pixels >= 40; }

Rect titleRect(Button& b) {
    Size ts = b.getTitleBlock().boxSize();
    Vec2 c = b.convertToWorldSpace({b.getContentSize().width / 2, b.getContentSize().height / 2});
    return Rect(c.x - ts.width / 2, c.y - ts.height / 2, ts.width, ts.height);
}

// The checks of the drawn screen, for the widgets under root: no placeholder pixels; every shown
// control (button, check box)
// draws something of its own; every shown text, text field and button title has ink that stands
// out from what lies behind it.
void checkScreen(Node& root, const std::string& tag) {
    platform::LogCapture log;
    // One window for the three looks below: the pictures are read from their sheets once.
    DesktopOptions opt;
    opt.frames = 2;
    opt.title = tag;
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open()) << tag;
    auto full = draw(loop, tag);
    ASSERT_TRUE(full) << tag;
    EXPECT_EQ(placeholderPixels(*full), 0) << tag;

    std::vector<Node*> texts, controls;
    std::vector<Button*> titled;
    walk(root, [&](Node& n) {
        if (!shown(n)) return;
        if (auto* t = dynamic_cast<Text*>(&n); t && !t->getString().empty()) texts.push_back(t);
        if (auto* b = dynamic_cast<Button*>(&n)) {
            controls.push_back(b);
            if (!b->getTitleText().empty()) titled.push_back(b);
        }
        if (dynamic_cast<CheckBox*>(&n)) controls.push_back(&n);
        if (auto* f = dynamic_cast<TextField*>(&n); f && !f->getString().empty()) texts.push_back(f);
    });

    // Texts and titles hidden: their boxes lose their ink.
    std::vector<std::pair<Node*, bool>> restore;
    for (Node* t : texts) restore.emplace_back(t, t->isVisible()), t->setVisible(false);
    std::vector<std::string> titles;
    for (Button* b : titled) titles.push_back(b->getTitleText()), b->setTitleText("");
    auto bare = draw(loop, tag + "-notext");
    ASSERT_TRUE(bare);
    for (Node* t : texts) EXPECT_TRUE(legible(changed(*full, *bare, worldRect(*t)))) << tag << ": text " << t->getName();
    for (auto& [n, v] : restore) n->setVisible(v);
    for (size_t i = 0; i < titled.size(); ++i) titled[i]->setTitleText(titles[i]);
    for (Button* b : titled)
        EXPECT_TRUE(legible(changed(*full, *bare, titleRect(*b)))) << tag << ": title " << b->getTitleText();

    // Controls hidden: each one's own rectangle changes.
    restore.clear();
    for (Node* c : controls) restore.emplace_back(c, c->isVisible()), c->setVisible(false);
    auto noControls = draw(loop, tag + "-nocontrols");
    ASSERT_TRUE(noControls);
    for (auto& [n, v] : restore) n->setVisible(v);
    for (Node* c : controls)
        EXPECT_GT(changed(*full, *noControls, worldRect(*c)).share, 0.2) << tag << ": control " << c->getName();
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("placeholder"), std::string::npos) << tag << ": " << line;
}

}  // namespace

// Every start-up scene, and an alert over one of them.
TEST(DesktopArt, StartUpScenesAreDrawnWithArt) {
    DESKTOP_NEEDS_DISPLAY();
    director().reset();
    auto app = std::make_unique<MyApp>(MyApp::Options{});
    app->session().requireAll();
    scenes::registerAll(true);
    game::vars().chrName = "测试角色";
    game::vars().seedName = "seed";
    // An alert of the start-up flow, before the loading scene adds any sprite sheet.
    ASSERT_FALSE(SpriteFrameCache::instance().isSheetLoaded("images/ui_com.plist"));
    app->enterScene("SceneLogin");
    Scene* login = director().getRunningScene();
    Com_prompt::alert(login, "连接服务器失败，请稍后再试");
    ASSERT_NE(Com_prompt::box(), nullptr);
    checkScreen(*Com_prompt::box(), "prompt");
    Com_prompt::forget();
    for (const char* name : {"SceneStart", "SceneLogin", "SceneSelectServer", "SceneCreateRole", "SceneSelectRole",
                             "SceneLoading", "SceneWaiting"}) {
        app->enterScene(name);
        Scene* s = director().getRunningScene();
        ASSERT_NE(s, nullptr) << name;
        auto* view = dynamic_cast<scenes::SceneBase*>(s->getChildren().at(0).get());
        ASSERT_NE(view, nullptr) << name;
        ASSERT_NE(view->root(), nullptr) << name << " layout";
        checkScreen(*s, name);
    }
    app.reset();
    director().reset();
}

TEST(DesktopArt, SettingsScreenIsDrawnWithArt) {
    DESKTOP_NEEDS_DISPLAY();
    auto dir = std::filesystem::temp_directory_path() / ("art_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::setUserDefaultPath((dir / "preferences.db").string());
    director().reset();
    // The screen's pictures come from the common sheet the loading scene adds.
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("images/ui_com.plist"));
    auto cfg = std::make_unique<UserConfig>();
    {
        DesktopLoop open({});
        ASSERT_TRUE(open.open());
        std::shared_ptr<Scene> scene;
        auto panel = desktoptest::openSettings(scene);
        ASSERT_TRUE(panel);
        director().step(1.0 / 60);
        checkScreen(*scene, "settings");
        panel.reset();
    }
    SpriteFrameCache::instance().removeSpriteFramesFromFile("images/ui_com.plist");
    director().reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Every other layout (the kit's cells, tips, prompts, the indicator, the demo) drawn alone in the
// middle of the screen, before and after the common sheet is loaded.
TEST(DesktopArt, EveryOtherLayoutIsDrawnWithArt) {
    DESKTOP_NEEDS_DISPLAY();
    director().reset();
    platform::fileUtils().addSearchPath("res/", true);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("res/uilayout")) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && !stem.starts_with("Scene") && stem != "UI_set") names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 8u);
    // CLIENT_ART_SHARD "k/n" keeps every n-th layout from the k-th: the suite runs the layouts in
    // several processes side by side.
    if (const char* shard = std::getenv("CLIENT_ART_SHARD")) {
        int k = -1, n = 0;
        ASSERT_EQ(std::sscanf(shard, "%d/%d", &k, &n), 2) << "CLIENT_ART_SHARD is not k/n: " << shard;
        ASSERT_TRUE(n > 0 && k >= 0 && k < n) << "CLIENT_ART_SHARD is not k/n: " << shard;
        std::vector<std::string> mine;
        for (size_t i = size_t(k); i < names.size(); i += size_t(n)) mine.push_back(names[i]);
        names.swap(mine);
        ASSERT_FALSE(names.empty()) << "no layout in shard " << shard;
    }
    for (bool sheet : {false, true}) {
        if (sheet) {
            ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("images/ui_com.plist"));
        }
        for (const auto& name : names) {
            DesktopLoop open({});
            ASSERT_TRUE(open.open());
            auto root = engine::layout::LoadWidget("uilayout/" + name + ".csb");
            ASSERT_TRUE(root) << name;
            auto scene = Scene::create();
            Size vis = director().getVisibleSize(), size = root->getContentSize();
            root->setPosition(vis.width / 2 - size.width * (0.5f - root->getAnchorPoint().x),
                              vis.height / 2 - size.height * (0.5f - root->getAnchorPoint().y));
            scene->addChild(root);
            director().runWithScene(scene);
            checkScreen(*root, name + (sheet ? "_sheet" : ""));
            director().reset();
        }
    }
    SpriteFrameCache::instance().removeSpriteFramesFromFile("images/ui_com.plist");
}

// The game scene: the village's ground, its wall and houses, and its exit east to the field.
TEST(DesktopArt, GameSceneShowsGroundWallsAndTheExit) {
    DESKTOP_NEEDS_DISPLAY();
    director().reset();
    director().setDesignResolution({1334, 750}, {1334, 750});
    nativetest::World w;
    w.enterWorld("novice", 33, 14);
    auto game = std::make_shared<native::SceneGame>(w.ghosts, w.events);
    director().runWithScene(game);
    director().step(1.0 / 60);
    ASSERT_GT(game->ground()->tileCount(), 0u);
    platform::LogCapture log;
    auto shot = draw("game");
    ASSERT_TRUE(shot);
    EXPECT_EQ(placeholderPixels(*shot), 0);
    const native::LogicMap* map = w.ghosts.map();
    ASSERT_NE(map, nullptr);
    auto at = [&](int x, int y) { return game->mapLayer()->convertToWorldSpace({map->tileCenterX(x), map->tileCenterY(y)}); };
    auto box = [&](Vec2 c, float half) { return Rect(c.x - half, c.y - half, 2 * half, 2 * half); };
    auto mean = [&](const Rect& r) {
        long sum[3] = {0, 0, 0}, n = 0;
        int x0 = std::max(0, int(r.minX())), x1 = std::min(shot->png->w, int(r.maxX()));
        int y0 = std::max(0, shot->png->h - int(r.maxY())), y1 = std::min(shot->png->h, shot->png->h - int(r.minY()));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                uint32_t c = shot->rgb(x, y);
                sum[0] += c >> 16, sum[1] += (c >> 8) & 255, sum[2] += c & 255;
            }
        return std::array<long, 3>{sum[0] / std::max(1L, n), sum[1] / std::max(1L, n), sum[2] / std::max(1L, n)};
    };
    // Free ground (26, 12) is green; the village wall (39, 10) is grey stone; the house at
    // (26..33, 4..9) stands out; the exit (39, 15) glows blue.
    ASSERT_FALSE(map->getLogicBlock(26, 12));
    ASSERT_TRUE(map->getLogicBlock(39, 10));
    ASSERT_TRUE(map->getLogicBlock(30, 6));
    auto ground = mean(box(at(26, 12), 12)), wall = mean(box(at(39, 10), 10)), house = mean(box(at(30, 6), 10)),
         exit = mean(box(at(39, 15), 14));
    EXPECT_GT(ground[1], ground[0] + 8) << "green ground";
    EXPECT_LT(std::abs(wall[0] - wall[2]), 30) << "grey stone";
    for (const auto& blocked : {wall, house})
        EXPECT_GT(std::abs(blocked[0] - ground[0]) + std::abs(blocked[1] - ground[1]) + std::abs(blocked[2] - ground[2]), 45)
            << "blocked tiles differ from the ground";
    EXPECT_GT(exit[2] - exit[0], ground[2] - ground[0] + 40) << "the exit glows blue";
    EXPECT_GT(exit[0] + exit[1] + exit[2], ground[0] + ground[1] + ground[2] + 90) << "and bright";
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("placeholder"), std::string::npos) << line;
    director().reset();
}
