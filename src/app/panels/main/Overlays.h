#pragma once

#include <cstdint>
#include <memory>

#include "app/manager/Panel.h"

class Com_progressBar;

// The gathering bar: fills from empty to full over the time the server names and closes itself;
// while it is open the network client counts the role as gathering.
class Panel_caijiprogress : public Panel {
public:
    static constexpr double kDefaultSeconds = 10;
    static constexpr const char* kDefaultText = "正在采集...";

    engine::NodePtr init(const PanelEvent& event) override;
    // Every opening with data restarts the fill from empty.
    void onUpdate(const PanelEvent& event) override;
    // However the bar closes: the collecting, mount-request and digging flags are cleared.
    void onClose() override;

    double percent() const;

private:
    std::shared_ptr<Com_progressBar> bar_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The low-HP overlay: a red vignette over the whole screen that pulses (0.5 s in, 0.5 s out)
// while the role is low on health, being hit and has monsters or players in view; it checks after
// each fade-out and closes itself once the danger is over.
class Panel_danger : public Panel {
public:
    static constexpr double kFadeSeconds = 0.5;
    static constexpr int64_t kInjuryGapMs = 3000;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    // The HP percentage the overlay reads: 0 when the maximum is 0 or less.
    static double hpPercent(int64_t hp, int64_t maxHp);
    // Whether the overlay stays: none of its close conditions holds.
    bool inDanger() const;
    int64_t lastInjuryTime() const { return lastInjuryTime_; }
    int pulses() const { return pulses_; }

private:
    void pulse();

    int64_t lastInjuryTime_ = 0;
    int pulses_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
