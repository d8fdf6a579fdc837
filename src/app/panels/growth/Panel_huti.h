#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/growth/LineRules.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The protective aura: its stars and stages, the item each star costs, the attributes now and
// next, and the one action that fits (activate, add a star, advance).
class Panel_huti : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelHuti.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int maxStar() const { return maxStar_; }
    int maxJie() const { return maxJie_; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void showData(const platform::Json& d);

    // Reset at every open (a new object per load).
    int maxStar_ = lines::kHutiMaxStar;
    int maxJie_ = lines::kHutiMaxJie;
    bool bright_ = true;  // the action button's light from the latest reply
};
