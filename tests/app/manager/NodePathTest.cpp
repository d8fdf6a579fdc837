#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"

using fwtest::FrameworkTest;
using J = platform::Json;

namespace {
engine::ui::WidgetPtr named(const std::string& name) {
    auto w = engine::ui::Widget::create();
    w->setName(name);
    return w;
}
}  // namespace

// A panel with a plain list, a kit-driven list, a plain page view and a kit-driven paged grid.
class NodeSpecTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        start();
        lm->open("Panel_test");
        root = lm->getWidgetByName("Panel_test");
        auto list = engine::ui::ListView::create();
        list->setName("list");
        for (int i = 1; i <= 4; ++i) {
            auto row = named("row" + std::to_string(i));
            row->addChild(named("btn"));
            list->pushBackCustomItem(row);
        }
        root->addChild(list);
        auto kit = engine::ui::ListView::create();
        kit->setName("kit");
        for (int i = 1; i <= 3; ++i) kit->pushBackCustomItem(named("krow" + std::to_string(i)));
        // The kit reports cells of its own (here: the children of each row's holder).
        for (int i = 1; i <= 3; ++i) cells.push_back(named("cell" + std::to_string(i)));
        for (auto& c : cells) kit->getItem(0)->addChild(c);
        std::vector<engine::Node*> raw;
        for (auto& c : cells) raw.push_back(c.get());
        kit->setUserObject(kKitItemsKey, KitItemsOfNode([raw](engine::Node*) { return raw; }));
        root->addChild(kit);
        auto pages = engine::ui::PageView::create();
        pages->setName("pages");
        for (int i = 1; i <= 3; ++i) pages->addPage(named("page" + std::to_string(i)));
        root->addChild(pages);
        auto grid = engine::ui::PageView::create();
        grid->setName("grid");
        for (int p = 1; p <= 2; ++p) {
            auto page = named("gpage" + std::to_string(p));
            for (int i = 1; i <= 3; ++i) page->addChild(named("g" + std::to_string(p) + "_" + std::to_string(i)));
            grid->addPage(page);
        }
        grid->setCurrentPageIndex(1);
        auto* gridRaw = grid.get();
        grid->setUserObject(kKitItemsKey, KitItemsOfNode([gridRaw](engine::Node*) {
                                std::vector<engine::Node*> out;
                                for (auto& c : gridRaw->getPage(gridRaw->getCurrentPageIndex())->getChildren())
                                    out.push_back(c.get());
                                return out;
                            }));
        root->addChild(grid);
    }
    std::string resolve(const J& spec) {
        auto* n = lm->getTargetNode("Panel_test", spec);
        return n ? n->getName() : "<none>";
    }
    engine::Node* root = nullptr;
    std::vector<engine::ui::WidgetPtr> cells;
};

TEST_F(NodeSpecTest, Table) {
    struct Case {
        J spec;
        const char* want;
    } cases[] = {
        {"lbl", "lbl"},                                       // a direct child
        {"varLabel", "lbl"},                                  // a field of the panel's state wins
        {"nothing", "<none>"},
        {J::array({"list", 3}), "row3"},                      // plain list: the third row
        {J::array({"list", "3"}), "row3"},                    // a text that reads as a number
        {J::array({"list", 0}), "row1"},                      // below 1 counts as 1
        {J::array({"list", -4}), "row1"},
        {J::array({"list", 9}), "<none>"},
        {J::array({"list", 2, "btn"}), "btn"},
        {J::array({"kit", 2}), "cell2"},                      // kit list: its cells
        {J::array({"pages", 2}), "page2"},                    // plain page view: the second page
        {J::array({"grid", 2}), "g2_2"},                      // paged grid: item 2 of the page shown
        {J::array({"nothing", "lbl"}), "<none>"},             // a first step that finds nothing
        {J::array({J::array({"list", 4}), "btn"}), "btn"},    // a nested spec, then a name
        {J::array({J::array({"nothing"}), "btn"}), "<none>"},
        {J::array({"lbl", "x"}), "<none>"},
        {J::array(), "<none>"},
        {5, "<none>"},
        {J::object(), "<none>"},
    };
    for (auto& c : cases) EXPECT_EQ(resolve(c.spec), c.want) << c.spec.dump();
}

TEST_F(NodeSpecTest, ClosedPanelResolvesNothing) {
    EXPECT_EQ(resolve("lbl"), "lbl");
    lm->close("Panel_test");
    EXPECT_EQ(resolve("lbl"), "<none>");
    EXPECT_EQ(lm->getTargetNode("Panel_other", "lbl"), nullptr);
}
