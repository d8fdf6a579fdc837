// Node paths, server-driven controls and the visibility queries of the panel manager.
#include <cmath>
#include <cstdlib>

#include "app/manager/LayerManager.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace {

// A step that reads as a number: a JSON number or a text of digits.
std::optional<long> stepNumber(const platform::Json& step) {
    // Fractions round down, so 2.7 becomes 2 and -0.5 becomes -1.
    if (step.is_number()) return long(std::floor(step.get<double>()));
    if (!step.is_string()) return std::nullopt;
    const std::string s = step.get<std::string>();
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must parse: "12" gives 12, while "12a" stops at the "a" and stays a name.
    if (end == s.c_str() || *end != '\0') return std::nullopt;
    return long(std::floor(v));
}

// Passing a null node through as null lets callers chain lookups without a check of their own.
engine::Node* childNamed(engine::Node* node, const std::string& name) { return node ? node->getChildByName(name) : nullptr; }

// The cells a widget-kit list or paged grid reports for its view (the page now shown).
std::optional<std::vector<engine::Node*>> kitItems(engine::Node* node) {
    const std::any* a = node->getUserObject(kKitItemsKey);
    if (!a) return std::nullopt;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a foreign
    // value under this key counts as no provider.
    auto* fn = std::any_cast<KitItemsOfNode>(a);
    if (!fn || !*fn) return std::nullopt;
    return (*fn)(node);
}

// Item n (from 1; below 1 counts as 1) of a list or page view; another node takes it as a name.
engine::Node* numberedChild(engine::Node* node, long n, const platform::Json& step) {
    // The clamp comes before the conversion to size_t, since 0 - 1 would wrap to a huge index.
    // Step 3 gives index 2; steps 0 and -4 give index 0.
    const size_t index = size_t(std::max(1L, n) - 1);
    // The description text alone justifies the static_cast below, so a node that answers
    // "ListView" must really be one.
    if (node->getDescription() == "ListView") {
        // An empty cell list is still an answer and yields null; the view's own rows are used only
        // when there is no provider.
        if (auto cells = kitItems(node)) return index < cells->size() ? (*cells)[index] : nullptr;
        return static_cast<engine::ui::ListView*>(node)->getItem(index);
    }
    if (node->getDescription() == "PageView") {
        if (auto cells = kitItems(node)) return index < cells->size() ? (*cells)[index] : nullptr;
        return static_cast<engine::ui::PageView*>(node)->getPage(index);
    }
    // A text step keeps its spelling, so "007" looks for a child "007"; the JSON number 7 looks
    // for "7".
    return childNamed(node, step.is_string() ? step.get<std::string>() : std::to_string(n));
}

}  // namespace

engine::Node* LayerManager::resolveStart(Panel& p, engine::Node* root, const platform::Json& step) {
    if (!step.is_string()) return nullptr;
    const std::string name = step.get<std::string>();
    // A panel variable wins over a child of the same name, and its result is final: if varNode
    // gives null, the children are not searched.
    if (p.hasVar(name)) return p.varNode(name);
    return childNamed(root, name);
}

// Turns a path into a node, one step at a time. For ["list", 2, "icon"], "list" goes through
// resolveStart, 2 picks the item at index 1 if it is a list view, and "icon" is looked up by name
// in that item. A bare string is a path of one step.
engine::Node* LayerManager::resolveSpec(Panel& p, engine::Node* root, const platform::Json& spec) {
    if (spec.is_string()) return resolveStart(p, root, spec);
    if (!spec.is_array() || spec.empty()) return nullptr;
    engine::Node* cur = nullptr;
    bool first = true;
    for (const auto& step : spec) {
        // A missed step ends the walk, so the branches below that use cur have a node to work on.
        if (!first && !cur) return nullptr;
        if (step.is_array()) {
            // A nested array is a path of its own that starts at the panel root: [["list", 2],
            // "icon"] first finds the item, then its child.
            cur = resolveSpec(p, root, step);
        } else if (first && step.is_string()) {
            cur = resolveStart(p, root, step);
        } else if (first) {
            return nullptr;
        } else if (auto n = stepNumber(step)) {
            // Numbers are tried before names, so the text "2" after the first step means item 2 of
            // a list. As the first step it is a name.
            cur = numberedChild(cur, *n, step);
        } else if (step.is_string()) {
            cur = childNamed(cur, step.get<std::string>());
        } else {
            return nullptr;
        }
        first = false;
    }
    return cur;
}

engine::Node* LayerManager::getTargetNode(const std::string& pName, const platform::Json& nodeInfo) {
    if (!started_) return nullptr;
    // The panel list is searched by the resolved name, so every lookup here must pass through the
    // registry first.
    auto it = panel_list_.find(registry_.resolve(pName));
    if (it == panel_list_.end()) return nullptr;
    engine::Node* root = it->second->getWidget();
    if (!root) return nullptr;
    return resolveSpec(*it->second, root, nodeInfo);
}

// An operation is an array of a name and its argument, such as ["setOpacity", 128]. The result is
// false, with the target untouched, when the name is unknown, the argument has the wrong type or
// the node is of the wrong kind.
bool LayerManager::applyDisplayOp(engine::Node* target, const platform::Json& op) {
    if (!target || !op.is_array() || op.empty() || !op[0].is_string()) return false;
    const std::string name = op[0].get<std::string>();
    auto text = [&](size_t i) -> std::optional<std::string> {
        if (op.size() <= i) return std::nullopt;
        if (op[i].is_string()) return op[i].get<std::string>();
        if (op[i].is_number_integer()) return std::to_string(op[i].get<long long>());
        // Numbers with a fraction take their JSON spelling, so 1.5 shows as "1.5"; booleans and
        // null are refused.
        if (op[i].is_number()) return op[i].dump();
        return std::nullopt;
    };
    auto flag = [&](size_t i) -> std::optional<bool> {
        if (op.size() <= i) return std::nullopt;
        if (op[i].is_boolean()) return op[i].get<bool>();
        // Servers may send 0 or 1 in place of a boolean; any nonzero number is true.
        if (op[i].is_number()) return op[i].get<double>() != 0;
        return std::nullopt;
    };
    auto number = [&](size_t i) -> std::optional<double> {
        if (op.size() <= i || !op[i].is_number()) return std::nullopt;
        return op[i].get<double>();
    };
    if (name == "setString") {
        auto t = text(1);
        if (!t) return false;
        if (auto* l = dynamic_cast<engine::ui::Text*>(target)) l->setString(*t);
        else if (auto* f = dynamic_cast<engine::ui::TextField*>(target)) f->setString(*t);
        else return false;
        return true;
    }
    if (name == "setTitleText") {
        auto t = text(1);
        auto* b = dynamic_cast<engine::ui::Button*>(target);
        if (!t || !b) return false;
        b->setTitleText(*t);
        return true;
    }
    if (name == "setVisible") {
        auto v = flag(1);
        if (!v) return false;
        target->setVisible(*v);
        return true;
    }
    if (name == "setOpacity") {
        auto v = number(1);
        if (!v) return false;
        // Clamping precedes the cast because converting an out-of-range double to uint8_t is
        // undefined: 300 becomes 255 and -5 becomes 0.
        target->setOpacity(uint8_t(std::clamp(*v, 0.0, 255.0)));
        return true;
    }
    if (name == "setColor") {
        auto v = number(1);
        if (!v) return false;
        const int c = int(*v);
        // The colour is one packed number, red in the high byte: 16711680 is 0xFF0000 and gives
        // (255, 0, 0).
        target->setColor({uint8_t((c >> 16) & 0xff), uint8_t((c >> 8) & 0xff), uint8_t(c & 0xff)});
        return true;
    }
    if (name == "setTouchEnabled" || name == "setEnabled" || name == "setBright") {
        auto v = flag(1);
        // These three exist on widgets only, whereas visibility, opacity and colour work on any
        // node.
        auto* w = dynamic_cast<engine::ui::Widget*>(target);
        if (!v || !w) return false;
        if (name == "setTouchEnabled") w->setTouchEnabled(*v);
        else if (name == "setEnabled") w->setEnabled(*v);
        else w->setBright(*v);
        return true;
    }
    return false;
}

void LayerManager::setPanelData(const std::string& pName, const platform::Json& actions) {
    if (!started_ || !actions.is_object()) return;
    auto it = panel_list_.find(registry_.resolve(pName));
    if (it == panel_list_.end()) return;
    Panel& p = *it->second;
    engine::Node* root = p.getWidget();
    if (!root) return;
    engine::Node* target = nullptr;
    // A text "var" takes precedence, and "locate" is not tried even if the variable has no node.
    if (actions.contains("var") && actions["var"].is_string()) {
        target = p.varNode(actions["var"].get<std::string>());
    } else if (actions.contains("locate") && actions["locate"].is_array()) {
        // This walk uses child names only, starting at the panel's widget; unlike resolveSpec it
        // knows no variables or item numbers.
        target = root;
        for (const auto& step : actions["locate"]) {
            if (!step.is_string()) {
                target = nullptr;
                break;
            }
            target = target->getChildByName(step.get<std::string>());
            if (!target) break;
        }
        // With no steps the target would still be the panel's widget, so an empty path is turned
        // into no target.
        if (actions["locate"].empty()) target = nullptr;
    }
    if (!target || !actions.contains("does") || !actions["does"].is_array()) return;
    // An operation may have side effects on the tree, so the target is held through a reference
    // that is tested again before each one.
    engine::NodeRef alive(target);
    for (const auto& op : actions["does"]) {
        if (!alive) return;
        // The result is ignored: a refused operation does not stop those after it.
        applyDisplayOp(target, op);
    }
}

bool LayerManager::isPanelVisible(const std::string& pName, bool* listed) {
    auto it = panel_list_.find(registry_.resolve(pName));
    // Lets the caller tell a panel that is not in the list from one that is listed but hidden or
    // has no widget, as both return false.
    if (listed) *listed = it != panel_list_.end();
    if (it == panel_list_.end()) return false;
    auto* w = it->second->getWidget();
    return w && w->isVisible();
}

void LayerManager::setPanelVisible(const std::string& pName, bool visible) {
    auto it = panel_list_.find(registry_.resolve(pName));
    if (it == panel_list_.end()) return;
    // Only the widget's visibility changes; the panel stays in the list, so hiding is not closing.
    if (auto* w = it->second->getWidget()) w->setVisible(visible);
}
