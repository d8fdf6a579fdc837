// The red-dot table: records, the load check of res/config/reddot.json, lookups.
#include "app/manager/RedNodeManager.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "engine/display/AssetPaths.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace {

using J = platform::Json;

// The top bar marks its buttons with this glow unless a step asks for a dot.
const RedGlow& topBarGlow() {
    // Built once on first use and shared. The values are the id, a uniform scale of 1.1, no
    // separate x or y scale, an offset of (1, 0) and no blend.
    static const RedGlow g{900012, 1.1f, std::nullopt, std::nullopt, {1, 0}, std::nullopt};
    return g;
}

// Both ends are valid entry numbers.
constexpr int kFirstId = 1, kLastId = 91;

// Reports a fault to the console in every case, and to the caller's list when there is one.
struct Check {
    std::vector<std::string>* errors;
    void fail(const std::string& what) const {
        platform::log("reddot: {}", what);
        if (errors) errors->push_back(what);
    }
};

std::optional<engine::Vec2> point(const J& v) {
    // Exactly two numbers are accepted; [1], [1, 2, 3] and ["1", 2] all give nothing.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return engine::Vec2{v[0].get<float>(), v[1].get<float>()};
}

// An absent key is allowed and gives nothing. A wrong type sets `bad`, which is never cleared
// here, so one flag can cover several reads in a row.
std::optional<float> number(const J& o, const char* key, bool& bad) {
    if (!o.contains(key)) return std::nullopt;
    if (!o[key].is_number()) {
        bad = true;
        return std::nullopt;
    }
    return o[key].get<float>();
}

// A glow record; the reason in `why` when it is not one.
std::optional<RedGlow> parseGlow(const J& o, std::string& why) {
    if (!o.is_object() || !o.contains("id") || !o["id"].is_number_integer() || o["id"].get<long long>() <= 0) {
        why = "needs a positive integer id";
        return std::nullopt;
    }
    RedGlow g;
    g.id = int(o["id"].get<long long>());
    // All three scales are read before the flag is tested, so the reason does not say which one
    // was wrong.
    bool bad = false;
    g.scale = number(o, "scale", bad);
    g.scaleX = number(o, "scaleX", bad);
    g.scaleY = number(o, "scaleY", bad);
    if (bad) {
        why = "has a scale that is not a number";
        return std::nullopt;
    }
    if (o.contains("offset")) {
        auto p = point(o["offset"]);
        if (!p) {
            why = "has an offset that is not [x, y]";
            return std::nullopt;
        }
        g.offset = *p;
    }
    if (o.contains("blend")) {
        const J& b = o["blend"];
        if (!b.is_array() || b.size() != 2 || !b[0].is_number_integer() || !b[1].is_number_integer()) {
            why = "has a blend that is not [source, destination]";
            return std::nullopt;
        }
        g.blend = std::make_pair(b[0].get<int>(), b[1].get<int>());
    }
    return g;
}

// A list must begin with a name; after that, names and row numbers may be mixed. ["list", 2,
// "btn"] is accepted, while [2, "btn"] and [] are not.
bool validNode(const J& n) {
    if (n.is_string()) return true;
    if (!n.is_array() || n.empty() || !n[0].is_string()) return false;
    for (const J& s : n)
        if (!s.is_string() && !s.is_number_integer()) return false;
    return true;
}

// Reads one step strictly: a wrong type in any known field rejects the step with a reason in
// `why`. Optional fields that are absent keep the defaults of RedStep, and unknown fields are
// ignored.
std::optional<RedStep> parseStep(const J& o, const std::map<std::string, RedGlow>& glows, std::string& why) {
    if (!o.is_object()) {
        why = "a step is not an object";
        return std::nullopt;
    }
    if (!o.contains("panel") || !o["panel"].is_string()) {
        why = "a step has no panel text";
        return std::nullopt;
    }
    RedStep s;
    s.panel = o["panel"].get<std::string>();
    if (!o.contains("node") || !validNode(o["node"])) {
        why = "step on '" + s.panel + "' has no control name or name list";
        return std::nullopt;
    }
    s.node = o["node"];
    // Fills in the reason and returns the empty result in one go, so each field check can leave
    // with a single return.
    auto bad = [&](const std::string& field) {
        why = "step on '" + s.panel + "' has a bad " + field;
        return std::nullopt;
    };
    if (o.contains("offset")) {
        auto p = point(o["offset"]);
        if (!p) return bad("offset");
        s.offset = *p;
    }
    if (o.contains("mPos")) {
        auto p = point(o["mPos"]);
        if (!p) return bad("mPos");
        s.mPos = *p;
    }
    if (o.contains("pic")) {
        if (!o["pic"].is_string() || o["pic"].get<std::string>().empty()) return bad("pic");
        s.pic = o["pic"].get<std::string>();
    }
    // Any integer is stored, and the manager decides later which values draw a dot.
    if (o.contains("mType")) {
        if (!o["mType"].is_number_integer()) return bad("mType");
        s.mType = o["mType"].get<int>();
    }
    if (o.contains("useRedNode")) {
        if (!o["useRedNode"].is_boolean()) return bad("useRedNode");
        s.useRedNode = o["useRedNode"].get<bool>();
    }
    if (o.contains("effect")) {
        if (!o["effect"].is_string()) return bad("effect");
        auto g = glows.find(o["effect"].get<std::string>());
        if (g == glows.end()) {
            why = "step on '" + s.panel + "' names the unknown glow '" + o["effect"].get<std::string>() + "'";
            return std::nullopt;
        }
        // The glow is copied into the step, so the step does not depend on the glow map
        // afterwards.
        s.effect = g->second;
    }
    return s;
}

std::optional<int> entryNumber(const std::string& key) {
    // At most three digits get through, so atoi cannot overflow. Leading zeros are accepted: "007"
    // and "7" both name entry 7, and whichever is read later replaces the other. "0" and "92" fall
    // outside the range.
    if (key.empty() || key.size() > 3) return std::nullopt;
    for (char c : key)
        if (c < '0' || c > '9') return std::nullopt;
    const int n = std::atoi(key.c_str());
    if (n < kFirstId || n > kLastId) return std::nullopt;
    return n;
}

}  // namespace

std::optional<RedGlow> RedStep::glow() const {
    // A step's own glow comes first, even when useRedNode is set; that flag only turns off the top
    // bar's default.
    if (effect) return effect;
    if (panel == "minitop" && !useRedNode) return topBarGlow();
    return std::nullopt;
}

engine::Vec2 RedStep::dotPos() const {
    // A position from the table wins. Otherwise the two bars place the dot a little further in
    // from the corner than other panels do.
    if (mPos) return *mPos;
    if (panel == "minibottom" || panel == "minitop") return {0.9f, 0.9f};
    return {0.98f, 0.93f};
}

bool RedPath::isOn() const {
    // With a group, only the list counts and `visible` is not consulted.
    if (!isList()) return visible;
    for (bool f : visibleList)
        if (f) return true;
    return false;
}

void RedPath::reset() {
    visible = false;
    // Sizes the list as well as clearing it, so this has to run after the group has been filled. A
    // path without a group gets an empty list.
    visibleList.assign(group.size(), false);
    _isOneTime = false;
}

// Faults are contained as far as possible: a bad glow or path is left out and the rest is still
// built. Only a document that is no object, or has no paths object, ends the work early.
RedTable RedTable::fromJson(const J& doc, std::vector<std::string>* errors) {
    const Check check{errors};
    RedTable t;
    if (!doc.is_object()) {
        check.fail("the table is not an object");
        return t;
    }
    // Glows are read before the paths because steps look them up by name. A glow that was left out
    // therefore also costs the paths that name it. Having no glows at all is not a fault.
    if (doc.contains("glows")) {
        if (!doc["glows"].is_object()) {
            check.fail("glows is not an object");
        } else {
            for (auto& [name, rec] : doc["glows"].items()) {
                std::string why;
                if (auto g = parseGlow(rec, why))
                    t.glows[name] = *g;
                else
                    check.fail("glow '" + name + "' " + why + "; left out");
            }
        }
    }
    if (!doc.contains("paths") || !doc["paths"].is_object()) {
        check.fail("the table has no paths object");
        return t;
    }
    for (auto& [key, steps] : doc["paths"].items()) {
        auto id = entryNumber(key);
        if (!id) {
            check.fail("entry '" + key + "' is not a number from 1 to 91; left out");
            continue;
        }
        if (!steps.is_array() || steps.empty()) {
            check.fail("entry " + key + " has no steps; left out");
            continue;
        }
        RedPath p;
        std::string why;
        bool ok = true;
        // The loop stops at the first fault, so `why` holds the reason for that one.
        for (size_t i = 0; ok && i < steps.size(); ++i) {
            if (steps[i].is_array()) {
                // A nested array is a group of alternatives and may only end the path. [A, [B, C]]
                // gives one single step and two alternatives; [[B, C], A] and [A, [B]] are
                // refused. A path made of a group alone is accepted.
                if (i + 1 != steps.size()) {
                    why = "a group that is not the last step";
                    ok = false;
                } else if (steps[i].size() < 2) {
                    why = "a group of fewer than two alternatives";
                    ok = false;
                }
                for (size_t a = 0; ok && a < steps[i].size(); ++a) {
                    auto s = parseStep(steps[i][a], t.glows, why);
                    if (s)
                        p.group.push_back(std::move(*s));
                    else
                        ok = false;
                }
            } else if (auto s = parseStep(steps[i], t.glows, why)) {
                p.steps.push_back(std::move(*s));
            } else {
                ok = false;
            }
        }
        // One bad step drops the entire entry, so a path is never left with a gap in it.
        if (!ok) {
            check.fail("entry " + key + ": " + why + "; left out");
            continue;
        }
        // Gives the new path its all-off state, with one flag per alternative.
        p.reset();
        t.paths[*id] = std::move(p);
    }
    return t;
}

RedTable RedTable::load() {
    const std::string path = engine::resolveAsset("config/reddot.json");
    // An asset that cannot be resolved and a file that cannot be read end the same way, with an
    // empty table.
    auto text = path.empty() ? std::nullopt : platform::readFile(path);
    if (!text) {
        platform::log("reddot: config/reddot.json not found; no red dots");
        return {};
    }
    // Every reload of the panel framework loads the table: a file that has not changed since the
    // last clean decode is not decoded again. A table with faults is decoded (and reported) anew.
    static std::mutex mutex;
    // The text and the table decoded from it belong together, so both are read and written under
    // the mutex.
    static std::string lastText;
    static std::optional<RedTable> last;
    {
        std::lock_guard lock(mutex);
        // The caller gets a copy. The stored table is never lit, because managers change only
        // their own copy, so each load starts with every path off.
        if (last && lastText == *text) return *last;
    }
    // Parsing reports failure through a discarded value instead of an exception, and comments in
    // the file are allowed.
    auto doc = J::parse(*text, nullptr, false, true);
    if (doc.is_discarded()) {
        platform::log("reddot: config/reddot.json is not JSON; no red dots");
        return {};
    }
    std::vector<std::string> errors;
    RedTable table = fromJson(doc, &errors);
    // Only a table without faults is remembered, so a faulty file reports its errors on every
    // load.
    if (errors.empty()) {
        std::lock_guard lock(mutex);
        lastText = std::move(*text);
        last = table;
    }
    return table;
}

RedPath* RedTable::find(int id) {
    auto it = paths.find(id);
    // The pointer leads into the map itself, so changes made through it are the path's state. It
    // stays valid while the entry exists.
    return it == paths.end() ? nullptr : &it->second;
}

const RedPath* RedTable::find(int id) const {
    auto it = paths.find(id);
    return it == paths.end() ? nullptr : &it->second;
}

const RedGlow* RedTable::glow(const std::string& name) const {
    auto it = glows.find(name);
    return it == glows.end() ? nullptr : &it->second;
}
