/*
 * Tab changes run through selectTab, which opens the wanted page before it closes the others, so a
 * refused open leaves the earlier page in place.
 */
#include "app/panels/growth/TabWindow.h"

#include "app/manager/LayerManager.h"

using namespace engine;
using platform::Json;

NodePtr TabWindow::init(const PanelEvent&) { return LayerManager::LoadWidget(layout_); }

void TabWindow::onOpen(const PanelEvent& event) {
    int tab = 1;
    // A `tab` that is missing or not an integer falls back to 1.
    if (event.has("tab") && event.data["tab"].is_number_integer()) tab = event.data["tab"].get<int>();
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, ui::Widget*) { return selectTab(index); }, 0);
    tabs_->setSelected(tab);
}

bool TabWindow::selectTab(int index) {
    LayerManager* m = manager();
    // Returning false rejects the tab; out-of-range numbers from the open data end here too.
    if (!m || index < 1 || index > int(pages_.size())) return false;
    if (!m->open(pages_[size_t(index - 1)])) return false;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (int(i) + 1 != index && m->isPanelOpened(pages_[i])) m->close(pages_[i], true);
    pageOpened(index);
    return true;
}

void TabWindow::preClose() {
    tabs_.reset();
    if (LayerManager* m = manager())
        for (const std::string& page : pages_)
            if (m->isPanelOpened(page)) m->close(page, true);
}
