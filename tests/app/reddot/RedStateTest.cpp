// The two merge tables of the red-dot state, the other-form states and the pushes.
#include "RedDotFixture.h"

#include "app/net/Notify.h"

namespace {

using J = platform::Json;
using reddottest::RedDotTest;

// How an entry stands before a change.
enum class Before { Off, OnPersistent, OnOneTime };

// Covers each starting state against each change. An off clears only a dot of its own kind, a
// persistent on always wins, and a one-time on over a persistent dot leaves it persistent.
TEST_F(RedDotTest, FlagFormMerge) {
    struct Case {
        Before before;
        bool on, oneTime;
        // An entry that ends up off is never one-time, so the second value can be true only with
        // the first.
        bool wantOn, wantOneTime;
    } cases[] = {
        {Before::Off, true, false, true, false},           {Before::OnPersistent, true, false, true, false},
        {Before::OnOneTime, true, false, true, false},     // a persistent on makes it persistent
        {Before::OnOneTime, false, false, true, true},     // a persistent off leaves a one-time dot
        {Before::OnPersistent, false, false, false, false}, {Before::Off, false, false, false, false},
        {Before::Off, true, true, true, true},             {Before::OnPersistent, true, true, true, false},
        {Before::OnOneTime, true, true, true, true},       {Before::Off, false, true, false, false},
        {Before::OnOneTime, false, true, false, false},
        {Before::OnPersistent, false, true, true, false},  // a one-time off leaves a persistent dot
    };
    for (auto& c : cases) {
        // Resets the entry but not the marks on controls, so the order of cases matters. The
        // one-time off on an Off entry follows a case that left the dot showing, so the manager
        // must remove the dot even though the flag was already off.
        red->init();
        if (c.before == Before::OnPersistent) red->checkRedNode(10, true);
        if (c.before == Before::OnOneTime) red->setOneTimeRedNode(10, true);
        red->checkRedNode(10, c.on, c.oneTime);
        const RedPath* p = red->entry(10);
        // The label starts with the enum's number: 0 for Off, 1 for OnPersistent, 2 for OnOneTime.
        const std::string what = std::to_string(int(c.before)) + (c.on ? " on" : " off") + (c.oneTime ? " one-time" : "");
        EXPECT_EQ(p->visible, c.wantOn) << what;
        EXPECT_EQ(p->_isOneTime, c.wantOneTime) << what;
        EXPECT_EQ(dot("minitop", "btn_fuli"), c.wantOn) << what;
    }
}

// The one-time flag belongs to the whole entry, not to an alternative. A persistent on for number
// 3 therefore turns a one-time dot on number 2 persistent too. A one-time on takes effect only
// when nothing is on: with 2 already on, {"1": true} changes nothing, whichever kind 2 is.
TEST_F(RedDotTest, ListFormMerge) {
    // Number 16: three alternatives. `before` flags are set persistently or one-time.
    struct Case {
        std::vector<bool> before;
        bool beforeOneTime;
        // An array sets alternatives by position from the first; an object names them by number
        // from 1. Those left out keep their flags.
        J change;
        bool oneTime;
        std::vector<bool> want;
        // Can be false while flags remain on: a one-time off of 1 from {true, true, false} leaves
        // 2 on, but the entry stops being one-time.
        bool wantOneTime;
    } cases[] = {
        // persistent, incoming any on: merged, not one-time; unnamed alternatives keep their flags
        {{false, true, false}, false, J::array({true}), false, {true, true, false}, false},
        {{false, true, false}, true, J{{"3", true}}, false, {false, true, true}, false},
        // persistent, incoming none on
        {{false, true, false}, true, J{{"2", false}}, false, {false, true, false}, true},
        {{false, true, false}, false, J{{"2", false}}, false, {false, false, false}, false},
        {{false, false, false}, false, J::array({false, false}), false, {false, false, false}, false},
        // one-time, incoming any on
        {{false, false, false}, false, J{{"1", true}}, true, {true, false, false}, true},
        {{false, true, false}, false, J{{"1", true}}, true, {false, true, false}, false},
        {{false, true, false}, true, J{{"1", true}}, true, {false, true, false}, true},
        // one-time, incoming none on
        {{false, false, false}, false, J::array({false}), true, {false, false, false}, false},
        {{true, true, false}, true, J{{"1", false}}, true, {false, true, false}, false},
        {{true, false, false}, false, J{{"1", false}}, true, {true, false, false}, false},
        // number keys of either kind
        {{false, false, false}, false, J{{"2.0", true}}, false, {false, true, false}, false},
    };
    int n = 0;
    for (auto& c : cases) {
        red->init();
        // Turns the flags into the numbered form, so {false, true, false} becomes {"2": true}. It
        // is merged into an entry just reset, so the flags land as given for either kind. If all
        // are off, the reset state already is the wanted start.
        J before = J::object();
        for (size_t i = 0; i < c.before.size(); ++i)
            if (c.before[i]) before[std::to_string(i + 1)] = true;
        if (!before.empty()) red->checkRedNode(16, before, c.beforeOneTime);
        red->checkRedNode(16, c.change, c.oneTime);
        const RedPath* p = red->entry(16);
        EXPECT_EQ(p->visibleList, c.want) << "case " << n << " " << c.change.dump();
        EXPECT_EQ(p->_isOneTime, c.wantOneTime) << "case " << n << " " << c.change.dump();
        ++n;
    }
}

TEST_F(RedDotTest, StatesOfTheOtherForm) {
    red->checkRedNode(16, true);  // a flag sets every alternative
    EXPECT_EQ(red->entry(16)->visibleList, (std::vector<bool>{true, true, true}));
    red->checkRedNode(16, false);
    EXPECT_EQ(red->entry(16)->visibleList, (std::vector<bool>{false, false, false}));
    // Entry 10 holds a single flag, so the numbers in a list don't matter: {"7": true} turns it
    // on, and an empty list turns it off. All these changes are persistent and replace one
    // another, so no reset is needed between cases.
    struct Case {
        J state;
        bool want;
    } cases[] = {{J::array({false, true}), true}, {J{{"1", false}}, false}, {J::array(), false}, {J{{"7", true}}, true}};
    for (auto& c : cases) {  // a list is on when any flag is
        red->checkRedNode(10, c.state);
        EXPECT_EQ(red->entry(10)->visible, c.want) << c.state.dump();
    }
}

TEST_F(RedDotTest, PushesMergeEachElement) {
    // The blessing buttons exist only once this screen is open; without it the expected dot on
    // btn_qf2 could not be found.
    lm->open("Panel_fuli_caishen");
    push("redData", J::array({{{"index", 12}, {"vis", {{"2", true}}}}, {{"index", 10}, {"vis", true}}}));
    EXPECT_EQ(red->entry(12)->visibleList, (std::vector<bool>{false, true}));
    // Entries 10 and 12 both mark this button, so the flags and the dots inside the box are what
    // tell the two elements apart.
    EXPECT_TRUE(dot("minitop", "btn_fuli"));
    EXPECT_FALSE(dot("Panel_fuli_caishen", "btn_qf1"));
    EXPECT_TRUE(dot("Panel_fuli_caishen", "btn_qf2"));
    // The command decides the kind: redData is persistent, oneTimeRed is one-time.
    EXPECT_FALSE(red->entry(10)->_isOneTime);

    push("oneTimeRed", J::array({{{"index", 38}, {"vis", true}}}));
    EXPECT_TRUE(red->entry(38)->_isOneTime);
    EXPECT_TRUE(dot("minitop", "btn_expbottle"));

    // Bad elements are dropped; the good ones of the same push still count. A state that is
    // neither a flag nor a list leaves the entry as it was.
    push("redData", J::array({"x", {{"index", "13"}, {"vis", true}}, {{"vis", true}}, {{"index", 38}, {"vis", 1}},
                              {{"index", 37}, {"vis", true}}, {{"index", 1000000000000}, {"vis", true}},
                              {{"index", 14}, {"vis", true}}}));
    // The index was a string, so the element is dropped rather than converted.
    EXPECT_FALSE(red->entry(13)->visible);
    EXPECT_TRUE(red->entry(38)->visible);
    // Shows that the state 1 was not read as true, since a persistent on would have cleared the
    // one-time flag.
    EXPECT_TRUE(red->entry(38)->_isOneTime);
    // This element comes last, after an absent number and an index too large for an int, so its
    // flag shows that bad elements don't stop the loop.
    EXPECT_TRUE(red->entry(14)->visible);
    // Pushes that carry nothing, or something else.
    for (const J& d : {J(), J::object(), J{{"cmd", "redData"}}, J{{"cmd", "redData"}, {"data", J::object()}},
                       J{{"cmd", "other"}, {"data", J::array({{{"index", 13}, {"vis", true}}})}}})
        bus->dispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, {{"type", "RedNodeManager"}, {"data", d}});
    bus->dispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                       {{"type", "Other"}, {"data", {{"cmd", "redData"}, {"data", J::array({{{"index", 13}, {"vis", true}}})}}}});
    // The "other" command and the "Other" type each carried a well-formed element for 13, so an
    // off flag shows that both the command and the type are checked.
    EXPECT_FALSE(red->entry(13)->visible);
}

// Numbers missing from the table are ignored and have no entry. Number 58 has an entry but no
// control, so its flag switches while nothing on screen changes.
TEST_F(RedDotTest, AbsentNumbersAndNumberFiftyEight) {
    const auto before = marks();
    for (int id : {0, 37, 54, 66, 92, -1}) {
        red->checkRedNode(id, true);
        red->setOneTimeRedNode(id, true);
        EXPECT_EQ(red->entry(id), nullptr);
    }
    red->checkRedNode(58, true);
    EXPECT_TRUE(red->entry(58)->visible);
    EXPECT_EQ(red->getTargetNode(58, 1), nullptr);
    // Compared while 58 is still on; after switching it off, equal marks would prove nothing about
    // the on.
    EXPECT_EQ(marks(), before);
    red->checkRedNode(58, false);
    EXPECT_FALSE(red->entry(58)->visible);
}

// One number can mark several controls: 53 puts a dot on both the social and the mail button.
TEST_F(RedDotTest, NetworkSwitchesComeAsEvents) {
    bus->dispatchEvent("EVENT_RED_DOT", {{"id", 53}, {"show", true}});
    EXPECT_TRUE(dot("minibottom", "btn_social"));
    EXPECT_TRUE(dot("minibottom", "btn_mail"));
    bus->dispatchEvent("EVENT_RED_DOT", {{"id", 53}, {"show", false}});
    EXPECT_FALSE(dot("minibottom", "btn_mail"));
    // The off event before this one matters: with the entry off, a string id that got converted
    // would show up as a flag turned on.
    bus->dispatchEvent("EVENT_RED_DOT", {{"id", "53"}, {"show", true}});  // dropped
    EXPECT_FALSE(red->entry(53)->visible);
}

TEST_F(RedDotTest, CheckRedAsksTheServer) {
    red->requestCheck("Panel_lottery", 3);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, "RedNodeManager");
    // Compared as parsed JSON, so the order of keys in the request text doesn't matter.
    EXPECT_EQ(J::parse(requests[0].second), (J{{"cmd", "checkRed"}, {"pName", "Panel_lottery"}, {"subIndex", 3}}));
}

TEST_F(RedDotTest, InitStartsEveryEntryOffAndLeavesMarks) {
    red->checkRedNode(10, true);
    red->checkRedNode(16, J::array({true}));
    red->init();
    EXPECT_FALSE(red->entry(10)->visible);
    // The reset clears the flags but keeps one for each of the three alternatives.
    EXPECT_EQ(red->entry(16)->visibleList, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(dot("minitop", "btn_fuli"));  // marks on controls are not touched
    red->dispose();
    // The same event switches 53 on while the manager is subscribed, and the entry is off after
    // init, so a flag still off shows that the event no longer arrives. Entries stay readable
    // after dispose.
    bus->dispatchEvent("EVENT_RED_DOT", {{"id", 53}, {"show", true}});
    EXPECT_FALSE(red->entry(53)->visible);  // no subscriptions after dispose
}

}  // namespace
