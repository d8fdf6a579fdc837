// The screen tour: in local play against the test server, every screen of the panel registry is
// opened in turn, left to take the server's answers, saved into the build tree (tour/NAME.png,
// tour/index.html the contact sheet of all of them), measured, closed the way a player closes it
// and checked gone. CLIENT_TOUR_SHARD "k/n" takes every n-th screen from the k-th (the suite
// runs the tour in several processes side by side); CLIENT_TOUR_SCREENS "A,B" takes just those;
// CLIENT_TOUR_DIR moves the pictures elsewhere.
#include <gtest/gtest.h>

#include "ContactSheet.h"
#include "Display.h"
#include "LocalPlayWindow.h"
#include "PlayTouch.h"
#include "Screenshot.h"
#include "SourceDir.h"
#include "TourChecks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/boot/MyApp.h"
#include "app/manager/FunManager.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PanelComponent.h"
#include "app/panels/main/Notices.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "native/NetCC.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "testserver/script/tips.h"

using namespace engine;
namespace tour = desktoptest::tour;

namespace {

// Frames of the stepped clock a screen gets to open and take the server's answers, and to close.
constexpr int kOpenFrames = 45;
constexpr int kCloseFrames = 30;
constexpr int kCloseWaitFrames = 480;
// Share of what a screen drew that may still look the same after its close (a pixel of the world
// behind may happen to match).
constexpr double kLeftoverShare = 0.3;

// Screens the game (not the server) opens with data of its own, opened with such data; screens
// that show only in a state of the game the tour does not bring about, which close themselves at
// once without it (the tour then checks that they leave nothing behind); and dialogs without a
// close button, with the button that ends them.
struct OpenedBy {
    const char* screen;
    const char* data;         // the open event's data, or null
    const char* selfClosing;  // why it closes itself when opened plainly, or null
    const char* closer;       // the button a player ends it with, or null
};
constexpr OpenedBy kOpenedBy[] = {
    {"Panel_other_avatar", R"({"avatarName":"龙城少主"})", nullptr, nullptr},
    {"Panel_confirm", nullptr, nullptr, "btn_get"},
    {"Panel_danger", nullptr, "shows only while the role's HP is low", nullptr},
    {"Panel_attr", nullptr, "shows only the attributes an item or level just raised", nullptr},
    {"Panel_weakguide", nullptr, "shows only pointing at a control of a guide step", nullptr},
    {"Panel_trade", nullptr, "shows only while a trade with another player runs", nullptr},
    {"Panel_helloworld", nullptr, nullptr, "btn_comeon"},
    {"Panel_show_yugao", nullptr, nullptr, "btn_jihuo"},
};

const OpenedBy* openedBy(const std::string& name) {
    for (const OpenedBy& o : kOpenedBy)
        if (name == o.screen) return &o;
    return nullptr;
}

std::vector<std::string> registryScreens() {
    return PanelRegistry::fromFile(testenv::sourceDir() + "/res/config/panels.json").order;
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream s(list);
    for (std::string item; std::getline(s, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

std::filesystem::path tourDir() {
    if (const char* dir = std::getenv("CLIENT_TOUR_DIR")) return dir;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path() : exe.parent_path()) / "tour";
}

// Whether some shown text of the running scene says `what`.
// The level a screen is measured at: its row's layer level, level 0 for the main-screen layers
// (they stay open for the whole stay, some drawn on a higher level to show above the windows).
int tourLevel(const std::string& name) {
    if (LayerManager::isMainScreenLayer(name)) return 0;
    PanelComponent* row = LayerManager::current() ? LayerManager::current()->getComponentByName(name) : nullptr;
    return row ? row->layerLv : 2;
}

bool sceneSays(const std::string& what) {
    Scene* scene = director().getRunningScene();
    bool found = false;
    if (scene)
        tour::walk(*scene, [&](Node& n) {
            auto* t = dynamic_cast<ui::Text*>(&n);
            auto* r = dynamic_cast<ui::RichText*>(&n);
            const std::string s = t ? t->getString() : r ? r->getString() : std::string();
            found = found || (tour::shown(n) && !s.empty() && s.find(what) != std::string::npos);
        });
    return found;
}

class ScreenTour {
public:
    ScreenTour(desktoptest::LocalPlayWindow& w, std::filesystem::path dir) : w_(w), dir_(std::move(dir)) {}
    // Local play up to the main screen with the role in the world.
    bool enter() {
        int ready = 0;
        const uint64_t id = director().scheduler().scheduleRepeat(
            [this, &ready](double) {
                w_.server.poll();
                NetClient* net = desktoptest::liveNet();
                const bool up = w_.app->currentSceneName() == "MainScene" && LayerManager::current() && net &&
                                net->netCC() && net->netCC()->getMainGhost();
                if (up && ++ready == 120) w_.loop->finishWithNextFrame();
            },
            0);
        w_.loop->setScreenshot(w_.file.string());
        const int status = w_.loop->run();
        director().scheduler().cancel(id);
        if (status != 0 || ready < 120) return false;
        director().scheduler().scheduleRepeat([this](double) { w_.server.poll(); }, 0);
        return true;
    }

    // Frames of the stepped clock, not drawn.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w_.clock->advance(16);
            Renderer* r = director().getRenderer();
            director().setRenderer(nullptr);
            director().tick();
            director().setRenderer(r);
        }
    }

    // One drawn frame saved to `file` and read back.
    bool shot(const std::filesystem::path& file, desktoptest::Shot& into) {
        w_.clock->advance(16);
        w_.loop->setScreenshot(file.string());
        w_.loop->finishWithNextFrame();
        return w_.loop->run() == 0 && into.load(file.string());
    }

    // Lets the role come to a stand (a closed screen may start the task's walk to an NPC, whose
    // dialogue would open over the next screen), then closes every screen above the main-screen
    // layers and lets the closes finish.
    void clearScreens(const std::vector<std::string>& all) {
        for (int waited = 0; waited < 600; waited += 10) {
            services::MainRole* role = services::mainRole();
            if (!role || role->avatarIdle().value_or(true)) break;
            frames(10);
        }
        LayerManager* lm = LayerManager::current();
        for (int round = 0; round < 2 && lm; ++round) {
            for (const auto& name : all)
                if (lm->getComponentByName(name) && tourLevel(name) >= 1 && lm->isPanelOpened(name)) lm->close(name, true);
            frames(20);
        }
        // The lower-middle notices run out: a refusal's notice queued behind earlier ones, or
        // dropped as equal to one still rising, would show only after the tour looked.
        auto* centre = lm ? dynamic_cast<Center_notice*>(lm->getPanelByName("Center_notice")) : nullptr;
        for (int waited = 0; centre && centre->list() && waited < 900; waited += 10) {
            if (!centre->list()->onScreen() && !centre->list()->waiting()) break;
            frames(10);
            centre = dynamic_cast<Center_notice*>(lm->getPanelByName("Center_notice"));
        }
    }

    tour::Outcome visit(const std::string& name);

private:
    void measure(const std::string& name, Node& widget, const desktoptest::Shot& before, const desktoptest::Shot& open,
                 size_t logMark, std::vector<std::string>& notes, Rect& frameRect);
    void closeAndCheck(const std::string& name, Node& widget, const Rect& frameRect, const desktoptest::Shot& before,
                       const desktoptest::Shot& open, std::vector<std::string>& notes);
    // The frame and the painted parts and pictures of the screen's root (a header above it).
    static Rect framedArea(Node& widget, const Rect& frameRect);

    desktoptest::LocalPlayWindow& w_;
    std::filesystem::path dir_;
};

tour::Outcome ScreenTour::visit(const std::string& name) {
    tour::Outcome out{"passed", {}};
    LayerManager* lm = LayerManager::current();
    if (!lm) return {"failed", {"the panel framework is gone"}};
    desktoptest::Shot before, open;
    const auto beforeFile = std::filesystem::temp_directory_path() / ("tour_before_" + std::to_string(::getpid()) + ".png");
    if (!shot(beforeFile, before)) return {"failed", {"the frame before opening could not be saved"}};
    std::filesystem::remove(beforeFile);

    // The main-screen layers stay open for the whole stay: nothing before may have closed one.
    if (LayerManager::isMainScreenLayer(name) && !lm->isPanelOpened(name))
        out.notes.push_back("the main-screen layer was closed before its visit");
    const size_t logMark = w_.log.lines().size();
    const size_t lookupMark = kit::lookupErrorCount();
    FunManager* gate = FunManager::current();
    const bool gated = gate && !gate->isOpen(name, true);
    const std::string why = gated ? gate->whyCannotOpen(name) : std::string();
    // Opened as the server opens it ("openPanel" with the test server's event for it), or as the
    // game opens it with data of its own.
    const OpenedBy* by = openedBy(name);
    const platform::Json event =
        by && by->data ? platform::Json::parse(by->data) : testserver::script::demoPanelEvent(name);
    if (event.is_object() && !event.empty()) lm->open(name, PanelEvent(event));
    else lm->open(name);
    frames(kOpenFrames);
    if (!shot(dir_ / (name + ".png"), open)) return {"failed", {"the screenshot could not be saved"}};

    Node* widget = lm->getWidgetByName(name);
    const bool opened = lm->isPanelOpened(name) && lm->getPanelState(name) == PSTATE::Opened && widget &&
                        widget->getParent() && tour::shown(*widget);
    if (!opened) {
        if (!gated && by && by->selfClosing) {
            out = {"closed itself", {by->selfClosing}};
            if (lm->isPanelOpened(name)) out = {"failed", {"expected to close itself (" + std::string(by->selfClosing) + ") but it stays"}};
            else if (widget && widget->getParent() && tour::shown(*widget)) out = {"failed", {"closed itself but its widget stays on screen"}};
            return out;
        }
        if (!gated) {
            out = {"failed", {"did not open (state " + std::to_string(int(lm->getPanelState(name))) + ")"}};
            for (size_t i = logMark; i < w_.log.lines().size() && out.notes.size() < 6; ++i)
                out.notes.push_back("console: " + w_.log.lines()[i]);
            return out;
        }
        out = {"refused", {"the function gate refused it: " + why}};
        if (why.empty()) out = {"failed", {"the function gate refused it without a message"}};
        else if (!sceneSays(why)) out = {"failed", {"the function gate refused it but its message \"" + why + "\" is not shown"}};
        return out;
    }
    if (gated) out.notes.push_back("opened although the function gate holds it closed: " + why);

    Rect frameRect = tour::visibleRect();
    measure(name, *widget, before, open, logMark, out.notes, frameRect);
    closeAndCheck(name, *widget, frameRect, before, open, out.notes);
    // A control the screen looks for and its layout lacks (or has as another kind) while it is
    // opened, shown and closed.
    const size_t lookups = kit::lookupErrorCount() - lookupMark;
    const std::vector<std::string> lines = kit::lookupErrors();
    for (size_t i = lines.size() - std::min(lookups, lines.size()); i < lines.size(); ++i)
        out.notes.push_back("control lookup: " + lines[i]);
    if (!out.notes.empty()) out.status = "failed";
    return out;
}

void ScreenTour::measure(const std::string& name, Node& widget, const desktoptest::Shot& before,
                         const desktoptest::Shot& open, size_t logMark, std::vector<std::string>& notes, Rect& frameRect) {
    const int level = tourLevel(name);
    const Rect window = tour::visibleRect();
    const std::vector<tour::Frame> frames = tour::framesOf(widget);
    // The main-screen layers and boards (levels 0 and 1) are pieces of the main screen, no framed
    // screens: they only have to stay inside the window.
    if (level >= 2 && frames.size() > 1) {
        std::string list;
        for (const auto& f : frames) list += (list.empty() ? "" : " and ") + f.path + " " + tour::str(f.rect);
        notes.push_back(std::to_string(frames.size()) + " frames: " + list);
    }
    if (!frames.empty()) frameRect = frames.front().rect;
    else if (widget.getContentSize().width >= 1 && widget.getContentSize().height >= 1) frameRect = desktoptest::worldRect(widget);
    for (const auto& f : frames)
        if (!tour::inside(f.rect, window)) notes.push_back("the frame " + f.path + " " + tour::str(f.rect) + " lies outside the window");
    if (frames.empty() && level >= 2 && !tour::inside(frameRect, window))
        notes.push_back("the screen " + tour::str(frameRect) + " lies outside the window");

    if (level >= 2 && !frames.empty())
        for (const auto& s : tour::outsideFrame(widget, frameRect)) notes.push_back(s);
    for (const auto& s : tour::overflowingLabels(widget)) notes.push_back(s);
    for (const auto& s : tour::overlappingTexts(widget)) notes.push_back(s);
    for (const auto& s : tour::emptyTitles(widget)) notes.push_back(s);

    Rect drawn = frameRect;
    if (!tour::inside(drawn, window, 0)) drawn = window;
    if (const int n = tour::newPlaceholderPixels(open, before, drawn); n > 0) {
        std::string missing;
        for (size_t i = logMark; i < w_.log.lines().size(); ++i)
            if (w_.log.lines()[i].find("placeholder") != std::string::npos) missing += " [" + w_.log.lines()[i] + "]";
        notes.push_back(std::to_string(n) + " placeholder pixels" + missing);
    }
}

Rect ScreenTour::framedArea(Node& widget, const Rect& frameRect) {
    float x0 = frameRect.minX(), y0 = frameRect.minY(), x1 = frameRect.maxX(), y1 = frameRect.maxY();
    for (const auto& c : widget.getChildren())
        if (tour::shown(*c) && (tour::paintsGround(*c) || dynamic_cast<ui::ImageView*>(c.get()))) {
            const Rect r = desktoptest::worldRect(*c);
            x0 = std::min(x0, r.minX()), y0 = std::min(y0, r.minY()), x1 = std::max(x1, r.maxX()), y1 = std::max(y1, r.maxY());
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

void ScreenTour::closeAndCheck(const std::string& name, Node& widget, const Rect& frameRect,
                               const desktoptest::Shot& before, const desktoptest::Shot& open,
                               std::vector<std::string>& notes) {
    LayerManager* lm = LayerManager::current();
    PanelComponent* row = lm->getComponentByName(name);
    const int level = tourLevel(name);
    NodeRef ref(&widget);
    // Its close button, shown and inside its frame; else a tap outside where its own shade
    // closes it; else a dialog's (level 3) cancel or confirm, or the closer it names; else a tap
    // on the shared shade.
    ui::Widget* close = nullptr;
    const OpenedBy* by = openedBy(name);
    const bool ownShade = row && row->shade == 1;
    std::vector<std::string> closers{"btn_close"};
    if (!ownShade && level == 3) closers.insert(closers.end(), {"btn_cancel", "btn_ok"});
    if (by && by->closer) closers.push_back(by->closer);
    for (const auto& closer : closers)
        tour::walk(widget, [&](Node& n) {
            if (!close && n.getName() == closer && tour::shown(n)) close = dynamic_cast<ui::Widget*>(&n);
        });
    // The main-screen layers and boards (levels 0 and 1) stay with the main screen or go with
    // their activity.
    if (level <= 1 && !close) return;
    if (level == 4 && !close) {
        // The framework's overlays (effects, guides, masks) are ended by what started them.
        lm->close(name, true);
    } else if (close) {
        // A close button may sit on the frame's corner, its centre inside.
        const Rect r = desktoptest::worldRect(*close), area = framedArea(widget, frameRect);
        if (!tour::inside(Rect(r.midX(), r.midY(), 0, 0), area, 0))
            notes.push_back("the close button " + tour::str(r) + " lies outside the frame " + tour::str(area));
        desktoptest::touch(close);
    } else if (ownShade || level == LayerManager::BgShadeLv) {
        const Rect window = tour::visibleRect();
        bool tapped = false;
        for (Vec2 p : {Vec2{12, 12}, Vec2{window.maxX() - 12, 12}, Vec2{12, window.maxY() - 12},
                       Vec2{window.maxX() - 12, window.maxY() - 12}}) {
            if (tapped || (p.x >= frameRect.minX() && p.x <= frameRect.maxX() && p.y >= frameRect.minY() && p.y <= frameRect.maxY()))
                continue;
            director().eventDispatcher().touchBegan(0, p);
            director().eventDispatcher().touchEnded(0, p);
            tapped = true;
        }
        if (!tapped) notes.push_back("no place outside its frame to tap");
    } else {
        notes.push_back("no close button and no shade: it cannot be closed");
        lm->close(name, true);
    }
    frames(kCloseFrames);
    // A dialog may end with its countdown after the tap: it gets up to 8 s.
    for (int waited = 0; lm->isPanelOpened(name) && waited < kCloseWaitFrames; waited += 10) frames(10);
    if (lm->isPanelOpened(name)) {
        notes.push_back("still open 8 s after the close");
        lm->close(name, true);
        frames(kCloseFrames);
    }
    if (auto node = ref.lock(); node && node->getParent() && tour::shown(*node))
        notes.push_back("its widget is still on screen after the close");
    desktoptest::Shot after;
    const auto afterFile = std::filesystem::temp_directory_path() / ("tour_after_" + std::to_string(::getpid()) + ".png");
    if (!shot(afterFile, after)) {
        notes.push_back("the frame after the close could not be saved");
        return;
    }
    // Over the whole window (an overlay without a frame) the world's own changes would count.
    const bool wholeWindow = tour::coincide(frameRect, tour::visibleRect());
    if (const double share = tour::leftoverShare(before, open, after, frameRect); !wholeWindow && share > kLeftoverShare) {
        notes.push_back("after the close " + std::to_string(int(share * 100)) + "% of what it drew is still there (" + name +
                        "_closed.png)");
        std::filesystem::copy_file(afterFile, dir_ / (name + "_closed.png"), std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(afterFile);
}

TEST(DesktopTour, EveryRegisteredScreen) {
    DESKTOP_NEEDS_DISPLAY();
    const std::vector<std::string> all = registryScreens();
    ASSERT_GT(all.size(), 100u) << "the panel registry";
    std::vector<std::string> mine = all;
    if (const char* only = std::getenv("CLIENT_TOUR_SCREENS")) {
        mine = split(only);
        for (const auto& s : mine) ASSERT_NE(std::find(all.begin(), all.end(), s), all.end()) << s << " is not registered";
    } else if (const char* shard = std::getenv("CLIENT_TOUR_SHARD")) {
        int k = -1, n = 0;
        ASSERT_EQ(std::sscanf(shard, "%d/%d", &k, &n), 2) << "CLIENT_TOUR_SHARD is not k/n: " << shard;
        ASSERT_TRUE(n > 0 && k >= 0 && k < n) << "CLIENT_TOUR_SHARD is not k/n: " << shard;
        mine.clear();
        for (size_t i = size_t(k); i < all.size(); i += size_t(n)) mine.push_back(all[i]);
    }
    ASSERT_FALSE(mine.empty());
    const std::filesystem::path dir = tourDir();
    std::filesystem::create_directories(dir);

    desktoptest::LocalPlayWindow window;
    ASSERT_TRUE(window.open("CLIENT_TOUR_KEEP_START", "tour", "screen tour", "tourist", 4000));
    ScreenTour t(window, dir);
    ASSERT_TRUE(t.enter()) << "the main screen never came up in " << window.loop->framesRun() << " frames";
    for (const auto& name : mine) {
        t.clearScreens(all);
        const tour::Outcome o = t.visit(name);
        tour::writeOutcome(dir, name, o);
        if (o.status == "failed")
            for (const auto& note : o.notes) ADD_FAILURE() << name << ": " << note;
    }
    t.clearScreens(all);
    tour::writeSheet(dir, all);
    std::printf("screen tour: contact sheet %s\n", (dir / "index.html").string().c_str());
}

}  // namespace
