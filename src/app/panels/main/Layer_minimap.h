#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/services/MainScreen.h"
#include "platform/Json.h"

// The mini map box: map name, clock, position, area kind, the next timed activity and the map's
// boss with their count-downs; resets the top of the screen on every map change.
class Layer_minimap : public Panel, public services::MiniMap {
public:
    static constexpr const char* kHeroEntry = "newgui.PanelHero.onPanelData";
    static constexpr double kHeroDelay = 1.5;
    static constexpr double kTopBackDelay = 1.5;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    void handleMapEnter();
    void openMiniMap();
    // True exactly while the area label reads "安全区".
    bool isInSafe() const override;
    void genHeroOndead() override;
    void showActInfo(const platform::Json& result);
    void showBossIndex(const platform::Json& data);
    void freshHeroBox(const platform::Json& state, const platform::Json& herolv);

    // The live layer, or null; the safe-area test of the live layer (false without it).
    static Layer_minimap* live();
    static bool liveInSafe();

private:
    void tick();
    void reqHeroInfo();
    void openSummon();
    std::string mapId() const;

    platform::Json bossTap_;
};
