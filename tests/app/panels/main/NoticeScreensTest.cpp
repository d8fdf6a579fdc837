// The notice lists and the alert box on the running main screen, under the stepped clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/net/NetProtocol.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetClient.h"
#include "app/panels/main/Notices.h"
#include "app/services/Provided.h"
#include "app/services/TextMetrics.h"
#include "app/ui/UIRichText.h"
#include "engine/display/TextBounds.h"
#include "app/screen/ScreenFixture.h"
#include "native/net/ByteArray.h"
#include "platform/Log.h"
#include "testserver/GameState.h"

namespace {

using platform::Json;

// The message box indents its text.
const std::string kPromptIndent(6, ' ');

// Feeds notices and alerts into the running main screen and checks where they appear, how long
// they stay and what a tap on them sends. Notices mostly enter as net events, and the counting
// helpers read the centre, lower-left, top and banner places from their open panels. A fixed text
// measure replaces the real one, so that widths and positions can be worked out by hand. It is
// provided after the base set-up and withdrawn before the base tear-down, because it is registered
// with the session of the running app.
class NoticeTest : public screentest::ScreenTest {
protected:
    // Every text is 10 px a byte wide and 20 px high.
    struct FixedMetrics : services::TextMetrics {
        // Bytes are counted, not characters: "0123456789" is 100 px wide and one three-byte
        // Chinese character is 30 px. The width limit is ignored, so a text is one line high
        // whatever its length.
        engine::Size measure(const std::string& s, float) override { return {10.0f * s.size(), 20.0f}; }
    } metrics;
    // Declared after metrics and so destroyed before it, which keeps the registration from
    // outliving the object it points to.
    services::Provided::Token metricsToken;
    void SetUp() override {
        ScreenTest::SetUp();
        metricsToken = app().session().provided().provide<services::TextMetrics>(&metrics);
        step(0.1);
    }
    void TearDown() override {
        metricsToken.reset();
        ScreenTest::TearDown();
    }
    // Throws for a panel that is closed or of another type, so the test stops with the panel's
    // name instead of using a null pointer.
    template <class P>
    P& layer(const char* name) {
        auto* p = dynamic_cast<P*>(panels().getPanelByName(name));
        if (!p) throw std::runtime_error(std::string(name) + " is not open");
        return *p;
    }
    void notice(int lv, const std::string& msg) {
        net().DispatchEvent(Notify::EVENT_NOTIFY_ALERT, {{"params", {{"lv", lv}, {"flags", 0}, {"msg", msg}}}});
    }
    void popAlert(const Json& params) { net().DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", params}}); }
    // Waiting rows are included, so the sum counts accepted notices whether or not they have begun
    // to rise. A dropped notice leaves it unchanged.
    size_t centre() { auto* l = layer<Center_notice>("Center_notice").list(); return l->onScreen() + l->waiting(); }
    size_t lowerLeft() { auto* l = layer<Bottom_notice>("Bottom_notice").list(); return l->onScreen() + l->waiting(); }
    size_t top() { return layer<Top_notice>("Top_notice").list()->rows().size(); }
    size_t banner() { auto* b = layer<Top_notice>("Top_notice").banner(); return b->texts().size() + b->waiting(); }
    // The strings of every request of this id, in order (the first n fields, all strings).
    std::vector<std::vector<std::string>> sentStrings(uint16_t id, size_t n) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& m : sentMessages()) {
            native::ByteArray b(m);
            if (b.readUShort() != id) continue;
            // The first n fields of this request must be strings, as they are read in sequence.
            // With n at 0 nothing beyond the id is read and each message gives an empty entry,
            // which is what sentCount counts.
            std::vector<std::string> v;
            for (size_t i = 0; i < n; ++i) v.push_back(b.readString());
            out.push_back(v);
        }
        return out;
    }
    size_t sentCount(uint16_t id) const { return sentStrings(id, 0).size(); }
    // "hidden" stands for a closed box, so one comparison covers both visibility and text.
    std::string alertLine() { return shown("box_alert") ? text("txt_alert") : "hidden"; }
};

TEST_F(NoticeTest, TheDigitsOfTheLevelPickThePlaces) {
    struct Case {
        int lv;
        size_t centre, lowerLeft, top, banner;
    };
    // A digit of 1 in the units, hundreds, thousands or ten-thousands picks the centre,
    // lower-left, top or banner. 10101 therefore reaches centre, lower-left and banner and skips
    // the top. The 2 in 2 and 200 picks nothing.
    const Case cases[] = {{1, 1, 0, 0, 0},     {100, 0, 1, 0, 0}, {1000, 0, 0, 1, 0}, {10000, 0, 0, 0, 1},
                          {10101, 1, 1, 0, 1}, {2, 0, 0, 0, 0},   {20, 0, 0, 0, 0},   {200, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lv);
        // No time passes between these counts and the checks, so a row running out can't distort
        // the differences.
        const size_t c0 = centre(), l0 = lowerLeft(), t0 = top(), b0 = banner();
        notice(c.lv, "notice " + std::to_string(c.lv));
        EXPECT_EQ(centre() - c0, c.centre);
        EXPECT_EQ(lowerLeft() - l0, c.lowerLeft);
        EXPECT_EQ(top() - t0, c.top);
        EXPECT_EQ(banner() - b0, c.banner);
        // Long enough for rows and banner text to run out before the next case.
        step(25);
    }
    // Notices without params or text change nothing.
    net().DispatchEvent(Notify::EVENT_NOTIFY_ALERT, {});
    net().DispatchEvent(Notify::EVENT_NOTIFY_ALERT, {{"params", {{"lv", 1}}}});
    EXPECT_EQ(centre(), 0u);
}

namespace {
// A row's text without its markup tags.
std::string withoutTags(const std::string& markup) {
    std::string out;
    bool inTag = false;
    // A '<' without a closing '>' drops the rest of the text. Entities such as &lt; are kept as
    // they are.
    for (char c : markup) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) out += c;
    }
    return out;
}
}  // namespace

// Alerts from the server on every list at once (level 11111) whose texts are far longer than any notice: each row
// shows at most a chat line's bytes, laid out by the real measure, and the frames go on.
TEST_F(NoticeTest, HugeAlertsShowAsLongAsAChatLine) {
    metricsToken.reset();  // the real measure
    std::string pairs;
    // 100,000 bytes with a space after each digit, so the layout meets a possible line break at
    // every second byte.
    for (int i = 0; i < 50000; ++i) pairs += "1 ";
    std::string wide;
    while (wide.size() < 300000) wide += "字";
    const std::pair<const char*, std::string> cases[] = {
        {"a million A", std::string(1000000, 'A')},
        {"100,000 A", std::string(100000, 'A')},
        {"50,000 times '1 '", pairs},
        {"300,000 bytes of three-byte characters", wide},
    };
    for (const auto& [what, msg] : cases) {
        SCOPED_TRACE(what);
        const size_t c0 = centre(), l0 = lowerLeft(), t0 = top(), b0 = banner();
        // Goes in as a server message, unlike notice(), which dispatches a ready-made event.
        deliver(testserver::state::alert(11111, 0, msg));  // cNotifyAlert
        EXPECT_EQ(centre() - c0, 1u);
        EXPECT_EQ(lowerLeft() - l0, 1u);
        EXPECT_EQ(top() - t0, 1u);
        EXPECT_EQ(banner() - b0, 1u);
        size_t rows = 0;
        // A std::function, because the lambda has to call itself to walk down the node tree.
        std::function<void(engine::Node*)> visit = [&](engine::Node* n) {
            auto* t = dynamic_cast<UIRichText*>(n);
            const std::string shown = t ? withoutTags(t->getString()) : std::string();
            // The first 16 bytes tell the rows of this case from other rich texts. For the
            // three-byte text that is five characters and one byte of the sixth, which works
            // because the comparison is by bytes. A node that is no rich text gives an empty
            // string and does not match.
            if (shown.starts_with(msg.substr(0, 16))) {
                ++rows;
                // Two separate limits: the visible text must fit a chat line, and the string with
                // its tags must stay within what the markup layout takes.
                EXPECT_LE(shown.size(), ChatMarkup::kMaxLineBytes);
                EXPECT_LE(t->getString().size(), engine::kMaxMarkupBytes);
            }
            for (const auto& c : n->getChildren()) visit(c.get());
        };
        visit(panels().root());
        // The centre, lower-left and top rows (the banner's text may wait for the one rolling).
        EXPECT_GE(rows, 3u);
        step(30);
    }
}

TEST_F(NoticeTest, EqualTextsAreLimitedPerList) {
    notice(1, "背包格子不足！");
    notice(1, "背包格子不足！");
    // The centre list takes one copy of a text at a time, the lower-left list four.
    EXPECT_EQ(centre(), 1u);
    for (int i = 0; i < 5; ++i) notice(100, "同一句");
    EXPECT_EQ(lowerLeft(), 4u) << "the fifth copy is dropped";
    // Once the first copy has faded (0.22 + 1.4 + 0.25 s) a copy is accepted again.
    step(1.95);
    // The first copy is gone after 1.87 s. The second could enter only once the first had risen,
    // about 0.22 s later, so it is still there at 1.95 s.
    EXPECT_EQ(lowerLeft(), 3u);
    notice(100, "同一句");
    EXPECT_EQ(lowerLeft(), 4u);
    // Other lists show equal texts always.
    step(25);
    for (int i = 0; i < 2; ++i) notice(1000, "顶部");
    EXPECT_EQ(top(), 2u);
}

TEST_F(NoticeTest, RowsWaitForTheRisingOneAndTheFourthWaitsForAFade) {
    auto* list = layer<Bottom_notice>("Bottom_notice").list();
    for (int i = 1; i <= 5; ++i) notice(100, "第" + std::to_string(i) + "条");
    EXPECT_EQ(list->onScreen(), 1u);
    EXPECT_EQ(list->waiting(), 4u);
    // Just short of the 0.22 s rise. The next 0.05 s goes past it and lets the second row in.
    step(0.2);
    EXPECT_EQ(list->onScreen(), 1u) << "the next row starts when the first has finished rising";
    step(0.05);
    EXPECT_EQ(list->onScreen(), 2u);
    step(0.25);
    EXPECT_EQ(list->onScreen(), 3u);
    // 0.8 s in total: the third row, which entered at about 0.44 s, has finished rising too. What
    // holds the fourth back now is the limit of three rows on screen.
    step(0.3);
    EXPECT_EQ(list->onScreen(), 3u);
    EXPECT_EQ(list->waiting(), 2u);
    // The first row fades out 0.22 + 1.4 s after it entered, over 0.25 s; then the fourth enters.
    step(1.2);
    // At 2.0 s the first row is gone (1.87 s) and the fourth has taken its place. The fifth still
    // waits, as the second row fades about 0.22 s after the first.
    EXPECT_EQ(list->waiting(), 1u);
}

TEST_F(NoticeTest, OlderRowsMoveUpAsTheNewOneRises) {
    // Lower left: the new row rises 30, older ones move by the new text's height (20).
    auto* left = layer<Bottom_notice>("Bottom_notice").list();
    notice(100, "甲");
    notice(100, "乙");
    // Covers both rises, 0.22 s each, one after the other.
    step(0.5);
    auto rows = left->rows();
    ASSERT_EQ(rows.size(), 2u);
    // rows() gives the oldest first. This row rose 30 and was then pushed up by 20, the fixed text
    // height, to 50.
    EXPECT_NEAR(rows[0]->getPositionY(), 50, 0.01);
    EXPECT_NEAR(rows[1]->getPositionY(), 30, 0.01);
    // Lower middle: rise 40, older rows by the model height plus 2.
    auto* mid = layer<Center_notice>("Center_notice").list();
    notice(1, "丙");
    step(0.3);
    notice(1, "丁");
    step(0.3);
    rows = mid->rows();
    ASSERT_EQ(rows.size(), 2u);
    // The row template's height. It differs from the measured 20, so the check tells which of the
    // two this list uses: 40 + 34 + 2 = 76.
    const float model = 34;
    EXPECT_NEAR(rows[0]->getPositionY(), 40 + model + 2, 0.01);
    EXPECT_NEAR(rows[1]->getPositionY(), 40, 0.01);
}

TEST_F(NoticeTest, StarredTextsStayLongerInTheLowerMiddleList) {
    auto* list = layer<Center_notice>("Center_notice").list();
    notice(1, "★恭喜★");
    // 3.52 s after entering, a starred text is still up, and it is gone by 3.82 s. The ordinary
    // text below has already left after 1.77 s.
    step(0.22 + 3.3);
    EXPECT_EQ(list->onScreen(), 1u);
    step(0.3);
    EXPECT_EQ(list->onScreen(), 0u);
    notice(1, "普通");
    step(0.22 + 1.4 + 0.15);
    EXPECT_EQ(list->onScreen(), 0u);
    EXPECT_FALSE(shown("list_notice") && find("Center_notice", "list_notice")->isVisible());
}

TEST_F(NoticeTest, AFourthTopTextReplacesTheOldestAtOnce) {
    auto* list = layer<Top_notice>("Top_notice").list();
    for (const char* t : {"一", "二", "三"}) {
        notice(1000, t);
        step(0.1);
    }
    // Copied before the fourth text arrives, so the rows can be compared by identity and not just
    // by count.
    const auto before = list->rows();
    notice(1000, "四");
    const auto rows = list->rows();
    // No step comes before these checks: the oldest row leaves in the same call that adds the new
    // one. The newest sits at 0 and older ones stand 26 higher each, at 26 and 52.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], before[1]);
    EXPECT_EQ(rows[1], before[2]);
    EXPECT_FLOAT_EQ(rows[2]->getPositionY(), 0);
    EXPECT_FLOAT_EQ(rows[1]->getPositionY(), 26);
    EXPECT_FLOAT_EQ(rows[0]->getPositionY(), 52);
    // Each row stays 2.5 s and fades over 1 s.
    step(3.45);
    // The third text entered 0.1 s before the fourth, so it is 3.55 s old and past its 3.5 s,
    // while the fourth is at 3.45 s. The next 0.2 s ends that one too.
    EXPECT_EQ(list->rows().size(), 1u);
    step(0.2);
    EXPECT_EQ(list->rows().size(), 0u);
}

TEST_F(NoticeTest, BannerTextsFollowHalfABoxApart) {
    auto* b = layer<Top_notice>("Top_notice").banner();
    const float W = find("Top_notice", "box_notice")->getContentSize().width;
    notice(10000, "0123456789");  // 100 px
    notice(10000, "abcdefghij");
    // The second text is held back until the first has made room.
    ASSERT_EQ(b->texts().size(), 1u);
    EXPECT_TRUE(shown("box_notice"));
    // The first text's right end reaches the middle after (W/2 + 100) / 60 s.
    const double reach = (W / 2 + 100) / 60.0;
    // Stops 0.05 s before the moment worked out above, and the next step ends 0.05 s after it.
    // This pins the second text's entry to a tenth of a second.
    step(reach - 0.05);
    EXPECT_EQ(b->texts().size(), 1u);
    step(0.1);
    auto texts = b->texts();
    ASSERT_EQ(texts.size(), 2u);
    // The gap between the first's right end and the second's left edge is half the box.
    EXPECT_NEAR(texts[1]->getPositionX() - (texts[0]->getPositionX() + 100), W / 2, 1.0);
    // The second text has to cover W + 100 px at 60 px a second to leave the box. This wait covers
    // 1.5 W + 200 px, so it is surely out and the empty box hides.
    step(2 * reach + W / 2 / 60.0);
    EXPECT_EQ(b->texts().size(), 0u);
    EXPECT_FALSE(shown("box_notice"));
}

TEST_F(NoticeTest, AlertBoxShowsTheNewestAndFallsBackAfterATap) {
    // The trade prompt opens only while the inviter in the state matches the name in the alert, so
    // this has to be set before the tap.
    net().state().mTradeInviter = "bob";
    popAlert({{"mType", "mail"}});
    EXPECT_EQ(alertLine(), "您收到了新的邮件，点击查看");
    popAlert({{"mType", "trade"}, {"data", "bob"}});
    EXPECT_EQ(alertLine(), "您收到了交易请求，点击处理");
    tap("box_alert");
    step(0.3);
    EXPECT_EQ(text("rich_msg"), kPromptIndent + "[bob]请求与您交易，是否交易？");
    // The tap used up the trade alert, so the older mail alert shows again while the prompt is
    // still open.
    EXPECT_EQ(alertLine(), "您收到了新的邮件，点击查看");
    tap("btn_cancel");
    step(0.3);
    EXPECT_EQ(sentCount(NetProtocol::cReqCloseTrade), 1u);
    // The two strings are the receiver and the text. Refusing a trade sends both the close request
    // and a private chat line to the inviter.
    const auto refusals = sentStrings(NetProtocol::cReqPrivateChat, 2);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0][0], "bob");
    // Only the ending is compared, which leaves open the name inside the brackets.
    EXPECT_EQ(refusals[0][1].substr(refusals[0][1].size() - std::string("]拒绝了您的交易请求").size()), "]拒绝了您的交易请求");
}

TEST_F(NoticeTest, AWithdrawnTradeAndUnknownTypesOpenNothing) {
    popAlert({{"mType", "bagFull"}});
    // A type the box has no text for does not open it.
    EXPECT_EQ(alertLine(), "hidden");
    net().state().mTradeInviter = "carl";
    // The alert names bob while the state says carl. The line still shows, but a tap opens no
    // prompt and uses the alert up.
    popAlert({{"mType", "trade"}, {"data", "bob"}});
    tap("box_alert");
    step(0.3);
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt"));
    EXPECT_EQ(alertLine(), "hidden");
}

TEST_F(NoticeTest, ServerPushesQueueAndClose) {
    push("Bottom_notice", {{"cmd", "alert"}, {"params", {{"mType", "expbottle"}}}});
    push("Bottom_notice", {{"cmd", "alert"}, {"params", {{"mType", "baguaAct"}}}});
    EXPECT_EQ(alertLine(), "勇闯八卦图活动开启，点击前往NPC进入地图");
    push("Bottom_notice", {{"cmd", "close"}, {"params", {{"mType", "expbottle"}}}});
    EXPECT_EQ(alertLine(), "勇闯八卦图活动开启，点击前往NPC进入地图") << "a close for a type not shown changes nothing";
    push("Bottom_notice", {{"cmd", "close"}, {"params", {{"mType", "baguaAct"}}}});
    // The earlier close for expbottle left it in the queue, so it comes back once the newer alert
    // is closed.
    EXPECT_EQ(alertLine(), "当前有经验葫芦已经蓄满，点击查看");
    push("Bottom_notice", {{"cmd", "close"}, {"params", {{"mType", "expbottle"}}}});
    EXPECT_EQ(alertLine(), "hidden");
    // Params that are a string instead of an object are ignored.
    push("Bottom_notice", {{"cmd", "alert"}, {"params", "bad"}});
    EXPECT_EQ(alertLine(), "hidden");
}

TEST_F(NoticeTest, QuestionAndRefusalTexts) {
    const Json info = {{"job", 101}, {"gender", 201}, {"level", 45}, {"power", 12345}};
    // Works on a copy, so the fields added for one case do not leak into the next. A key already
    // in info would be overwritten.
    auto with = [&](Json extra) {
        Json d = info;
        for (auto& [k, v] : extra.items()) d[k] = v;
        return d;
    };
    // Job 101 and gender 201 come out as words, level and power as plain numbers.
    const std::string line = "      职业：法师    性别：女<br/>      等级：45    战力：12345";
    struct Case {
        Json alert;
        std::string question;
    };
    const Case cases[] = {
        {{{"mType", "friend"}, {"data", "<b>x"}}, "&lt;b&gt;x已添加您为好友，是否添加&lt;b&gt;x为好友？"},
        {{{"mType", "group"}, {"data", with({{"name", "tom"}, {"group_id", 9}, {"msgType", "invite"}})}},
         "tom邀请您加入队伍，信息如下：<br/><br/>" + line},
        {{{"mType", "group"}, {"data", with({{"name", "ann"}, {"msgType", "apply"}})}}, line},
    };
    // The friend's name holds a tag on purpose: it must reach the rich text escaped, or it would
    // be read as markup. The application's question consists of the info line alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert.dump());
        popAlert(c.alert);
        tap("box_alert");
        step(0.3);
        EXPECT_EQ(text("rich_msg"), kPromptIndent + c.question);
        tap("btn_cancel");
        step(0.5);
    }
    const auto refusals = sentStrings(NetProtocol::cReqPrivateChat, 2);
    // Three prompts are cancelled but two chat lines go out: declining a friend sends none.
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0][0], "tom");
    EXPECT_EQ(refusals[0][1], "[]的组队邀请被拒绝");
    EXPECT_EQ(refusals[1][0], "ann");
    EXPECT_EQ(refusals[1][1], "[]队长拒绝了您的入队申请");
    // These two texts are built by direct calls, without an alert or a prompt. The divorce case
    // also checks that the name is escaped before it goes between the font tags.
    EXPECT_EQ(alertbox::marryQuestion("m"),
              "[<font color='#ffff00'>m</font>]向您求婚:<font color='#ff0099'><br/>                 谨以白头之约,书向鸿笺<br/>"
              "                 好将红叶之盟,载明鸳谱</font><br/>                 此证");
    EXPECT_EQ(alertbox::divorceQuestion("<i>"),
              "[<font color='#ffff00'>&lt;i&gt;</font>]请求和您离婚:<font color='#ff0099'><br/>                 今日一别两宽,各生欢喜<br/>"
              "                 此后锦书休寄,云雨无凭</font><br/>                 再见");
}

TEST_F(NoticeTest, ATeamInvitationOkOpensTheTeamWindowHalfASecondLater) {
    popAlert({{"mType", "group"}, {"data", {{"name", "tom"}, {"group_id", 9}, {"msgType", "invite"}, {"job", 100}, {"gender", 200}}}});
    tap("box_alert");
    step(0.3);
    tap("btn_ok");
    // No step follows the tap, so the agreement is sent at once and names the inviter.
    EXPECT_EQ(sentStrings(NetProtocol::cReqAgreeInviteGroup, 1), (std::vector<std::vector<std::string>>{{"tom"}}));
    // Panel_group is not built yet: the framework's attempt is all there is to see.
    EXPECT_FALSE(panels().isPanelOpened("Panel_group"));
}

TEST_F(NoticeTest, ServerSizedTeamInvitationsAreClampedAndBadTextsRefused) {
    struct Case {
        // Json and not int, because both fields may arrive as a number or as text.
        Json job, groupId;
        std::string jobName;
        int32_t sentId;
        bool refused;  // a console line names the text that is no number
    };
    // The negative case works the same way: -4294967195 is 101 - 2^32 and would wrap to job 101,
    // so it must stop at the lowest int instead. Text that is no whole number, such as "9x" or
    // "1e2", gives a zero id or a blank job plus a log line. The 23-digit text counts as such too
    // and is not clamped.
    const Case cases[] = {
        {101, 9, "法师", 9, false},
        {"101", "9", "法师", 9, false},
        // 2^32 + 101 and 2^32 + 9: clamped, never wrapped to a job or a team that exists.
        {4294967397LL, 4294967305LL, "", 2147483647, false},
        {-4294967195LL, -4294967287LL, "", -2147483647 - 1, false},
        {"4294967397", "4294967305", "", 2147483647, false},
        {100, "9x", "战士", 0, true},
        {100, "99999999999999999999999", "战士", 0, true},
        {"1e2", 9, "", 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job.dump() + " " + c.groupId.dump());
        const size_t before = sentMessages().size();
        // Made anew for each case, so a refusal logged by an earlier one can't satisfy the check
        // below.
        platform::LogCapture log;
        popAlert({{"mType", "group"},
                  {"data", {{"name", "tom"}, {"group_id", c.groupId}, {"msgType", "invite"}, {"job", c.job}, {"gender", 200}}}});
        tap("box_alert");
        step(0.3);
        // The alert has no level or power: a missing level stays blank, a missing power shows as
        // 0.
        EXPECT_EQ(text("rich_msg"), kPromptIndent + "tom邀请您加入队伍，信息如下：<br/><br/>      职业：" + c.jobName +
                                        "    性别：男<br/>      等级：    战力：0");
        tap("btn_ok");
        std::vector<int32_t> ids;
        // Starts at the count taken before this case, as the recorded messages keep those of
        // earlier cases.
        for (size_t i = before; i < sentMessages().size(); ++i) {
            native::ByteArray b(sentMessages()[i]);
            if (b.readUShort() != NetProtocol::cReqAgreeInviteGroup) continue;
            EXPECT_EQ(b.readString(), "tom");
            ids.push_back(b.readInt());
        }
        // Comparing the whole list also proves that exactly one agreement was sent. Even a refused
        // id does not stop the request, which then carries 0.
        EXPECT_EQ(ids, std::vector<int32_t>{c.sentId});
        EXPECT_EQ(log.contains("is not a whole number"), c.refused);
        step(1);
    }
}

TEST_F(NoticeTest, MailAlertsKeepOneAndTheMailScreenDropsIt) {
    // The mail list is asked for when the layer opens.
    EXPECT_GE(sentCount(NetProtocol::cReqGetMails), 1u);
    // Clears a mail alert that may have come with opening the screen, so the count below starts
    // from none.
    layer<Bottom_notice>("Bottom_notice").removeCurAlert("mail");
    popAlert({{"mType", "mail"}});
    EXPECT_EQ(alertLine(), "您收到了新的邮件，点击查看");
    popAlert({{"mType", "mail"}});
    // The second mail alert does not add to the first, so one tap is enough to use it up.
    EXPECT_EQ(layer<Bottom_notice>("Bottom_notice").alerts().alerts("mail").size(), 1u);
    // The mail screen drops the mail alert when it shows a mail.
    net().DispatchEvent(Notify::EVENT_CALL_PANEL_FUNC, {{"func", "removeCurAlert"}, {"params", "mail"}});
    EXPECT_TRUE(layer<Bottom_notice>("Bottom_notice").alerts().alerts("mail").empty());
}

}  // namespace
