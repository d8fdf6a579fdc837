#pragma once

#include <memory>
#include <string>

#include "engine/ui/Widget.h"

// The waiting spinner: a turning image with a message. It owns its layout from creation until
// dispose; taking it off the screen (close) does not end it.
class Com_Indicator {
public:
    Com_Indicator();
    ~Com_Indicator();
    Com_Indicator(const Com_Indicator&) = delete;
    Com_Indicator& operator=(const Com_Indicator&) = delete;

    engine::ui::Widget* getWidget() const { return widget_.get(); }
    void show(engine::Node* parent, const std::string& message);
    void close();
    void dispose();

    // One full turn per this many seconds, against positive rotation.
    static constexpr double kTurnSeconds = 1.2;
    static constexpr int kTurnActionTag = 0x5e17;

private:
    void stopTurning();
    engine::ui::WidgetPtr widget_;
};

// The shared spinner of the start-up scenes (created on first use).
Com_Indicator& ComIndicator();
void resetComIndicator();
