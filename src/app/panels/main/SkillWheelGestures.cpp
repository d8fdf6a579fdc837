/*
 * Turns touches on the skill wheel into page turns of a twelve-place ring or into a change of
 * target, and fills the list from which a nearby player is picked. touchBegan decides whether a
 * touch is watched and where it started, touchMoved records the target area last entered, and
 * touchEnded acts on both. The ring, swipe and hostility rules are free functions without state,
 * while game data is read and changed through World. The handlers installed by initLayerBlock hold
 * weak references, so the Gestures object must be owned by a shared_ptr.
 */
#include "app/panels/main/SkillWheelGestures.h"

#include <algorithm>
#include <cmath>

#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/autoplay/AutoPlay.h"
#include "app/scenes/UISceneGame.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;

namespace wheel {

// Each page shifts the slots by four places, so the slots of the current page sit at positions 1
// to 4. Slot 5 on page 2 gives k = 0 and position 1; slot 1 on page 2 gives k = -4, which the
// second line wraps to position 9.
int ringPosition(int slot, int page) {
    const int k = (slot - 1 - kPerPage * (page - 1)) % kSlots;
    // The remainder of a negative number is negative in C++, hence the added kSlots before the
    // second modulo.
    return (k + kSlots) % kSlots + 1;
}

// A move must exceed kSwipe on either axis; exactly 40 turns nothing. Left or down is tested
// first, so a diagonal such as (-50, 50) counts as forward, and on the last page it gives nothing
// instead of falling through to the backward test.
std::optional<int> swipeTo(Vec2 begin, Vec2 end, int page) {
    const float dx = end.x - begin.x, dy = end.y - begin.y;
    if (dx < -kSwipe || dy < -kSwipe) return page < kPages ? std::optional<int>(page + 1) : std::nullopt;
    if (dx > kSwipe || dy > kSwipe) return page > 1 ? std::optional<int>(page - 1) : std::nullopt;
    return std::nullopt;
}

// Forward turns walk down the positions and backward turns walk up, wrapping at both ends. From 2
// forward the path is 2, 1, 12, 11, 10, and its last point equals ringPosition of the same slot on
// the next page. The two functions must keep agreeing, or slots would come to rest in the wrong
// places.
std::vector<int> turnPath(int from, bool next) {
    std::vector<int> out;
    for (int step = 0; step <= kPerPage; ++step) {
        const int k = next ? from - 1 - step : from - 1 + step;
        out.push_back((k % kSlots + kSlots) % kSlots + 1);
    }
    return out;
}

// An empty list and nothing mean different things to upperSwitch: empty leads to the "no enemy"
// prompt, nothing ends the switch silently. The order of the candidates is kept in each mode.
std::optional<std::vector<uint32_t>> hostileCandidates(const std::vector<uint32_t>& candidates, const HostileFacts& f) {
    std::vector<uint32_t> out;
    switch (f.attackMode) {
        case Const::ATTACK_MODE_TYPE_ALL:
        case Const::ATTACK_MODE_TYPE_PEACE:
            return candidates;
        case Const::ATTACK_MODE_TYPE_GROUP:
            if (f.ownGroupId <= 1) return std::nullopt;
            for (uint32_t id : candidates) {
                auto it = f.groupOf.find(id);
                // A candidate without a team record counts as hostile; only a record with the own
                // team id spares him.
                if (it == f.groupOf.end() || it->second != f.ownGroupId) out.push_back(id);
            }
            return out;
        case Const::ATTACK_MODE_TYPE_GUILD:
            if (!f.ownGuild) return std::nullopt;
            for (uint32_t id : candidates) {
                auto it = f.guildOf.find(id);
                const std::string g = it == f.guildOf.end() ? std::string() : it->second;
                // A candidate with no known guild is hostile. It follows that an own guild of ""
                // makes every candidate hostile, since no guild name can then match.
                if (g.empty() || g != *f.ownGuild) out.push_back(id);
            }
            return out;
        case Const::ATTACK_MODE_TYPE_TEAM:
            if (f.mapId != "smzc") return std::nullopt;
            for (uint32_t id : candidates) {
                auto it = f.campOf.find(id);
                const int camp = it == f.campOf.end() ? 0 : it->second;
                // Here the default is the reverse of the team and guild modes: an unknown camp
                // reads as 0 and is left out, so only a known, different camp is hostile.
                if (camp != 0 && camp != f.ownCamp) out.push_back(id);
            }
            return out;
        default:
            return std::nullopt;
    }
}

// ---- the live game ----

namespace {

screen::NetViews liveNet() { return screen::ctx().net(); }

native::CCGhostManager* liveGhosts() {
    auto n = liveNet();
    return n ? n->ghosts() : nullptr;
}

// Keeps no pointer to the role, scene or network client but looks them up on each call, so one
// instance can stay in use while they come and go. When one is absent, getters answer 0, nothing
// or an empty list, and actions do nothing.
class LiveWorld final : public World {
public:
    uint32_t aimId() override { return MainRole::current() ? MainRole::current()->_aimGhostID : 0u; }
    void setAim(uint32_t id) override {
        if (MainRole* m = MainRole::current()) m->_aimGhostID = id;
    }
    uint32_t lockId() override { return MainRole::current() ? MainRole::current()->_lockTargetID : 0u; }
    void setLock(uint32_t id) override {
        if (MainRole* m = MainRole::current()) m->_lockTargetID = id;
    }
    uint32_t lockedInView() override {
        MainRole* m = MainRole::current();
        if (!m) return 0;
        auto [view, id] = m->getLockedTarget();
        return view ? id : 0;
    }
    uint32_t nearBossOrNormal() override {
        MainRole* m = MainRole::current();
        native::NetGhost* g = m ? m->autoPlay().getNearBossOrNormal() : nullptr;
        return g ? static_cast<uint32_t>(g->attr(native::net_id)) : 0;
    }
    void stopAutoFight() override {
        if (MainRole* m = MainRole::current()) m->stopAutoFight();
    }
    void select(uint32_t id) override {
        if (auto* gm = liveGhosts()) gm->selectSomeOne(id);
    }
    void clearFrameObject() override {
        if (UISceneGame* g = UISceneGame::current()) g->setCurObject(0);
    }
    std::optional<int> viewType(uint32_t id) override {
        auto* gm = liveGhosts();
        native::PixesAvatar* v = gm && id ? gm->getPixesAvatarByID(id) : nullptr;
        if (!v) return std::nullopt;
        return v->ghostType();
    }
    bool onMap(uint32_t id) override {
        auto* gm = liveGhosts();
        native::PixesAvatar* v = gm ? gm->getPixesAvatarByID(id) : nullptr;
        // A view can exist without being attached, so both are checked.
        return v && v->isAttached();
    }
    std::vector<std::pair<uint32_t, std::string>> nearPlayers() override {
        std::vector<std::pair<uint32_t, std::string>> out;
        if (auto n = liveNet())
            for (const auto& [id, p] : n->lasting()->nearPlayers) out.emplace_back(id, p.pname);
        return out;
    }
    HostileFacts facts() override;
    void prompt(const std::string& text) override {
        if (auto n = liveNet()) n->notices().alertLocalMsg(text);
    }
    // A xorshift generator: the top 53 bits of the state are divided by 2^53, which gives a double
    // from 0 up to but not including 1. The state must never be zero, because the shifts would
    // then yield zero forever. It is static, so all instances continue one sequence.
    double random() override {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

private:
    static inline std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Takes a snapshot for one filter run. Without a network client the defaults stay, including an
// ownGuild that holds nothing.
HostileFacts LiveWorld::facts() {
    HostileFacts f;
    auto n = liveNet();
    if (!n) return f;
    f.attackMode = n->character()->mAttackMode;
    const std::string& gid = n->character()->mCharacter.mGroupID;
    f.ownGroupId = gid.empty() ? 0 : platform::textIntOr<int>(gid, 0, "group id");
    for (const auto& [id, g] : n->lasting()->nearByGroupInfo) f.groupOf[id] = g.group_id;
    // The character record keeps the own guild name as it arrives ("" without a guild).
    f.ownGuild = n->character()->mCharacter.mGuildName;
    f.mapId = n->map()->mNetMap.mMapID.value_or("");
    MainRole* m = MainRole::current();
    f.ownCamp = m ? static_cast<int>(m->getAttrInt(Const::net_teamid)) : 0;
    for (const auto& [id, p] : n->lasting()->nearPlayers) {
        native::NetCC* cc = n->netCC();
        // Guild and camp come from the actor itself, so a player in the table without one gets no
        // entry. hostileCandidates then treats him as hostile in guild mode and as not hostile in
        // camp mode.
        if (native::NetGhost* g = cc ? cc->getGhostByID(id) : nullptr) {
            f.guildOf[id] = g->text(native::net_guild_name);
            f.campOf[id] = static_cast<int>(g->attr(native::net_teamid));
        }
    }
    return f;
}

}  // namespace

std::shared_ptr<World> World::live() { return std::make_shared<LiveWorld>(); }

// ---- the gestures ----

Gestures::Gestures(Widget* root, std::shared_ptr<World> world)
    : root_(root ? std::static_pointer_cast<Widget>(root->self()) : nullptr), world_(world ? std::move(world) : World::live()) {
    // The layout's first row of the nearby-players list is the rows' model.
    auto* list = root ? kit::find<ListView>(root, "list_near") : nullptr;
    if (!list) return;
    if (list->getItemCount() == 0) {
        platform::log("{}: the list 'list_near' has no row model", kit::screenOf(root));
        return;
    }
    // The model must be held before the list is emptied, because the list gives up its rows there.
    // While nearModel_ is null, freshNearPlayers does nothing.
    nearModel_ = std::static_pointer_cast<Widget>(list->getItem(0)->self());
    list->removeAllItems();
}

// The constructor is private, which rules out make_shared; the shared_ptr made here is what lets
// weak_from_this work later.
std::shared_ptr<Gestures> Gestures::create(Widget* root, std::shared_ptr<World> world) {
    return std::shared_ptr<Gestures>(new Gestures(root, std::move(world)));
}

template <class T>
T* Gestures::control(std::string_view name) const {
    auto root = root_.lock();
    return root ? kit::find<T>(root.get(), name) : nullptr;
}

// The point is converted into the widget's own space, so its position and scale in the tree are
// accounted for. Edges count as inside, and a missing widget contains nothing.
bool Gestures::inside(const char* name, Vec2 p) const {
    Widget* w = control(name);
    if (!w) return false;
    const Vec2 local = w->convertToNodeSpace(p);
    const Size s = w->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height;
}

void Gestures::initLayerBlock() {
    auto root = root_.lock();
    if (!root) return;
    auto layer = Layout::create();
    layer->setName("layer_block");
    layer->setContentSize(director().getVisibleSize());
    auto l = TouchListener::create();
    l->setSwallowTouches(false);
    // The listener and the button keep only this weak reference, so they neither prolong the life
    // of the gestures nor call into them once they are gone.
    std::weak_ptr<Gestures> weak = weak_from_this();
    l->onTouchBegan = [weak](const Touch& t) {
        auto g = weak.lock();
        return g && g->touchBegan(t.location);
    };
    l->onTouchMoved = [weak](const Touch& t) {
        if (auto g = weak.lock()) g->touchMoved(t.location);
    };
    l->onTouchEnded = [weak](const Touch& t) {
        if (auto g = weak.lock()) g->touchEnded(t.location);
    };
    l->onTouchCancelled = [weak](const Touch&) {
        if (auto g = weak.lock()) g->clearChoice();
    };
    director().eventDispatcher().addTouchListenerWithSceneGraphPriority(l, layer.get());
    root->addChild(layer, 100);
    if (auto* list = control("list_near")) list->setVisible(false);
    if (auto* near = control("btn_near")) {
        near->addClickEventListener([weak](Widget*) {
            if (auto g = weak.lock()) g->freshNearPlayers();
        });
    }
}

// Claims only touches that begin in the skills box and off "btn_shiqu"; returning false means no
// move or end follows for that touch. The start point is kept for swipeTo.
bool Gestures::touchBegan(Vec2 p) {
    watching_ = inside("box_skills", p) && !inside("btn_shiqu", p);
    if (!watching_) return false;
    switch_target_ = inside("box_ptgj", p);
    beginPos_ = p;
    return true;
}

// The choice sticks: leaving both areas keeps the last one entered, and entering the other
// replaces it together with its marker. Drags that did not start in "box_ptgj" are ignored here.
void Gestures::touchMoved(Vec2 p) {
    if (!watching_ || !switch_target_) return;
    auto show = [this](const char* name, bool on) {
        if (auto* w = control(name)) w->setVisible(on);
    };
    if (inside("box_down", p)) {
        chose_down_ = true;
        chose_up_ = false;
        show("img_xia", true);
        show("img_shang", false);
    } else if (inside("box_up", p)) {
        chose_up_ = true;
        chose_down_ = false;
        show("img_shang", true);
        show("img_xia", false);
    }
}

void Gestures::clearChoice() {
    switch_target_ = chose_down_ = chose_up_ = false;
}

void Gestures::hideLater(const char* marker) {
    Widget* w = control(marker);
    if (!w) return;
    w->runAction(Sequence::create({DelayTime::create(kMarkerHide), Hide::create()}));
}

// A drag that began on the basic attack ends in a target switch or in nothing, never in a page
// turn; swipes are read only for touches begun elsewhere. The choice flags are cleared on each
// path, for the upper area inside upperSwitch.
void Gestures::touchEnded(Vec2 p) {
    if (!watching_) return;
    watching_ = false;
    if (switch_target_ && chose_down_) {
        clearChoice();
        hideLater("img_xia");
        lowerSwitch();
    } else if (switch_target_ && chose_up_) {
        upperSwitch();
    } else if (switch_target_) {
        clearChoice();
        for (const char* m : {"img_xia", "img_shang"})
            if (auto* w = control(m)) w->setVisible(false);
    } else {
        clearChoice();
        if (auto page = swipeTo(beginPos_, p, curPage_)) turnPage(*page > curPage_);
    }
}

// The centre lies half a slot in from the lower-right corner, and the radius leaves room for one
// slot. A 400 by 400 box with 80-high slots gives centre (360, 40) and radius 320: place 1 is (40,
// 40), place 4 is (360, 360), and place 7 is (680, 40), outside the box.
std::optional<std::array<Vec2, kSlots>> ringOf(const Widget* box, const Widget* first) {
    if (!box || !first) return std::nullopt;
    const float W = box->getContentSize().width, H = box->getContentSize().height;
    const float h = first->getContentSize().height;
    const Vec2 c{W - h / 2, h / 2};
    const float R = H - h;
    std::array<Vec2, kSlots> ring{};
    for (int k = 1; k <= kSlots; ++k) {
        const double a = (k - 1) * 30.0 * 3.14159265358979323846 / 180.0;
        ring[k - 1] = {static_cast<float>(c.x - R * std::cos(a)), static_cast<float>(c.y + R * std::sin(a))};
    }
    return ring;
}

// Measures at most once, and not at all after setRing, so positions set from outside are not
// overwritten.
void Gestures::computeRing() {
    if (ringSet_) return;
    ringSet_ = true;
    if (auto ring = ringOf(control("mini_skill"), control("image1"))) ring_ = *ring;
}

void Gestures::setRing(std::array<Vec2, kSlots> positions) {
    ring_ = positions;
    ringSet_ = true;
}

void Gestures::turnPage(bool next) {
    if (next ? curPage_ >= kPages : curPage_ <= 1) return;
    computeRing();
    for (int i = 1; i <= kSlots; ++i) {
        Widget* slot = control(("image" + std::to_string(i)).c_str());
        if (!slot) continue;
        std::vector<Vec2> points;
        // Points come from the page number, not from where the slot currently is. Stopping the
        // running actions below therefore lets a new turn replace an unfinished one and still end
        // on exact ring places.
        for (int pos : turnPath(ringPosition(i, curPage_), next)) points.push_back(ring_[pos - 1]);
        slot->stopAllActions();
        slot->runAction(CardinalSplineTo::create(kTurnTime, points, kTension));
    }
    // Must follow the loop, since ringPosition needs the old page for the start of each path. The
    // page counts as turned at once, while the animation still runs.
    curPage_ += next ? 1 : -1;
}

void Gestures::lowerSwitch() {
    const uint32_t c = world_->nearBossOrNormal();
    if (c) {
        // Auto fight goes on when the nearest target is already the aim; only a real change stops
        // it.
        if (c != world_->aimId()) world_->stopAutoFight();
        world_->clearFrameObject();
        world_->setAim(c);
        world_->select(c);
    } else {
        world_->stopAutoFight();
        world_->prompt("找不到可攻击目标");
    }
}

// Stays quiet while the current aim is a player with a view. upperSwitch leaves the aim out of its
// candidates, so an empty result may only mean that the one player around is already targeted.
void Gestures::alertNoEnemy() {
    const auto type = world_->viewType(world_->aimId());
    if (!type || *type != Const::GHOST_PLAYER) world_->prompt("找不到敌对玩家");
}

void Gestures::upperSwitch() {
    world_->stopAutoFight();
    clearChoice();
    hideLater("img_shang");
    const uint32_t aim = world_->aimId();
    std::vector<uint32_t> candidates;
    for (const auto& [id, name] : world_->nearPlayers())
        if (world_->onMap(id) && !(aim > 0 && id == aim)) candidates.push_back(id);
    if (candidates.empty()) {
        alertNoEnemy();
        return;
    }
    const HostileFacts facts = world_->facts();
    auto hostile = hostileCandidates(candidates, facts);
    // The mode's precondition failed: no prompt and no new target, though auto fight has already
    // been stopped above.
    if (!hostile) return;
    const bool filtered = facts.attackMode != Const::ATTACK_MODE_TYPE_ALL && facts.attackMode != Const::ATTACK_MODE_TYPE_PEACE;
    if (filtered) {
        if (hostile->empty()) {
            alertNoEnemy();
            return;
        }
        world_->stopAutoFight();
    }
    world_->clearFrameObject();
    // A locked target with a view takes precedence over the random draw.
    uint32_t choice = world_->lockedInView();
    if (!choice) {
        // The list cannot be empty here: unfiltered modes return the non-empty candidates and
        // filtered ones were checked above. The clamp keeps the index below the size; with 3
        // entries, r = 0.7 gives 2.1 and so index 2.
        const double r = std::clamp(world_->random(), 0.0, 0.999999999);
        choice = (*hostile)[static_cast<size_t>(r * static_cast<double>(hostile->size()))];
    }
    world_->setAim(choice);
    world_->select(choice);
}

// Acts as a toggle: a tap while the list is open only closes it, and each opening rebuilds the
// rows from the current players.
void Gestures::freshNearPlayers() {
    auto* list = control<ListView>("list_near");
    if (!list || !nearModel_) return;
    if (list->isVisible()) {
        list->setVisible(false);
        return;
    }
    list->setVisible(true);
    platform::Json rows = platform::Json::array();
    for (const auto& [id, name] : world_->nearPlayers())
        if (world_->onMap(id)) rows.push_back({{"id", id}, {"name", name}});
    // The placeholder row carries id 0, which chooseNear takes as "close the list and leave the
    // target alone".
    if (rows.empty()) rows.push_back({{"id", 0}, {"name", "附近无其他玩家"}});
    // Rows sit without a gap.
    ListViewOptions o;
    // The option takes a raw pointer; nearModel_ keeps ownership of the model.
    o.itemModel = nearModel_.get();
    o.spaceX = 0;
    o.delayRender = false;
    std::weak_ptr<Gestures> weak = weak_from_this();
    Com_listView::create(list, rows, o, [weak](Widget* row, const platform::Json& r, int, Com_listView&) {
        if (!row) return;
        kit::setText(row, "txt_name", r["name"].get<std::string>());
        row->setTouchEnabled(true);
        const uint32_t pid = r["id"].get<uint32_t>();
        row->addClickEventListener([weak, pid](Widget*) {
            if (auto g = weak.lock()) g->chooseNear(pid);
        });
    });
}

void Gestures::chooseNear(uint32_t id) {
    if (id > 0) {
        world_->clearFrameObject();
        // A lock on someone else is dropped, as upperSwitch would otherwise go back to the locked
        // target instead of drawing a new one.
        if (world_->lockId() != id) world_->setLock(0);
        world_->setAim(id);
        world_->select(id);
    }
    if (auto* list = control("list_near")) list->setVisible(false);
}

}  // namespace wheel
