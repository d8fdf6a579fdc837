#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"
#include "app/manager/Panel.h"

class Com_tab;
class PlayerMenu;

// The friends screen: friends, rivals and the blacklist from the network client's relation store,
// add a friend by name, and the switch that accepts friend requests by itself.
class Panel_friend : public Panel {
public:
    // The relation of each tab, tab 1 first.
    static constexpr int kRelations[] = {100, 50, 20};

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    void selectTab(int index);
    int shownTab() const { return tab_; }
    // The records of a tab's list (1..3).
    const std::vector<NetFriend>& list(int index) const { return lists_[size_t(index - 1)]; }
    void addByName();
    static std::string jobName(int job);

private:
    void fillLists();
    void draw();

    std::vector<NetFriend> lists_[3];
    int tab_ = 1;
    std::unique_ptr<Com_tab> tabs_;
    std::shared_ptr<PlayerMenu> menu_;
};
