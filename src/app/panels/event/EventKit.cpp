/*
 * Gives the event pages their shared base class and small widget helpers. EventPage lets GiftPage
 * build the layout, then hides the controls its subclass names. The free functions forward to the
 * battle helpers, the current layer manager or the red dot service, and the last two are skipped
 * when absent.
 */
#include "app/panels/event/EventKit.h"

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

namespace event {

platform::Json listOf(const platform::Json& d, const char* key) {
    return d.is_object() && d.contains(key) && d[key].is_array() ? d[key] : platform::Json::array();
}

engine::NodePtr EventPage::init(const PanelEvent& event) {
    engine::NodePtr w = GiftPage::init(event);
    if (!w) return w;
    const kit::Controls ctl(w.get(), panelName());
    // The names come from the subclass; one the layout lacks is passed over.
    for (const char* n : hiddenAtBuild())
        if (auto* c = ctl.get(n)) c->setVisible(false);
    return w;
}

void EventPage::showRules(const platform::Json& d) const {
    showEnd(d);
    setText("txt_rule", activity::str(d, "desp"));
}

void setText(engine::Node* w, const std::string& text, std::optional<uint32_t> colour) {
    battle::setText(w, text);
    // Without a colour the text keeps its present one, so a reused control may still show an
    // earlier call's colour.
    if (auto* t = dynamic_cast<engine::ui::Text*>(w); t && colour) t->setTextColor(rgb(*colour));
}

void redDot(engine::Node* control, bool on, engine::Vec2 offset) {
    services::RedDots* dots = screen::ctx().redDots();
    if (!control || !dots) return;
    engine::NodeRef ref(control);
    // Removing first keeps repeated calls from stacking dots.
    dots->removeRedNodeFrom(ref);
    if (on) dots->addRedNodeTo(ref, "img_rednode.png", {0.98f, 0.93f}, offset);
}

void openWith(const std::string& screen, const platform::Json& args) {
    if (LayerManager* lm = LayerManager::current()) lm->open(screen, PanelEvent(args));
}

void figure(engine::Node* holder, const platform::Json& look) { battle::showLook(holder, look, true); }

void onTap(engine::Node* control, std::function<void()> fn) { battle::onTap(control, std::move(fn)); }

void chanceBadge(engine::Node* cell) {
    // The badge's own name marks a cell that already has one, so a reused cell gets no second
    // badge.
    if (!cell || cell->getChildByName("img_youjilv")) return;
    auto badge = engine::ui::ImageView::create("incrementalpic/img_youjilv.png");
    badge->setName("img_youjilv");
    badge->setScale(0.7f);
    badge->setPosition({34, 40});
    cell->addChild(badge, 5);
}

}  // namespace event
