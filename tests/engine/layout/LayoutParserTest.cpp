/*
 * Feeds layout text to parseLayout and checks the description it returns or the console line it
 * writes on refusal. No widget is built, so a failure here points at the reader and not at the
 * building step. Each parse runs under its own log capture, because silence on success is as much
 * a part of the contract as the single line on refusal. The inputs go from a full document through
 * single mistakes and deep nesting to random damage.
 */
#include <gtest/gtest.h>

#include "engine/layout/LayoutDesc.h"
#include "platform/Files.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::layout;

// Common keys end up in fields of the description, while those of one kind stay as JSON under
// props and are decoded on demand, as textureFrom does. Several fields are optional, so that an
// absent key can be told from a given one.
TEST(LayoutParser, ReadsCommonAndKindProperties) {
    const char* text = R"({
      "version": 1,
      "root": {
        "kind": "Layout", "name": "root", "size": [400, 300],
        "props": {"backgroundColor": "#102030", "clipping": true},
        "children": [
          {"kind": "Button", "name": "btn_ok", "tag": 7, "position": [10.5, 20],
           "anchor": [0.5, 0.5], "size": [120, 40], "scale": [2, 3], "rotation": 45,
           "visible": false, "opacity": 128, "color": "#FF8000", "zOrder": 3,
           "touchEnabled": true, "enabled": false, "bright": false,
           "props": {"title": "确定", "normal": {"frame": "btn_n.png"},
                     "pressed": {"file": "ui/btn_p.png"}, "disabled": "btn_d.png"}},
          {"kind": "Text", "name": "txt", "scale": 0.5,
           "props": {"text": "你好", "hAlign": "center", "area": [100, 0]}}
        ]
      }
    })";
    platform::LogCapture log;
    auto d = parseLayout(text, "t.json");
    // Shows the parser's own line on failure; the empty check keeps the message from indexing an
    // empty list.
    ASSERT_TRUE(d) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(d->kind, "Layout");
    // The root counts too: Layout, Button and Text make 3.
    EXPECT_EQ(d->countWidgets(), 3u);
    EXPECT_FALSE(d->anchor);
    EXPECT_EQ(*d->size, Size(400, 300));
    const auto& b = d->children[0];
    EXPECT_EQ(b.name, "btn_ok");
    EXPECT_EQ(*b.tag, 7);
    // 10.5 and 0.5 are exact in binary, so comparing floats for equality works here.
    EXPECT_EQ(b.position, Vec2(10.5f, 20));
    EXPECT_EQ(*b.anchor, Vec2(0.5f, 0.5f));
    EXPECT_EQ(b.scaleX, 2);
    EXPECT_EQ(b.scaleY, 3);
    EXPECT_EQ(b.rotation, 45);
    EXPECT_FALSE(b.visible);
    EXPECT_EQ(b.opacity, 128);
    EXPECT_EQ(b.color, Color3B(255, 128, 0));
    EXPECT_EQ(b.zOrder, 3);
    EXPECT_EQ(*b.touchEnabled, true);
    // The value inside is compared, since an optional that holds false still tests true itself.
    EXPECT_EQ(*b.enabled, false);
    EXPECT_EQ(*b.bright, false);
    // An object tells by its key where the picture comes from; a bare string leaves that open and
    // gives Any. The outer parentheses are needed, or the comma inside the braces would split the
    // macro's arguments.
    EXPECT_EQ(textureFrom(b.props["normal"]), (TextureRef{TextureRef::Source::Frame, "btn_n.png"}));
    EXPECT_EQ(textureFrom(b.props["pressed"]), (TextureRef{TextureRef::Source::File, "ui/btn_p.png"}));
    EXPECT_EQ(textureFrom(b.props["disabled"]), (TextureRef{TextureRef::Source::Any, "btn_d.png"}));
    // A single number for scale sets both axes.
    EXPECT_EQ(d->children[1].scaleX, 0.5f);
    EXPECT_EQ(d->children[1].scaleY, 0.5f);
}

// Each expected text is a fragment naming the cause or the place, so the wording around it may
// change. Places are paths from the root, with a named child given by its name, as in
// root/t.props.fontSize.
TEST(LayoutParser, RefusesBadDocumentsWithOneLine) {
    struct Case {
        const char* text;
        const char* line;  // part of the console line
    };
    // The misspelt "posiiton" is the case itself: unknown keys are refused, not skipped. A tag
    // fails at 1.5 for not being whole and at 1e12 for exceeding 32 bits.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "must be an object"},
        {R"({"root": 3})", "root: a widget must be an object"},
        {R"({"version": 2, "root": {"kind": "Layout"}})", "version"},
        {R"({"root": {"name": "x"}})", "no \"kind\""},
        {R"({"root": {"kind": "Gadget"}})", "unknown kind \"Gadget\""},
        {R"({"root": {"kind": "Layout", "posiiton": [1, 2]}})", "unknown key \"posiiton\""},
        {R"({"root": {"kind": "Layout", "size": [1]}})", "root.size"},
        {R"({"root": {"kind": "Layout", "size": [-1, 3]}})", "root.size"},
        {R"({"root": {"kind": "Layout", "opacity": 300}})", "root.opacity"},
        {R"({"root": {"kind": "Layout", "tag": 1.5}})", "root.tag"},
        {R"({"root": {"kind": "Layout", "tag": 1e12}})", "root.tag"},
        {R"({"root": {"kind": "Layout", "color": "red"}})", "root.color"},
        {R"({"root": {"kind": "Layout", "props": {"title": "x"}}})", "no property \"title\" for Layout"},
        {R"({"root": {"kind": "Button", "props": {"normal": {"frame": 3}}}})", "root.props.normal"},
        {R"({"root": {"kind": "ListView", "props": {"gravity": "middle"}}})", "root.props.gravity"},
        {R"({"root": {"kind": "Layout", "children": [{"kind": "Text", "name": "t", "props": {"fontSize": "big"}}]}})",
         "root/t.props.fontSize"},
        {R"({"root": {"kind": "Layout", "children": {}}})", "root.children"},
    };
    for (const auto& c : cases) {
        platform::LogCapture log;
        EXPECT_FALSE(parseLayout(c.text, "bad.json")) << c.text;
        // Guards lines()[0] below, and also fails if one mistake is reported twice.
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].find("layout bad.json"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.line), std::string::npos) << log.lines()[0];
    }
}

// 200 Layouts wrap a last one, 201 widgets deep; with an object and an array per level, the
// brackets nest 1 + 2 x 200 + 1 = 402 deep. The text is closed properly, so depth is the only
// reason to refuse it.
TEST(LayoutParser, DeepNestingIsRefusedNotOverflowed) {
    std::string text = R"({"root": )";
    for (int i = 0; i < 200; ++i) text += R"({"kind": "Layout", "children": [)";
    text += R"({"kind": "Layout"})";
    for (int i = 0; i < 200; ++i) text += "]}";
    text += "}";
    platform::LogCapture log;
    EXPECT_FALSE(parseLayout(text, "deep.json"));
    EXPECT_TRUE(log.contains("nested too deep"));
}

// Damaged layout files (bytes dropped or changed anywhere): either a description or exactly one
// console line, never a crash.
TEST(LayoutParser, DamagedDocumentsNeverCrash) {
    auto text = platform::readFile("tests/data/uilayout/test_valid.json");
    ASSERT_TRUE(text);
    // A fixed seed with unsigned arithmetic, which wraps by definition, repeats the same damage on
    // each run.
    uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const char replacements[] = {'{', '}', '[', ']', '"', ',', ':', '0', '-', 'x', ' '};
    for (int round = 0; round < 400; ++round) {
        std::string damaged = *text;
        for (int k = 0, n = 1 + int(next() % 4); k < n; ++k) {
            // An edit erases at most 8 bytes and a round has at most 4 edits, so no more than 32
            // go. The file is far longer, which keeps this modulus above zero.
            size_t at = next() % damaged.size();
            if (next() % 2) damaged.erase(at, 1 + next() % 8);
            else damaged[at] = replacements[next() % sizeof(replacements)];
        }
        platform::LogCapture log;
        auto d = parseLayout(damaged, "damaged.json");
        // Damage may leave a valid layout, for instance when it hits a letter inside a name, so
        // being accepted is no failure.
        if (d) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(log.lines().size(), 1u) << damaged;
        }
    }
}
