#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/main/MainTopRules.h"
#include "platform/Json.h"

// The self box: portrait, level, fighting power, the attack-mode switch with its menu, the VIP
// and buff buttons, and the play-time button of accounts under the minors' limit.
class Layer_miniself : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    void onAttackModeChange(const platform::Json& event);
    const maintop::ModeMenu& modeMenu() const { return menu_; }

private:
    void showMenu(bool show);
    void drawModes();
    void choose(int entry);
    void checkPlayTime();

    maintop::ModeMenu menu_;
    int64_t shownPower_ = 0;
};

// The minors' play-time status screen: today's online time.
class Panel_fcm : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

private:
    void showOnline();
};
