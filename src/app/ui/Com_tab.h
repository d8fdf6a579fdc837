#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Widget.h"

// A tab group over a set of buttons: one is selected and drawn highlighted; a tap asks the
// owner's handler whether the selection may move there.
class Com_tab {
public:
    // Returns true to accept the selection of `index` (from 1).
    using Handler = std::function<bool(int index, engine::ui::Widget* button)>;

    // Buttons in order; button k gets the tag k. defaultIndex 0 selects nothing.
    Com_tab(std::vector<engine::ui::Widget*> buttons, Handler handler, int defaultIndex = 1);
    // The container's children "tab_1", "tab_2", ... up to the first missing number.
    Com_tab(engine::Node* container, Handler handler, int defaultIndex = 1);
    // The buttons' tap listeners point at the group: they are taken off when it ends.
    ~Com_tab() { clean(); }
    Com_tab(const Com_tab&) = delete;
    Com_tab& operator=(const Com_tab&) = delete;

    Com_tab& registerClickEvent(Handler handler);
    Com_tab& setSelected(int index);
    int getSelected() const { return selecedIndex; }
    Com_tab& setBright(int index);
    void clean();

    const std::vector<engine::NodeRef>& getButtons() const { return buttons; }
    int getDefaultIndex() const { return defaultIndex; }

private:
    void start(std::vector<engine::ui::Widget*> list, Handler handler, int def);
    engine::ui::Widget* button(int index) const;

    std::vector<engine::NodeRef> buttons;
    Handler clickFunc;
    int defaultIndex = 1;
    int selecedIndex = 1;
};
