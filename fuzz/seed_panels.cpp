// The screens' data as the test server's script areas send it: every registered screen is opened
// while the areas answer its requests, then every other answer of the areas is asked once, in the
// form the screens' own requests to that entry take, and each push goes to the screens whose
// module name is its type. The JSON keys of all of it make the panel target's dictionary. Then
// every screen's controls are tapped in runs from a fresh open while the areas answer, on the maps
// in turn, and each run is kept as an input with the answers it heard as its pushes (the other
// messages of the areas as the server's own). Beside those: the areas' alerts given to the notice
// layers, the actors of every map tapped and their head frame opened as a tap opens it, and the
// guild screens given the test server's guild world's messages.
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
#include "app/core/Const.h"
#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/net/ByteArray.h"
#include "testserver/GuildWorld.h"
#include "testserver/SocialState.h"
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
    // Cleared by whoever set it before what it captured goes: the push answers, and every other.
    std::function<void(const std::string& type, const std::string& text)> heard;
    std::function<void(const std::vector<uint8_t>& message)> heardOther;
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
                if (auto push = pushIn(w)) {
                    if (heard) heard(push->first, push->second);
                } else if (heardOther) {
                    heardOther(w.bytes());
                }
                world.deliver(w.bytes());
            };
            router.route(std::move(request));
        };
    }
};

// Taps per seed, and the controls of a screen tapped at most.
constexpr size_t kTapsPerSeed = 24;
constexpr size_t kMostTapped = 48;
// What a seed types into a text field a tap started editing: a number, which an amount, a name and
// a chat line all take.
constexpr const char* kTyped = "10";

}  // namespace

namespace {

// An alert of the areas: its level, flags and text; nothing for any other message.
struct Alert {
    int32_t lv = 0, flags = 0;
    std::string text;
    auto operator<=>(const Alert&) const = default;
};
std::optional<Alert> alertIn(const std::vector<uint8_t>& bytes) {
    native::ByteArray r(bytes);
    if (r.readUShort() != NetProtocol::cNotifyAlert) return std::nullopt;
    Alert a;
    a.lv = r.readInt();
    a.flags = r.readInt();
    a.text = r.readString();
    if (r.bad()) return std::nullopt;
    return a;
}

// visitScreens, with the areas' alerts collected.
void visitHearing(const ScreenPushSink& seen, std::set<Alert>* alerts) {
    namespace ts = testserver::script;
    LiveWorld live;
    live.heardOther = [&](const std::vector<uint8_t>& m) {
        if (auto a = alertIn(m); a && alerts) alerts->insert(*a);
    };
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
            else if (auto a = alertIn(w.bytes()); a && alerts) alerts->insert(*a);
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
    live.heardOther = nullptr;
    std::printf("seed_corpus: %zu screens visited, %zu more answers asked, %zu pushes\n", world.screens().size(), more,
                all.size());
}

size_t screenNamed(const fuzzpanel::PanelWorld& world, const std::string& name) {
    const auto& all = world.screens();
    const auto at = std::find(all.begin(), all.end(), name);
    if (at == all.end()) {
        std::fprintf(stderr, "seed_corpus: no screen %s\n", name.c_str());
        std::exit(1);
    }
    return size_t(at - all.begin());
}

// The test server's guild world's messages for a leader of its first guild: the own guild, its
// information, members and applicants, event log and red-packet records, notice, depot and a live
// red packet of its leader.
std::vector<std::vector<uint8_t>> guildMessages() {
    namespace tg = testserver::guild;
    tg::World world;
    const tg::Guild& g = world.guilds().front();
    testserver::social::Gift gift;
    gift.giver = g.leader;
    // The stepped clock's time in seconds, at which every visit starts.
    gift.now = 1000;
    gift.date = gift.now - 60;
    gift.jobGender = 100 * 1000 + 200;
    gift.takers = {g.members.back().name};
    std::vector<std::vector<uint8_t>> out;
    for (const testserver::Writer& w :
         {tg::ownGuild(g.name, Const::GUILD_LEADER), tg::guildInfo(g), tg::memberList(g, Const::GUILD_MEMBER_TYPE_REAL),
          tg::memberList(g, Const::GUILD_MEMBER_TYPE_ENTERING), tg::notices(0, g.log), tg::notices(1, g.gifts),
          tg::notice(0, g.notice), tg::depotList(g.depot), testserver::social::giftGuildInfo(gift)})
        out.push_back(w.bytes());
    return out;
}

}  // namespace

void visitScreens(const ScreenPushSink& seen) { visitHearing(seen, nullptr); }

void tapScreens(const std::function<void(const std::string&)>& add) {
    using fuzzpanel::Input;
    // The open data the areas give a screen they open, where they open it: its runs open with it.
    // The pushes the areas send a screen's module: its runs hear them first, as pushes of the input.
    std::map<size_t, platform::Json> openData;
    std::map<size_t, std::vector<std::string>> dataPushes;
    std::set<std::pair<size_t, std::string>> pushedOnce;
    std::set<Alert> alerts;
    visitHearing(
        [&](size_t screen, const std::string& type, const platform::Json& data) {
            if (type.empty() && data.is_object() && !data.empty()) openData.emplace(screen, data);
            if (type.empty()) return;
            std::string p = type + '\x01' + data.dump();
            if (pushedOnce.emplace(screen, p).second) dataPushes[screen].push_back(std::move(p));
        },
        &alerts);
    LiveWorld live;
    fuzzpanel::PanelWorld& world = live.world;
    Input* recording = nullptr;
    live.heard = [&](const std::string& type, const std::string& text) {
        if (!recording) return;
        recording->controls += char(Input::kPushFirst);
        recording->pushes.push_back(type + '\x01' + text);
    };
    live.heardOther = [&](const std::vector<uint8_t>& m) {
        if (!recording) return;
        recording->controls += char(Input::kPushFirst);
        recording->pushes.push_back(Input::rawPush(m));
    };
    // A world push played and kept in the input.
    auto play = [&](Input& in, const std::string& p) {
        in.controls += char(Input::kPushFirst);
        in.pushes.push_back(p);
        world.pushText(p);
    };
    size_t seeds = 0, taps = 0, typed = 0;
    // One visit of screen `s` as an input: `act` runs the controls and says whether it did any.
    // The screen's open data (the areas' where they open it) and the map (`map`, else the start
    // map: a change of map costs a visit the map's entry).
    // A first run that opens with no data also pushes it (the screen's answer to an empty push).
    auto seed = [&](size_t s, const std::function<bool(Input&)>& act, std::optional<platform::Json> with = {},
                    std::optional<size_t> map = {}, uint8_t title = 0, bool first = false) {
        Input in;
        in.screen = uint16_t(s);
        const auto given = openData.find(s);
        const platform::Json data = with ? *with : given != openData.end() ? given->second : platform::Json::object();
        in.data = data.dump();
        const bool pushed = first && data.is_object() && data.empty();
        in.flags = uint8_t((pushed ? 0 : Input::kOpenOnly) | map.value_or(0) << Input::kMapShift);
        // Level 80 after a rebirth, and from screen to screen another VIP level, job, gender and
        // guild title.
        in.role = std::array<uint8_t, 4>{179, uint8_t(s % 16), uint8_t(s % 6), uint8_t(title ? title : 1 + s % 3)};
        recording = &in;
        const std::string module = world.open(world.screens()[s], data, fuzzpanel::Role::of(*in.role), in.map());
        if (pushed && !module.empty()) world.push(module, in.data);
        const bool acted = !module.empty() && act(in);
        // What the closing steps ask is not part of the input.
        recording = nullptr;
        world.close();
        if (acted) add(in.bytes()), ++seeds;
        return acted;
    };
    // The controls of the screen as it opens; each seed taps a run of them from a fresh open after
    // the world pushes of `prelude`, and types into a text field a tap started editing.
    auto runs = [&](size_t s, const std::vector<std::string>& prelude, std::optional<platform::Json> with = {},
                    std::optional<size_t> map = {}, uint8_t title = 0) {
        size_t total = kMostTapped;
        for (size_t first = 0; first < total; first += kTapsPerSeed) {
            const bool tapped = seed(s, [&](Input& in) {
                for (const std::string& p : prelude) play(in, p);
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
                return any || (first == 0 && !prelude.empty());
            }, with, map, title, first == 0);
            if (!tapped) break;
        }
    };
    for (size_t s = 0; s < world.screens().size(); ++s) runs(s, dataPushes[s]);
    // The screens that show the map, on the other maps.
    for (const char* shown : {"minimap", "Panel_minimap", "Miniboard_fuben", "minibottom"})
        for (size_t m = 1; m < std::size(fuzzpanel::kMaps); ++m) runs(screenNamed(world, shown), {}, {}, m);
    // The areas' alerts, a few at a time, on the notice layers.
    constexpr size_t kAlertsPerSeed = 12;
    const std::vector<Alert> heard(alerts.begin(), alerts.end());
    for (const char* layer : {"Bottom_notice", "Top_notice", "Center_notice"})
        for (size_t first = 0; first < heard.size(); first += kAlertsPerSeed) {
            std::vector<std::string> pushes;
            for (size_t k = first; k < first + kAlertsPerSeed && k < heard.size(); ++k)
                pushes.push_back(Input::alertPush(heard[k].lv, heard[k].flags, heard[k].text));
            runs(screenNamed(world, layer), pushes, platform::Json::object(), 0);
        }
    // Every actor of every map tapped on a visit of the minimap layer, and the head frame opened for
    // the players and bosses as a tap opens it.
    const size_t head = screenNamed(world, "Panel_ghosthead"), minimap = screenNamed(world, "minimap");
    size_t actors = 0;
    for (size_t m = 0; m < std::size(fuzzpanel::kMaps); ++m) {
        world.open(world.screens()[minimap], platform::Json::object(), {}, m);
        const std::vector<uint32_t> met = world.actors();
        // The frame a tap opens: "player" for a player, "boss" for a boss, none for the rest.
        std::map<uint32_t, std::string> frame;
        for (uint32_t id : met)
            if (const native::PixesGhost* v = native::CCGhostManager::getInstance().getPixesGhostByID(id)) {
                if (v->ghostType() == native::GHOST_PLAYER) frame[id] = "player";
                else if (native::asInt(v->NetAttr(native::net_isboss)) == 1) frame[id] = "boss";
            }
        world.close();
        // One visit taps them all in turn, each selected as the game selects it.
        seed(minimap, [&](Input& in) {
            for (size_t k = 0; k < met.size(); ++k, ++actors) play(in, Input::tapActorPush(k));
            return !met.empty();
        }, platform::Json::object(), m);
        for (uint32_t id : met)
            if (auto f = frame.find(id); f != frame.end())
                runs(head, {}, platform::Json{{"type", f->second}, {"avatarId", id}}, m);
    }
    // The guild screens with the guild world's messages, shown to its leader.
    size_t guildScreens = 0;
    std::vector<std::string> guild;
    for (const auto& m : guildMessages()) guild.push_back(Input::rawPush(m));
    for (size_t s = 0; s < world.screens().size(); ++s)
        if (world.screens()[s].rfind("Panel_guild", 0) == 0) runs(s, guild, {}, {}, 3), ++guildScreens;
    // A message for every handler the network seeds reach, a few at a time, on the lower notice
    // layer (the invitations and mails it asks about).
    constexpr size_t kMessagesPerSeed = 18;
    const std::vector<std::vector<uint8_t>> handled = handlerMessages(fuzzpanel::kOwnId);
    for (size_t first = 0; first < handled.size(); first += kMessagesPerSeed) {
        std::vector<std::string> pushes;
        for (size_t k = first; k < first + kMessagesPerSeed && k < handled.size(); ++k)
            pushes.push_back(Input::rawPush(handled[k]));
        runs(screenNamed(world, "Bottom_notice"), pushes, platform::Json::object(), 0);
    }
    std::printf("seed_corpus: %zu alerts, %zu actors, %zu guild screens, %zu messages\n", heard.size(), actors,
                guildScreens, handled.size());
    // The world's last closing steps still send; what they hear goes nowhere.
    live.heard = nullptr;
    live.heardOther = nullptr;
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
