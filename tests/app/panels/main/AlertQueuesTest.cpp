// The alert box's queue rules: one queue per type, the newest shown, the pop step.
#include <gtest/gtest.h>

#include <string>

#include "app/panels/main/AlertBox.h"

namespace {

using platform::Json;
using namespace alertbox;

// The data is printed as JSON text, so a string keeps its quotes (trade:"bob") and a missing
// payload reads mail:null. An empty result becomes "none", which lets one comparison check type,
// data and emptiness together.
std::string shown(const AlertQueues& q) { return q.current() ? q.current()->mType + ":" + q.current()->data.dump() : "none"; }

// Both builders feed the one "group" type; msgType tells them apart, and only an invitation
// carries a group_id.
Json invite(const std::string& name, int team) { return {{"name", name}, {"group_id", team}, {"msgType", "invite"}}; }
Json apply(const std::string& name) { return {{"name", name}, {"msgType", "apply"}}; }

// Taps the shown alert the way the box does: drop it, then the pop step.
void tap(AlertQueues& q) {
    // Tapping with nothing shown does nothing, so a case may tap past the last alert.
    if (!q.current()) return;
    q.removeCurAlert(q.current()->mType);
    q.popNext();
}

TEST(AlertQueues, NewestShownAndTheDisplacedOneComesBack) {
    AlertQueues q;
    EXPECT_TRUE(q.queue({"mail", nullptr}));
    EXPECT_EQ(shown(q), "mail:null");
    EXPECT_TRUE(q.queue({"trade", "bob"}));
    EXPECT_EQ(shown(q), "trade:\"bob\"");
    tap(q);
    EXPECT_EQ(shown(q), "mail:null");
    tap(q);
    EXPECT_EQ(shown(q), "none");
}

TEST(AlertQueues, UnknownTypesNeverShow) {
    AlertQueues q;
    // The refusal shows in the return value as well as in the empty display. An empty type name is
    // refused like a wrong one.
    for (const char* t : {"bagFull", "chat", "car_robbed", ""}) EXPECT_FALSE(q.queue({t, nullptr}));
    EXPECT_EQ(shown(q), "none");
}

TEST(AlertQueues, TeamInvitationsByTeamApplicationsByApplicant) {
    AlertQueues q;
    EXPECT_TRUE(q.queue({"group", invite("a", 7)}));
    EXPECT_FALSE(q.queue({"group", invite("b", 7)}));  // same team
    EXPECT_TRUE(q.queue({"group", invite("c", 8)}));
    EXPECT_EQ(q.current()->data["group_id"], 8);
    EXPECT_TRUE(q.queue({"group", apply("x")}));
    EXPECT_FALSE(q.queue({"group", apply("x")}));  // the same applicant again
    // A second applicant is kept while the first waits.
    EXPECT_TRUE(q.queue({"group", apply("y")}));
    // Teams 7 and 8 plus applicants x and y make four; the two refused alerts left no entry
    // behind.
    EXPECT_EQ(q.alerts("group").size(), 4u);
    EXPECT_EQ(q.current()->data["name"], "y");
}

// A second alert of these types is refused while the first is on screen. If another type covers
// it, the new one takes the old one's place: queue returns true, yet the size stays 1.
TEST(AlertQueues, OnePerTypeForMailAndGourd) {
    AlertQueues q;
    EXPECT_TRUE(q.queue({"mail", nullptr}));
    EXPECT_FALSE(q.queue({"mail", nullptr}));  // shown
    EXPECT_TRUE(q.queue({"friend", "f"}));
    EXPECT_TRUE(q.queue({"mail", nullptr}));  // queued, not shown: replaced
    EXPECT_EQ(q.alerts("mail").size(), 1u);
    // A fresh object is used so that the refusal can come only from the flag, not from an alert
    // already waiting.
    AlertQueues open;
    EXPECT_FALSE(open.queue({"mail", nullptr}, true));  // the mail screen is open
    EXPECT_EQ(shown(open), "none");
    EXPECT_TRUE(q.queue({"expbottle", nullptr}));
    EXPECT_FALSE(q.queue({"expbottle", nullptr}));
    EXPECT_TRUE(q.queue({"friend", "g"}));
    EXPECT_TRUE(q.queue({"expbottle", nullptr}));
    EXPECT_EQ(q.alerts("expbottle").size(), 1u);
}

// Index 0 is the newest. After a, b and c the order is c, b, a; the repeated a is moved rather
// than added, which gives a, c, b and still three entries.
TEST(AlertQueues, TradeFromTheSameInviterMovesToTheFront) {
    AlertQueues q;
    q.queue({"trade", "a"});
    EXPECT_FALSE(q.queue({"trade", "a"}));  // shown already
    q.queue({"trade", "b"});
    q.queue({"trade", "c"});
    EXPECT_TRUE(q.queue({"trade", "a"}));
    ASSERT_EQ(q.alerts("trade").size(), 3u);
    EXPECT_EQ(q.alerts("trade")[0].data, "a");
    EXPECT_EQ(q.alerts("trade")[1].data, "c");
    EXPECT_EQ(q.alerts("trade")[2].data, "b");
}

// Proposals are compared by mInviter alone, so a different desp does not make a new one. Marry and
// divorce keep separate queues, and the same inviter may stand in both.
TEST(AlertQueues, MarriageByProposerFriendsAlwaysKept) {
    AlertQueues q;
    EXPECT_TRUE(q.queue({"marry", {{"mInviter", "m"}, {"desp", "1"}}}));
    EXPECT_FALSE(q.queue({"marry", {{"mInviter", "m"}, {"desp", "2"}}}));
    EXPECT_TRUE(q.queue({"divorce", {{"mInviter", "m"}}}));
    EXPECT_FALSE(q.queue({"divorce", {{"mInviter", "m"}}}));
    EXPECT_TRUE(q.queue({"friend", "f"}));
    EXPECT_TRUE(q.queue({"friend", "f"}));
    EXPECT_TRUE(q.queue({"smbattle", nullptr}));
    EXPECT_TRUE(q.queue({"smbattle", nullptr}));
    EXPECT_EQ(q.alerts("friend").size(), 2u);
    EXPECT_EQ(q.alerts("smbattle").size(), 2u);
}

// When f2 is tapped away, f1 comes next although the mail is newer. Only when no friend alert is
// left does the choice pass to another type.
TEST(AlertQueues, PopStepSameTypeFirstThenTableOrder) {
    AlertQueues q;
    q.queue({"divorce", {{"mInviter", "d"}}});
    q.queue({"friend", "f1"});
    q.queue({"mail", nullptr});
    q.queue({"friend", "f2"});
    EXPECT_EQ(shown(q), "friend:\"f2\"");
    tap(q);
    EXPECT_EQ(shown(q), "friend:\"f1\"");  // same type first
    tap(q);
    EXPECT_EQ(shown(q), "mail:null");  // then table order: mail before divorce
    tap(q);
    EXPECT_EQ(q.current()->mType, "divorce");
}

// Closing drops the whole queue of the shown type at once, here both flsbact entries, and then
// brings up the next alert. Closing a type that is waiting behind another returns false and leaves
// its queue alone, so the mail is still there afterwards.
TEST(AlertQueues, ServerCloseOnlyForTheShownType) {
    AlertQueues q;
    q.queue({"mail", nullptr});
    q.queue({"flsbact", nullptr});
    q.queue({"flsbact", nullptr});
    EXPECT_FALSE(q.close("mail"));
    EXPECT_EQ(q.current()->mType, "flsbact");
    EXPECT_TRUE(q.close("flsbact"));
    EXPECT_TRUE(q.alerts("flsbact").empty());
    EXPECT_EQ(shown(q), "mail:null");
    EXPECT_TRUE(q.close("mail"));
    EXPECT_EQ(shown(q), "none");
    EXPECT_FALSE(q.close("nothing"));
}

}  // namespace
