#pragma once

// What the treasure-hunt and wheel screen tests share: the hunt's function opened, the requests
// of one operation, the shown rows of a list and a row's texts.
#include <string>
#include <vector>

#include "app/panels/items/ItemScreenKit.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace lotterytest {

class LotteryScreenTest : public itemtest::ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_lottery", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    }
    // The requests to a script whose operation key (`cmd` or `actionid`) is op.
    std::vector<platform::Json> sentOp(const char* script, const std::string& op, const char* key = "cmd") const {
        std::vector<platform::Json> out;
        for (const platform::Json& j : scriptsTo(script))
            if (j.value(key, std::string()) == op) out.push_back(j);
        return out;
    }
    std::vector<engine::ui::Widget*> rows(const char* panel, const char* list) const {
        auto g = Com_listView::getWidget(find(panel, list));
        std::vector<engine::ui::Widget*> out;
        if (g)
            for (engine::ui::Widget* c : g->getItems())
                if (c && c->isVisible()) out.push_back(c);
        return out;
    }
    // A label's text or a button's title in a row.
    static std::string label(engine::ui::Widget* row, const char* name) {
        engine::ui::Widget* w = engine::ui::Widget::seekWidgetByName(row, name);
        if (auto* t = dynamic_cast<engine::ui::Text*>(w)) return t->getString();
        if (auto* b = dynamic_cast<engine::ui::Button*>(w)) return b->getTitleText();
        return "<none>";
    }
};

}  // namespace lotterytest
