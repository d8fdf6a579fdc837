/*
 * Turns actor attributes into named effects on actor views and answers the native events for
 * actors that appear, are met or leave. A handler finds the view by id, reads a stage, removes the
 * effect under its name and adds the new one, with small lookup functions giving the animation,
 * scale and offset. Attributes come from the view, from the network client's records or from the
 * global settings, depending on the decoration. Work that has to wait keeps an id, an event or a
 * weak node reference, and looks the target up again when its timer fires.
 */
#include "app/world/Adornments.h"

#include <array>
#include <charconv>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/services/SceneTarget.h"
#include "app/util/Widget.h"
#include "app/world/NamePlates.h"
#include "app/world/NativeHandlers.h"
#include "engine/Director.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/display/Label.h"
#include "engine/display/Sprite.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/net/EventRegistry.h"

namespace world {
namespace {

constexpr const char* kFlag = "npcTaskFlag";
constexpr const char* kFabao = "fbEffect";
constexpr const char* kHuti = "htEffect";
constexpr const char* kShield = "sdEffect";
// Decorations play over and over until they are removed or replaced.
constexpr bool kRepeat = true;
constexpr int kAcceptFlag = 900055, kHandInFlag = 900056;
constexpr int kFemale = 201;

native::PixesGhost* viewOf(uint32_t id) { return liveGhosts().getPixesGhostByID(id); }
native::PixesAvatar* avatarOf(uint32_t id) { return liveGhosts().getPixesAvatarByID(id); }

// Accepts the stage as an integer or as text. Text counts only if all of it is one decimal number:
// "12" gives 12, while "12a", " 12", an empty text or a number too big for 64 bits gives 0, which
// the caller takes as no stage.
int64_t stageOf(const native::NetValue& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::string>(&v)) {
        int64_t out = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        return ec == std::errc() && p == s->data() + s->size() ? out : 0;
    }
    return 0;
}

// An own id of 0 stands for no role or no main avatar, so it matches nobody, not even an actor id
// of 0.
bool isMain(uint32_t id) {
    MainRole* role = MainRole::current();
    const int64_t own = role ? role->getAttrInt(native::net_id) : 0;
    return own != 0 && uint32_t(own) == id;
}

// Reads the network client's value, not the view's. Without a client it answers 0, which the aura
// and shield handlers take as no stage.
int64_t sideAttr(uint32_t id, int attr) {
    NetClient* n = liveNet();
    return n ? n->getNetAttr(id, attr) : 0;
}

// The NPC's view for a flag event: the name wins when it finds an actor; only NPC views count.
native::PixesGhost* npcView(const platform::Json& e) {
    native::PixesGhost* v = nullptr;
    if (e.contains("srcid") && e["srcid"].is_number_integer()) v = viewOf(e["srcid"].get<uint32_t>());
    // A name that finds no actor leaves the view found by id in place. One that finds an actor
    // replaces it, even with null when that actor has no view.
    if (e.contains("srcname") && e["srcname"].is_string())
        if (native::NetGhost* g = liveCC().findGhostByName(e["srcname"].get<std::string>())) v = viewOf(g->id());
    if (!v || native::asInt(v->NetAttr(native::net_type)) != native::GHOST_NPC) return nullptr;
    return v;
}

// Takes the event and not a view pointer, because freshNpcFlags may run this a second later, when
// the view can be gone; the NPC is looked up afresh here.
void placeFlag(const platform::Json& event, NpcFlag flag) {
    native::PixesGhost* v = npcView(event);
    if (!v) return;
    v->remEffect(kFlag);
    const engine::Node* plate = v->getNameSprite();
    // The flag sits 40 above the name plate, or 40 above the figure when there is no plate: a
    // plate at y 90 puts it at 130.
    const float y = (plate ? plate->getPositionY() : v->figureHeight()) + 40;
    engine::Node* fx = v->addEffect(kFlag, flag.effect, 10, {32, y}, 0, kRepeat);
    if (!fx) return;
    if (flag.scale != 1) fx->setScale(flag.scale);
    // This factor pair is the blend for colours already multiplied by their alpha. It reaches the
    // direct child sprites only, not deeper descendants.
    for (const auto& child : fx->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(child.get()))
            s->setBlendFunc({engine::blend::ONE, engine::blend::ONE_MINUS_SRC_ALPHA});
}

// The two moves cancel out, so the endless loop does not drift. The easing wraps the pair as a
// whole: on a sine-out curve the top is reached after about a third of the 1.6 seconds, and the
// fall takes the rest.
void startFloat(engine::Node& fx) {
    auto up = engine::MoveBy::create(0.8, {0, 7});
    auto down = engine::MoveBy::create(0.8, {0, -7});
    auto eased = engine::EaseAction::create(engine::Sequence::create({up, down}), engine::EaseKind::SineOut);
    fx.runAction(engine::RepeatForever::create(eased));
}

void setCampName(engine::Node& plate, native::PixesGhost& v) {
    auto* label = dynamic_cast<engine::Label*>(plate.getChildByName("mNameLabel"));
    if (!label) return;
    const CampLabel c = campLabel(native::asInt(v.NetAttr(native::net_teamid)));
    label->setTextColor(engine::Color4B(c.color.r, c.color.g, c.color.b, 255));
    // The text is built from the name attribute and not from the label's present text, so repeated
    // calls do not stack prefixes.
    label->setString(c.prefix + native::asText(v.NetAttr(native::net_name)));
}

bool onCampMap() {
    NetClient* n = liveNet();
    // The map id is optional and is tested before it is read, so an unknown map counts as not
    // being the camp map.
    return n && n->state().mNetMap.mMapID && *n->state().mNetMap.mMapID == "smzc";
}

}  // namespace

std::optional<NpcFlag> npcFlagFor(const std::map<int, NetTask>& tasks, const std::string& npcName) {
    std::optional<NpcFlag> accept;
    for (const auto& [id, t] : tasks) {
        // Both names are read from the info object, so a task without one, or with an empty one,
        // cannot match.
        if (!t.mInfo.is_object() || t.mInfo.empty()) continue;
        // Only the last digit decides: states 2, 12 and 32 count alike.
        const int unit = t.mState % 10;
        // A hand-in returns at once, while an accept is only remembered. If task 3 (state 12) and
        // task 7 (state 24) both name this NPC, the accept of 3 is stored first, then 7 returns
        // the hand-in flag.
        if (unit == 4 && t.mInfo.value("doner", std::string()) == npcName) return NpcFlag{kHandInFlag, 0.8f};
        if (unit == 2 && !accept && t.mInfo.value("accepter", std::string()) == npcName) accept = NpcFlag{kAcceptFlag, 1};
    }
    return accept;
}

std::optional<FabaoLook> fabaoLook(int64_t stage) {
    // This bound also protects the table index and the number parsing below.
    if (stage < 1 || stage > 15) return std::nullopt;
    static constexpr std::array<float, 5> kScales{50, 30, 33, 27, 34};
    FabaoLook l;
    // The stage's digits are appended, not added: stage 3 gives 880203 and stage 12 gives 8802012.
    l.effect = std::stoi("88020" + std::to_string(stage));
    // Stage 2 reads entry 1, which is 30 per cent. Stages 6 to 15 have no entry and play at 100.
    l.scale = stage <= 5 ? kScales[size_t(stage - 1)] : 100;
    l.offset = stage == 5 ? engine::Vec2{136, 63} : engine::Vec2{120, 70};
    return l;
}

// Ids go up in steps of two: stage 3 gives 880006.
int hutiEffect(int64_t stage) { return int(880000 + 2 * stage); }

float hutiScale(int64_t stage) {
    static constexpr std::array<float, 12> kScales{50, 90, 100, 100, 100, 80, 80, 100, 100, 65, 50, 100};
    // The range test keeps the index inside the twelve entries; any other stage gets 100.
    return stage >= 1 && stage <= 12 ? kScales[size_t(stage - 1)] : 100;
}

int shieldEffect(int64_t stage) { return int(861012 + stage); }

float shieldScale(int64_t) { return 100; }

float hutiOffsetY(bool female) {
    // The setting counts in ten-thousandths: 12000 gives a factor of 1.2, so the offset becomes
    // -27.6, or -21.6 for a female actor.
    const double s = G().has("G_AVATAR_PLAYER_SCALE") ? G().num(GKey::G_AVATAR_PLAYER_SCALE) / 10000 : 1;
    return float((female ? -18 : -23) * s);
}

CampLabel campLabel(int64_t team) {
    if (team == 1) return {"<神族>", {255, 0, 0}};
    if (team == 2) return {"<魔族>", {0, 0, 255}};
    // Other teams get no prefix, but still the red of team 1.
    return {"", {255, 0, 0}};
}

void freshNpcFlags(const platform::Json& event) {
    if (!event.is_object() || (!event.contains("srcid") && !event.contains("srcname"))) return;
    native::PixesGhost* v = npcView(event);
    if (!v) return;
    if (engine::Node* plate = v->getNameSprite()) {
        const std::string img = native::asText(v->NetAttr(native::net_img_name));
        // The child's name marks the picture as added, so a repeated event does not stack a second
        // one.
        if (!img.empty() && !plate->getChildByName("mNameImage")) {
            auto s = engine::Sprite::create();
            util::loadTexture(engine::NodeRef(s.get()), "npcnames/" + img + ".png");
            s->setScale(0.8f);
            s->setPositionY(13);
            plate->addChild(s, 10, "mNameImage");
        }
    }
    NetClient* n = liveNet();
    // Without a client the tasks are unknown, so a flag already shown is left as it is.
    if (!n) return;
    const auto flag = npcFlagFor(n->state().mTasks, native::asText(v->NetAttr(native::net_name)));
    if (!flag) {
        v->remEffect(kFlag);
        return;
    }
    const native::AnimFrame* body = v->getDressFrame(0);
    // With the body drawn the flag goes up now. Otherwise the same placement runs later on copies
    // of the event and flag, so no view pointer is held during the wait.
    if (body && !body->image.empty()) {
        placeFlag(event, *flag);
        return;
    }
    // The body is not drawn yet: place the flag a second later, if the NPC is still there.
    engine::director().scheduler().scheduleOnce([event, f = *flag] { placeFlag(event, f); }, 1.0);
}

void hanle_avatar_fabao(uint32_t actorId) {
    native::PixesAvatar* v = avatarOf(actorId);
    if (!v) return;
    const int64_t stage = stageOf(v->NetAttr(native::net_fabao));
    // A stage of 0 leaves before the removal and changes nothing, whereas a stage above 15 or
    // below 0 removes the old effect and adds none.
    if (stage == 0) return;
    v->remEffect(kFabao);
    const auto look = fabaoLook(stage);
    if (!look) return;
    engine::Node* fx = v->addEffect(kFabao, look->effect, -100, look->offset, 0, kRepeat, look->scale, look->scale);
    if (!fx) return;
    // The effect may be removed or replaced within the 0.15 seconds before floating starts. The
    // weak handle then fails to lock and the step is skipped, where a raw pointer would dangle.
    engine::NodeRef held(fx);
    engine::director().scheduler().scheduleOnce(
        [held] {
            if (engine::NodePtr n = held.lock()) startFloat(*n);
        },
        0.15);
}

void handle_avatar_protectbody(uint32_t actorId) { hanle_avatar_fabao(actorId); }

void handle_avatar_huti(uint32_t actorId) {
    native::PixesAvatar* v = avatarOf(actorId);
    if (!v) return;
    const int type = int(native::asInt(v->NetAttr(native::net_type)));
    if (type == native::GHOST_DART) {
        if (G().num(GKey::G_DART_TYPE_PLAYER) != 1) return;
        const std::string level = std::to_string(native::asInt(v->NetAttr(native::net_level)));
        // The cart's wing: the wing look (1000 + grade) the escort screen set for its level.
        const std::string wingKey = "G_DART_TYPE_PLAYER_WING" + level;
        const int wing = G().has(wingKey) ? int(G().num(wingKey)) : 0;
        // A missing key and a value of 1000 or less both end as 0.
        v->showWing(wing > 1000 ? wing : 0);
        const std::string key = "G_DART_TYPE_PLAYER_HUTI" + level;
        const int64_t stage = G().has(key) ? int64_t(G().num(key)) : 0;
        if (stage == 0) return;
        v->remEffect(kHuti);
        // No scale is passed for a cart, so hutiScale does not apply, and the y offset is the one
        // for a male actor.
        v->addEffect(kHuti, hutiEffect(stage), -10, {30, hutiOffsetY(false)}, 0, kRepeat);
        return;
    }
    if (type != native::GHOST_PLAYER && type != native::GHOST_THIS) return;
    const int64_t stage = sideAttr(actorId, Const::net_huti);
    // The setting hides the auras of other players, never the own one. It is tested before the
    // stage, so an aura already shown is cleared even when the stage is now 0.
    if (!isMain(actorId) && G().num(GKey::G_ShieldWing) != 0) {
        v->remEffect(kHuti);
        return;
    }
    if (stage == 0) return;
    // The offset follows the gender of the actor that wears the aura.
    const bool female = native::asInt(v->NetAttr(native::net_gender)) == kFemale;
    v->remEffect(kHuti);
    v->addEffect(kHuti, hutiEffect(stage), -10, {30, hutiOffsetY(female)}, 0, kRepeat, hutiScale(stage),
                   hutiScale(stage));
}

void handle_avatar_hudun(uint32_t actorId) {
    native::PixesAvatar* v = avatarOf(actorId);
    if (!v) return;
    const int type = int(native::asInt(v->NetAttr(native::net_type)));
    if (type != native::GHOST_PLAYER && type != native::GHOST_THIS) return;
    // Same setting and same exception for the own role as in handle_avatar_huti.
    if (!isMain(actorId) && G().num(GKey::G_ShieldWing) != 0) {
        v->remEffect(kShield);
        return;
    }
    const int64_t stage = sideAttr(actorId, Const::net_dun);
    if (stage <= 0) return;
    v->remEffect(kShield);
    v->addEffect(kShield, shieldEffect(stage), 10, {35, -10}, 0, kRepeat, shieldScale(stage), shieldScale(stage));
}

void handle_avatar_ornament(uint32_t actorId) {
    handle_avatar_huti(actorId);
    handle_avatar_hudun(actorId);
}

void ghost_map_meet(uint32_t actorId) {
    if (!MainRole::current()) return;
    // Adornments need an avatar view, but the boss step below works on any view and so does its
    // own lookup.
    if (avatarOf(actorId)) {
        handle_avatar_protectbody(actorId);
        handle_avatar_ornament(actorId);
    }
    if (native::PixesGhost* v = viewOf(actorId); v && native::asInt(v->NetAttr(native::net_isboss)) == 1)
        v->setShowHide(true);
}

namespace {
// The head frame's target gone or dead: the frame closes and nothing stays selected.
bool closeHeadFrameIfGone(uint32_t actorId) {
    services::SceneTarget* scene = services::sceneTarget();
    if (!scene || scene->headFrameTarget() != actorId) return true;
    native::NetGhost* g = liveCC().getGhostByID(actorId);
    if (g && native::asInt(g->attr(native::net_dead)) == 0) return false;
    if (LayerManager* lm = liveLayers(); lm && lm->isPanelOpened("Panel_ghosthead")) {
        lm->close("Panel_ghosthead");
        scene->setCurObject(0);
    }
    liveGhosts().selectSomeOne(0);
    return true;
}
}  // namespace

void ghost_map_bye(uint32_t actorId) {
    MainRole* role = MainRole::current();
    if (!role) return;
    // The native layer tells of a departure while the record still stands: a living target is
    // looked at again once the message is applied.
    if (!closeHeadFrameIfGone(actorId))
        engine::director().scheduler().scheduleOnce([actorId] { closeHeadFrameIfGone(actorId); }, 0);
    // The aim is dropped at once, even while the head frame waits for its second look. An approach
    // walk then no longer matches the aim in MainRole::onAutoMoveEnd and ends without an attack.
    if (role->_aimGhostID == actorId) role->_aimGhostID = 0;
}

void after_add_net_ghost(uint32_t actorId) {
    if (onCampMap()) {
        native::PixesGhost* v = viewOf(actorId);
        engine::Node* plate = v ? v->getNameSprite() : nullptr;
        if (plate && plate->getChildByName("mNameLabel")) {
            setCampName(*plate, *v);
            util::updateNamePos(engine::NodeRef(plate));
        } else if (plate) {
            // The plate exists but its label does not yet, so naming waits a second. By then the
            // plate or the actor may be gone, so the plate is held weakly and the view is found
            // again by id.
            engine::NodeRef held(plate);
            engine::director().scheduler().scheduleOnce(
                [held, actorId] {
                    engine::NodePtr p = held.lock();
                    if (!p) return;
                    if (native::PixesGhost* view = viewOf(actorId)) setCampName(*p, *view);
                    util::updateNamePos(held);
                },
                1.0, plate);
        }
    }
    // These run on every map; the handlers return by themselves when the actor has no avatar view.
    handle_avatar_protectbody(actorId);
    handle_avatar_ornament(actorId);
}

void loadAdornments(native::EventRegistry& events) {
    // Binding ties a native event to a name, and defineCallback below gives that name its code, so
    // the two spellings must agree.
    events.bindEvent(native::Callback::AFTER_ADD_NET_GHOST, "after_add_net_ghost");
    events.bindEvent(native::Callback::MAP_MEET, "ghost_map_meet");
    events.bindEvent(native::Callback::MAP_BYE, "ghost_map_bye");
    events.bindEvent(native::Callback::PROTECT_BODY, "handle_avatar_protectbody");
    auto id = [](native::NativeArgs a) { return uint32_t(native::argInt(a, 0)); };
    events.defineCallback("after_add_net_ghost", [id](native::NativeArgs a) { after_add_net_ghost(id(a)); });
    events.defineCallback("ghost_map_meet", [id](native::NativeArgs a) { ghost_map_meet(id(a)); });
    events.defineCallback("ghost_map_bye", [id](native::NativeArgs a) { ghost_map_bye(id(a)); });
    events.defineCallback("handle_avatar_protectbody", [id](native::NativeArgs a) { handle_avatar_protectbody(id(a)); });
    // This name has no event bound here and is reached only by a call by name.
    events.defineCallback("handle_avatar_ornament", [id](native::NativeArgs a) { handle_avatar_ornament(id(a)); });
}

}  // namespace world
