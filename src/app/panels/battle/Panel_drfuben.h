#pragma once

#include <array>
#include <memory>

#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"
#include "platform/Json.h"

// The team dungeon: three difficulties with their entries left, and beside them the own team or
// the nearby teams with the one team action that fits.
class Panel_drfuben : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelFubenGroup.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int curIndex() const { return curIndex_; }
    int curGroup() const { return curGroup_; }
    // The action codes of the two team buttons.
    std::array<int, 2> codes() const { return codes_; }

private:
    void chooseDifficulty(int n);
    void refreshTeam();
    void runCode(int code);

    std::unique_ptr<Com_tab> levels_;
    int curIndex_ = 1;
    int curGroup_ = 0;
    std::array<int, 2> codes_{1, 3};
};
