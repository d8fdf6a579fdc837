#include "RedDotFixture.h"

#include <algorithm>
#include <functional>
#include <set>

#include "app/net/Notify.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"

namespace reddottest {

namespace {

using J = platform::Json;

// Loaded once and only read, for building screens. The manager gets its own load in SetUp, so the
// flags it switches never reach this copy.
const RedTable& shipped() {
    static const RedTable t = RedTable::load();
    return t;
}

engine::ui::WidgetPtr control(const std::string& name, float w = 80, float h = 40) {
    auto c = engine::ui::Widget::create();
    c->setName(name);
    c->setContentSize({w, h});
    return c;
}

// Makes the controls of one NodeSpec under the screen's root.
void build(engine::Node* root, const std::string& screen, const J& spec) {
    const J steps = spec.is_array() ? spec : J::array({spec});
    engine::Node* cur = root;
    for (size_t i = 0; i < steps.size() && cur; ++i) {
        // A name followed by a row number has to be made as a ListView, because the next round
        // casts it to one.
        const bool listNext = i + 1 < steps.size() && steps[i + 1].is_number_integer();
        if (steps[i].is_number_integer()) {
            auto* list = static_cast<engine::ui::ListView*>(cur);
            auto want = size_t(steps[i].get<int>());
            auto limit = rows().find(screen + "/" + list->getName());
            // With ["list", 3] and no limit, three rows are made and the walk goes on in the
            // third. A limit of 2 makes two rows, sets cur to null and ends the walk, which leaves
            // the row missing on purpose.
            if (limit != rows().end()) want = std::min(want, limit->second);
            while (list->getItemCount() < want) list->pushBackCustomItem(control("row" + std::to_string(list->getItemCount() + 1)));
            cur = want >= size_t(steps[i].get<int>()) ? list->getItems()[size_t(steps[i].get<int>()) - 1].get() : nullptr;
            continue;
        }
        const std::string name = steps[i].get<std::string>();
        // Reusing a child of the same name lets paths that share a control or a prefix meet on one
        // node.
        engine::Node* next = cur->getChildByName(name);
        if (!next) {
            engine::NodePtr made;
            if (listNext) {
                auto list = engine::ui::ListView::create();
                list->setName(name);
                made = list;
            } else {
                made = control(name);
            }
            cur->addChild(made);
            next = made.get();
        }
        cur = next;
    }
}

// Walks depth first and stops at a mark, so a mark's own children are not listed.
void collect(engine::Node* n, const std::string& path, std::vector<std::string>& out) {
    for (auto& c : n->getChildren()) {
        const std::string& name = c->getName();
        if (name == RedNodeManager::kDotName || name.rfind(RedNodeManager::kEffectPrefix, 0) == 0)
            out.push_back(path + " " + name);
        else
            collect(c.get(), path + "/" + name, out);
    }
}

}  // namespace

// Read while a screen is being built, so a limit must be set before that.
std::map<std::string, size_t>& rows() {
    static std::map<std::string, size_t> r;
    return r;
}
std::function<void()>& onBottomBarCheck() {
    static std::function<void()> f;
    return f;
}
int& bottomBarChecks() {
    static int n = 0;
    return n;
}

engine::NodePtr RedScreen::init(const PanelEvent&) {
    auto root = control(panelName(), 400, 300);
    for (const auto& [id, p] : shipped().paths) {
        for (const RedStep& s : p.steps)
            if (s.panel == panelName()) build(root.get(), panelName(), s.node);
        for (const RedStep& s : p.group)
            if (s.panel == panelName()) build(root.get(), panelName(), s.node);
    }
    return root;
}

void RedBottomBar::checkRedNode() {
    ++bottomBarChecks();
    if (onBottomBarCheck()) onBottomBarCheck()();
}

void RedDotTest::SetUp() {
    FrameworkTest::SetUp();
    rows().clear();
    // Cleared before start, so a hook or limit from an earlier test can't affect screens built
    // there.
    onBottomBarCheck() = nullptr;
    bottomBarChecks() = 0;
    std::set<std::string> screens{"minibottom", "minitop", "miniself", "rightcenter"};
    for (const auto& [id, p] : shipped().paths) {
        for (const RedStep& s : p.steps) screens.insert(s.panel);
        for (const RedStep& s : p.group) screens.insert(s.panel);
    }
    screens.erase("");
    J extra = J::object();
    for (const std::string& s : screens) {
        const bool mainScreen = s.rfind("Panel_", 0) != 0;
        extra[s] = {{"class", s == "minibottom" ? "RedBottomBar" : "RedScreen"},
                    {"plist", ""},
                    {"layerLv", mainScreen ? 0 : 2},
                    {"closeNoDelay", true}};
    }
    start(extra);
    scriptToken = session->provided().provide<services::ServerScript>(&script);
    // One bag check runs the bar's summary once per step counted here, so bagChecks() divides by
    // this: with two steps, six summary checks are three bag checks. The assertion keeps the
    // divisor above zero.
    bagSteps = 0;
    for (const RedStep& s : shipped().paths.at(RedNodeManager::kBagFullId).steps) bagSteps += s.panel == "minibottom";
    ASSERT_GT(bagSteps, 0) << "the bag-full entry marks the bottom bar";
    red = std::make_unique<RedNodeManager>(bus.get(), lm.get(), RedTable::load());
    // Drops whatever startup and the manager's construction counted, so tests count from zero.
    bottomBarChecks() = 0;
}

// The manager holds raw pointers to the bus and the layer manager, so it goes before the base
// class tears down.
void RedDotTest::TearDown() {
    red.reset();
    scriptToken.reset();
    onBottomBarCheck() = nullptr;
    FrameworkTest::TearDown();
}

// Also false when the screen is closed or the control is missing, not just when the dot is off.
bool RedDotTest::dot(const std::string& panel, const J& spec) {
    engine::Node* c = at(panel, spec);
    return c && c->getChildByName(RedNodeManager::kDotName);
}

bool RedDotTest::glow(const std::string& panel, const J& spec, int effectId) {
    engine::Node* c = at(panel, spec);
    return c && c->getChildByName(RedNodeManager::kEffectPrefix + std::to_string(effectId));
}

void RedDotTest::push(const std::string& cmd, const J& list) {
    bus->dispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, {{"type", "RedNodeManager"}, {"data", {{"cmd", cmd}, {"data", list}}}});
}

// Sorted, so two snapshots compare equal whatever order the marks were added in.
std::vector<std::string> RedDotTest::marks() {
    std::vector<std::string> out;
    for (int lv = 0; lv < 5; ++lv)
        for (auto& w : lm->baseLayer(lv)->getChildren()) collect(w.get(), w->getName(), out);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace reddottest

using reddottest::RedBottomBar;
using reddottest::RedScreen;
// SetUp's panel config refers to these classes by name as strings, so a rename has to be made in
// both places.
CLIENT_REGISTER_PANEL(RedScreen)
CLIENT_REGISTER_PANEL(RedBottomBar)
