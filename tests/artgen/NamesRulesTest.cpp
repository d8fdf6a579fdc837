/*
 * Checks how picture names become requests and how requests become looks. expandPattern turns one
 * pattern into file names, readManifest and collectLayouts gather names into a Requests collection
 * while reporting bad input in a separate error list, and lookFor picks kind, state and size for
 * one Request. The tests share no state and can run in any order. Only the layout test touches the
 * disk, in a temporary folder it makes and removes itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Names.h"
#include "Rules.h"

using namespace artgen;

TEST(ArtNames, PatternsExpandRangesAndChoices) {
    struct Case {
        const char* pattern;
        // Compared as a vector, so order counts too; an empty list means the pattern is refused as
        // a whole.
        std::vector<std::string> names;
    };
    // A range keeps the zero padding of its start: {01..03} gives 01, 02, 03, while {9..10} grows
    // from one digit to two. With two groups the left one changes slowest: zs1, zs2, fs1, fs2. An
    // open, reversed, unclosed or stray brace yields nothing rather than a partial list, and so
    // does a range of 20001 names.
    const Case cases[] = {
        {"a.png", {"a.png"}},
        {"click_{01..03}.png", {"click_01.png", "click_02.png", "click_03.png"}},
        {"img_{zs,fs}{1,2}.png", {"img_zs1.png", "img_zs2.png", "img_fs1.png", "img_fs2.png"}},
        {"x{9..10}.png", {"x9.png", "x10.png"}},
        {"bad{1..}.png", {}},
        {"bad{3..1}.png", {}},
        {"bad{1..2.png", {}},
        {"bad}.png", {}},
        {"huge{0..20000}.png", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(expandPattern(c.pattern), c.names) << c.pattern;
}

TEST(ArtNames, ManifestLinesNameFilesFramesAndHints) {
    Requests r;
    std::vector<std::string> errors;
    readManifest("# comment\n"
                 "file frame img_a{1..2}.png text=甲 w=30\n"
                 "frame click_01.png sheet=ui_main\n"
                 "minimap novice 7\n"
                 "img_b.png\n"             // neither file nor frame
                 "file notapicture.txt\n"  // not a picture
                 "file img_c.png broken\n",
                 r, errors);
    // Two names from the {1..2} line plus click_01.png; the comment and minimap lines add neither
    // a request nor an error. Counted before the lookups by name below, so that those cannot
    // change the number.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r["img_a1.png"].file && r["img_a1.png"].frame);
    EXPECT_EQ(r["img_a2.png"].hints.at("text"), "甲");
    EXPECT_FALSE(r["click_01.png"].file);
    EXPECT_EQ(r["click_01.png"].hints.at("sheet"), "ui_main");
    // One error for each of the last three lines: no file or frame word, an extension that is no
    // picture, and a hint without an equals sign.
    EXPECT_EQ(errors.size(), 3u);
    // Bad minimap lines are dropped and the good one is kept: x is not a number and 123456 is out
    // of range.
    EXPECT_EQ(manifestMinimaps("minimap novice 7\nminimap bad x\nminimap big 123456\n"),
              (std::map<std::string, int>{{"novice", 7}}));
}

TEST(ArtNames, LayoutPicturesKeepHowTheyAreAskedForAndTheirSize) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("artgen_layouts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before collectLayouts reads it.
    std::ofstream(dir / "A.json") << R"({"root": {"kind": "Layout", "children": [
        {"kind": "ImageView", "size": [300, 200], "props": {"texture": {"file": "ui/bg.jpg"}}},
        {"kind": "Button", "size": [120, 40], "props": {"normal": {"frame": "btn_x.png"}, "scale9": true}},
        {"kind": "ImageView", "props": {"texture": "img_y.png"}},
        {"kind": "Text", "props": {"text": "not_a_picture.png.txt"}}]}})";
    // Unparsable on purpose: it must cost one error and leave the requests from A.json intact.
    std::ofstream(dir / "B.json") << "{ broken";
    Requests r;
    std::vector<std::string> errors;
    collectLayouts(dir, r, errors);
    // Removed before the first assertion, so a failing ASSERT leaves no folder behind.
    std::filesystem::remove_all(dir);
    // The Text node adds nothing, since its string ends in .txt.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r["ui/bg.jpg"].file && !r["ui/bg.jpg"].frame);
    EXPECT_EQ(r["ui/bg.jpg"].width, 300);
    EXPECT_TRUE(r["btn_x.png"].frame && !r["btn_x.png"].file);
    EXPECT_TRUE(r["btn_x.png"].stretched);
    EXPECT_EQ(r["btn_x.png"].width, 0) << "a stretched picture is drawn at its own size";
    // A texture given as a bare string does not say how it is loaded, so it is asked for both
    // ways.
    EXPECT_TRUE(r["img_y.png"].file && r["img_y.png"].frame);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("B.json"), std::string::npos);
}

TEST(ArtRules, NamesChooseTheLook) {
    struct Case {
        const char* name;
        // nullopt stands for a name that no rule recognises.
        std::optional<Kind> kind;
        State state = State::Normal;
    };
    // Many names hold words of several kinds, and these cases pin which one wins:
    // main_rocker_btn.png is a knob and not a button, set_cbox_bg.png a check box and not a
    // background. State is read apart from kind, so btn_common_pressed.png is a Button that is
    // Pressed, and _sel on a tab also counts as Pressed.
    const Case cases[] = {
        {"uiimage/img_login_bg.jpg", Kind::Background},
        {"btn_common.png", Kind::Button},
        {"main_rocker_slot.png", Kind::Joystick},
        {"main_rocker_btn.png", Kind::JoystickKnob},
        {"btn_common_pressed.png", Kind::Button, State::Pressed},
        {"btn_ok_disabled.png", Kind::Button, State::Disabled},
        {"btn_close.png", Kind::Close},
        {"btn_add.png", Kind::Plus},
        {"btn_dec.png", Kind::Minus},
        {"btn_arrow_left.png", Kind::Arrow},
        {"tab_bag_sel.png", Kind::Tab, State::Pressed},
        {"set_cbox_bg.png", Kind::CheckBox},
        {"set_cbox_cross.png", Kind::CheckMark},
        {"slider_ball.png", Kind::SliderBall},
        {"img_hp_globe.png", Kind::Globe},
        {"uiimage/img_bar_light.png", Kind::BarLight},
        {"img_exp_bar.png", Kind::BarFill},
        {"img_input_bg.png", Kind::TextField},
        {"img_red_dot.png", Kind::RedDot},
        {"img_rednode.png", Kind::RedDot},
        {"img_title_bg.png", Kind::Header},
        {"img_tips_bg.png", Kind::Panel},
        {"img_itemBg.png", Kind::Slot},
        {"picicon/1234.png", Kind::ItemIcon},
        {"skill/skill101.png", Kind::SkillIcon},
        {"createrole/img_fs2.png", Kind::Portrait},
        {"miniavatar/cloth/1001.png", Kind::Portrait},
        {"miniavatar/weapon/1010.png", Kind::DollWeapon},
        {"icon-zhuans01.png", Kind::SkillIcon},
        {"uiimage/img_area_selected.png", Kind::Highlight},
        {"img_loading.png", Kind::Spinner},
        {"pic/img_hong.png", Kind::Dot},
        {"picicon/null.png", Kind::Blank},
        {"img_skillmask.png", Kind::Shade},
        {"n_img_z.png", Kind::Arrow},
        {"n_img_y.png", Kind::Arrow},
        {"uiimage/btn_default_pressed.png", Kind::Button, State::Pressed},
        {"img_qwertyuiop.png", std::nullopt},
    };
    for (const auto& c : cases) {
        // Only the name is set, so the look, including its positive width, comes from the name
        // rules alone.
        Request r;
        r.name = c.name;
        auto look = lookFor(r);
        // Must be an ASSERT: past it, a look that exists guarantees that c.kind can be
        // dereferenced too.
        ASSERT_EQ(look.has_value(), c.kind.has_value()) << c.name;
        if (!look) continue;
        EXPECT_EQ(look->kind, *c.kind) << c.name;
        EXPECT_EQ(look->state, c.state) << c.name;
        EXPECT_GT(look->width, 0) << c.name;
    }
}

TEST(ArtRules, SizesHintsAndItemClasses) {
    Request r;
    r.name = "uiimage/img_loading_bg.jpg";
    r.width = 1334, r.height = 750;
    auto bg = lookFor(r);
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->width, 1334);
    EXPECT_EQ(bg->height, 750);

    Request icon;
    icon.name = "picicon/7.png";
    // Hints arrive as text; the quality 4 and the width are parsed from it, and 99999 is cut to
    // 2048.
    icon.hints = {{"item", "potion"}, {"quality", "4"}, {"w", "99999"}};
    auto l = lookFor(icon);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->item, ItemClass::Potion);
    EXPECT_EQ(l->quality, 4);
    EXPECT_EQ(l->width, 2048) << "sizes are bounded";
    // Gold's icon is a coin pile, not an item of the class its number would give.
    Request gold;
    gold.name = "picicon/61.png";
    gold.hints = {{"item", "gold"}};
    auto g = lookFor(gold);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->kind, Kind::CoinPile);

    // The doll's figure comes without the weapon in hand; its weapon is a picture of the same size
    // that stacks over it.
    Request cloth, weapon;
    cloth.name = "miniavatar/cloth/1001.png";
    weapon.name = "miniavatar/weapon/6010.png";
    auto c = lookFor(cloth), w = lookFor(weapon);
    ASSERT_TRUE(c && w);
    EXPECT_TRUE(c->bare);
    EXPECT_EQ(c->gender, 2);
    // 6010 is 1010 + 5000, hence gender 2, the same as the cloth above.
    EXPECT_EQ(w->gender, 2) << "female weapons are 5000 above the male ones";
    EXPECT_EQ(std::pair(c->width, c->height), std::pair(w->width, w->height));

    // Folder and extension are dropped, and words split at underscores, before a capital that
    // follows a small letter, and before digits. All come out in lower case, and a run of capitals
    // such as OK stays one word.
    EXPECT_EQ(nameWords("ui/img_itemBg2.png"), (std::vector<std::string>{"img", "item", "bg", "2"}));
    EXPECT_EQ(nameWords("btn_OK.png"), (std::vector<std::string>{"btn", "ok"}));
}

// A picture the manifest only gives a word reads level on a banner (a corner tag turns its word on
// end and cut long words off).
TEST(ArtRules, PicturesGivenOnlyAWordAreLevelBanners) {
    // The element type is deduced from the first entry alone, so that one has to spell out
    // std::pair.
    for (const auto& [name, word] : {std::pair{"img_guild_act_icon2.png", "敬请期待"}, {"img_kqjjd1.png", "第一天"}}) {
        Request r;
        r.name = name;
        r.hints["text"] = word;
        auto look = lookFor(r);
        ASSERT_TRUE(look) << name;
        EXPECT_EQ(look->kind, Kind::Banner) << name;
        EXPECT_EQ(look->text, word) << name;
    }
}
