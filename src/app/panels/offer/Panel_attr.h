#pragma once

#include "app/manager/Panel.h"

// The attribute toast: the attributes that just rose (and the fight value) in rows that slide
// away one by one after 2 s; the toast closes when the last has faded.
class Panel_attr : public Panel {
public:
    static constexpr double kStartDelay = 0.1;
    static constexpr double kStay = 2.0;
    static constexpr double kRowGap = 0.2;
    static constexpr double kSlideTime = 0.21;
    static constexpr double kFadeTime = 0.1;
    static constexpr float kSlide = 200;
    static constexpr float kRowScale = 0.85f;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

private:
    void fill(const platform::Json& event);
};
