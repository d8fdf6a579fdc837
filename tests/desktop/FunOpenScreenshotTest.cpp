// A function opening in local play, in a real window: the offer of a better piece gained in play
// and the preview of the next function, then the splash of the function the test server opens at a level
// up and its icon's flight to the bottom bar, then a strong guide the server starts.
#include "LocalPlayShots.h"

#include "platform/Json.h"
#include "testserver/Bag.h"
#include "testserver/SignIn.h"
#include "testserver/script/funopen.h"

namespace {

class DesktopFunOpen : public desktoptest::LocalPlayShots {
protected:
    DesktopFunOpen() : LocalPlayShots("FUNOPEN_SCREENSHOTS", "funopen", "opener") {}
    bool inGame() {
        return app_->currentSceneName() == "MainScene" && panels() && panels()->isPanelOpened("minibottom");
    }
    bool visible(const char* panel) { return panels() && panels()->isPanelVisible(panel); }
};

TEST_F(DesktopFunOpen, AGainedPieceIsOfferedAndALevelUpShowsTheSplashThenTheFlight) {
    // A helmet gained in play is better than the empty helmet place: it is offered. The preview
    // names the next function.
    bool gained = false;
    runUntil("offer", [&] {
        if (!inGame() || !net()->getItemDefByID(40011)) return false;
        if (!gained) {
            auto bags = testserver::bag::of(server_);
            gained = bags && bags->gain(*server_.session(), 40011, 1);
        }
        return visible("Panel_better_equip");
    }, 20);
    EXPECT_GT(inkOf("Panel_better_equip", "btn_ok"), 0.05);
    EXPECT_GT(inkOf("Panel_better_equip", "txt_name"), 0.02);
    runUntil("preview", [&] { return visible("Panel_yugao"); }, 20);
    EXPECT_GT(inkOf("Panel_yugao", "txt_open"), 0.02);
    EXPECT_GT(inkOf("Panel_yugao", "img_icon"), 0.1);

    // The server's level-2 opening: the splash with the function's icon.
    bool pushed = false;
    runUntil("splash", [&] {
        if (panels()->isPanelOpened("Panel_better_equip")) {
            panels()->close("Panel_better_equip", true);
            return false;
        }
        if (!pushed) {
            pushed = true;
            testserver::sendScriptPush(*server_.session(), "FunManager",
                                       platform::encodeJson(testserver::script::funOpenAt(2)));
        }
        return visible("Panel_fun_open");
    }, 20);
    EXPECT_GT(inkOf("Panel_fun_open", "img_fun"), 0.1);
    EXPECT_GT(inkOf("Panel_fun_open", "btn_ok"), 0.05);

    // Two seconds later the splash closes and its icon flies to the bottom bar, which unfolds to
    // show the new button.
    runUntil("flight", [&] { return !panels()->isPanelOpened("Panel_fun_open") && !panels()->isPanelOpened("Panel_fly_item"); });
    EXPECT_GT(inkOf("minibottom", "btn_qh"), 0.05) << "the button the icon flew to";

    // The server starts the strong guide of the companion: its arrow and hint over the button.
    bool asked = false;
    runUntil("strongguide", [&] {
        if (!asked) {
            asked = true;
            testserver::sendScriptPush(*server_.session(), "guide",
                                       platform::encodeJson({{"guideName", "huwei"}, {"params", {{"putFisrt", true}}}}));
        }
        auto* hint = find("Panel_guide", "box_guide");
        return visible("Panel_guide") && hint && hint->isVisible();
    }, 30);
    EXPECT_GT(inkOf("Panel_guide", "img_arrow"), 0.05);
    EXPECT_GT(inkOf("Panel_guide", "txt_guide"), 0.02) << "the hint text";
    EXPECT_GT(inkOf("minibottom", "btn_huwei"), 0.05) << "the button it points at";
}

}  // namespace
