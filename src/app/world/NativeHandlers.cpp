/*
 * Answers the native layer's events with sounds, sprite scales, panel updates and session
 * notifications. loadNativeHandlers ties event ids to callback names and separately defines a
 * function under each name, so an event reaches its code through the name. The handlers keep no
 * state of their own: a call looks up the live session's client, actors, panels or sound output
 * afresh through the live functions, and does nothing when the actor, panel or role it needs is
 * absent.
 */
#include "app/world/NativeHandlers.h"
#include "app/world/NamePlates.h"
#include "app/world/Adornments.h"

#include <string>

#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/services/Provided.h"
#include "app/session/Live.h"
#include "app/session/UserConfig.h"
#include "app/game/game.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/net/EventRegistry.h"
#include "platform/Log.h"

namespace world {
namespace {

NetClient* net() { return liveNet(); }
native::NetCC& cc() { return liveCC(); }
native::CCGhostManager& ghosts() { return liveGhosts(); }
SoundManager* sound() {
    FrameworkModule* fm = liveFramework();
    return fm ? &fm->sound() : nullptr;
}
bool soundShielded() { return G().num(GKey::G_ShieldSound) >= 1; }

void play(const std::string& alias) {
    if (HandlerSounds* h = services::live<HandlerSounds>()) h->play(alias);
    else if (SoundManager* s = sound()) s->play(alias);
    else platform::log("native event: no sound manager for '{}'", alias);
}

// The one effect id that showPixesEffect handles; it returns at once for others.
constexpr int kMagicShield = 241211;

}  // namespace

// The native layer calls the handlers outside any owner: they read the live session's modules.
NetClient* liveNet() { return util::live::netClient(); }
// Returns a reference, so callers need no null test for the client itself, only for the actors
// they ask it for.
native::NetCC& liveCC() {
    NetClient* n = liveNet();
    return n && n->netCC() ? *n->netCC() : native::NetCC::getInstance();
}
native::CCGhostManager& liveGhosts() {
    NetClient* n = liveNet();
    return n && n->ghosts() ? *n->ghosts() : native::CCGhostManager::getInstance();
}

// Null both without a session's panels and when the panels object is of another type, so callers
// test the result.
FrameworkModule* liveFramework() { return dynamic_cast<FrameworkModule*>(util::live::panels()); }

LayerManager* liveLayers() {
    FrameworkModule* fm = liveFramework();
    return fm ? &fm->layers() : nullptr;
}

// Shrinks linearly with frames counted from 0, so the last one is frames - 1. With base 1.0 and 8
// frames, frame 0 gives 1.35, frame 4 gives 1.15 and frame 7 gives 1.0.
double magicShieldScale(double base, int frame, int frames) {
    // One frame (or none) has no first-to-last run to shrink over: it stays at the base.
    if (frames < 2) return base;
    return base + 0.35 - 0.35 * double(frame) / double(frames - 1);
}

// Sets the body's scale outright, so repeated calls do not add up. Settings are in
// ten-thousandths: a player setting of 12000 gives 1.2. Actor types that match no branch keep the
// scale they have.
void setAvatarScale(uint32_t actorId) {
    native::CCGhostManager& gm = ghosts();
    native::PixesAvatar* avatar = gm.getPixesAvatarByID(actorId);
    engine::Node* body = avatar ? avatar->getSprite2() : nullptr;
    if (!body) return;
    const Globals& g = G();
    double player = g.num(GKey::G_AVATAR_PLAYER_SCALE);
    // A numeric user setting replaces the global value. The branches for players and NPCs still
    // ask whether the global one exists, so without it the user's value alone changes nothing.
    if (UserConfig* conf = UserConfig::current())
        if (auto v = conf->getConf("AVATAR_PLAYER_SCALE"); v && v->is_number()) player = v->get<double>();
    const int type = int(native::asInt(avatar->NetAttr(native::net_type)));
    const std::string name = native::asText(avatar->NetAttr(native::net_name));
    // A slave with this text in its name is sized like a player; other slaves are left alone.
    const bool warGod = type == native::GHOST_SLAVE && name.find("战神") != std::string::npos;
    if (type == native::GHOST_PLAYER || type == native::GHOST_THIS || type == native::GHOST_ROBOT || warGod) {
        if (g.has("G_AVATAR_PLAYER_SCALE")) body->setScale(float(player / 10000));
    } else if (type == native::GHOST_NPC) {
        // NPCs follow the player setting too: an NPC setting of 10000 with a player setting of
        // 12000 gives 1.2.
        if (g.has("G_AVATAR_NPC_SCALE")) body->setScale(float(g.num(GKey::G_AVATAR_NPC_SCALE) / 10000 * player / 10000));
        const int64_t own = native::asInt(avatar->NetAttr(native::net_scale));
        // The actor's own scale is in percent (150 gives 1.5) and comes last, so it replaces the
        // scale from the settings. Zero or less means it has none.
        if (own > 0) body->setScale(float(double(own) / 100));
    } else if (type == native::GHOST_MONSTER) {
        if (g.has("G_AVATAR_MON_SCALE")) body->setScale(float(g.num(GKey::G_AVATAR_MON_SCALE) / 10000));
    }
}

void loadNativeHandlers(native::EventRegistry& events) {
    loadNamePlates(events);
    loadAdornments(events);
    // Each id is bound to a name, not to a function, so the definitions below must use exactly
    // these names to be reached.
    for (auto [id, name] : {std::pair{6, "walk_update"}, {16, "attacked_callback"}, {20, "doAction"},
                            {32, "mainrole_status"}, {34, "cast_skill_effect"}, {35, "downFileSuccess"},
                            {39, "handleHpMpChange"}, {41, "setAvatarScale"},
                            {42, "showPixesEffect"}})
        events.bindEvent(id, name);

    events.defineCallback("attacked_callback", [](native::NativeArgs) {
        if (soundShielded()) return;
        native::PixesMainAvatar* me = ghosts().getMainAvatar();
        // No hurt sound for a main actor that is missing or already at zero HP.
        if (!me || native::asInt(me->NetAttr(native::net_hp)) <= 0) return;
        play(native::asInt(me->NetAttr(native::net_gender)) == 200 ? "injureMan" : "injureWomen");
    });
    events.defineCallback("walk_update", [](native::NativeArgs args) {
        if (soundShielded()) return;
        const int64_t kind = native::argInt(args, 0);
        if (kind == 1) play("walk");
        else if (kind == 2) play("run");
    });
    events.defineCallback("doAction", [](native::NativeArgs args) {
        // The cast gives null for a missing node as well as for one that is no actor view, so one
        // test covers both.
        auto* view = dynamic_cast<native::PixesGhost*>(native::argNode(args, 0));
        if (!view || native::argInt(args, 1) != native::STATE_IDLE) return;
        // Only living monsters turning idle make a sound, chosen by their look.
        if (native::asInt(view->NetAttr(native::net_type)) != native::GHOST_MONSTER) return;
        if (native::asInt(view->NetAttr(native::net_hp)) <= 0) return;
        const int cloth = int(native::asInt(view->NetAttr(native::net_cloth)));
        if (HandlerSounds* h = services::live<HandlerSounds>()) h->playIdle(cloth);
        else if (SoundManager* s = sound()) s->playIdle(cloth);
    });
    events.defineCallback("cast_skill_effect", [](native::NativeArgs args) {
        native::NetGhost* me = cc().getMainGhost();
        // Only the main actor's own casts sound. Both ids are narrowed to 32 bits first, so an id
        // that arrives negative still matches: -1 equals 4294967295.
        if (!me || uint32_t(native::argInt(args, 0)) != uint32_t(me->attr(native::net_id))) return;
        // The third argument, written as a decimal number, is the sound's alias.
        play(std::to_string(native::argInt(args, 2)));
    });
    events.defineCallback("mainrole_status", [](native::NativeArgs args) {
        if (MainRole* role = MainRole::current())
            role->setStatus(int(native::argInt(args, 0)), int(native::argInt(args, 1)), int(native::argInt(args, 2)));
    });
    events.defineCallback("downFileSuccess", [](native::NativeArgs args) {
        const std::string file(native::argText(args, 0));
        if (file.empty()) return;
        auto& v = game::vars();
        // The count stops at zero, and a file that arrives after that is still announced.
        if (v.needLoadNum > 0) --v.needLoadNum;
        if (NetClient* n = net()) n->DispatchEvent(Notify::EVENT_DOWNLOAD_SUCCESS, platform::Json{{"file", file}});
    });
    events.defineCallback("handleHpMpChange", [](native::NativeArgs args) {
        const uint32_t id = uint32_t(native::argInt(args, 0));
        const int64_t hp = native::argInt(args, 1), maxHp = native::argInt(args, 2);
        // The head panel is told about any actor's change and picks out its own by id; the session
        // event below is for the main role alone.
        if (LayerManager* lm = liveLayers(); lm && lm->isPanelOpened("Panel_ghosthead"))
            if (auto* head = dynamic_cast<HpMpListener*>(lm->getPanelByName("Panel_ghosthead")))
                head->freshHpMpChange(id, hp, maxHp);
        MainRole* role = MainRole::current();
        // A role whose mID is still 0 must not match an event that carries id 0.
        if (role && role->mID && id == role->mID)
            if (NetClient* n = net()) {
                // The event is built from its name alone, without the new HP values.
                Event changed(Notify::EVENT_SELF_HPMP_CHANGE);
                n->DispatchEvent(changed, true);
            }
    });
    events.defineCallback("setAvatarScale", [](native::NativeArgs args) { setAvatarScale(uint32_t(native::argInt(args, 0))); });
    events.defineCallback("showPixesEffect", [](native::NativeArgs args) {
        if (native::argInt(args, 0) != kMagicShield) return;
        engine::Node* sprite = native::argNode(args, 1);
        if (!sprite) return;
        const int frame = int(native::argInt(args, 2)), frames = int(native::argInt(args, 3));
        // Both settings are percentages, so 100 is a base of 1. Width and height shrink
        // separately, each to its own base.
        const double bx = G().num(GKey::G_MOFADUN_SCALEX) / 100, by = G().num(GKey::G_MOFADUN_SCALEY) / 100;
        sprite->setScaleX(float(magicShieldScale(bx, frame, frames)));
        sprite->setScaleY(float(magicShieldScale(by, frame, frames)));
        sprite->setPosition(35, 20);
    });
    // The end of a native walk: the main role's approach or pick-up. The automatic play defines
    // its own handler of this name.
    events.bindEvent(native::Callback::AUTOMOVE_END, "auto_move_end");
    events.defineCallback("auto_move_end", [](native::NativeArgs) {
        if (MainRole* role = MainRole::current()) role->onAutoMoveEnd();
    });
    // NPC marks are drawn by the adornments; the native layer's plate flags are not used.
    events.defineCallback("show_npc_flags", [](native::NativeArgs) {});
    // Touches on actors are never tested pixel by pixel.
    events.defineCallback("check_touch_pos", [](native::NativeArgs) -> native::NativeValue { return false; });
}

}  // namespace world
