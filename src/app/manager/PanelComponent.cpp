/*
 * Reads the panel registry, a JSON document of rows and aliases, into a PanelRegistry and answers
 * name lookups on it. load finds the asset path and hands it to fromFile, which parses the text
 * and shares readRegistry with fromJson; readRegistry fills one component per row through readRow
 * and counts what it had to skip. Screen edges are turned into coordinates while reading, so a
 * registry fits the visible size of that moment. fromFile keeps its last clean result behind a
 * mutex and reuses it when text and screen are unchanged.
 */
#include "app/manager/PanelComponent.h"

#include <mutex>

#include "app/core/Const.h"
#include "engine/Director.h"
#include "engine/display/AssetPaths.h"
#include "platform/Files.h"
#include "platform/Log.h"

// Compares the whole name, case included: "Opened" gives PSTATE::Opened, "opened" gives nothing.
std::optional<PSTATE> pstateByName(std::string_view name) {
    static const std::pair<std::string_view, PSTATE> table[] = {
        {"Init", PSTATE::Init},         {"ToOpen", PSTATE::ToOpen},   {"Opening", PSTATE::Opening},
        {"Loading", PSTATE::Loading},   {"Creating", PSTATE::Creating}, {"Updating", PSTATE::Updating},
        {"Opened", PSTATE::Opened},     {"ToClose", PSTATE::ToClose}, {"Closing", PSTATE::Closing},
        {"Closed", PSTATE::Closed},     {"Cleaned", PSTATE::Cleaned},
    };
    for (auto& [n, s] : table)
        if (n == name) return s;
    return std::nullopt;
}

namespace {

// An x or y of the registry: a screen edge name and an offset in design units.
std::optional<float> edgeValue(const platform::Json& edge, const platform::Json& offset, bool horizontal) {
    if (!edge.is_string()) return std::nullopt;
    const auto size = engine::director().getVisibleSize();
    const auto origin = engine::director().getVisibleOrigin();
    const std::string e = edge.get<std::string>();
    float base;
    // Each axis takes its own edge names: "top" for x, or "left" for y, gives no value and the
    // coordinate stays unset.
    if (horizontal) {
        if (e == "left") base = origin.x;
        else if (e == "right") base = origin.x + size.width;
        else if (e == "cx") base = origin.x + size.width / 2;
        else return std::nullopt;
    } else {
        if (e == "bottom") base = origin.y;
        else if (e == "top" || e == "height") base = origin.y + size.height;
        else if (e == "cy") base = origin.y + size.height / 2;
        else return std::nullopt;
    }
    // The offset is added whichever edge is named, so moving inwards from the right needs a
    // negative one: origin 0, width 1280, ["right", -60] gives 1220. An offset that is not a
    // number counts as 0.
    return base + (offset.is_number() ? offset.get<float>() : 0.f);
}

// Returns false when the class or an integer layerLv is missing. Optional fields whose type is
// tested first are ignored when wrong, but one read directly through value() throws on a wrong
// type, and readRegistry then drops the whole row.
bool readRow(const std::string& key, const platform::Json& r, PanelComponent& c) {
    if (!r.is_object() || !r.contains("class") || !r["class"].is_string() || !r.contains("layerLv") ||
        !r["layerLv"].is_number_integer())
        return false;
    c.key = key;
    c.className = r["class"].get<std::string>();
    c.plist = r.value("plist", std::string());
    c.layerLv = r["layerLv"].get<int>();
    // Layers run from 0 to 4; a 5 rejects the row instead of being clamped.
    if (c.layerLv < 0 || c.layerLv > 4) return false;
    if (r.contains("zorder") && r["zorder"].is_number_integer()) c.zorder = r["zorder"].get<int>();
    if (r.contains("align") && r["align"].is_object()) {
        const auto& a = r["align"];
        PanelAlign al;
        if (a.contains("anchor") && a["anchor"].is_array() && a["anchor"].size() == 2)
            al.anchor = engine::Vec2{a["anchor"][0].get<float>(), a["anchor"][1].get<float>()};
        // "x": ["left", 60] (an edge and an offset) or a plain number.
        for (int i = 0; i < 2; ++i) {
            const char* k = i == 0 ? "x" : "y";
            if (!a.contains(k)) continue;
            const auto& v = a[k];
            // Stays empty for an unknown edge or another shape, which costs the row this
            // coordinate only.
            std::optional<float> value;
            if (v.is_number()) value = v.get<float>();
            else if (v.is_array() && v.size() == 2) value = edgeValue(v[0], v[1], i == 0);
            (i == 0 ? al.x : al.y) = value;
        }
        c.align = al;
    }
    c.needAdapt = r.value("needAdapt", 0);
    if (r.contains("openNoSound") && r["openNoSound"].is_number_integer()) c.openNoSound = r["openNoSound"].get<int>();
    c.mFlag = r.value("mFlag", 0);
    c.closeNoDelay = r.value("closeNoDelay", false);
    if (r.contains("shade") && r["shade"].is_number_integer()) c.shade = r["shade"].get<int>();
    c.bgOpacity = r.value("bgOpacity", 80);
    c.noBgWidget = r.value("noBgWidget", false);
    if (r.contains("bgWidgetScale") && r["bgWidgetScale"].is_object())
        c.bgWidgetScale = {r["bgWidgetScale"].value("x", 1.f), r["bgWidgetScale"].value("y", 1.f)};
    c.openAnimation = r.value("openAnimation", std::string());
    if (r.contains("animateTime") && r["animateTime"].is_number()) c.animateTime = r["animateTime"].get<double>();
    return true;
}

// The registry document read into reg; the number of rows skipped (or 1 for a document that is
// not an object) in faults.
void readRegistry(const platform::Json& doc, PanelRegistry& reg, int& faults) {
    if (!doc.is_object()) {
        platform::log("panels: registry is not an object");
        ++faults;
        return;
    }
    if (doc.contains("rows") && doc["rows"].is_object()) {
        for (auto& [key, r] : doc["rows"].items()) {
            // Built afresh for each row and moved into the registry only after success, so a
            // half-read row leaves nothing behind.
            PanelComponent c;
            try {
                if (!readRow(key, r, c)) {
                    platform::log("panels: registry row '{}' is malformed; skipped", key);
                    ++faults;
                    continue;
                }
            } catch (const std::exception& e) {
                platform::log("panels: registry row '{}': {}; skipped", key, e.what());
                ++faults;
                continue;
            }
            // second is true only for a new key, so order lists a key once even if its row is
            // replaced.
            if (reg.rows.insert_or_assign(key, std::move(c)).second) reg.order.push_back(key);
        }
    }
    // An alias whose value is not a string is passed over without a log line and does not count as
    // a fault.
    if (doc.contains("aliases") && doc["aliases"].is_object())
        for (auto& [k, v] : doc["aliases"].items())
            if (v.is_string()) reg.aliases[k] = v.get<std::string>();
}

}  // namespace

// Decodes on each call and leaves the result kept by fromFile alone; the fault count is dropped,
// as the faults are already logged.
PanelRegistry PanelRegistry::fromJson(const platform::Json& doc) {
    PanelRegistry reg;
    int faults = 0;
    readRegistry(doc, reg, faults);
    return reg;
}

PanelRegistry PanelRegistry::fromFile(const std::string& path) {
    auto text = path.empty() ? std::nullopt : platform::readFile(path);
    if (!text) {
        platform::log("panels: {} not found; the registry is empty", path.empty() ? "config/panels.json" : path);
        return {};
    }
    // Every start of the panel framework reads the registry: the same text, read cleanly at the
    // same screen size (rows placed at a screen edge depend on it), is not decoded again. A
    // document with faults is decoded (and reported) anew.
    struct Decoded {
        std::string text;
        engine::Size size;
        engine::Vec2 origin;
        PanelRegistry registry;
    };
    static std::mutex mutex;
    static std::optional<Decoded> last;
    const engine::Size size = engine::director().getVisibleSize();
    const engine::Vec2 origin = engine::director().getVisibleOrigin();
    {
        // The lock covers only the comparison and the copy. Callers get their own copy, so the
        // run-time fields they change never reach the kept registry.
        std::lock_guard lock(mutex);
        if (last && last->text == *text && last->size.width == size.width && last->size.height == size.height &&
            last->origin.x == origin.x && last->origin.y == origin.y)
            return last->registry;
    }
    // Parses without exceptions and with comments allowed in the text; broken JSON comes back as a
    // discarded value, tested next.
    auto doc = platform::Json::parse(*text, nullptr, false, true);
    if (doc.is_discarded()) {
        platform::log("panels: {} is not JSON; the registry is empty", path);
        return {};
    }
    PanelRegistry reg;
    int faults = 0;
    readRegistry(doc, reg, faults);
    if (faults == 0) {
        std::lock_guard lock(mutex);
        // The text can be moved out because nothing below reads it, while reg is copied because it
        // is still to be returned. Only one result is held, so another file replaces it.
        last = Decoded{std::move(*text), size, origin, reg};
    }
    return reg;
}

PanelRegistry PanelRegistry::load() { return fromFile(engine::resolveAsset("config/panels.json")); }

// Follows one alias step only and tries aliases before rows, so an alias hides a row of the same
// name. A name without an alias comes back unchanged.
std::string PanelRegistry::resolve(const std::string& name) const {
    auto a = aliases.find(name);
    return a == aliases.end() ? name : a->second;
}

// The pointer leads into the rows map: it survives the insertion of other rows, but not the
// removal of its own row or the end of the registry. Null means no such row.
PanelComponent* PanelRegistry::find(const std::string& name) {
    auto it = rows.find(resolve(name));
    return it == rows.end() ? nullptr : &it->second;
}
