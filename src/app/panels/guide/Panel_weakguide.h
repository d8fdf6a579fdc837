#pragma once

#include "app/manager/Panel.h"
#include "app/panels/guide/GuideHint.h"
#include "engine/EventDispatcher.h"

// The weak guide's overlay: the hint box beside the target and a listener that takes over only
// touches beginning on the target; every other touch reaches the screen. Closes itself after 9 s.
class Panel_weakguide : public Panel {
public:
    static constexpr double kLifetime = 9.0;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;

private:
    guide::HintBox hint_;
    engine::NodeRef target_;
    engine::TouchListenerPtr touch_;
    bool tapped_ = false;
};
