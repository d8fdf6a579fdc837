#include "app/services/Seams.h"

#include <typeinfo>

#include "app/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/NetClient.h"
#include "app/services/Exits.h"
#include "app/services/ActorViews.h"
#include "app/services/Events.h"
#include "app/services/KitHost.h"
#include "app/services/Requests.h"
#include "app/services/SoundControl.h"
#include "app/services/Walks.h"

namespace services {

namespace {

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

// The orders of action links: the main role's walks and the network client's requests. The chat,
// the tips and the inventory have the session's own answers.
void actionLink(Audit& a) {
    a.out.push_back({"service Walks", walks() != nullptr});
    a.out.push_back({"service Requests", requests() != nullptr});
}

// The sound switches: the framework's sound manager.
void sound(Audit& a) { a.out.push_back({"service SoundControl", soundControl() != nullptr}); }

// The network client reaches the session's modules and services at call time; each has the
// session's own answer when nothing is provided.
void net(Audit& a, NetClient* net) {
    if (!net) a.missing("net");
}

void framework(Audit& a, FrameworkModule* fw) {
    if (!fw) return a.missing("framework");
    const FrameworkHooks& h = fw->layers().hooks();
    SEAM("framework", h, funcOpen);
    SEAM("framework", h, avatarIdle);
    SEAM("framework", h, releaseUnusedPictures);
    SEAM("framework", h, takeFirstLogin);

    const PromptManager::Hooks& p = fw->prompts().hooks();
    SEAM("prompts", p, pushLuaTable);
    SEAM("prompts", p, notice);
    SEAM("prompts", p, bagCount);
    SEAM("prompts", p, itemName);
    SEAM("prompts", p, useDef);
    SEAM("prompts", p, role);
    SEAM("prompts", p, bagTypes);
    SEAM("prompts", p, betterEquip);
    SEAM("prompts", p, wear);
    SEAM("prompts", p, vipLevel);
    SEAM("prompts", p, gameStartTime);
    SEAM("prompts", p, taskInfo);

    const EnterMapManager::Hooks& m = fw->maps().hooks();
    SEAM("enterMap", m, currentMapId);
    SEAM("enterMap", m, lastMapId);

    RedNodeManager::Hooks& r = fw->redDots().hooks();
    SEAM("redDots", r, bagFull);
    SEAM("redDots", r, bagSlotAdd);
    SEAM("redDots", r, pushLuaTable);

    const CmdManager::Screens& c = fw->cmds().screens();
    SEAM("cmd", c, fabaoSelectTab);
    SEAM("cmd", c, chatAddEquipToMsg);
    SEAM("cmd", c, tradeAddItems);

    const FunManager::Hooks& f = fw->funs().hooks();
    SEAM("funGate", f, roleLevels);
    SEAM("funGate", f, notice);
    SEAM("funGate", f, playClickSound);
    SEAM("funGate", f, isGuiding);
    SEAM("funGate", f, addGuide);

    const GuideManager::Hooks& g = fw->guides().hooks();
    SEAM("guides", g, isFunOpening);
    SEAM_FALLS_BACK("guides", g, skipGuide);
    SEAM("guides", g, hideBoxDuanzaoSocial);
    SEAM("guides", g, checkGuideState);
    SEAM("guides", g, setBoxVisibleByBtn);
    SEAM("guides", g, notice);

    const SoundManager::Hooks& s = fw->sound().hooks();
    SEAM_FALLS_BACK("soundManager", s, fileExists);
    SEAM("soundManager", s, currentMapId);

    const AIManager::Hooks& ai = fw->ai().hooks();
    SEAM_FALLS_BACK("aiManager", ai, clock);
    SEAM("aiManager", ai, role);
    SEAM("aiManager", ai, itemPos);
    SEAM("aiManager", ai, itemLevels);
    SEAM("aiManager", ai, useItem);
    SEAM("aiManager", ai, stopMoveAndFight);
    SEAM("aiManager", ai, mapId);
    SEAM("aiManager", ai, setting);
    SEAM("aiManager", ai, inSafeZone);
    SEAM("aiManager", ai, showDanger);
}

// Operations that their owner provides in the session (services::Provided).
void provided(Audit& a) { a.out.push_back({"service ChannelExit", live<ChannelExit>() != nullptr}); }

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

std::vector<SeamState> auditSeams(Session& session) {
    Audit a;
    actionLink(a);
    sound(a);
    NetClient* client = session.netClient();
    net(a, client);
    framework(a, dynamic_cast<FrameworkModule*>(session.layerManager()));
    provided(a);
    kit(a);
    a.out.push_back({"actorViews", actorViews() != nullptr});
    for (std::string_view e : events::all)
        a.out.push_back({"event " + std::string(e), client && client->listenerCount(e) > 0});
    return a.out;
}

const UnbuiltSeam* unbuiltSeam(std::string_view seam) {
    for (const UnbuiltSeam& u : kUnbuilt)
        if (u.seam == seam) return &u;
    return nullptr;
}

}  // namespace services
