/*
 * Sends requests to named server scripts and acts on the typed JSON pushes that come back. A push
 * arrives through the registered handler, is decoded once in handlePushLuaTable and is then routed
 * by its type text to an event, the panel framework, the trade record or one of the name-plate
 * helpers. An alert push makes a round trip: its object goes out in an event, and the same object
 * comes back to ServerAlertConfirm or ServerAlertCancel, which take the script path and action
 * from it. Views and panels may not be present yet, so they are fetched and tested at each use.
 */
#include <string>

#include "app/core/GlobalDef.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/ScriptState.h"
#include "app/net/state/TradeState.h"
#include "app/services/ActorViews.h"
#include "app/services/PanelFramework.h"
#include "app/util/Json.h"
#include "platform/Log.h"

// The server-script channel: requests to named scripts on the server, and the typed pushes the
// server answers with. Thirteen push types are handled here; every other type goes to the module
// of that name as EVENT_PUSH_PANEL_DATA.

namespace {

constexpr uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kYellow = 0xffff00, kWhite = 0xffffff;

// A field is "set" as the server's scripts mean it: present and neither null nor false.
bool isSet(const platform::Json& data, const char* key) {
    auto it = data.find(key);
    // Zero and the empty text count as set, as they do in Lua; only a missing field, null and
    // false do not.
    return it != data.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
}

// A text field; numbers are taken as their decimal text.
std::optional<std::string> textOf(const platform::Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // Gives 5 as "5". Booleans, null, arrays and objects fall through and give no text.
    if (it->is_number()) return it->dump();
    return std::nullopt;
}

// Copies the listed fields that the push carries into an event record under new names.
void copyField(const platform::Json& data, const char* from, platform::Json& to, const char* as) {
    auto it = data.find(from);
    // A missing field leaves no key in the target, whereas a field that is present but null is
    // copied as null.
    if (it != data.end()) to[as] = *it;
}

void markCampBattle(NetClientCore&, const platform::Json& data) {
    auto* views = services::actorViews();
    services::NamePlate* plate = views ? views->mainNamePlate() : nullptr;
    if (!plate) return;
    // A team id wins over clearFlag when a push carries both; a null team id counts as absent and
    // lets clearFlag be tested.
    if (auto team = data.find("team_id"); team != data.end() && !team->is_null()) {
        G().set(GKey::G_AttackCamp, 1.0);
        // Scripts may send the team as a number or as text, so 2 and "2" both give blue. Any other
        // team value gives red.
        const bool blue = (team->is_number() && team->get<double>() == 2) || (team->is_string() && *team == "2");
        plate->setNameColor(blue ? kBlue : kRed);
        plate->setNameText(textOf(data, "team_label").value_or("") + plate->roleName());
    } else if (isSet(data, "clearFlag")) {
        G().set(GKey::G_AttackCamp, 0.0);
        plate->setNameColor(kWhite);
        plate->setNameText(plate->roleName());
    }
    // Done even when neither branch matched. The position is updated last because the name text
    // and the hidden label may have changed the layout.
    plate->hideGuildLabel();
    plate->updateNamePos();
}

void markFreeForAll(NetClientCore&, const platform::Json& data) {
    auto* views = services::actorViews();
    services::NamePlate* plate = views ? views->mainNamePlate() : nullptr;
    if (!plate) return;
    // The first field found decides: namepre, then nameflag, then clearFlag. Unlike the camp
    // battle, the text replaces the role name instead of standing before it.
    if (auto pre = textOf(data, "namepre")) {
        G().set(GKey::G_AttackWwdz, 1.0);
        plate->setNameColor(kYellow);
        plate->setNameText(*pre);
    } else if (auto flag = textOf(data, "nameflag")) {
        G().set(GKey::G_AttackWwdz, 1.0);
        plate->setNameColor(kRed);
        plate->setNameText(*flag);
    } else if (isSet(data, "clearFlag")) {
        G().set(GKey::G_AttackWwdz, 0.0);
        plate->setNameColor(kWhite);
        plate->setNameText(plate->roleName());
    }
    plate->hideGuildLabel();
    plate->updateNamePos();
}

void palaceCandidate(NetClientCore& n, const platform::Json& data) {
    auto& script = stateOf<ScriptState>(n);
    // Tested before the value is stored, so a push that comes too early is not remembered and the
    // same value still takes effect when sent again.
    if (!n.mainRoleExists()) return;
    const std::string value = textOf(data, "KHcandidate").value_or("");
    // A repeated value ends here and spares redrawing the titles. A push without the field counts
    // as the empty text, which resets the earlier value.
    if (value == script.KHcandidate) return;
    script.KHcandidate = value;
    auto* views = services::actorViews();
    if (!views) return;
    views->showMainRoleTitle();
    for (uint32_t id : views->nearPlayers()) views->showPlayerTitle(id);
}

services::PanelFramework* panelsOf(NetClientCore& n, const std::string& type) {
    auto* panels = n.panels();
    // The missing framework is logged with the push type, and callers must still test the pointer,
    // as null is returned.
    if (!panels) platform::log("script: push '{}' while the panel framework is not loaded", type);
    return panels;
}

}  // namespace

void NetClientCore::PushLuaTable(std::string_view entry, std::string_view payload) {
    // The message is built in a buffer owned by the client and sendMsg takes no argument, so the
    // writes and the send must stay together, entry name before payload.
    auto& ba = BuildBA(NetProtocol::cReqPushLuaTable);
    ba.writeString(entry);
    ba.writeString(payload);
    sendMsg();
}

void NetClientCore::ServerScript(std::string_view text) {
    auto& ba = BuildBA(NetProtocol::cReqServerScript);
    ba.writeString(text);
    sendMsg();
}

void NetClientCore::ServerAlertConfirm(const platform::Json& alert, int num) {
    // The path names the script that will receive the answer; without it there is nowhere to send
    // one.
    auto path = alert.is_object() ? textOf(alert, "path") : std::nullopt;
    if (!path) {
        platform::log("script: alert without a script path; confirm not sent");
        return;
    }
    platform::Json payload = platform::Json::object();
    copyField(alert, "actionid", payload, "actionid");
    copyField(alert, "param", payload, "param");
    // An alert with actionid 3 and no param, confirmed with num 2, sends actionid 3 and args 2.
    payload["args"] = num;
    PushLuaTable(*path, util::encode(payload));
}

void NetClientCore::ServerAlertCancel(const platform::Json& alert) {
    auto path = alert.is_object() ? textOf(alert, "path") : std::nullopt;
    if (!path) {
        platform::log("script: alert without a script path; cancel not sent");
        return;
    }
    platform::Json payload = platform::Json::object();
    // The cancel id travels under the key actionid, so the script reads both answers from one
    // field. A cancel carries no args.
    copyField(alert, "cancelid", payload, "actionid");
    copyField(alert, "param", payload, "param");
    PushLuaTable(*path, util::encode(payload));
}

void NetClientCore::handlePushLuaTable(const std::string& type, std::string_view text) {
    auto& trade = stateOf<TradeState>(*this);
    auto decoded = util::decode(text);
    if (!decoded || !decoded->is_object()) {
        // Every reader below takes fields of an object.
        platform::log("script: push '{}' dropped: its data is not a JSON object", type);
        return;
    }
    // Refers into decoded, which must stay alive until the chosen branch is done.
    const platform::Json& data = *decoded;

    if (type == "npc_echo") {
        auto* views = services::actorViews();
        auto id = data.find("id");
        if (!views || id == data.end() || !id->is_number()) return;
        // Actor ids are unsigned 32-bit; anything else names no actor.
        const double value = id->get<double>();
        // Written as a negated range so that NaN fails it too. The test must precede the cast,
        // because converting a double outside the target's range is undefined.
        if (!(value >= 0 && value <= 4294967295.0)) return;
        views->addTalkBubble(static_cast<uint32_t>(value), textOf(data, "talk_str").value_or(""));
    } else if (type == "guide") {
        platform::Json e = platform::Json::object();
        copyField(data, "guideName", e, "guideName");
        copyField(data, "params", e, "params");
        DispatchEvent(Notify::EVENT_SHOW_GUIDE, std::move(e));
    } else if (type == "alert") {
        // The prompt manager shows the question and answers with ServerAlertConfirm / Cancel.
        DispatchEvent(Notify::EVENT_PANEL_ON_ALERT, data);
    } else if (type == "open") {
        // This type only raises an event with renamed fields; openPanel below calls the panel
        // framework directly.
        platform::Json e = platform::Json::object();
        copyField(data, "name", e, "str");
        copyField(data, "extend", e, "mParam");
        copyField(data, "from", e, "from");
        DispatchEvent(Notify::EVENT_OPEN_PANEL, std::move(e));
    } else if (type == "openPanel") {
        auto name = textOf(data, "name");
        if (!name) return;
        // Without an event field the panel is opened with a null value.
        if (auto* panels = panelsOf(*this, type)) panels->open(*name, data.value("event", platform::Json()));
    } else if (type == "closePanel") {
        auto name = textOf(data, "name");
        if (!name) return;
        // A push that carries `event` closes without the close sound.
        if (auto* panels = panelsOf(*this, type)) panels->close(*name, isSet(data, "event"));
    } else if (type == "setPanelData") {
        auto name = textOf(data, "name");
        if (!name) return;
        if (auto* panels = panelsOf(*this, type)) panels->setPanelData(*name, data.value("actions", platform::Json()));
    } else if (type == "close") {
        platform::Json e = platform::Json::object();
        copyField(data, "name", e, "str");
        DispatchEvent(Notify::EVENT_CLOSE_PANEL, std::move(e));
    } else if (type == "clearTradeRecord") {
        // The list in memory is emptied whether or not seedName is given, and before the store
        // call, which needs the role key.
        trade.mTradeLocalRecord.clear();
        auto seed = textOf(data, "seedName");
        if (seed && !seed->empty())
            storeTradeRecord(*seed);
        else
            platform::log("script: clearTradeRecord without a role key; nothing stored");
    } else if (type == "smBattle") {
        markCampBattle(*this, data);
    } else if (type == "wwdzAct") {
        markFreeForAll(*this, data);
    } else if (type == "KHcandidate") {
        palaceCandidate(*this, data);
    } else if (type == "continueTask") {
        DispatchEvent(Notify::EVENT_CONTINUE_TASK, {{"params", data}});
    } else {
        DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, {{"type", type}, {"data", data}});
    }
}

void registerNetArea_script(NetClientCore& net) {
    net.setHandler(NetProtocol::cNotifyPushLuaTable, [](NetClientCore& n, native::ByteArray& msg) {
        // The first text is the push type, the second its JSON data. A message that does not hold
        // both is dropped before any routing.
        auto v = msg.getValues("zz");
        if (msg.bad()) return;
        n.handlePushLuaTable(v.text(1), v.text(2));
    });
}
