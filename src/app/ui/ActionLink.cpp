/*
 * Turns the text of a link into one action of the client. The entry for tapped links drops an
 * event prefix, handles three forms itself and hands the rest to the general runner, which splits
 * the link at "_" and picks a branch by the first field. A payload that may itself hold "_", such
 * as JSON, a URL or a guild name, is cut from the link text and not taken from the split fields.
 * Arguments are checked before a service is called, so a malformed link ends without a partial
 * action.
 */
#include "app/ui/ActionLink.h"

#include "app/net/ChatMarkup.h"

#include <charconv>
#include <vector>

#include "app/core/Const.h"
#include "app/net/Notify.h"
#include "app/services/Chat.h"
#include "app/services/GameWorld.h"
#include "app/services/Inventory.h"
#include "app/services/Network.h"
#include "app/services/PanelFramework.h"
#include "app/services/Requests.h"
#include "app/services/Tips.h"
#include "app/services/Walks.h"
#include "app/session/Live.h"
#include "app/util/Json.h"
#include "app/util/Text.h"
#include "platform/Log.h"

namespace {

// The service when the live session has it; otherwise a console line says which operation the
// link wanted.
template <typename S>
S* need(S* service, std::string_view what) {
    if (!service) platform::log("action link: {} is not available", what);
    return service;
}

std::optional<int> toInt(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one number: "12a" stops before its end and is refused, as are "+5",
    // " 5" and a value outside the range of int, while "-5" is accepted.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The JSON object after a prefix such as "guide_"; nothing (with a console line) otherwise.
std::optional<platform::Json> jsonObjectAfter(std::string_view link, std::string_view prefix) {
    // The link must start with the prefix. Callers make sure of this by testing the first field
    // and that a second one exists, so substr never starts past the end.
    auto value = util::decode(link.substr(prefix.size()));
    if (!value || !value->is_object()) {
        platform::log("action link: \"{}\" carries no JSON object", prefix);
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> stringField(const platform::Json& obj, const char* key) {
    auto it = obj.find(key);
    // A value of another type and an empty string count as absent, so callers need one test only.
    if (it == obj.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

void dispatchEvent(const std::string& name, const platform::Json& fields) {
    if (services::Network* net = util::live::network())
        net->dispatch(name, fields);
    else
        platform::log("action link: no event bus for {}", name);
}

std::optional<std::string> ownGuildName() {
    // The caller tells two cases apart: no value means there is no avatar to ask, while an empty
    // name means the player may still apply to a guild.
    if (services::Avatar* avatar = util::live::mainAvatar()) return avatar->textAttr(Const::net_guild_name);
    return std::nullopt;
}

// Ends the running walk and fight, then walks toward the target.
void walk(services::Walks& walks, const std::string& mapId, int x, int y, int walkFlag, const std::string& target,
          std::optional<bool> noFeiXie) {
    walks.stopMoveAndFight();
    walks.setWalkTarget(target);
    walks.walkTo(mapId, x, y, walkFlag, noFeiXie);
}

void runGoto(const std::vector<std::string>& f, int walkFlag) {
    // The number of fields selects the form. Four fields are a position on the current map:
    // "local_goto_120_85" gives x 120 and y 85. With five or more the map comes first:
    // "local_goto_3_120_85" gives map "3" and the same position.
    if (f.size() == 4) {
        auto x = toInt(f[2]), y = toInt(f[3]);
        if (!x || !y) {
            platform::log("action link: bad position {}_{}", f[2], f[3]);
            return;
        }
        services::Walks* walks = need(services::walks(), "the walk");
        if (!walks) return;
        std::optional<std::string> mapId = walks->currentMapId();
        if (!mapId || mapId->empty()) {
            platform::log("action link: the current map is not known");
            return;
        }
        walk(*walks, *mapId, *x, *y, walkFlag, std::string(), std::nullopt);
        return;
    }
    if (f.size() < 5) return;
    auto x = toInt(f[3]), y = toInt(f[4]);
    if (f[2].empty() || !x || !y) {
        platform::log("action link: bad map position {}_{}_{}", f[2], f[3], f[4]);
        return;
    }
    std::string target = f.size() > 5 ? f[5] : std::string();
    std::optional<bool> noFeiXie;
    // The flag counts in the target's place or directly after it. Without it the option stays
    // unset, so walkTo receives no choice rather than false.
    if ((f.size() > 5 && f[5] == "noFeiXie") || (f.size() > 6 && f[6] == "noFeiXie")) noFeiXie = true;
    services::Walks* walks = need(services::walks(), "the walk");
    if (!walks) return;
    walk(*walks, f[2], *x, *y, walkFlag, target, noFeiXie);
    // Set on each walk of this form, so a walk to another target passes false and does not inherit
    // the value of an earlier one. The current-map form above leaves it alone.
    walks->setMoveEndAutoFight(target == "降妖除魔");
}

}  // namespace

namespace util {

void clickAction(std::string_view link) {
    if (link.empty()) return;
    auto fields = split(link, "_");
    // The fields object owns the pieces; f and form only refer into it, so it has to live until
    // the end of the function.
    const std::vector<std::string>& f = *fields;
    const std::string& form = f[0];

    if (form == "local") {
        if (f.size() < 2) return;
        if (f[1] == "goto") {
            runGoto(f, Const::move_to_npc);
        } else if (f[1] == "walkto") {
            runGoto(f, Const::walk_to_npc);
        } else if (f[1] == "func" && f.size() >= 4 && !f[3].empty()) {
            if (f[2] == "chat") services::chat().openChatOperate(f[3]);
            else if (f[2] == "minichat") services::chat().openMiniChatOperate(f[3]);
        }
    } else if (form == "fly") {
        if (f.size() < 2) return;
        auto id = toInt(f[1]);
        if (!id) {
            platform::log("action link: bad teleport id \"{}\"", f[1]);
            return;
        }
        if (auto* r = need(services::requests(), "DirectFly")) r->directFly(*id);
    } else if (form == "click") {
        if (f.size() < 2 || f[1].empty()) return;
        if (auto* r = need(services::requests(), "ServerScript")) r->serverScript(f[1]);
    } else if (form == "guide" && f.size() >= 2) {
        auto obj = jsonObjectAfter(link, "guide_");
        if (!obj) return;
        auto name = stringField(*obj, "guideName");
        if (!name) {
            platform::log("action link: guide without guideName");
            return;
        }
        // A guide without "params" is sent with a null value, so listeners find the key in either
        // case.
        platform::Json event{{"guideName", *name}, {"params", obj->value("params", platform::Json())}};
        dispatchEvent(std::string(Notify::EVENT_SHOW_GUIDE), event);
    } else if (form == "open" && f.size() >= 2) {
        // "&qt" stands for a double quote in this form.
        std::string text;
        // Skips the five characters of "open_"; the size test above guarantees that the "_" is
        // there.
        std::string_view rest = link.substr(5);
        // Each pass copies the text before a mark, adds one quote and skips the mark's three
        // characters, so {&qtpName&qt:1} becomes {"pName":1}. What follows the last mark is
        // appended after the loop.
        for (std::size_t at; (at = rest.find("&qt")) != std::string_view::npos; rest.remove_prefix(at + 3)) {
            text.append(rest.substr(0, at));
            text.push_back('"');
        }
        text.append(rest);
        auto value = decode(text);
        if (!value || !value->is_object()) {
            platform::log("action link: \"open_\" carries no JSON object");
            return;
        }
        auto panel = stringField(*value, "pName");
        if (!panel) {
            platform::log("action link: open without pName");
            return;
        }
        // The GM screen opens only by the server's own push, never from a link in a line.
        if (*panel == "Panel_GM") {
            platform::log("action link: Panel_GM does not open from a link");
            return;
        }
        const platform::Json params = value->value("params", platform::Json());
        if (services::PanelFramework* panels = util::live::panels())
            panels->open(*panel, params);
        else
            platform::log("action link: no panel framework to open {}", *panel);
    } else if (form == "cue" && f.size() >= 2) {
        auto obj = jsonObjectAfter(link, "cue_");
        if (!obj) return;
        auto cue = stringField(*obj, "cue");
        // Only the presence of "data" is tested, so any JSON value, null included, goes on to be
        // encoded.
        if (!cue || !obj->contains("data")) {
            platform::log("action link: cue without cue or data");
            return;
        }
        // The request takes text, so the value is encoded again; an empty result sends nothing.
        std::string payload = encode((*obj)["data"]);
        if (payload.empty()) return;
        if (auto* r = need(services::requests(), "PushLuaTable")) r->pushLuaTable(*cue, payload);
    }
}

}  // namespace util

namespace MyUtil {

void clickUrl(std::string_view link) {
    if (link.empty()) return;
    constexpr std::string_view kEventPrefix = "event:";
    if (link.starts_with(kEventPrefix)) link.remove_prefix(kEventPrefix.size());
    // A link of just "event:" is empty by now, so the test is needed a second time.
    if (link.empty()) return;
    auto fields = util::split(link, "_");
    const std::vector<std::string>& f = *fields;
    const std::string& form = f[0];

    if (form == "tips" || form == "voice" || form == "guild") {
        // A second field with text in it means that at least one character follows the first "_",
        // so the cuts at position 6 below have something to return.
        if (f.size() < 2 || f[1].empty()) return;
        if (form == "tips") {
            // An id without a definition shows nothing.
            if (services::inventory().itemDefOf(f[1])) services::tips().showItemTips(f[1]);
        } else if (form == "voice") {
            // "voice_" + URL + "_" + seconds: the URL itself may hold "_", so it ends at the last one.
            const std::string_view body = link.substr(6);
            // For "voice_a_b_12" the body is "a_b_12" and the URL "a_b". A body without any "_"
            // has no seconds and is the URL as a whole.
            const size_t last = body.rfind('_');
            const std::string_view url = last == std::string_view::npos ? body : body.substr(0, last);
            if (url.empty()) return;
            services::chat().playAudioRecord(std::string(url));
        } else {
            auto guild = ownGuildName();
            if (!guild) {
                platform::log("action link: guild application is not available");
                return;
            }
            if (!guild->empty()) {
                services::tips().notice("您已拥有公会，无法继续申请！", 1, 0);
                return;
            }
            // The whole rest is the name (it may hold "_"); a name that could carry markup is refused.
            const std::string name(link.substr(6));
            // Checked before the request and the notice, so a refused name reaches neither the
            // server nor the screen.
            if (!ChatMarkup::isGuildName(name)) {
                platform::log("action link: not a guild name in a guild link");
                return;
            }
            services::Requests* requests = need(services::requests(), "JoinGuild");
            if (!requests) return;
            requests->joinGuild(name, 0);
            // Shown as soon as the request is made, without waiting for an answer. The name is
            // escaped because it sits inside markup here, while the request above takes it raw.
            services::tips().notice("已申请加入<font color='#39a3eb'>【" + ChatMarkup::escape(name) + "】</font>公会，正在审核中！", 1, 0);
        }
        return;
    }
    // The link goes on without its "event:" prefix, because the runner compares the first field
    // exactly and would not know "event:local".
    util::clickAction(link);
}

}  // namespace MyUtil
