#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/EventBus.h"
#include "app/services/Guides.h"
#include "platform/Json.h"

class LayerManager;
namespace engine {
class Node;
}

// One step of a guide: the control to tap, in a panel or main-screen layer.
struct GuideStep {
    std::string panel;
    platform::Json node;  // NodeSpec
    std::string tips;     // empty: the overlay's default hint
    std::string dir;      // side of the hint box; empty: chosen from the target's place
    bool alsoWeakGuide = false;
    bool delay = false;   // the step may wait for its target
};

struct GuideDef {
    std::vector<GuideStep> steps;  // step n is steps[n - 1]
    int mType = 2;                 // 1 strong, 2 weak
};

// The tutorial guides: one runs at a time, the others wait in a queue without duplicates. A
// strong guide covers the screen with Panel_guide, a weak one points with Panel_weakguide and
// shows only its first step and the steps marked for weak mode.
class GuideManager final : public services::Guides {
public:
    static constexpr double kDelayTick = 0.4;
    static constexpr int kDelayTicks = 11;
    static constexpr const char* kStrongPanel = "Panel_guide";
    static constexpr const char* kWeakPanel = "Panel_weakguide";

    // At call time: a function-opening show holds guides back (services::functionGate()),
    // G_SKIP_GUIDE of the globals skips them, the main-screen bars prepare for a step
    // (services::bottomBar(), topBar()) and the overlays' notices go through services::notices().
    GuideManager(EventBus* bus, LayerManager* panels);
    ~GuideManager() override;
    static GuideManager* current();

    static const std::map<std::string, GuideDef>& guideData();

    void init();
    void dispose();

    // services::Guides
    void addGuide(const std::string& guideName, const platform::Json& params) override;
    void addGuide(const std::string& guideName) { addGuide(guideName, platform::Json::object()); }
    void removeGuide(const std::string& guideName) override;
    bool isGuiding(const std::string& guideName) override;
    bool isGuiding() { return isGuiding(std::string()); }
    std::optional<std::string> getCurPanel() override;
    void stopCurGuide() override;

    bool isStrongGuide(const std::string& guideName) const;
    bool isOkToGuide();
    void doNextGuide(const platform::Json& event = platform::Json::object());
    void guideNextStep();
    void checkCurGuide();
    void notice(const std::string& text);

    const std::deque<std::string>& queue() const { return guides_; }
    const std::string& curGuide() const { return curGuide_; }
    int curStep() const { return curStep_; }
    int lastStep() const { return lastStep_; }
    bool waiting() const { return delayTimer_ != 0; }

private:
    const GuideStep* step(const std::string& guide, int n) const;
    const GuideStep* currentStep() const;
    engine::Node* findTarget(const GuideStep& s);
    void showStep(const GuideStep& s, engine::Node* target);
    void openOverlay(const GuideStep& s, engine::Node* target);
    bool firstStepInOpenPanel();
    void endDelayTimer();
    void delayTick();

    EventBus* bus_;
    LayerManager* panels_;
    std::unique_ptr<ListenerGroup> listeners_;
    std::deque<std::string> guides_;
    std::string curGuide_;
    int curStep_ = 0;
    int lastStep_ = -1;
    uint64_t delayTimer_ = 0;
    int delayTicks_ = 0;
    bool closingOverlays_ = false;
};
