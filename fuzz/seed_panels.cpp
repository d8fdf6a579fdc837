// The screens' data as the test server's script areas send it: every registered screen is opened
// while the areas answer its requests, then every other answer of the areas is asked once, in the
// form the screens' own requests to that entry take, and each push goes to the screens whose
// module name is its type. The JSON keys of all of it make the panel target's dictionary. Then
// every screen's controls are tapped in runs from a fresh open while the areas answer, and each
// run is kept as an input with the answers it heard as its pushes.
#include "SeedWriters.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

namespace {

// A push answer's type and text; nothing for any other message.
std::optional<std::pair<std::string, std::string>> pushIn(const testserver::Writer& w) {
    native::ByteArray r(w.bytes());
    if (r.readUShort() != NetProtocol::cNotifyPushLuaTable) return std::nullopt;
    std::string type = r.readString();
    std::string text = r.readString();
    if (r.bad()) return std::nullopt;
    return std::pair{std::move(type), std::move(text)};
}

// The panel world with the script areas answering its requests: every answer is handed back to
// the client and heard, push answers by type and text.
struct LiveWorld {
    testserver::script::Router router;
    // Cleared by whoever set it before what it captured goes.
    std::function<void(const std::string& type, const std::string& text)> heard;
    // Declared after what its sends reach, so it goes first: its screens' closing steps still send.
    fuzzpanel::PanelWorld world;

    LiveWorld() {
        testserver::script::addScriptAreas(router);
        world.onSend = [this](const std::vector<uint8_t>& bytes) {
            native::ByteArray m(bytes);
            if (m.readUShort() != NetProtocol::cReqPushLuaTable) return;
            std::string entry = m.readString();
            std::string payload = m.readString();
            if (m.bad()) return;
            auto request = testserver::script::Request::of(0, std::move(entry), std::move(payload));
            request.reply = [this](const testserver::Writer& w) {
                if (auto push = pushIn(w); push && heard) heard(push->first, push->second);
                world.deliver(w.bytes());
            };
            router.route(std::move(request));
        };
    }
};

// Taps per seed, and the controls of a screen tapped at most.
constexpr size_t kTapsPerSeed = 8;
constexpr size_t kMostTapped = 48;
// What a seed types into a text field a tap started editing: a number, which an amount, a name and
// a chat line all take.
constexpr const char* kTyped = "10";

}  // namespace

void visitScreens(const ScreenPushSink& seen) {
    namespace ts = testserver::script;
    LiveWorld live;
    ts::Router& router = live.router;
    fuzzpanel::PanelWorld& world = live.world;
    // The screens by module name: a push of that type reaches each of them.
    std::map<std::string, std::vector<size_t>> byModule;
    size_t current = 0;
    bool visiting = true;
    std::vector<std::pair<std::string, platform::Json>> all;
    live.heard = [&](const std::string& type, const std::string& text) {
        platform::Json data = platform::Json::parse(text, nullptr, false);
        if (data.is_discarded()) return;
        if (visiting) seen(current, type, data);
        all.emplace_back(type, std::move(data));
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
        request.reply = [&](const testserver::Writer& w) {
            if (auto push = pushIn(w)) live.heard(push->first, push->second);
        };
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
    live.heard = nullptr;
    std::printf("seed_corpus: %zu screens visited, %zu more answers asked, %zu pushes\n", world.screens().size(), more,
                all.size());
}

void tapScreens(const std::function<void(const std::string&)>& add) {
    using fuzzpanel::Input;
    // The open data the areas give a screen they open, where they open it: its runs open with it.
    std::map<size_t, platform::Json> openData;
    visitScreens([&](size_t screen, const std::string& type, const platform::Json& data) {
        if (type.empty() && data.is_object() && !data.empty()) openData.emplace(screen, data);
    });
    LiveWorld live;
    fuzzpanel::PanelWorld& world = live.world;
    Input* recording = nullptr;
    live.heard = [&](const std::string& type, const std::string& text) {
        if (!recording) return;
        recording->controls += char(Input::kPushFirst);
        recording->pushes.push_back(type + '\x01' + text);
    };
    size_t seeds = 0, taps = 0, typed = 0;
    // One visit of screen `s` as an input: `act` runs the controls and says whether it did any.
    auto seed = [&](size_t s, const std::function<bool(Input&)>& act) {
        Input in;
        in.screen = uint16_t(s);
        const auto given = openData.find(s);
        const platform::Json data = given != openData.end() ? given->second : platform::Json::object();
        in.data = data.dump();
        in.flags = Input::kOpenOnly;
        // Level 80 after a rebirth, and from screen to screen another VIP level, job, gender and
        // guild title.
        in.role = std::array<uint8_t, 4>{179, uint8_t(s % 16), uint8_t(s % 6), uint8_t(1 + s % 3)};
        recording = &in;
        const bool opened = !world.open(world.screens()[s], data, fuzzpanel::Role::of(*in.role)).empty();
        const bool acted = opened && act(in);
        // What the closing steps ask is not part of the input.
        recording = nullptr;
        world.close();
        if (acted) add(in.bytes()), ++seeds;
        return acted;
    };
    for (size_t s = 0; s < world.screens().size(); ++s) {
        // The controls of the screen as it opens; each seed taps a run of them from a fresh open,
        // and types into a text field a tap started editing.
        size_t total = kMostTapped;
        for (size_t first = 0; first < total; first += kTapsPerSeed) {
            const bool tapped = seed(s, [&](Input& in) {
                if (first == 0) total = std::min(total, world.controls());
                bool any = false;
                for (size_t k = first; k < first + kTapsPerSeed && k < total; ++k) {
                    if (!world.screenOpen()) {
                        in.controls += char(Input::kReopen);
                        world.reopen();
                    }
                    if (k >= world.controls()) continue;
                    in.controls += char(k);
                    world.tap(k);
                    any = true;
                    ++taps;
                    if (world.type(kTyped)) {
                        in.controls += char(Input::kTypeFirst);
                        in.pushes.push_back(kTyped);
                        ++typed;
                    }
                }
                return any;
            });
            if (!tapped) break;
        }
    }
    // The world's last closing steps still send; what they hear goes nowhere.
    live.heard = nullptr;
    std::printf("seed_corpus: %zu seeds tapping %zu controls of the screens, typing %zu times\n", seeds, taps, typed);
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
