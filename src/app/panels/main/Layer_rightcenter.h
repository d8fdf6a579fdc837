#pragma once

#include <cstdint>
#include <memory>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "app/services/MainScreen.h"

class Com_progressBar;

// The text of the revive-ring countdown: total minutes and seconds, two digits each.
std::string tejieCountText(double seconds);

// The right-centre bar "rightcenter": the auto-fight button and its cancel twin, the fight hint
// arrow, the first-week ingot offer and the revive-ring countdown.
class Layer_rightcenter : public Panel, public services::FightButtons {
public:
    static constexpr int kOfferChecks = 10;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    void switchGuajiBtn(bool isGuaji) override;
    void setGuajiEffect(bool visible) override;
    void openTejieBuff(int seconds) override;
    bool arrowMoving() const;

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    bool checkOffer();
    void hideArrow();

    engine::Vec2 arrowPos_;
    int offerChecks_ = 0;
    uint64_t offerTimer_ = 0;
    std::shared_ptr<Com_progressBar> sweep_;
};
