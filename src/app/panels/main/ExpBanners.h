#pragma once

#include <cstdint>
#include <memory>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/services/MainScreen.h"
#include "engine/Geometry.h"

// The two overlays between the experience message and the experience bar. A gain above the
// threshold is counted up while the celebration effect plays three times; then a spark flies to
// the bar's fill and only its arrival tells the bar (EVENT_EXPBAR_CHANGE). Smaller gains tell the
// bar at once.
class ExpBanner : public Panel, public services::ExpCelebration {
public:
    // A gain is celebrated only when it is strictly above this.
    static constexpr int32_t kThreshold = 100000;
    static constexpr double kFlightSeconds = 0.9;
    static constexpr int kPlays = 3;

    ~ExpBanner() override = default;
    // True from the start of a celebration until its effect has played three times.
    bool isRunningExpAction() const override { return running_; }
    // Plays of the celebration effect ended in the current celebration.
    int effectPlays() const { return plays_; }

protected:
    struct Twin {
        const char* amount;      // the figure counted on
        const char* effectHost;  // null: the layer's widget
        float endScale;          // of the spark
    };
    explicit ExpBanner(Twin twin) : twin_(twin) {}

    // Subscribes to EVENT_EXP_CHANGE for the life of the widget.
    void listenExp();
    virtual bool takes() const = 0;
    // Before a taken change is looked at.
    virtual void atChange() {}
    virtual void atCelebrationStart() {}
    // The celebration's end (before the flight) and a taken change that is not celebrated.
    virtual void atCelebrationEnd() = 0;
    virtual void atNoCelebration() {}
    // Where the spark starts: a widget (its centre when the flight starts) or a point.
    virtual void flightStart(engine::NodeRef& node, engine::Vec2& point, bool& isNode) const = 0;
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void closeSelf();

private:
    void onChange();
    void playOnce();
    void celebrationEnded();

    Twin twin_;
    bool running_ = false;
    int plays_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Raises EVENT_EXPBAR_CHANGE now, or flies the spark to the bar's fill and raises it on arrival
// (when the bar is not running and the flying-icon layer takes the flight).
namespace expflight {
void barChange();
void fly(LayerManager* lm, engine::NodeRef startNode, engine::Vec2 startPoint, bool startIsNode, float endScale);
}  // namespace expflight

// The banner of the main screen: opened with the main-screen layers and never closed, hidden
// while idle; it ignores every change while the level-up screen is open.
class Panel_addexp : public ExpBanner {
public:
    Panel_addexp() : ExpBanner({"fnt_exp", nullptr, 0.09f}) {}
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    // The loaded banner, or null.
    static Panel_addexp* live();

protected:
    bool takes() const override;
    void atChange() override;
    void atCelebrationStart() override;
    void atCelebrationEnd() override;
    void flightStart(engine::NodeRef& node, engine::Vec2& point, bool& isNode) const override;
};

// The level-up screen: opened by the server with `exp` and `dlv`, takes only the changes of flags
// 1001 to 1100 and closes itself 4 s after opening, after its celebration or on a change it does
// not celebrate.
class Panel_levelup : public ExpBanner {
public:
    static constexpr double kLifeSeconds = 4;
    Panel_levelup() : ExpBanner({"atlas_exp", "box_eff", 0.02f}) {}
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    void onClose() override;

protected:
    bool takes() const override;
    void atCelebrationEnd() override;
    void atNoCelebration() override;
    void flightStart(engine::NodeRef& node, engine::Vec2& point, bool& isNode) const override;
};
