/*
 * Runs a group of tab buttons of which one is selected. Both constructors end in start, which
 * numbers the buttons by tag, installs the tap listeners and selects the default. Taps and code
 * alike go through setSelected, where the handler's answer decides whether the selection moves.
 */
#include "app/ui/Com_tab.h"

#include <string>

#include "app/ui/KitSound.h"

using engine::ui::Widget;

Com_tab::Com_tab(std::vector<Widget*> list, Handler handler, int def) { start(std::move(list), std::move(handler), def); }

Com_tab::Com_tab(engine::Node* container, Handler handler, int def) {
    std::vector<Widget*> list;
    if (container) {
        for (size_t i = 1; i <= container->getChildrenCount(); ++i) {
            auto* w = dynamic_cast<Widget*>(container->getChildByName("tab_" + std::to_string(i)));
            // The first gap ends the search: with tab_1, tab_2 and tab_4 the group has two
            // buttons.
            if (!w) break;
            list.push_back(w);
        }
    }
    start(std::move(list), std::move(handler), def);
}

void Com_tab::start(std::vector<Widget*> list, Handler handler, int def) {
    for (Widget* w : list)
        if (w) buttons.emplace_back(w->self());
    defaultIndex = def;
    selecedIndex = def;
    // Tags count from 1 in list order; the listeners and setBright recognise a button by its tag.
    int tag = 1;
    for (auto& ref : buttons)
        if (auto b = ref.lock()) b->setTag(tag++);
    registerClickEvent(std::move(handler));
    // The default also goes through the handler, so it needs the listener registration above to
    // come first.
    if (defaultIndex != 0) setSelected(defaultIndex);
}

Widget* Com_tab::button(int index) const {
    if (index < 1 || size_t(index) > buttons.size()) return nullptr;
    return static_cast<Widget*>(buttons[size_t(index) - 1].lock().get());
}

Com_tab& Com_tab::registerClickEvent(Handler handler) {
    if (!handler) return *this;
    clickFunc = std::move(handler);
    for (auto& ref : buttons) {
        auto* b = static_cast<Widget*>(ref.lock().get());
        if (!b) continue;
        // The listener holds a plain pointer to this group, so clean must remove it before the
        // group ends.
        b->addClickEventListener([this](Widget* sender) {
            kit::playClickSound();
            setSelected(sender->getTag());
        });
    }
    return *this;
}

Com_tab& Com_tab::setSelected(int index) {
    if (buttons.empty() || !clickFunc) return *this;
    // The handler gets a null button when the index is out of range. If it refuses, the old
    // selection is lit again.
    if (clickFunc(index, button(index))) {
        selecedIndex = index;
        setBright(index);
    } else {
        setBright(selecedIndex);
    }
    return *this;
}

Com_tab& Com_tab::setBright(int index) {
    for (auto& ref : buttons) {
        auto* b = static_cast<Widget*>(ref.lock().get());
        if (!b) continue;
        b->setBrightStyle(b->getTag() == index ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    }
    return *this;
}

void Com_tab::clean() {
    for (auto& ref : buttons)
        if (auto* b = static_cast<Widget*>(ref.lock().get())) b->addClickEventListener(nullptr);
    buttons.clear();
    clickFunc = nullptr;
    defaultIndex = 0;
    selecedIndex = 0;
}
