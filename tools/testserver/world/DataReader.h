#pragma once

// Reading the play world's JSON data: fields with their defaults, lists of entries, and errors that
// name where they are.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Json.h"
#include "testserver/world/LiveWorld.h"

namespace testserver {

// Reads one field of an object; a missing optional field keeps the default.
struct Reader {
    const platform::Json& obj;
    std::string where;
    std::string& error;

    bool has(const char* key) const { return obj.contains(key); }
    bool fail(const std::string& why) {
        if (error.empty()) error = where + ": " + why;
        return false;
    }
    bool integer(const char* key, int& out, bool required = false) {
        if (!has(key)) return required ? fail(std::string("\"") + key + "\" is missing") : true;
        if (!obj[key].is_number_integer()) return fail(std::string("\"") + key + "\" is not a whole number");
        out = obj[key].get<int>();
        return true;
    }
    bool text(const char* key, std::string& out, bool required = false) {
        if (!has(key)) return required ? fail(std::string("\"") + key + "\" is missing") : true;
        if (!obj[key].is_string()) return fail(std::string("\"") + key + "\" is not a text");
        out = obj[key].get<std::string>();
        return true;
    }
    bool flag(const char* key, bool& out) {
        if (!has(key)) return true;
        if (!obj[key].is_boolean()) return fail(std::string("\"") + key + "\" is not true or false");
        out = obj[key].get<bool>();
        return true;
    }
    // One text or a list of texts.
    bool lines(const char* key, std::vector<std::string>& out) {
        if (!has(key)) return true;
        const auto& v = obj[key];
        if (v.is_string()) v.get<std::string>().empty() ? void() : out.push_back(v.get<std::string>());
        else if (v.is_array() && std::all_of(v.begin(), v.end(), [](const auto& e) { return e.is_string(); }))
            for (const auto& e : v) out.push_back(e.get<std::string>());
        else return fail(std::string("\"") + key + "\" is neither a text nor a list of texts");
        return true;
    }
    // A list of [x, y] tiles, at least one.
    bool tiles(const char* key, std::vector<std::pair<int, int>>& out) {
        if (!has(key) || !obj[key].is_array() || obj[key].empty()) return fail(std::string("\"") + key + "\" lists no tile");
        for (const auto& t : obj[key]) {
            if (!t.is_array() || t.size() != 2 || !t[0].is_number_integer() || !t[1].is_number_integer())
                return fail(std::string("\"") + key + "\" holds an entry that is not [x, y]");
            out.emplace_back(t[0].get<int>(), t[1].get<int>());
        }
        return true;
    }
    bool range(const char* key, LiveWorldData::Range& out) {
        if (!has(key)) return true;
        const auto& v = obj[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
            v[0].get<int>() > v[1].get<int>() || v[0].get<int>() < 0)
            return fail(std::string("\"") + key + "\" is not [low, high]");
        out = {v[0].get<int>(), v[1].get<int>()};
        return true;
    }
};

inline bool isObject(const platform::Json& j, const char* key) { return j.contains(key) && j[key].is_object(); }
inline bool isArray(const platform::Json& j, const char* key) { return j.contains(key) && j[key].is_array(); }

// Reads every object of the list under key (entries named "label 1", "label 2", ...); false at the
// first entry that is not an object or that read refuses.
template <class Read>
bool eachEntry(const platform::Json& j, const char* key, const std::string& label, std::string& error, Read read) {
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) return Reader{j, "world", error}.fail(std::string("\"") + key + "\" is not a list");
    for (size_t i = 0; i < j[key].size(); ++i) {
        Reader r{j[key][i], label + " " + std::to_string(i + 1), error};
        if (!r.obj.is_object()) return r.fail("not an object");
        if (!read(r)) return false;
    }
    return true;
}

// The "raid" object (WolfRaid.cpp): false with the reason in the reader's error.
bool parseRaid(Reader r, LiveWorldData& d);

}  // namespace testserver
