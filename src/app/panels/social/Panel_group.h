#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"
#include "app/manager/Panel.h"
#include "app/screen/AreaViews.h"

class Com_tab;
class PlayerMenu;

// The team window: the own team, nearby teams, nearby players, friends, online guild members and
// an invitation by name, with the three team-request settings.
class Panel_group : public Panel {
public:
    // One drawn row: the name shown and, on the team tabs, whether it carries the leader mark.
    struct Row {
        std::string name;
        bool leader = false;
    };
    // The head frame of a job (100..102) and gender (200, 201); empty for any other pair.
    static std::string headFrame(int job, int gender);
    // The own team with the leader taken out and put first (the order as received otherwise).
    static std::vector<GroupMember> teamRows(const std::vector<GroupMember>& members, const std::string& leader);
    // One record per leader name.
    static std::vector<NearGroup> nearTeams(const screen::NetViews& net);
    // The nearby players whose avatar is in the scene.
    static std::vector<NearPlayer> presentPlayers(const screen::NetViews& net);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    void selectTab(int index);
    int shownTab() const { return tab_; }
    // The team id of the tapped nearby-team row; 0 until one is tapped after the tab is drawn.
    int selectedTeam() const { return selectedTeam_; }
    const std::vector<Row>& rows() const { return rows_; }

private:
    void draw(int index);
    void drawOwnTeam();
    void drawNearTeams();
    void drawPlayers(const std::vector<std::vector<std::string>>& cells, const std::vector<std::string>& targets,
                     const std::vector<int>& online, bool withSound);
    void showBoxes(int index);
    void readSettings();
    void wireSettings();
    void wireButtons();

    int tab_ = 1;
    int selectedTeam_ = 0;
    std::vector<Row> rows_;
    std::unique_ptr<Com_tab> tabs_;
    std::shared_ptr<PlayerMenu> menu_;
};
