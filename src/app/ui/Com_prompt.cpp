/*
 * Shows one modal message box at a time, with its widgets and callbacks in a single state shared
 * by the static methods. alert calls init, which drops the old box and builds a new one with
 * shade, text and button listeners; alert then stores the callbacks, places the box and sizes the
 * text. A button goes to tapped, which runs the matching callback and takes the box away.
 */
#include "app/ui/Com_prompt.h"

#include <algorithm>

#include "app/ui/KitSound.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr const char* kScreen = "Com_prompt";
struct PromptState {

    WidgetPtr box;
    // Weak, because the scroll view owns the text: once the box is gone, message returns null.
    std::weak_ptr<RichText> text;
    Com_prompt::Callback ok, cancel;
};
PromptState& state() {
    static PromptState s;
    return s;
}
}  // namespace

Widget* Com_prompt::box() { return state().box.get(); }
RichText* Com_prompt::message() { return state().text.lock().get(); }

bool Com_prompt::init() {
    auto& s = state();
    // The old box and callbacks go before the layout is loaded, so a failed load leaves no box at
    // all.
    if (s.box && s.box->getParent()) s.box->removeFromParent();
    s.box.reset();
    s.text.reset();
    s.ok = nullptr;
    s.cancel = nullptr;
    WidgetPtr box = layout::LoadWidget("uilayout/UI_prompt.csb");
    if (!box) return false;
    box->setAnchorPoint({0.5f, 0.5f});
    // The shade takes every touch outside the box.
    Size vis = director().getVisibleSize();
    auto shade = Layout::create();
    shade->setContentSize(vis);
    shade->setBackgroundColorType(Layout::BackgroundColorType::SOLID);
    shade->setBackgroundColor({0, 0, 0});
    shade->setBackgroundColorOpacity(120);
    shade->setAnchorPoint({0.5f, 0.5f});
    // The shade is as large as the visible area and centred on the box, so it covers the screen
    // when the box stands in the middle. Its low order keeps it behind the box's content.
    shade->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    shade->setTouchEnabled(true);
    shade->setSwallowTouches(true);
    box->addChild(shade, -101);

    auto* cancel = kit::find(box.get(), kScreen, "btn_cancel");
    auto* ok = kit::find(box.get(), kScreen, "btn_ok");
    auto* scroll = kit::find<ScrollView>(box.get(), kScreen, "scroll_txt");
    if (scroll) {
        auto text = RichText::create();
        text->setBoxSize({370, 0});
        text->setFontSize(19);
        text->setFontColor({0xFA, 0xE9, 0xC4});
        text->setAnchorPoint({0, 1});
        scroll->addChild(text);
        s.text = text;
    }
    if (ok) ok->addClickEventListener([](Widget*) { tapped(true); });
    if (cancel) cancel->addClickEventListener([](Widget*) { tapped(false); });
    s.box = box;
    return true;
}

void Com_prompt::tapped(bool ok) {
    kit::playClickSound();
    // Copied first: the callback may open a new alert, which replaces the stored ones.
    Callback cb = ok ? state().ok : state().cancel;
    // A strong reference keeps the tapped box alive while its callback runs, and lets the code
    // below see whether a new box took its place.
    WidgetPtr keep = state().box;
    if (cb) cb();
    // A callback that put up a new box keeps it; only the tapped box goes.
    if (state().box == keep) dispose();
    else if (keep && keep->getParent()) keep->removeFromParent();
}

void Com_prompt::alert(Node* parent, const std::string& message, Callback ok, Callback cancel) {
    if (!parent) return;
    if (!init()) return;
    auto& s = state();
    Size vis = director().getVisibleSize();
    parent->addChild(s.box, 9999);
    s.box->setPosition(vis.width / 2, vis.height / 2);
    // Stored only after init, which clears both callbacks.
    s.ok = std::move(ok);
    s.cancel = std::move(cancel);
    auto text = s.text.lock();
    auto* scroll = kit::find<ScrollView>(s.box.get(), kScreen, "scroll_txt");
    if (!text || !scroll) return;
    text->setString("      " + message);
    text->formatText();
    Size view = scroll->getContentSize();
    // The scrolled area is at least as tall as the view. With a view of 200, a text of 80 gives
    // 200 and hangs from y 170; a text of 500 gives 500 and hangs from 470.
    float innerH = std::max(view.height, text->getRealHeight());
    scroll->setInnerContainerSize({scroll->getInnerContainerSize().width, innerH});
    // The text hangs from its top-left corner, 30 points below the top of the scrolled area.
    text->setAnchorPoint({0, 1});
    text->setPosition(10, std::max(view.height, innerH) - 30);
}

void Com_prompt::dispose() {
    auto& s = state();
    if (s.box && s.box->getParent()) s.box->removeFromParent();
}

void Com_prompt::forget() {
    dispose();
    auto& s = state();
    s.box.reset();
    s.text.reset();
    s.ok = nullptr;
    s.cancel = nullptr;
}
