#pragma once

#include <cstdint>
#include <optional>

#include "app/manager/Panel.h"
#include "app/panels/guide/GuideHint.h"

// The strong guide's overlay: a touch layer over the whole screen that lets only the target be
// tapped, with the hint box beside it. The target is held weakly: when it is gone the guide stops
// and the overlay closes, so the player is never locked out.
class Panel_guide : public Panel {
public:
    static constexpr int64_t kTapGapMs = 500;
    static constexpr double kCheckGap = 0.4;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    void onClose() override;

private:
    void check();
    void onTouch(int type);
    void closeLater();

    guide::HintBox hint_;
    engine::NodeRef layer_;
    engine::NodeRef target_;
    bool hasTarget_ = false;
    bool beganInside_ = false;
    std::optional<int64_t> lastTap_;
};
