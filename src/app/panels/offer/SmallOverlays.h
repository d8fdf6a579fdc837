#pragma once

#include <cstdint>

#include "app/manager/Panel.h"

// A mask that takes every touch; with `delayCloseTime` it closes that many seconds after its last
// open event.
class Panel_mask : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;

private:
    uint64_t closeTimer_ = 0;
};

// The server's item choice list: one row per item, whose button answers the row's number.
class Panel_confirm : public Panel {
public:
    static constexpr float kRowGap = 2;
    static constexpr const char* kEntry = "item.panel.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json&) override {}
};

// The server's countdown: a description and the time left, closed at zero.
class Panel_countdown : public Panel {
public:
    static constexpr int kDefaultFormat = 10;

    engine::NodePtr init(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
};
