#pragma once

#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/screen/AreaViews.h"

// The marriage screen of the marriage NPC: a single male role proposes to a woman nearby; a
// married role sees where the spouse is, buys the wedding weapon or divorces.
class Panel_marry : public Panel {
public:
    static constexpr int kWeaponGold = 3000;
    static constexpr int kMaleWeapon = 29996, kFemaleWeapon = 29997;
    // The names of the nearby female players whose avatar is on the map.
    static std::vector<std::string> nearbyWomen(const screen::NetViews& net);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    bool isChosed() const { return isChosed_; }

private:
    void toggleWomen();
    void pick(const std::string& name);
    void showSpouse(const platform::Json& params);

    bool isChosed_ = false;
};
