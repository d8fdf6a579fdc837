/*
 * Checks the prompt boxes, the number entry, the use dialog and the keypad from the outside: open
 * one, work its buttons or let the clock run, then compare the shown text, the recorded notices
 * and requests, and whether the panel is still open. Time moves only through `step`, so countdowns
 * and held buttons can be checked to the tick. Controls are looked up by name again after a box
 * may have been replaced, because old pointers need not outlive it.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"

using J = platform::Json;

// With a single button, OK moves to the midpoint of the two usual places: (150 + 370) / 2 = 260.
TEST_F(DialogTest, OneButtonBoxCentresOk) {
    pm->showPrompt("x", {}, {}, {{"buttonNum", 1}});
    auto* ok = child("Panel_prompt", "btn_ok");
    auto* cancel = child("Panel_prompt", "btn_cancel");
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FLOAT_EQ(ok->getPosition().x, 260);  // between 150 and 370
}

TEST_F(DialogTest, CountDownSendsItsActionAndSkipsOk) {
    int ok = 0;
    pm->showPrompt("wait", [&](double) { ++ok; }, {},
                   {{"countDown", 5}, {"countDownText", "%d秒后自动确定"}, {"actionData", {{"src", "s.auto"}, {"data", {{"go", 1}}}}}});
    auto tip = [&] { return static_cast<engine::ui::Text*>(child("Panel_prompt", "txt_tip")); };
    ASSERT_TRUE(tip()->isVisible());
    std::vector<std::string> seen{tip()->getString()};
    // Four steps take the text from 5 to 1. The request goes out on the fifth step, when the count
    // reaches 0, so no "0" is ever expected in the text.
    for (int i = 0; i < 4; ++i) {
        step(1.0);
        seen.push_back(tip()->getString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"5秒后自动确定", "4秒后自动确定", "3秒后自动确定", "2秒后自动确定", "1秒后自动确定"}));
    EXPECT_TRUE(sent.empty());
    step(1.0);
    EXPECT_EQ(sent, std::vector<std::string>{R"(s.auto {"go":1})"});
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt"));
    // Running out of time is not the same as pressing OK: the action is sent, but the OK callback
    // stays uncalled.
    EXPECT_EQ(ok, 0);
}

TEST_F(DialogTest, ServerSizedCountDownsClampAndStillEnd) {
    // The text at once and a second later, or the box closed with its action sent.
    struct Case {
        J countDown;
        std::string first, after;
        bool closes;
    };
    // Counts outside the int range are held at its ends, since converting such a double to int is
    // undefined in C++. 2147483648 is one too many and shows as 2147483647, then 2147483646 after
    // a second. A negative count shows once and ends on the first tick, and 3.7 loses its fraction
    // and starts at 3.
    const Case cases[] = {
        {1e300, "2147483647秒", "2147483646秒", false},
        {J(uint64_t{1} << 63), "2147483647秒", "2147483646秒", false},
        {2147483648LL, "2147483647秒", "2147483646秒", false},
        {-1e300, "-2147483648秒", "", true},
        {3.7, "3秒", "2秒", false},
    };
    for (const Case& c : cases) {
        sent.clear();
        pm->showPrompt("wait", {}, {}, {{"countDown", c.countDown}, {"countDownText", "%d秒"}, {"actionData", {{"src", "s.auto"}}}});
        auto tip = [&] { return static_cast<engine::ui::Text*>(child("Panel_prompt", "txt_tip")); };
        ASSERT_TRUE(tip()) << c.countDown;
        EXPECT_EQ(tip()->getString(), c.first) << c.countDown;
        step(1.0);
        EXPECT_EQ(!lm->isPanelOpened("Panel_prompt"), c.closes) << c.countDown;
        // A closed box has no text control to read, so the later text is compared only while the
        // panel is open.
        if (!c.closes && lm->isPanelOpened("Panel_prompt")) {
            EXPECT_EQ(tip()->getString(), c.after) << c.countDown;
        }
        EXPECT_EQ(sent.size(), c.closes ? 1u : 0u) << c.countDown;
        lm->close("Panel_prompt");
        step(0.5);
    }
}

// Without an `init` the field starts at the minimum. Two taps of 1000000 reach the maximum of
// 3000000, and a third leaves the number alone and gives a notice. `noInput` turns off touch on
// the field, while the plus button keeps working.
TEST_F(DialogTest, NumberEntryBounds) {
    std::vector<double> oks;
    pm->showPrompt("多少？", [&](double n) { oks.push_back(n); }, {},
                   {{"mType", "input"}, {"minInput", 1000000}, {"maxInput", 3000000}, {"stepAdd", 1000000}, {"noInput", true}});
    const std::string P = "Panel_prompt_input";
    EXPECT_EQ(field(P), "1000000");
    EXPECT_FALSE(child(P, "txt_input")->isTouchEnabled());
    auto* add = child(P, "btn_add");
    // Goes through the touch dispatcher, so one tap covers both the press and the lift and must
    // still add just one step.
    auto tap = [&] {
        press(add);
        release(add);
    };
    tap();
    tap();
    EXPECT_EQ(field(P), "3000000");
    tap();
    EXPECT_EQ(field(P), "3000000");
    EXPECT_EQ(notices.back(), "数量不能超过3000000");
    click(P, "btn_ok");
    EXPECT_EQ(oks, std::vector<double>{3000000});
}

TEST_F(DialogTest, NumberEntryTypingAndOkChecks) {
    pm->showPrompt("n", {}, {}, {{"mType", "input"}});
    const std::string P = "Panel_prompt_input";
    auto* f = static_cast<engine::ui::TextField*>(child(P, "txt_input"));
    // Typed text is corrected as it arrives: letters fall back to the minimum 1, and 9999999999 is
    // cut to the default maximum 1000000000.
    f->setString("");
    f->insertText("abc");
    EXPECT_EQ(field(P), "1");
    f->setString("");
    f->insertText("9999999999");
    EXPECT_EQ(field(P), "1000000000");
    struct Case {
        const char* text;
        const char* notice;
    } cases[] = {{"x", "请输入正确的数量"}, {"0", "数量不能少于1"}, {"1000000001", "数量不能超过1000000000"}};
    for (auto& c : cases) {
        // `setString` puts the text in without that correction, so the check made by OK is what
        // catches it. A refused value keeps the box open, which also keeps `f` usable for the next
        // case.
        f->setString(c.text);
        click(P, "btn_ok");
        EXPECT_EQ(notices.back(), c.notice);
        EXPECT_TRUE(lm->isPanelOpened(P));
    }
}

TEST_F(DialogTest, NumberEntryMinusFallsToAMultipleAndTheMinimum) {
    pm->showPrompt("n", {}, {}, {{"mType", "input"}, {"init", 7}, {"stepAdd", 5}});
    const std::string P = "Panel_prompt_input";
    EXPECT_EQ(field(P), "7");
    click(P, "btn_dec");
    EXPECT_EQ(field(P), "1");  // 7 - 5 = 2, down to 0, below the minimum 1
    EXPECT_EQ(notices.back(), "数量不能少于1");
}

// A press adds one at once, then waits about a second before repeating roughly every 110 ms. Eight
// repeats lead from 2 to 10, the last near 1020 + 7 * 110 = 1790 ms, well inside the 2500 ms
// sampled.
TEST_F(DialogTest, HoldingPlusRepeatsAfterAPause) {
    pm->showPrompt("n", {}, {}, {{"mType", "input"}, {"maxInput", 10}});
    const std::string P = "Panel_prompt_input";
    auto* add = child(P, "btn_add");
    press(add);
    EXPECT_EQ(field(P), "2");
    // Sample the field every 10 ms of the stepped clock.
    std::vector<std::pair<int, std::string>> changes;
    std::string last = field(P);
    for (int ms = 10; ms <= 2500; ms += 10) {
        step(0.01);
        if (field(P) != last) {
            last = field(P);
            changes.emplace_back(ms, last);
        }
    }
    ASSERT_EQ(changes.size(), 8u);  // 3 .. 10
    EXPECT_EQ(changes[0].second, "3");
    EXPECT_NEAR(changes[0].first, 1020, 20);
    EXPECT_NEAR(changes[1].first - changes[0].first, 110, 20);
    EXPECT_EQ(changes.back().second, "10");
    // The button is still held long after 10 is reached, yet there is a single notice, so
    // repeating has to stop at the limit. Neither the lift nor the second after it may add
    // another.
    EXPECT_EQ(notices, std::vector<std::string>{"数量不能超过10"});
    release(add);
    EXPECT_EQ(field(P), "10");
    step(1.0);
    EXPECT_EQ(notices.size(), 1u);
}

// The second request comes while the first box is still open. Its limits must replace the old ones
// too, or 40 would not fit under the earlier maximum of 5.
TEST_F(DialogTest, NumberEntryOpenedAgainTakesTheNewContent) {
    pm->showPrompt("one", {}, {}, {{"mType", "input"}, {"maxInput", 5}});
    pm->showPrompt("two", {}, {}, {{"mType", "input"}, {"init", 40}, {"maxInput", 50}});
    EXPECT_EQ(field("Panel_prompt_input"), "40");
    EXPECT_EQ(static_cast<engine::ui::Text*>(child("Panel_prompt_input", "txt_msg"))->getString(), "two");
}

TEST_F(DialogTest, UseDialogFollowsTheBag) {
    setBag(6);
    std::vector<double> oks;
    pm->showPrompt("用几个？", [&](double n) { oks.push_back(n); }, {},
                   {{"mType", "use"}, {"init", 6}, {"maxInput", 6}, {"mTypeID", 777}});
    const std::string P = "Panel_prompt_use";
    EXPECT_EQ(static_cast<engine::ui::Text*>(child(P, "txt_name"))->getString(), "金创药");
    click(P, "btn_add");
    EXPECT_EQ(notices.back(), "数量不能超过6");
    setBag(3);
    // No clock step lies between this event and the check, so the chosen count has to drop from 6
    // to the 3 pieces left at once.
    bus->dispatchEvent("EVENT_ITEM_CHANGE", {{"pos", 4}, {"newType", 777}, {"oldType", 777}});
    EXPECT_EQ(field(P), "3");
    click(P, "btn_ok");
    EXPECT_EQ(oks, std::vector<double>{3});  // the count chosen
    step(1.0 / 60);
    pm->showPrompt("again", {}, {}, {{"mType", "use"}, {"mTypeID", 777}});
    // This time no event announces the change. The box has to find the bag empty as the clock
    // runs, and close within 0.45 s.
    setBag(0);
    step(0.45);
    EXPECT_FALSE(lm->isPanelOpened(P));
}

TEST_F(DialogTest, UseAllOfferShowsNoCount) {
    setBag(4);
    pm->showPrompt("恭喜您获得物品是否使用？", {}, {}, {{"mType", "use"}, {"mTypeID", 777}, {"noCount", true}});
    const std::string P = "Panel_prompt_use";
    EXPECT_FALSE(child(P, "btn_add")->isVisible());
    EXPECT_FALSE(child(P, "btn_dec")->isVisible());
    EXPECT_FALSE(child(P, "txt_input")->isTouchEnabled());
}

TEST_F(DialogTest, KeypadDigitsMaxAndOk) {
    auto target = engine::ui::Text::create();
    scene->addChild(target);
    double got = -1;
    PanelEvent ev(J{{"min", 1}, {"max", 20000}, {"init", 0}});
    // The keypad needs a target to stay open; the next test covers opening it without one.
    ev.target = target;
    ev.okFun = [&](double n) { got = n; };
    lm->open("Panel_mini_computer", ev);
    const std::string P = "Panel_mini_computer";
    auto text = [&] { return static_cast<engine::ui::Text*>(child(P, "txt_input"))->getString(); };
    for (int d : {3, 0, 0, 0}) click(P, "btn_" + std::to_string(d));
    EXPECT_EQ(text(), "3000");
    EXPECT_TRUE(notices.empty());
    // A further 0 would make 30000, over the maximum, so the entry becomes 20000 and a notice is
    // given.
    click(P, "btn_0");
    EXPECT_EQ(text(), "20000");
    EXPECT_EQ(notices.back(), "数量不能大于20000");
    click(P, "btn_delete");
    EXPECT_EQ(text(), "2000");
    click(P, "btn_max");
    EXPECT_EQ(text(), "20000");
    // Deleting the five digits of 20000 leaves "0", not an empty text. OK then refuses it as below
    // the minimum 1 and keeps the keypad open.
    for (int i = 0; i < 5; ++i) click(P, "btn_delete");
    EXPECT_EQ(text(), "0");
    click(P, "btn_ok");
    EXPECT_EQ(notices.back(), "数量不能小于1");
    EXPECT_TRUE(lm->isPanelOpened(P));
    // The digit replaces the lone 0, giving "7" and not "07". OK writes it to the target, passes
    // it to `okFun` and closes the keypad.
    click(P, "btn_7");
    click(P, "btn_ok");
    EXPECT_EQ(target->getString(), "7");
    EXPECT_EQ(got, 7);
    EXPECT_FALSE(lm->isPanelOpened(P));
}

TEST_F(DialogTest, KeypadWithoutTargetClosesAtOnce) {
    lm->open("Panel_mini_computer", PanelEvent(J{{"max", 5}}));
    EXPECT_FALSE(lm->isPanelOpened("Panel_mini_computer"));
}

TEST_F(DialogTest, AButtonWhoseActionEndsTheScreensLeavesTheNextBoxOpen) {
    // As leaving the world does: every screen ends at once, the box among them, and the next
    // screen asks something. The tapped box must not close the new one.
    struct Case {
        const char* button;
        bool okAction;
    };
    for (const Case c : {Case{"btn_ok", true}, Case{"btn_cancel", false}}) {
        // Runs inside the tapped button's own callback, so the old box is torn down while its
        // click is still being handled. The new box has the same panel name, so a close by name
        // after the callback would hit it.
        auto leave = [this] {
            lm->dispose();
            scene->addChild(lm->init(PanelRegistry::load()), 10);
            pm->showPrompt("重新登录后的提示", {}, {}, {{"buttonNum", 1}});
        };
        std::function<void(double)> ok;
        std::function<void(std::optional<double>)> cancel;
        if (c.okAction)
            ok = [leave](double) { leave(); };
        else
            cancel = [leave](std::optional<double>) { leave(); };
        pm->showPrompt("返回登录界面？", ok, cancel);
        engine::ui::Widget* b = child("Panel_prompt", c.button);
        ASSERT_NE(b, nullptr) << c.button;
        press(b);
        release(b);
        // Leaves time for a delayed close to show itself. From here `b` belongs to the disposed
        // screen and is not touched again.
        step(0.5);
        EXPECT_TRUE(lm->isPanelOpened("Panel_prompt")) << c.button;
        // An open panel alone proves little, as the old box has the same name; the text tells
        // which one is showing.
        EXPECT_NE(boxText().find("重新登录后的提示"), std::string::npos) << c.button << ": " << boxText();
        lm->close("Panel_prompt");
        step(0.5);
    }
}
