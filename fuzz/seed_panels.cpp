// The screens' data as the test server's script areas send it: every registered screen is opened
// while the areas answer its requests, then every other answer of the areas is asked once, in the
// form the screens' own requests to that entry take, and each push goes to the screens whose
// module name is its type. The JSON keys of all of it make the panel target's dictionary.
#include "SeedWriters.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PanelWorld.h"
#include "app/net/NetProtocol.h"
#include "native/net/ByteArray.h"
#include "testserver/script/ScriptRouter.h"

namespace seeds {
namespace {

// The request an answer of `entry` and `action` is asked with: the screens' own first request to
// that entry with its action set, else a bare {"cmd": action}.
platform::Json requestFor(const std::vector<testserver::script::Request>& sent, const std::string& entry,
                          const std::string& action) {
    for (const auto& r : sent) {
        if (r.entry != entry || !r.data.is_object()) continue;
        platform::Json data = r.data;
        if (action.empty()) return data;
        if (data.contains("cmd") || !data.contains("actionid")) {
            data["cmd"] = action;
        } else {
            const bool digits = action.find_first_not_of("0123456789") == std::string::npos && action.size() < 10;
            data["actionid"] = digits ? platform::Json(std::stoi(action)) : platform::Json(action);
        }
        return data;
    }
    return action.empty() ? platform::Json::object() : platform::Json{{"cmd", action}};
}

void keysIn(const platform::Json& v, std::set<std::string>& out) {
    if (v.is_object())
        for (const auto& [k, item] : v.items()) out.insert(k), keysIn(item, out);
    else if (v.is_array())
        for (const auto& item : v) keysIn(item, out);
}

// A dictionary entry: the bytes as a quoted libFuzzer string.
std::string dictEntry(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

void visitScreens(const ScreenPushSink& seen) {
    namespace ts = testserver::script;
    ts::Router router;
    ts::addScriptAreas(router);
    // The screens by module name: a push of that type reaches each of them.
    std::map<std::string, std::vector<size_t>> byModule;
    size_t current = 0;
    bool visiting = true;
    std::vector<std::pair<std::string, platform::Json>> all;
    auto pushed = [&](const testserver::Writer& w) {
        native::ByteArray r(w.bytes());
        if (r.readUShort() != NetProtocol::cNotifyPushLuaTable) return;
        std::string type = r.readString();
        platform::Json data = platform::Json::parse(r.readString(), nullptr, false);
        if (r.bad() || data.is_discarded()) return;
        if (visiting) seen(current, type, data);
        all.emplace_back(std::move(type), std::move(data));
    };
    // Declared after what its sends reach, so it goes first: its screens' closing steps still send.
    fuzzpanel::PanelWorld world;
    world.onSend = [&](const std::vector<uint8_t>& bytes) {
        native::ByteArray m(bytes);
        if (m.readUShort() != NetProtocol::cReqPushLuaTable) return;
        std::string entry = m.readString();
        std::string payload = m.readString();
        if (m.bad()) return;
        auto request = ts::Request::of(0, std::move(entry), std::move(payload));
        request.reply = [&](const testserver::Writer& w) {
            pushed(w);
            world.deliver(w.bytes());
        };
        router.route(std::move(request));
    };
    for (current = 0; current < world.screens().size(); ++current) {
        const std::string module =
            world.visit(world.screens()[current], platform::Json::object(), platform::Json::object());
        if (!module.empty()) byModule[module].push_back(current);
    }
    visiting = false;
    world.onSend = nullptr;
    // Every answer the visits did not ask, in the shape of the screens' requests to its entry.
    const std::vector<ts::Request> sent = router.requests();
    std::set<std::pair<std::string, std::string>> asked;
    for (const auto& r : sent) asked.emplace(r.entry, r.action);
    size_t more = 0;
    for (const auto& [entry, action] : router.keys()) {
        if (asked.count({entry, action})) continue;
        auto request = ts::Request::of(0, entry, requestFor(sent, entry, action).dump());
        request.reply = pushed;
        router.route(std::move(request));
        ++more;
    }
    // A screen the areas open carries its open data: "openPanel" its `event`, "open" the event the
    // client makes of it.
    const std::vector<std::string>& screens = world.screens();
    auto opened = [&](const platform::Json& data, const platform::Json& event) {
        const auto name = data.find("name");
        if (name == data.end() || !name->is_string() || !event.is_object()) return;
        const auto at = std::find(screens.begin(), screens.end(), name->get<std::string>());
        if (at != screens.end()) seen(size_t(at - screens.begin()), "", event);
    };
    for (const auto& [type, data] : all) {
        if (auto it = byModule.find(type); it != byModule.end())
            for (size_t screen : it->second) seen(screen, type, data);
        if (!data.is_object()) continue;
        if (type == "openPanel") opened(data, data.value("event", platform::Json::object()));
        if (type == "open")
            opened(data, {{"str", data["name"]}, {"mParam", data.value("extend", platform::Json())}});
    }
    std::printf("seed_corpus: %zu screens visited, %zu more answers asked, %zu pushes\n", world.screens().size(), more,
                all.size());
}

bool writeJsonDict(const std::string& path, const std::string& tokens, const std::vector<platform::Json>& values) {
    std::set<std::string> keys;
    for (const platform::Json& v : values) keysIn(v, keys);
    std::ifstream in(tokens, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && text.empty()) {
        std::fprintf(stderr, "seed_corpus: cannot read %s\n", tokens.c_str());
        return false;
    }
    text += "# The keys of the screens' data\n";
    for (const std::string& k : keys)
        if (!k.empty() && k.size() <= 64) text += dictEntry('"' + k + "\":") + "\n";
    std::ofstream out(path, std::ios::binary);
    out << text;
    std::printf("seed_corpus: %zu keys into %s\n", keys.size(), path.c_str());
    return bool(out);
}

}  // namespace seeds
