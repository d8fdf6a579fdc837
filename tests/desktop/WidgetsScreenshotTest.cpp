#include <gtest/gtest.h>
#include "Display.h"

#include "Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"

using namespace engine;
using namespace engine::ui;

using desktoptest::Shot;
using desktoptest::worldRect;

namespace {

// The sample layout with a button, a list of Chinese rows and a Chinese rich-text notice, drawn
// in a real window and read back from the saved frame: every text area carries ink, and a part
// of the backdrop away from the widgets stays clean.
TEST(DesktopWidgets, SampleLayoutDrawsButtonListAndRichText) {
    DESKTOP_NEEDS_DISPLAY();
    director().reset();
    auto saved = platform::fileUtils().searchPaths();
    platform::fileUtils().addSearchPath("res/", true);
    auto file = std::filesystem::temp_directory_path() / ("widgets_shot_" + std::to_string(::getpid()) + ".png");
    DesktopOptions opt;
    opt.frames = 3;
    opt.screenshot = file.string();
    opt.title = "widgets";
    {
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        auto scene = Scene::create();
        WidgetPtr ui = layout::LoadWidget("uilayout/UI_widgets_demo.csb");
        ASSERT_TRUE(ui);
        scene->addChild(ui);
        director().runWithScene(scene);
        EXPECT_EQ(loop.run(), 0);

        SDL_Surface* raw = IMG_Load(file.string().c_str());
        ASSERT_NE(raw, nullptr) << "screenshot written";
        Shot shot;
        shot.png = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(shot.png, nullptr);
        ASSERT_EQ(shot.png->w, 1334);

        // The button's title, centred on the button, over the panel colour.
        auto* btn = dynamic_cast<Button*>(Widget::seekWidgetByName(ui.get(), "btn_ok"));
        ASSERT_NE(btn, nullptr);
        Size ts = btn->getTitleBlock().boxSize();
        Vec2 c = btn->convertToWorldSpace({btn->getContentSize().width / 2, btn->getContentSize().height / 2});
        Rect title(c.x - ts.width / 2, c.y - ts.height / 2, ts.width, ts.height);
        EXPECT_GT(shot.inked(title, 0x305080), int(ts.width * ts.height * 0.08)) << "button title drawn";

        // Each list row's text over the list's background.
        auto* list = dynamic_cast<ListView*>(Widget::seekWidgetByName(ui.get(), "list_items"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getItemCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            Rect r = worldRect(*list->getItem(i));
            EXPECT_GT(shot.inked(r, 0x203040), int(r.size.width * r.size.height * 0.05)) << "row " << i;
        }
        // Below the last row the list is empty: only its background.
        Rect lastRow = worldRect(*list->getItem(2));
        Rect emptyPart(lastRow.minX(), worldRect(*list).minY() + 5, 300, lastRow.minY() - worldRect(*list).minY() - 10);
        EXPECT_EQ(shot.inked(emptyPart, 0x203040), 0) << "the list's empty part is clean";

        // Every text piece of the rich text.
        auto* rich = dynamic_cast<RichText*>(Widget::seekWidgetByName(ui.get(), "rich_notice"));
        ASSERT_NE(rich, nullptr);
        ASSERT_GE(rich->getLayout().lines.size(), 2u) << "the notice wraps";
        int pieces = 0;
        for (RichElement* e : rich->getElements()) {
            if (e->getKind() != RichElement::Kind::TEXT) continue;
            Rect r = worldRect(*e);
            // A lone punctuation mark carries little ink; longer runs carry plenty.
            bool single = e->getText().size() <= 3;
            EXPECT_GT(shot.inked(r, 0x000040), single ? 0 : int(r.size.width * r.size.height * 0.05)) << e->getText();
            ++pieces;
        }
        EXPECT_GE(pieces, 4);
        // The coloured run is drawn in its colour: some pixel of "攻城战" is mostly red.
        for (RichElement* e : rich->getElements()) {
            if (e->getText() != "攻城战") continue;
            Rect r = worldRect(*e);
            int red = 0;
            for (int y = shot.png->h - int(r.maxY()); y < shot.png->h - int(r.minY()); ++y)
                for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
                    uint32_t p = shot.rgb(x, y);
                    red += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 110;
                }
            EXPECT_GT(red, 10) << "the red run is red";
        }
        // A corner of the backdrop far from every widget stays the backdrop.
        EXPECT_EQ(shot.inked(Rect(10, 10, 60, 60), 0x000040), 0);
        director().reset();
    }
    platform::fileUtils().setSearchPaths(saved);
    std::filesystem::remove(file);
}

}  // namespace
