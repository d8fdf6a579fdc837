/*
 * Stores named globals in one vector of values, reached by enum key or by name. The default list
 * is expanded once into GKey and once into the table here, so a key's number is its index in both
 * defaults() and values_. Names added at run time go after the defaults, and extraIndex_ maps them
 * to their positions. A lookup by name tries the known names first, then the added ones.
 */
#include "app/core/GlobalDef.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>

namespace {
struct Default {
    std::string_view name;
    Globals::Value value;
};

const std::vector<Default>& defaults() {
    static const std::vector<Default> table = {
#define CLIENT_GLOBAL_NUM(name, value) {#name, Globals::Value{double(value)}},
#define CLIENT_GLOBAL_TEXT(name, value) {#name, Globals::Value{std::string(value)}},
        CLIENT_GLOBAL_DEFAULTS(CLIENT_GLOBAL_NUM, CLIENT_GLOBAL_TEXT)
#undef CLIENT_GLOBAL_NUM
#undef CLIENT_GLOBAL_TEXT
    };
    return table;
}

// The is_transparent mark, together with std::equal_to<>, lets find() take a string_view without
// building a std::string.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
const std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>& knownIndex() {
    static const auto index = [] {
        std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> m;
        const auto& d = defaults();
        for (std::size_t i = 0; i < d.size(); ++i) m.emplace(std::string(d[i].name), i);
        return m;
    }();
    return index;
}
}  // namespace

Globals::Globals() { loadDefaults(); }

// The values must be pushed in table order, because a GKey is used directly as an index into
// values_. Both containers are cleared together, or extraIndex_ would point at positions that no
// longer exist.
void Globals::loadDefaults() {
    values_.clear();
    extraIndex_.clear();
    for (const auto& d : defaults()) values_.push_back(d.value);
}

// The key must be below Count_, which is no entry of the table.
std::string_view Globals::name(GKey key) { return defaults()[static_cast<std::size_t>(key)].name; }

// On false, out is left untouched, so callers read it only after true.
bool Globals::keyOf(std::string_view name, GKey& out) {
    const auto& idx = knownIndex();
    auto it = idx.find(name);
    if (it == idx.end()) return false;
    out = static_cast<GKey>(it->second);
    return true;
}

double Globals::asNum(const Value& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    const std::string& s = std::get<std::string>(v);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole text has to be a number: "60" gives 60, while "60x" and an empty text give 0.
    return end && *end == '\0' && !s.empty() ? d : 0.0;
}

std::string Globals::asText(const Value& v) {
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return fmt::format("{}", std::get<double>(v));
}

bool Globals::has(std::string_view name) const {
    GKey k;
    return keyOf(name, k) || extraIndex_.find(name) != extraIndex_.end();
}

double Globals::num(std::string_view name) const {
    GKey k;
    if (keyOf(name, k)) return num(k);
    auto it = extraIndex_.find(name);
    return it == extraIndex_.end() ? 0.0 : asNum(values_[it->second]);
}

std::string Globals::text(std::string_view name) const {
    GKey k;
    if (keyOf(name, k)) return text(k);
    auto it = extraIndex_.find(name);
    return it == extraIndex_.end() ? std::string() : asText(values_[it->second]);
}

void Globals::set(std::string_view name, Value v) {
    GKey k;
    if (keyOf(name, k)) return set(k, std::move(v));
    auto it = extraIndex_.find(name);
    if (it != extraIndex_.end()) {
        values_[it->second] = std::move(v);
        return;
    }
    // The index is taken before the push, when size() is still the position the new value will
    // get. The push may move the vector's storage, so a reference obtained from value() must not
    // be kept across it.
    extraIndex_.emplace(std::string(name), values_.size());
    values_.push_back(std::move(v));
}

bool Globals::setKnown(std::string_view name, Value v) {
    GKey k;
    if (!keyOf(name, k)) return false;
    set(k, std::move(v));
    return true;
}

Globals& G() {
    static Globals globals;
    return globals;
}

namespace GlobalDef {
void load() { G().loadDefaults(); }
}  // namespace GlobalDef
