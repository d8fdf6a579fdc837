#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/manager/Panel.h"
#include "engine/Geometry.h"
#include "platform/Json.h"

class Com_tab;
class PlayerMenu;

// The rankings: the level board and the three power boards by job, the first three places apart
// from the rest, the own place, and four player actions on a tapped row.
class Panel_rank : public Panel {
public:
    struct Board {
        int type;
        const char* name;
        const char* picture;
        const char* tip;
    };
    static const Board kBoards[4];
    static constexpr double kTabLock = 0.6;
    // The board of a type, or null.
    static const Board* board(int type);
    // The row colour of a place (from 1).
    static engine::Color3B placeColour(int place);
    // The value text of an entry on a board.
    static std::string valueText(int type, const platform::Json& entry);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    void selectTab(int index);
    int selectedTab() const { return tab_; }
    // The board type last drawn (0 before the first answer).
    int drawnType() const { return drawn_; }

private:
    void draw(const platform::Json& event);

    int tab_ = 1;
    int drawn_ = 0;
    std::unique_ptr<Com_tab> tabs_;
    std::shared_ptr<PlayerMenu> menu_;
    engine::NodeRef tapped_;
};
