/*
 * Builds a flat list that says, for each connection point between modules, whether something is
 * attached to it at the moment of the call. auditSeams passes one Audit through a function per
 * hook table, then adds the actor views and one entry per notification event. Hook members are
 * tested for being set, services are looked up live, and events count as wired when the client has
 * a listener. Nothing is cached, so the result depends on what the session has loaded so far.
 * unbuiltSeam looks a resulting name up in the list of seams that have an owner but no module yet.
 */
#include "app/services/Seams.h"

#include <typeinfo>

#include "app/ActionLink.h"
#include "app/MainRole.h"
#include "app/Session.h"
#include "app/game/ItemRules.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/NetClient.h"
#include "app/services/Bag.h"
#include "app/services/Exits.h"
#include "app/services/FunctionGate.h"
#include "app/services/GameWorld.h"
#include "app/services/Guides.h"
#include "app/services/Notices.h"
#include "app/services/ServerScript.h"
#include "app/services/ActorViews.h"
#include "app/services/Events.h"
#include "app/services/KitHost.h"
#include "app/util/Audio.h"

namespace services {

namespace {

// Collects the results in call order. Names are plain text, so an entry matches kUnbuilt only if
// it is spelled the same, as in "service ChannelExit".
struct Audit {
    std::vector<SeamState> out;
    void set(std::string table, const char* member, bool wired) { out.push_back({table + "." + member, wired}); }
    // A table whose owner object is not loaded: each of its members counts as unwired.
    void missing(const std::string& table) { out.push_back({table + " (not loaded)", false}); }
};

// A member that must be set.
#define SEAM(table, obj, member) a.set(table, #member, bool((obj).member))
// A member that, left empty, reads the live session (or a process default) by design.
#define SEAM_FALLS_BACK(table, obj, member) ((void)(obj).member, a.set(table, #member, true))

// The macros turn the member's own name into the entry, so stopMoveAndFight is listed as
// "actionLink.stopMoveAndFight". The fallback form still names the member, so renaming or removing
// it in the struct breaks the build here. A hook added to the struct is not audited until it gets
// a line of its own.
void actionLink(Audit& a) {
    const ActionLinkHooks& h = actionLinkHooks();
    SEAM("actionLink", h, stopMoveAndFight);
    SEAM("actionLink", h, setWalkTarget);
    SEAM("actionLink", h, startAutoMoveToMap);
    SEAM("actionLink", h, setMoveEndAutoFight);
    SEAM_FALLS_BACK("actionLink", h, currentMapId);
    SEAM("actionLink", h, openChatOperate);
    SEAM("actionLink", h, openMiniChatOperate);
    SEAM("actionLink", h, directFly);
    SEAM("actionLink", h, serverScript);
    SEAM("actionLink", h, pushLuaTable);
    SEAM("actionLink", h, joinGuild);
    SEAM_FALLS_BACK("actionLink", h, dispatchEvent);
    SEAM_FALLS_BACK("actionLink", h, openPanel);
    SEAM("actionLink", h, hasItemDef);
    SEAM("actionLink", h, showTips);
    SEAM("actionLink", h, playAudioRecord);
    SEAM_FALLS_BACK("actionLink", h, ownGuildName);
    SEAM("actionLink", h, alert);
}

void sound(Audit& a) {
    const util::SoundControl& h = util::soundControl();
    SEAM("sound", h, stopBackgroundMusic);
    SEAM("sound", h, resumeBackgroundMusic);
    SEAM("sound", h, stopAllEffects);
    SEAM("sound", h, resumeAllEffects);
}

// Only itemDefById can be reported as unwired here; the other four are listed as wired whether set
// or empty.
void itemRules(Audit& a) {
    const game::ItemRuleSources& h = game::itemRuleSources();
    SEAM("itemRules", h, itemDefById);
    SEAM_FALLS_BACK("itemRules", h, netItemAt);
    SEAM_FALLS_BACK("itemRules", h, ownRole);
    SEAM_FALLS_BACK("itemRules", h, ownLoveName);
    SEAM_FALLS_BACK("itemRules", h, bagSlotAdd);
}

// Without a client the whole table shrinks to the single unwired entry "net (not loaded)", so the
// length of the audit varies with what is loaded.
void net(Audit& a, NetClient* net) {
    if (!net) return a.missing("net");
    const NetClientHooks& h = net->hooks;
    SEAM("net", h, initClient);
    SEAM("net", h, setNetMsgListen);
    SEAM("net", h, setInitTime);
    SEAM("net", h, gameKey);
    SEAM("net", h, checkInvalidChar);
    SEAM("net", h, mainRoleExists);
    SEAM("net", h, kuafuAuth);
    SEAM("net", h, storeAndFlush);
    SEAM("net", h, onError);
    SEAM("net", h, exitToRelogin);
    SEAM("net", h, backgroundTimes);
    SEAM("net", h, currentRole);
    SEAM("net", h, setGameStartTime);
    SEAM("net", h, setMainGhostAttr);
    SEAM("net", h, mainIsInGame);
    SEAM("net", h, reportEnterGameView);
    SEAM("net", h, enterScene);
    SEAM("net", h, panels);
    SEAM("net", h, actorViews);
    SEAM("net", h, mainRole);
    SEAM("net", h, netCC);
    SEAM("net", h, ghosts);
    SEAM("net", h, releaseUnusedTextures);
    SEAM("net", h, reportRoleLevel);
    SEAM("net", h, colorItemNames);
    SEAM("net", h, setting);
    SEAM("net", h, checkShenMiRen);
    SEAM("net", h, checkMainTaskPaused);
    SEAM_FALLS_BACK("net", h, wallSeconds);
}

// What the panel framework's managers ask of the session at call time (provided, else the
// session's own module).
void framework(Audit& a) {
    // These entries are pushed directly because their names take the form "service Bag", with a
    // space where set would put a dot.
    a.out.push_back({"service Bag", bag() != nullptr});
    a.out.push_back({"service ServerScript", serverScript() != nullptr});
    a.out.push_back({"service Notices", notices() != nullptr});
    a.out.push_back({"service FunctionGate", functionGate() != nullptr});
    a.out.push_back({"service Guides", guides() != nullptr});
    a.out.push_back({"service MainRole", mainRole() != nullptr});
}

// Operations that their owner provides in the session (services::Provided).
void provided(Audit& a) { a.out.push_back({"service ChannelExit", live<ChannelExit>() != nullptr}); }

// Null covers both a session without a main role and one whose role object is of another type,
// since the caller uses dynamic_cast.
void role(Audit& a, ::MainRole* r) {
    if (!r) return a.missing("role");
    const ::MainRole::Hooks& h = r->hooks();
    SEAM_FALLS_BACK("role", h, ghosts);
    SEAM_FALLS_BACK("role", h, clock);
    SEAM_FALLS_BACK("role", h, skillLastTime);
    SEAM("role", h, openTejieBuff);
}

// Reads no state: the names are a handwritten list and each is recorded as wired, so this table
// cannot show a missing method.
void kit(Audit& a) {
    // The tips and item actions are the live framework's TipsManager and CmdManager; the flights
    // its flying-icon layer.
    for (const char* m : {"flyItem", "showTips", "closeTips", "runCommand", "playClickSound", "showColorEffect",
                          "getTargetNode", "playBinAnimate"})
        a.set("kitHost", m, true);
}

#undef SEAM
#undef SEAM_FALLS_BACK

}  // namespace

// The audit only reads hooks and looks services up, and it returns wired and unwired entries
// alike; the caller filters them.
std::vector<SeamState> auditSeams(Session& session) {
    Audit a;
    actionLink(a);
    sound(a);
    itemRules(a);
    // May be null. The same pointer serves the net table and the event loop below.
    NetClient* client = session.netClient();
    net(a, client);
    framework(a);
    provided(a);
    role(a, dynamic_cast<::MainRole*>(session.mainRole()));
    kit(a);
    a.out.push_back({"actorViews", actorViews() != nullptr});
    // The null test comes first so that listenerCount is not called without a client; in that case
    // each event is reported as unwired.
    for (std::string_view e : events::all)
        a.out.push_back({"event " + std::string(e), client && client->listenerCount(e) > 0});
    return a.out;
}

// The name must match exactly, including a prefix such as "service ". The returned pointer refers
// to the constant array in the header, so it stays valid for the whole run and the caller does not
// own it.
const UnbuiltSeam* unbuiltSeam(std::string_view seam) {
    for (const UnbuiltSeam& u : kUnbuilt)
        if (u.seam == seam) return &u;
    return nullptr;
}

}  // namespace services
