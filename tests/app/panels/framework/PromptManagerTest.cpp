/*
 * Drives the prompt manager from both of its entrances, direct showPrompt calls and events on the
 * bus, and answers the boxes by clicking their buttons. A prompt that finds a box on screen waits
 * in the queue, and the next one opens only in the tick after the box was answered, so a 1/60 s
 * step stands between an answer and the next check. The outcome is read from the box's text, the
 * callbacks' counters or the script requests collected in sent.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"

using J = platform::Json;

// The queue holds only what waits, not the box on screen: three prompts leave a size of 2. The
// expected texts carry the six spaces of indent that the box puts before a message.
TEST_F(DialogTest, PlainPromptsQueueInOrderOneAtATime) {
    pm->showPrompt("first");
    pm->showPrompt("second");
    pm->showPrompt("third");
    EXPECT_EQ(boxText(), "      first");
    EXPECT_EQ(pm->queue().size(), 2u);
    for (const char* next : {"      second", "      third"}) {
        click("Panel_prompt", "btn_ok");
        EXPECT_FALSE(lm->isPanelOpened("Panel_prompt"));
        step(1.0 / 60);  // the box goes in the next tick and its close opens the next one
        ASSERT_TRUE(lm->isPanelOpened("Panel_prompt"));
        EXPECT_EQ(boxText(), next);
    }
    // Cancel also ends a box; with nothing left in the queue no other follows.
    click("Panel_prompt", "btn_cancel");
    step(1.0 / 60);
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt"));
    EXPECT_TRUE(pm->queue().empty());
}

TEST_F(DialogTest, QueueDropsEqualTextAndParams) {
    int okA = 0, okB = 0;
    pm->showPrompt("shown");
    pm->showPrompt("same", [&](double) { ++okA; }, {}, {{"buttonNum", 1}});
    pm->showPrompt("same", [&](double) { ++okB; }, {}, {{"buttonNum", 1}});  // other callbacks: still a copy
    pm->showPrompt("same", {}, {}, {{"buttonNum", 2}});                        // other params: queued
    pm->showPrompt("shown");  // the box on screen is not compared
    // Of the five calls one is on screen and one was dropped as a copy, which leaves same with one
    // button, same with two, and shown at index 2.
    ASSERT_EQ(pm->queue().size(), 3u);
    EXPECT_EQ(pm->queue()[2].msg, "shown");
    click("Panel_prompt", "btn_ok");
    step(1.0 / 60);
    // This second click answers the first queued "same", so okA runs; the callbacks of the dropped
    // copy went with it and okB stays 0.
    click("Panel_prompt", "btn_ok");
    EXPECT_EQ(okA, 1);
    EXPECT_EQ(okB, 0);
}

TEST_F(DialogTest, EmptyMessageShowsNothingAndBigOpensTheLargerLayout) {
    pm->showPrompt("");
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt"));
    pm->showPrompt("a");
    // The big prompt waits behind "a", so its layout can be measured only after "a" is answered
    // and a tick has passed.
    pm->showPrompt("big one", {}, {}, {{"big", true}});
    click("Panel_prompt", "btn_ok");
    step(1.0 / 60);
    EXPECT_EQ(child("Panel_prompt", "scroll_txt")->getContentSize().width, 640);  // UI_prompt_big
}

TEST_F(DialogTest, ServerAlertIsShownAndAnsweredToItsScript) {
    bus->dispatchEvent("EVENT_PANEL_ON_ALERT",
                       {{"path", "npc.Shop.onAlert"}, {"msg", "确定购买？"}, {"actionid", 7}, {"cancelid", 8}, {"param", "p"}});
    ASSERT_TRUE(lm->isPanelOpened("Panel_prompt"));
    EXPECT_EQ(boxText(), "      确定购买？");
    click("Panel_prompt", "btn_ok");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], R"(npc.Shop.onAlert {"actionid":7,"param":"p","args":0})");
    step(1.0 / 60);
    // This alert has no param, and its reply carries neither param nor args. The cancel's number
    // goes out under the key actionid too: cancelid 8 becomes "actionid":8.
    bus->dispatchEvent("EVENT_PANEL_ON_ALERT", {{"path", "npc.Shop.onAlert"}, {"msg", "再来？"}, {"cancelid", 8}});
    click("Panel_prompt", "btn_cancel");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], R"(npc.Shop.onAlert {"actionid":8})");
}

// The event brings no message; the text comes from the client, and the box has no cancel button to
// press.
TEST_F(DialogTest, BagFullWarningIsShown) {
    bus->dispatchEvent("EVENT_PANEL_ON_ALERT", {{"panel", "bagfull"}, {"visible", true}});
    ASSERT_TRUE(lm->isPanelOpened("Panel_prompt"));
    EXPECT_FALSE(child("Panel_prompt", "btn_cancel")->isVisible());
    EXPECT_NE(boxText().find("背包已满"), std::string::npos);
}

TEST_F(DialogTest, ServerPromptPushOpensAPanelOnOk) {
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA",
                       {{"type", "PromptManager"},
                        {"data", {{"cmd", "prompt"}, {"params", {{"msg", "去看看"}, {"cmd", "open"}, {"pName", "Panel_mini_computer"},
                                                                  {"actionData", {{"src", "s.x"}, {"data", {{"a", 1}}}}}}}}}});
    ASSERT_TRUE(lm->isPanelOpened("Panel_prompt"));
    click("Panel_prompt", "btn_ok");
    // In actionData src names the script and data is its body, so src s.x with data {"a":1} goes
    // out as one request.
    EXPECT_EQ(sent, std::vector<std::string>{R"(s.x {"a":1})"});
    // The keypad without a target closes itself at once (its update runs only with one).
    EXPECT_EQ(lm->getPanelState("Panel_mini_computer"), PSTATE::Opened);
}
