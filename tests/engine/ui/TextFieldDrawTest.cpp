/*
 * Checks what a text field paints by recording the calls made to a headless renderer and comparing
 * the filled rectangles with widths measured in the field's own font. The fixture puts one field
 * at (100, 100) with anchor (0, 0), so a mark is expected at x = 100 plus the width of the text
 * before it. A test changes the field's state, calls fills() to draw a frame, and reads the
 * rectangles in draw order.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/ui/TextField.h"

using namespace engine;
using namespace engine::ui;

namespace {

class TextFieldDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TextInput::instance().setImeHook([](bool) {});
        director().setRenderer(&renderer);
        renderer.setRecording(true);
        field = TextField::create("", "", 20);
        field->setContentSize({300, 40});
        field->setAnchorPoint({0, 0});
        field->setPosition(100, 100);
        scene->addChild(field);
    }
    void TearDown() override {
        // The renderer is a member of the fixture, so the director must let go of its address
        // before the fixture is destroyed.
        director().setRenderer(nullptr);
        TextInput::instance().setImeHook(nullptr);
        EngineTest::TearDown();
    }
    // The filled rectangles of the last frame, in world space.
    std::vector<HeadlessRenderer::Call> fills() {
        // A zero step draws a fresh frame without moving the caret's blink along.
        step(0);
        std::vector<HeadlessRenderer::Call> out;
        for (const auto& c : renderer.calls())
            if (c.kind == HeadlessRenderer::Kind::FILL) out.push_back(c);
        return out;
    }
    float prefixWidth(const std::string& text) { return field->getTextBlock().font().measureLine(text); }
    HeadlessRenderer renderer;
    std::shared_ptr<TextField> field;
};

}  // namespace

TEST_F(TextFieldDrawTest, CaretBlinksAtItsCharacterAndOnlyWhileAttached) {
    field->setString("侠客行");
    EXPECT_TRUE(fills().empty()) << "no caret while detached";
    field->attachWithIME();
    field->setCaret(2);
    auto shown = fills();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].bounds.origin.x, 100 + prefixWidth("侠客"), 0.5);
    EXPECT_GT(shown[0].bounds.size.height, 15);
    step(0.5);
    EXPECT_FALSE(field->isCaretShown());
    EXPECT_TRUE(fills().empty()) << "the caret's hidden half";
    step(0.5);
    EXPECT_EQ(fills().size(), 1u);
    field->detachWithIME();
    EXPECT_TRUE(fills().empty());
}

TEST_F(TextFieldDrawTest, SelectionAndCompositionAreMarked) {
    field->setString("abcdef");
    field->attachWithIME();
    field->setCaret(1);
    // With true the other end of the selection stays at 1, so characters 1 to 3 are selected.
    field->setCaret(4, true);
    auto marked = fills();
    ASSERT_GE(marked.size(), 1u);
    // The selection band runs under "bcd".
    EXPECT_NEAR(marked[0].bounds.origin.x, 100 + prefixWidth("a"), 0.5);
    EXPECT_NEAR(marked[0].bounds.size.width, prefixWidth("abcd") - prefixWidth("a"), 0.5);
    EXPECT_LT(marked[0].color.a, 255) << "the text stays readable over it";

    // Password mode measures the bullets that are shown.
    field->setPasswordEnabled(true);
    marked = fills();
    ASSERT_GE(marked.size(), 1u);
    // Three characters are still selected, so the band is three bullets wide.
    EXPECT_NEAR(marked[0].bounds.size.width, prefixWidth("***"), 0.5);
    field->setPasswordEnabled(false);

    // A composition is underlined at the caret, and the caret sits at its cursor.
    field->setCaret(3);
    field->setComposition("xy", 1);
    marked = fills();
    // The plain setCaret(3) dropped the selection, which leaves the underline first and the caret
    // second.
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_NEAR(marked[0].bounds.origin.x, 100 + prefixWidth("abc"), 0.5);
    EXPECT_NEAR(marked[0].bounds.size.width, prefixWidth("xy"), 0.5);
    EXPECT_LT(marked[0].bounds.size.height, 3);
    // Cursor 1 lies after the "x" of "xy", and the field shows "abcxydef".
    EXPECT_NEAR(marked[1].bounds.origin.x, 100 + prefixWidth("abcx"), 0.5);
}

TEST_F(TextFieldDrawTest, TapPutsTheCaretAtTheNearestCharacter) {
    field->setString("abcdef");
    // One unit past the end of "c", so boundary 3 is the nearest.
    const float x = 100 + prefixWidth("abc") + 1;
    director().eventDispatcher().touchBegan(0, {x, 120});
    director().eventDispatcher().touchEnded(0, {x, 120});
    EXPECT_TRUE(field->isAttached());
    EXPECT_EQ(field->getCaret(), 3u);
    TextInput::instance().insertText("Z");
    EXPECT_EQ(field->getString(), "abcZdef");
}
