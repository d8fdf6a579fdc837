/*
 * Runs the tab frame: onOpen picks the first tab, Com_tab passes each choice to selectTab, and
 * that opens the matching page panel. The pages are panels of their own, so preClose has to close
 * them as well.
 */
#include "app/panels/items/Panel_role.h"

#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/items/ItemScreens.h"
#include "platform/Json.h"

using namespace engine;
using platform::Json;

NodePtr Panel_role::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_role.csb"); }

void Panel_role::onOpen(const PanelEvent& event) {
    int tab = 1;
    if (event.has("tab") && event.data["tab"].is_number_integer()) tab = event.data["tab"].get<int>();
    // Out-of-range requests such as 0 or 9 fall back to the first tab.
    if (tab < 1 || tab > int(kPages.size())) tab = 1;
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, ui::Widget*) { return selectTab(index); }, 0);
    tabs_->setSelected(tab);
    // A refused opening tab leaves the sheet on its first page rather than on none.
    if (tabs_->getSelected() != tab && tab != 1) tabs_->setSelected(1);
}

bool Panel_role::selectTab(int index) {
    LayerManager* m = manager();
    if (!m || index < 1 || index > int(kPages.size())) return false;
    // Opens the new page before closing the others, so a refusal leaves the current page in place.
    // Tabs count from 1: tab 2 opens kPages[1].
    if (!m->open(std::string(kPages[size_t(index - 1)]))) return false;
    for (size_t i = 0; i < kPages.size(); ++i)
        if (int(i) + 1 != index && m->isPanelOpened(std::string(kPages[i]))) m->close(std::string(kPages[i]), true);
    return true;
}

void Panel_role::preClose() {
    tabs_.reset();
    if (LayerManager* m = manager())
        for (auto page : kPages)
            if (m->isPanelOpened(std::string(page))) m->close(std::string(page), true);
}

CLIENT_REGISTER_PANEL(Panel_role)
