/*
 * Loads widget trees from JSON layouts and checks them through the widgets' own getters, from file
 * lookup through parsing to building. Most tests go through LoadWidget with a request name
 * resolved along the search paths; the two range tests need no file and hand text to parseLayout,
 * then its result to buildWidget. The search paths outlive a test, so the fixture saves and
 * restores them, and tests that write their own files add a temporary directory before the first
 * load. A captured log shows the one message a failed load leaves.
 */
#include <gtest/gtest.h>

#include "engine/richtext/Markup.h"
#include <unistd.h>

#include <filesystem>

#include "engine/EngineFixture.h"
#include "engine/display/FontSize.h"
#include "engine/layout/LayoutDesc.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/richtext/Markup.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/Files.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using engine::layout::LoadWidget;
using engine::layout::kDefaultButtonNormal;

namespace {

// Puts the test data folder on the search paths for each test and restores the list afterwards, so
// a directory added by one test can't resolve names in the next.
class LoaderTest : public EngineTest {
protected:
    // The base set-up goes first, so the list is saved as that leaves it. Saving comes before
    // adding, or TearDown would bring the test folder back too.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = platform::fileUtils().searchPaths();
        // A relative path: the tests have to run from the directory that holds tests/.
        platform::fileUtils().addSearchPath("tests/data/", true);
    }
    // Putting back the whole list also drops directories that a test added itself, which is why
    // the tests below don't remove theirs.
    void TearDown() override {
        platform::fileUtils().setSearchPaths(saved_);
        EngineTest::TearDown();
    }
    std::vector<std::string> saved_;
};

}  // namespace

// A .csb ending is swapped for .json and a bare name gains it. Only the tail of the path is
// compared, as what precedes it depends on the search path. A name without a file gives an empty
// string.
TEST_F(LoaderTest, RequestNamesMapToJsonFiles) {
    EXPECT_NE(layout::layoutFileFor("uilayout/test_valid.csb").find("tests/data/uilayout/test_valid.json"),
              std::string::npos);
    EXPECT_NE(layout::layoutFileFor("uilayout/test_valid").find("test_valid.json"), std::string::npos);
    EXPECT_EQ(layout::layoutFileFor("uilayout/none_such.csb"), "");
}

// The expected values mirror tests/data/uilayout/test_valid.json, so a change there has to be
// matched here. The capture starts before the first load because the loop at the end scans
// everything logged since.
TEST_F(LoaderTest, ValidFileBuildsTheTree) {
    platform::LogCapture log;
    WidgetPtr root = LoadWidget("uilayout/test_valid.csb");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "UI_test");
    EXPECT_EQ(root->getDescription(), "Layout");
    EXPECT_EQ(root->getContentSize(), Size(480, 320));

    // The cast doubles as a check of the kind: a child of another class gives null, and the ASSERT
    // stops the test before the pointer is used.
    auto* btn = dynamic_cast<Button*>(root->getChildWidgetByName("btn_ok"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->getTag(), 5);
    EXPECT_EQ(btn->getTitleText(), "确定");
    EXPECT_EQ(btn->getPosition(), Vec2(400, 40));
    EXPECT_EQ(btn->getContentSize(), Size(120, 48)) << "the given size wins over the picture's";
    EXPECT_TRUE(btn->isScale9Enabled());
    EXPECT_EQ(btn->getNormalPicture().type(), TextureResType::PLIST);
    EXPECT_TRUE(btn->getNormalPicture().isPlaceholder()) << "missing art is a placeholder";
    EXPECT_TRUE(btn->isTouchEnabled());

    auto* title = dynamic_cast<Text*>(Widget::seekWidgetByName(root.get(), "txt_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "标题");
    EXPECT_EQ(title->getTextColor(), Color3B(0xFF, 0xCC, 0));
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0, 1));
    // Just a lower bound, since the measured width depends on the font.
    EXPECT_GT(title->getContentSize().width, 0) << "a text takes its measured size";

    auto* img = dynamic_cast<ImageView*>(root->getChildWidgetByName("img_icon"));
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(img->isVisible());
    EXPECT_TRUE(img->isGrey());
    EXPECT_EQ(img->getPicture().type(), TextureResType::LOCAL);

    auto* list = dynamic_cast<ListView*>(root->getChildWidgetByName("list_items"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemCount(), 2u);
    EXPECT_EQ(list->getItemsMargin(), 4);
    EXPECT_FALSE(list->isBounceEnabled());
    // Compares pointers: the lookup by path has to reach the very widget found by name, not a
    // second one like it.
    EXPECT_EQ(Widget::seekWidgetByPath(root.get(), "list_items"), list);
    EXPECT_NE(Widget::seekWidgetByName(root.get(), "txt_row"), nullptr);

    auto* pages = dynamic_cast<PageView*>(root->getChildWidgetByName("page_view"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getPageCount(), 2u);
    // Pages count from zero, so index 1 is the second page, page_2.
    EXPECT_EQ(pages->getPage(1)->getName(), "page_2");

    auto* field = dynamic_cast<TextField*>(root->getChildWidgetByName("input_name"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "输入名字");
    EXPECT_EQ(field->getMaxLength(), 6);
    EXPECT_TRUE(dynamic_cast<CheckBox*>(root->getChildWidgetByName("chk"))->isSelected());
    auto* bar = dynamic_cast<LoadingBar*>(root->getChildWidgetByName("bar"));
    EXPECT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);
    EXPECT_EQ(dynamic_cast<Slider*>(root->getChildWidgetByName("slider"))->getPercent(), 25);
    auto* rich = dynamic_cast<RichText*>(root->getChildWidgetByName("rich"));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->getElements().size(), 2u);
    EXPECT_GT(rich->getRealWidth(), 0);
    auto* scroll = dynamic_cast<ScrollView*>(root->getChildWidgetByName("scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(100, 400));
    EXPECT_EQ(Widget::seekWidgetByName(root.get(), "deep")->getLocalZOrder(), 2);

    // Each call builds a fresh tree.
    WidgetPtr again = LoadWidget("uilayout/test_valid.csb");
    ASSERT_TRUE(again);
    // The first tree is still held by root, so different addresses prove different objects. Had it
    // been freed, its address could have been handed out again.
    EXPECT_NE(again.get(), root.get());
    EXPECT_NE(again->getChildWidgetByName("btn_ok"), btn);
    // Fails only on lines that contain "layout", so messages about other matters during the build
    // don't break the test.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("layout"), std::string::npos) << line;
}

// Covers a value of the wrong type, text that isn't JSON and a name without a file. The message
// repeats the request as the caller gave it, .csb ending included, rather than the path of the
// JSON file.
TEST_F(LoaderTest, MalformedAndMissingFilesGiveOneLineAndNoTree) {
    struct Case {
        const char* request;
        const char* line;
    };
    const Case cases[] = {
        {"uilayout/test_malformed.csb", "layout uilayout/test_malformed.csb: root.children[0].name: must be a string"},
        {"uilayout/test_truncated.csb", "layout uilayout/test_truncated.csb: not valid JSON"},
        {"uilayout/UI_none_such.csb", "layout uilayout/UI_none_such.csb: no such layout file"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so the count covers that request alone.
        platform::LogCapture log;
        EXPECT_EQ(LoadWidget(c.request), nullptr) << c.request;
        ASSERT_EQ(log.lines().size(), 1u) << c.request;
        EXPECT_EQ(log.lines()[0], c.line);
    }
}

// Checks just that three named widgets exist, so the sample may be restyled freely as long as it
// keeps those names.
TEST_F(LoaderTest, SampleLayoutsOfTheResourceFolderLoad) {
    platform::fileUtils().addSearchPath("res/", true);
    platform::LogCapture log;
    WidgetPtr demo = LoadWidget("uilayout/UI_widgets_demo.csb");
    ASSERT_TRUE(demo);
    EXPECT_NE(Widget::seekWidgetByName(demo.get(), "btn_ok"), nullptr);
    EXPECT_NE(Widget::seekWidgetByName(demo.get(), "list_items"), nullptr);
    EXPECT_NE(Widget::seekWidgetByName(demo.get(), "rich_notice"), nullptr);
}

// The skin is chosen for the button as a whole, not state by state: "bare" names no picture and
// gets the default, while "own" names a pressed one and its normal picture stays empty.
TEST_F(LoaderTest, AButtonWithoutPicturesWearsTheHouseSkin) {
    // The process id keeps two runs on one machine apart, and the prefix differs from that of the
    // changing-file test.
    std::string dir = std::filesystem::temp_directory_path().string() + "/loader_skin_" + std::to_string(::getpid()) + "/";
    // Added before anything is on disk. The write below has to create the folders on the way to
    // the file, as nothing else here does.
    platform::fileUtils().addSearchPath(dir, true);
    ASSERT_TRUE(platform::writeFile(dir + "uilayout/UI_skin.json", R"({"root": {"kind": "Layout", "children": [
        {"kind": "Button", "name": "bare", "size": [200, 60], "props": {"title": "进入"}},
        {"kind": "Button", "name": "own", "props": {"pressed": {"file": "uiimage/mine.png"}}}]}})"));
    WidgetPtr root = LoadWidget("uilayout/UI_skin.csb");
    ASSERT_TRUE(root);
    auto* bare = dynamic_cast<Button*>(root->getChildWidgetByName("bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getNormalPicture().name(), kDefaultButtonNormal);
    EXPECT_EQ(bare->getNormalPicture().type(), TextureResType::LOCAL);
    EXPECT_TRUE(bare->isScale9Enabled());
    EXPECT_EQ(bare->getContentSize(), Size(200, 60)) << "the skin stretches to the button";
    auto* own = dynamic_cast<Button*>(root->getChildWidgetByName("own"));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->getNormalPicture().name().empty()) << "a button naming any picture keeps its own";
    std::filesystem::remove_all(dir);
}

TEST_F(LoaderTest, AChangedFileIsReadAgain) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/loader_" + std::to_string(::getpid()) + "/";
    platform::fileUtils().addSearchPath(dir, true);
    const std::string file = dir + "uilayout/UI_changing.json";
    ASSERT_TRUE(platform::writeFile(file, R"({"root": {"kind": "Layout", "name": "one"}})"));
    WidgetPtr first = LoadWidget("uilayout/UI_changing.csb");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getName(), "one");
    // The new name is longer as well as different, so the file's size changes even if both writes
    // share one timestamp.
    ASSERT_TRUE(platform::writeFile(file, R"({"root": {"kind": "Layout", "name": "second"}})"));
    WidgetPtr second = LoadWidget("uilayout/UI_changing.csb");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getName(), "second");
    // Broken on disk now: the old description is not used.
    ASSERT_TRUE(platform::writeFile(file, R"({"root": )"));
    // Captured only now, so the count covers the broken load and not the two before it.
    platform::LogCapture log;
    EXPECT_EQ(LoadWidget("uilayout/UI_changing.csb"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    std::filesystem::remove_all(dir);
}

// Font sizes of any value in a layout build labels, buttons and text fields whose sizes stay
// within what the rasteriser takes.
// Outline widths of any value: rounded and kept within the markup's bound.
TEST_F(LoaderTest, OutlineSizesOfAnyValueStayInRange) {
    // 2.4 rounds to 2, and anything below zero ends at 0. 12147483648 exceeds a 32-bit int and
    // 1e308 exceeds a float, so the bound has to be applied before the value is narrowed.
    const std::pair<const char*, int> cases[] = {
        {"2.4", 2}, {"12147483648", int(engine::richtext::kMaxOutlineSize)}, {"1e308", int(engine::richtext::kMaxOutlineSize)},
        {"-3", 0}, {"0", 0},
    };
    for (const auto& [value, want] : cases) {
        SCOPED_TRACE(value);
        // The value is spliced in as text, so the parser meets the number exactly as written in
        // the table.
        const std::string text = R"({"version": 1, "root": {"kind": "Layout", "name": "root", "children": [
            {"kind": "Text", "name": "t", "props": {"text": "a", "outlineColor": "#FF0000", "outlineSize": )" +
                                 std::string(value) + R"(}}]}})";
        auto desc = engine::layout::parseLayout(text, "outlines.json");
        ASSERT_TRUE(desc);
        auto root = engine::layout::buildWidget(*desc);
        ASSERT_TRUE(root);
        EXPECT_EQ(dynamic_cast<Text*>(root->getChildByName("t"))->getOutlineSize(), want);
    }
}

TEST_F(LoaderTest, FontSizesOfAnyValueStayInRange) {
    // The lower bound is 1 here, not 0 as for outlines, so -3 and 0 both give 1. 24.4 rounds to
    // 24, and the two huge values stop at kMaxFontSize.
    const std::pair<const char*, float> cases[] = {
        {"24.4", 24}, {"214748364800", float(kMaxFontSize)}, {"1e308", float(kMaxFontSize)}, {"-3", 1}, {"0", 1},
    };
    for (const auto& [value, want] : cases) {
        SCOPED_TRACE(value);
        const std::string v = value;
        // One value goes to three kinds because the property differs: Button reads titleFontSize,
        // Text and TextField read fontSize.
        const std::string text = R"({"version": 1, "root": {"kind": "Layout", "name": "root", "children": [
            {"kind": "Text", "name": "t", "props": {"text": "a", "fontSize": )" + v + R"(}},
            {"kind": "Button", "name": "b", "props": {"title": "a", "titleFontSize": )" + v + R"(}},
            {"kind": "TextField", "name": "f", "props": {"text": "a", "fontSize": )" + v + R"(}}]}})";
        auto desc = engine::layout::parseLayout(text, "sizes.json");
        ASSERT_TRUE(desc);
        auto root = engine::layout::buildWidget(*desc);
        ASSERT_TRUE(root);
        EXPECT_EQ(dynamic_cast<Text*>(root->getChildByName("t"))->getFontSize(), want);
        EXPECT_EQ(dynamic_cast<Button*>(root->getChildByName("b"))->getTitleFontSize(), want);
        EXPECT_EQ(dynamic_cast<TextField*>(root->getChildByName("f"))->getFontSize(), want);
    }
}
