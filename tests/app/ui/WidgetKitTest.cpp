// The widget kit: typed lookups that report a missing or mistyped control, texts, pictures, taps
// with their pause, notices, script requests and the JSON field readers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/manager/FrameworkFixture.h"
#include "app/services/ServerScript.h"
#include "app/services/Tips.h"
#include "app/ui/KitFields.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

// Stands in for both services at once and keeps the calls in order, so one object shows what the
// kit sent and with which values.
struct Recorder : services::Tips, services::ServerScript {
    void notice(const std::string& msg, int level, int flags) override { notices.push_back({msg, level, flags}); }
    void pushLuaTable(const std::string& entry, const std::string& json) override { requests.push_back({entry, json}); }
    struct Notice {
        std::string text;
        int level, flags;
    };
    std::vector<Notice> notices;
    std::vector<std::pair<std::string, std::string>> requests;
};

// Each test gets a small tree: a label, a button and a box under the root, and a picture and a
// text field inside the box. The root is named UI_demo while lookups pass Panel_demo, so the
// messages prove that the screen name given by the caller is used and not the widget's own.
class WidgetKitTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        // The base goes first, since the scene used at the end of this method comes from it.
        FrameworkTest::SetUp();
        root = Layout::create();
        root->setName("UI_demo");
        auto label = Text::create();
        label->setName("txt_name");
        root->addChild(label);
        auto button = Button::create();
        button->setName("btn_go");
        root->addChild(button);
        auto box = Layout::create();
        box->setName("box");
        root->addChild(box);
        auto image = ImageView::create();
        image->setName("img_icon");
        box->addChild(image);
        auto field = TextField::create();
        field->setName("txt_input");
        box->addChild(field);
        scene->addChild(root);
    }
    std::shared_ptr<Layout> root;
};

// find searches the whole tree below the root, so img_icon is found inside the box. A missing
// control is reported only when it is Required. One of the wrong type is reported even when
// Optional and comes back as null, because the control is there and the code asking for it
// disagrees with the layout.
TEST_F(WidgetKitTest, FindReportsMissingAndMistypedControlsNamingScreenAndControl) {
    struct Case {
        const char* name;
        kit::Need need;
        bool wantButton;   // looked up as a Button, else as any widget
        bool found;
        const char* error;  // the console line written, or null for none
    };
    const Case cases[] = {
        {"txt_name", kit::Need::Required, false, true, nullptr},
        {"img_icon", kit::Need::Required, false, true, nullptr},  // below a box
        {"btn_go", kit::Need::Required, true, true, nullptr},
        {"txt_nmae", kit::Need::Required, false, false, "Panel_demo: no control 'txt_nmae'"},
        {"txt_nmae", kit::Need::Optional, false, false, nullptr},
        {"txt_name", kit::Need::Required, true, false, "Panel_demo: control 'txt_name' is a Text, not a engine::ui::Button"},
        {"txt_name", kit::Need::Optional, true, false, "Panel_demo: control 'txt_name' is a Text, not a engine::ui::Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is new for each case, so its lines belong to this lookup alone. The error
        // counter runs on through the whole process, so only its difference is compared.
        platform::LogCapture log;
        const size_t before = kit::lookupErrorCount();
        Widget* w = c.wantButton ? kit::find<Button>(root.get(), "Panel_demo", c.name, c.need)
                                 : kit::find(root.get(), "Panel_demo", c.name, c.need);
        EXPECT_EQ(w != nullptr, c.found);
        if (w) {
            EXPECT_EQ(w->getName(), c.name);
        }
        EXPECT_EQ(kit::lookupErrorCount() - before, c.error ? 1u : 0u);
        if (c.error) {
            ASSERT_EQ(log.lines().size(), 1u);
            // rfind with position 0 tests for a prefix: it gives 0 when the line begins with the
            // expected text, whatever follows it.
            EXPECT_EQ(log.lines()[0].rfind(c.error, 0), 0u) << log.lines()[0];
            // The same line is also kept in the kit's own list, where a test can read it without
            // capturing the console.
            EXPECT_EQ(kit::lookupErrors().back(), log.lines()[0]);
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        }
    }
}

TEST_F(WidgetKitTest, ChildLooksOnlyDirectlyUnderItsParentAndReportsMissingAndMistypedOnes) {
    // child takes no screen name, so the name is attached to the root and found from there. Below
    // the box the message adds the way down, Panel_demo/box.
    kit::markScreen(root.get(), "Panel_demo");
    Widget* box = kit::find(root.get(), "box");
    struct Case {
        engine::Node* parent;
        const char* name;
        kit::Need need;
        bool wantButton;
        bool found;
        const char* error;
    };
    const Case cases[] = {
        {root.get(), "txt_name", kit::Need::Required, false, true, nullptr},
        {root.get(), "btn_go", kit::Need::Required, true, true, nullptr},
        {box, "img_icon", kit::Need::Required, false, true, nullptr},
        // Below a box is not a child of the root.
        {root.get(), "img_icon", kit::Need::Required, false, false, "Panel_demo: no child 'img_icon'"},
        {root.get(), "img_icon", kit::Need::Optional, false, false, nullptr},
        {box, "btn_go", kit::Need::Required, false, false, "Panel_demo/box: no child 'btn_go'"},
        {root.get(), "txt_name", kit::Need::Required, true, false, "Panel_demo: control 'txt_name' is a Text, not a engine::ui::Button"},
        {root.get(), "txt_name", kit::Need::Optional, true, false, "Panel_demo: control 'txt_name' is a Text, not a engine::ui::Button"},
        {nullptr, "txt_name", kit::Need::Required, false, false, nullptr},
    };
    // A null parent gives null and writes nothing, even when the child is Required, so a failed
    // lookup can be passed straight on without a second message.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.parent == box ? " under the box" : ""));
        platform::LogCapture log;
        const size_t before = kit::lookupErrorCount();
        engine::Node* n = c.wantButton ? kit::child<Button>(c.parent, c.name, c.need) : kit::child(c.parent, c.name, c.need);
        EXPECT_EQ(n != nullptr, c.found);
        if (n) {
            EXPECT_EQ(n->getName(), c.name);
            // find would also return a control from deeper down; the parent check holds child to
            // direct children.
            EXPECT_EQ(n->getParent(), c.parent);
        }
        EXPECT_EQ(kit::lookupErrorCount() - before, c.error ? 1u : 0u);
        if (c.error) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0], c.error);
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        }
    }
}

TEST_F(WidgetKitTest, ControlsOfARowNameTheRowAndAScreenWithoutWidgetIsAnError) {
    platform::LogCapture log;
    kit::Controls screen(root.get(), "Panel_demo");
    // The second argument is added to the screen name, so a message from a row reads
    // Panel_demo/box and tells which row it was.
    kit::Controls box = screen.under(screen.get("box"), "box");
    EXPECT_NE(box.get<ImageView>("img_icon"), nullptr);
    EXPECT_EQ(box.get("btn_gone"), nullptr);
    // A screen without a widget tree can still be asked. get returns null and reports the lacking
    // tree, while optional stays silent, which makes two lines in all with the one from the box.
    kit::Controls none(nullptr, "Panel_empty");
    EXPECT_EQ(none.get("txt_name"), nullptr);
    EXPECT_EQ(none.optional("txt_name"), nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "Panel_demo/box: no control 'btn_gone'");
    EXPECT_EQ(log.lines()[1], "Panel_empty: no control 'txt_name': the screen has no widget tree");
}

// The kind of widget decides where the text goes: the string of a label, the title of a button,
// the content of a field. A picture has no text, so it is refused with one line. A null widget is
// passed over silently, or the count below would be 2.
TEST_F(WidgetKitTest, TextGoesToLabelsTitlesAndFieldsAndIsRefusedElsewhere) {
    kit::Controls c(root.get(), "Panel_demo");
    platform::LogCapture log;
    c.setText("txt_name", "龙城");
    c.setText("btn_go", "前往");
    c.setText("txt_input", "12");
    c.setText("img_icon", "字");
    kit::setText(nullptr, "nothing");
    EXPECT_EQ(c.get<Text>("txt_name")->getString(), "龙城");
    EXPECT_EQ(c.get<Button>("btn_go")->getTitleText(), "前往");
    EXPECT_EQ(c.get<TextField>("txt_input")->getString(), "12");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("'img_icon'"), std::string::npos) << log.lines()[0];
}

TEST_F(WidgetKitTest, PicturesGoToImagesAndAreRefusedOnLabels) {
    kit::Controls c(root.get(), "Panel_demo");
    platform::LogCapture log;
    c.setPicture("img_icon", "icon_gold.png");
    EXPECT_EQ(c.get<ImageView>("img_icon")->getPicture().name(), "icon_gold.png");
    // An empty picture name leaves the present picture in place instead of blanking it.
    c.setPicture("img_icon", "");
    EXPECT_EQ(c.get<ImageView>("img_icon")->getPicture().name(), "icon_gold.png");
    // Cleared so that the count below covers only the refused label.
    log.clear();
    c.setPicture("txt_name", "icon_gold.png");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot show a picture on the Text 'txt_name'"), std::string::npos) << log.lines()[0];
}

TEST_F(WidgetKitTest, ATapPausesTheControlForItsTimeAndReplacesTheEarlierListener) {
    kit::Controls c(root.get(), "Panel_demo");
    Button* b = c.get<Button>("btn_go");
    ASSERT_TRUE(b);
    // Touch is switched off first to show that onTap itself makes the control tappable.
    b->setTouchEnabled(false);
    int first = 0, second = 0;
    kit::onTap(b, [&] { ++first; }, {.sound = false, .pause = 1.0});
    // A control holds one tap listener, so binding it again, as a refreshed panel does, does not
    // run the action twice.
    kit::onTap(b, [&](Widget* w) { second += w == b; }, {.sound = false, .pause = 1.0});
    EXPECT_TRUE(b->isTouchEnabled());
    // Runs the listener directly, without a touch event. The pause starts with the tap, so touch
    // is off right after it.
    b->doClickEventListener();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(b->isTouchEnabled());
    EXPECT_TRUE(b->isBright()) << "keepLook leaves the button bright while it pauses";
    // 0.9 s lies inside the pause of 1.0 s; the next 0.2 s reach 1.1 s and end it.
    step(0.9);
    EXPECT_FALSE(b->isTouchEnabled());
    step(0.2);
    EXPECT_TRUE(b->isTouchEnabled());

    // With keepLook off the button is dimmed for as long as it pauses, and the end of the pause
    // has to bring back both touch and brightness.
    kit::onTap(b, [&] { ++first; }, {.sound = false, .pause = 0.5, .keepLook = false});
    b->doClickEventListener();
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(b->isBright());
    step(0.6);
    EXPECT_TRUE(b->isTouchEnabled());
    EXPECT_TRUE(b->isBright());
}

TEST_F(WidgetKitTest, NoticesAndScriptRequestsGoThroughTheSessionServices) {
    Recorder r;
    // The returned handles are declared after r and so are destroyed before it: the recorder
    // outlives both registrations.
    auto tips = session->provided().provide<services::Tips>(&r);
    auto script = session->provided().provide<services::ServerScript>(&r);
    kit::notice("背包已满");
    // The 1 passed here arrives as flags. The level of 1 checked below is the kit's own default,
    // not this argument.
    kit::notice("领取成功", 1);
    EXPECT_TRUE(kit::sendScript("newgui.PanelGuild.onPanelData", {{"actionid", "reqInfo"}, {"page", 2}}));
    ASSERT_EQ(r.notices.size(), 2u);
    EXPECT_EQ(r.notices[0].text, "背包已满");
    EXPECT_EQ(r.notices[0].level, 1);
    EXPECT_EQ(r.notices[0].flags, 0);
    EXPECT_EQ(r.notices[1].flags, 1);
    ASSERT_EQ(r.requests.size(), 1u);
    EXPECT_EQ(r.requests[0].first, "newgui.PanelGuild.onPanelData");
    // Compared after parsing, so key order and spacing of the sent text do not matter.
    EXPECT_EQ(Json::parse(r.requests[0].second), (Json{{"actionid", "reqInfo"}, {"page", 2}}));
}

// A reader hands back the caller's default instead of converting between types: true is not 1, and
// a list is no number. Fractions are cut toward zero, 2.9 to 2 and -2.9 to -2. 1e12 is held at the
// largest int, but infinity counts as no number and gives the default.
TEST(WidgetKitFields, TypedReadersTakeTheDefaultForAbsentNullAndOtherTypes) {
    const Json o = {{"n", 7},       {"f", 2.9},       {"neg", -2.9},     {"big", 1e12},  {"t", " 12 "},
                    {"bad", "12a"}, {"b", true},      {"s", "龙"},       {"nul", nullptr}, {"l", {1, 2}},
                    {"r", {{"a", 1}}}, {"i64", 9007199254740993LL}, {"inf", std::numeric_limits<double>::infinity()}};
    struct IntCase {
        const char* key;
        // Lets text count as a number. Spaces around it are skipped, so " 12 " reads 12, but the
        // whole text must be numeric: "12a" gives the default, not 12.
        bool numericText;
        int want;
    };
    const IntCase ints[] = {
        {"n", false, 7},  {"f", false, 2},   {"neg", false, -2}, {"big", false, std::numeric_limits<int>::max()},
        {"t", false, -1}, {"t", true, 12},   {"bad", true, -1},  {"b", false, -1},
        {"nul", false, -1}, {"absent", false, -1}, {"l", false, -1}, {"inf", false, -1},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(kit::intField(o, c.key, -1, {.numericText = c.numericText}), c.want) << c.key << " " << c.numericText;
    // The value is 2^53 + 1, the smallest positive integer a double cannot hold. A reader going
    // through double would return one less.
    EXPECT_EQ(kit::int64Field(o, "i64"), 9007199254740993LL) << "every digit of a large integer";
    EXPECT_EQ(kit::int64Field(o, "big"), 1000000000000LL);
    // Numbers of any size and sign clamp to the type's range; an element of a list reads the same.
    const Json huge = {{"up", 1e300}, {"down", -1e300}, {"u64", std::numeric_limits<uint64_t>::max()}, {"two63", uint64_t{1} << 63}};
    struct HugeCase {
        const char* key;
        int asInt;
        int64_t asInt64;
    };
    // two63 is one above the largest int64_t. A plain cast would usually wrap it to the smallest
    // value, so the range has to be checked before converting.
    const HugeCase hugeCases[] = {
        {"up", std::numeric_limits<int>::max(), std::numeric_limits<int64_t>::max()},
        {"down", std::numeric_limits<int>::min(), std::numeric_limits<int64_t>::min()},
        {"u64", std::numeric_limits<int>::max(), std::numeric_limits<int64_t>::max()},
        {"two63", std::numeric_limits<int>::max(), std::numeric_limits<int64_t>::max()},
    };
    for (const HugeCase& c : hugeCases) {
        EXPECT_EQ(kit::intField(huge, c.key), c.asInt) << c.key;
        EXPECT_EQ(kit::int64Field(huge, c.key), c.asInt64) << c.key;
        // The value readers take the element itself where the field readers take an object and a
        // key. Both must follow the same limits.
        EXPECT_EQ(kit::intValue(huge[c.key]), c.asInt) << c.key;
        EXPECT_EQ(kit::int64Value(huge[c.key]), c.asInt64) << c.key;
    }
    EXPECT_EQ(kit::intValue(Json("7"), -1), -1);
    EXPECT_EQ(kit::intValue(Json(" 7 "), -1, {.numericText = true}), 7);
    EXPECT_DOUBLE_EQ(kit::numField(o, "f"), 2.9);
    EXPECT_DOUBLE_EQ(kit::numField(o, "s", 4.5), 4.5);
    EXPECT_EQ(kit::intField(Json::array({1}), "n", 3), 3) << "a list has no fields";
    EXPECT_TRUE(kit::boolField(o, "b"));
    EXPECT_TRUE(kit::boolField(o, "n", true)) << "a number is no boolean";
    // Read together with the line above: the same 7 gives true with the default true and false
    // without it, so the result is the default and not the number's truth.
    EXPECT_FALSE(kit::boolField(o, "n"));
    EXPECT_EQ(kit::textField(o, "s"), "龙");
    EXPECT_EQ(kit::textField(o, "n", "-"), "-");
    EXPECT_EQ(kit::listField(o, "l"), Json::array({1, 2}));
    // A record is not taken for a list, nor a list for a record. Each reader falls back to an
    // empty value of its own kind, so callers can loop over the result without checking it.
    EXPECT_EQ(kit::listField(o, "r"), Json::array());
    EXPECT_EQ(kit::recordField(o, "r"), (Json{{"a", 1}}));
    EXPECT_EQ(kit::recordField(o, "l"), Json::object());
}

// shownField is for display: numbers and text become text, everything else tested here becomes an
// empty string. isSet asks whether a value was given, so 0 and "" count as set, while false, null
// and an absent key do not.
TEST(WidgetKitFields, ShownValuesAndSetFlags) {
    const Json o = {{"n", 12}, {"f", 2.5}, {"s", "龙"}, {"zero", 0}, {"empty", ""}, {"no", false}, {"nul", nullptr}, {"l", {1}}};
    const std::pair<const char*, const char*> shown[] = {{"n", "12"}, {"f", "2.5"}, {"s", "龙"}, {"no", ""}, {"nul", ""},
                                                         {"l", ""},   {"absent", ""}};
    for (const auto& [key, want] : shown) EXPECT_EQ(kit::shownField(o, key), want) << key;
    const std::pair<const char*, bool> set[] = {{"zero", true}, {"empty", true}, {"n", true}, {"no", false},
                                                {"nul", false}, {"absent", false}};
    for (const auto& [key, want] : set) EXPECT_EQ(kit::isSet(o, key), want) << key;
}

}  // namespace
