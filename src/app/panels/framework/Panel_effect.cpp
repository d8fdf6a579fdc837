// The effect panel: result effects over the screen, closed when the last one ends, when the
// screen behind it closes, or 5 s after its last request.
#include "app/manager/EffectManager.h"
#include "app/manager/LayerManager.h"
#include "app/manager/Panel.h"
#include "engine/Director.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Widget.h"

// Each request with an effectId becomes a sprite and a row in effEvents_, and start() gives the
// effect player two callbacks that report its start and end. effNum_ counts effects that have
// started and not yet ended.
class Panel_effect : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        auto w = engine::ui::Widget::create();
        w->setContentSize(engine::director().getVisibleSize());
        effNum_ = 0;
        effEvents_.clear();
        return w;
    }
    void onOpen(const PanelEvent&) override {
        listeners().addEventListener("EVENT_PANEL_CLOSED", [this](Event&) {
            // One running effect whose row sets noNeedPanel is enough to keep the panel open when
            // a screen closes.
            for (auto& r : effEvents_)
                if (r.second.value("noNeedPanel", false)) return;
            auto* m = manager();
            if (m && !m->hasOpenedAndVisiblePanels(2) && !m->hasOpenedAndVisiblePanels(3)) m->close(panelName(), true);
        });
    }
    void onUpdate(const PanelEvent& event) override {
        auto* w = getWidget();
        if (!w) return;
        if (event.has("effectId")) start(event.data);
        // Each request starts the 5 s safety close afresh.
        if (safety_) engine::director().scheduler().cancel(safety_);
        LayerManager* m = manager();
        const std::string key = panelName();
        // Captures the manager and the key rather than this, so the timer does not touch the panel
        // object.
        safety_ = engine::director().scheduler().scheduleOnce([m, key] { m->close(key, true); }, 5.0, w);
    }

private:
    void start(const platform::Json& row) {
        auto* w = getWidget();
        auto* effects = EffectManager::current();
        const int id = ++seq_;
        effEvents_[id] = row;
        auto sprite = engine::Sprite::create();
        const auto size = engine::director().getVisibleSize();
        engine::Vec2 p{size.width / 2, size.height / 2};
        // The offset counts from the middle of the screen: on 800 by 600, [10, -20] puts the
        // sprite at 410, 280.
        if (row.contains("offset") && row["offset"].is_array())
            p = p + engine::Vec2{row["offset"][0].get<float>(), row["offset"][1].get<float>()};
        sprite->setPosition(p);
        if (row.contains("anchor") && row["anchor"].is_array())
            sprite->setAnchorPoint({row["anchor"][0].get<float>(), row["anchor"][1].get<float>()});
        if (row.contains("scaleX") && row["scaleX"].is_number()) sprite->setScaleX(row["scaleX"].get<float>());
        w->addChild(sprite);
        // Weak references, because the player may call back after the sprite or the panel's widget
        // has gone. Both callbacks test wref before they touch this.
        engine::NodeRef sref(sprite);
        engine::NodeRef wref(w);
        LayerManager* m = manager();
        const std::string key = panelName();
        auto started = std::make_shared<bool>(false);
        // The shared flag lets a repeated start call count only once.
        auto onStart = [this, wref, started] {
            if (*started || !wref) return;
            *started = true;
            ++effNum_;
        };
        auto ended = std::make_shared<bool>(false);
        auto onEnd = [this, wref, sref, id, m, key, ended, started] {
            if (*ended || !wref) return;
            *ended = true;
            if (auto s = sref.lock()) s->removeFromParent();
            // Only an effect that was counted is taken off, so one that fails before starting
            // can't push the count below zero and close the panel under the others.
            if (*started) --effNum_;
            effEvents_.erase(id);
            if (effNum_ <= 0) m->close(key, true);
        };
        // With no manager, no player or a refused effect, onEnd is called here to remove the
        // sprite and its row. Its ended flag makes this harmless if the player has already called
        // it.
        if (!effects || !effects->player() ||
            !effects->player()(sprite.get(), row["effectId"].get<int>(), row, onStart, onEnd))
            onEnd();
    }

    int effNum_ = 0;
    // Gives each effect its own key, so two requests with the same effectId keep separate rows.
    int seq_ = 0;
    std::map<int, platform::Json> effEvents_;
    uint64_t safety_ = 0;
};

CLIENT_REGISTER_PANEL(Panel_effect)
