#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"

// A window of tabs over sub-screens: tab i opens sub-screen i by name; when the framework opens
// it the other sub-screens close and the tab stays selected, otherwise the previous tab stays.
// The open data's `tab` (default 1) is selected at open; the sub-screens close before the window.
class TabWindow : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void preClose() override;

    int selectedTab() const { return tabs_ ? tabs_->getSelected() : 0; }
    bool selectTab(int index);

protected:
    TabWindow(const char* layout, std::vector<std::string> pages) : layout_(layout), pages_(std::move(pages)) {}
    // After sub-screen `index` opened.
    virtual void pageOpened(int) {}
    const std::vector<std::string>& pages() const { return pages_; }

private:
    const char* layout_;
    std::vector<std::string> pages_;
    std::unique_ptr<Com_tab> tabs_;
};
