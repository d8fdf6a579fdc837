#pragma once

#include <array>
#include <string_view>

#include "app/manager/Panel.h"

// The game-master screen: forty buttons, each sending its command's number to the server. Only
// the server opens it.
class Panel_GM : public Panel {
public:
    static const std::array<std::string_view, 40> kCommands;
    static constexpr double kLock = 0.3;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
};
