#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/ui/Widget.h"

// The skill wheel's gestures: a swipe across the slots turns the ring's page, a drag from the
// basic attack over the lower or upper target area switches the target to the nearest monster or
// to a hostile player, and the nearby-players list chooses a player. The wheel layer owns one and
// calls initLayerBlock from its onOpen.
namespace wheel {

inline constexpr int kSlots = 12, kPerPage = 4, kPages = 3;
inline constexpr float kSwipe = 40;
inline constexpr double kTurnTime = 0.5, kMarkerHide = 0.2;
inline constexpr float kTension = 0.07f;

// The twelve ring places of the wheel: place k at (k - 1) * 30 degrees around the lower-right
// corner of the slots' box, measured from its size and the first slot's; nothing without them.
std::optional<std::array<engine::Vec2, kSlots>> ringOf(const engine::ui::Widget* box, const engine::ui::Widget* firstSlot);

// The ring position (1 to 12) of slot i (1 to 12) on page p (1 to 3).
int ringPosition(int slot, int page);
// The page a swipe from begin to end turns to, nothing when it turns none.
std::optional<int> swipeTo(engine::Vec2 begin, engine::Vec2 end, int page);
// The ring positions a slot passes through when the page turns by one (five points, start first).
std::vector<int> turnPath(int fromPosition, bool next);

// What the upper switch's filter reads, for each candidate by actor id.
struct HostileFacts {
    int attackMode = 0;
    int ownGroupId = 0;                     // the own character's team id
    std::map<uint32_t, int> groupOf;        // nearby-team records by actor id
    std::optional<std::string> ownGuild;    // nothing until received
    std::map<uint32_t, std::string> guildOf;
    std::string mapId;
    int ownCamp = 0;
    std::map<uint32_t, int> campOf;
};
// The hostile candidates under the attack mode; nothing when the mode's precondition fails (the
// switch then does nothing at all).
std::optional<std::vector<uint32_t>> hostileCandidates(const std::vector<uint32_t>& candidates, const HostileFacts& f);

// What the gestures use of the game: the main role's targets and fighting, the actor manager,
// the game scene, the network client's tables and the prompts. live() reaches the live session;
// tests give their own.
class World {
public:
    virtual ~World() = default;
    virtual uint32_t aimId() = 0;
    virtual void setAim(uint32_t id) = 0;
    virtual uint32_t lockId() = 0;
    virtual void setLock(uint32_t id) = 0;
    // The locked player's id when he has an avatar view, else 0.
    virtual uint32_t lockedInView() = 0;
    // getNearBossOrNormal of the main role, 0 when none.
    virtual uint32_t nearBossOrNormal() = 0;
    virtual void stopAutoFight() = 0;
    virtual void select(uint32_t id) = 0;
    // setCurObject(0) of the game scene.
    virtual void clearFrameObject() = 0;
    // The actor type of the avatar view of an id, nothing without a view.
    virtual std::optional<int> viewType(uint32_t id) = 0;
    // Whether the avatar view of an id exists and is on the map.
    virtual bool onMap(uint32_t id) = 0;
    // The players of the nearby-player table (id, name), in ascending id.
    virtual std::vector<std::pair<uint32_t, std::string>> nearPlayers() = 0;
    virtual HostileFacts facts() = 0;
    virtual void prompt(const std::string& text) = 0;
    // Uniform in [0, 1).
    virtual double random() = 0;

    static std::shared_ptr<World> live();
};

class Gestures : public std::enable_shared_from_this<Gestures> {
public:
    // `root` is the wheel layer's widget; the controls are found in it by name.
    // No world: the live one.
    static std::shared_ptr<Gestures> create(engine::ui::Widget* root, std::shared_ptr<World> world = nullptr);

    // Installs the touch listener on a full-screen layer over the wheel; it claims the touches
    // it watches without swallowing them.
    void initLayerBlock();
    // The three steps of a watched touch (screen points, y up); began answers whether it is watched.
    bool touchBegan(engine::Vec2 p);
    void touchMoved(engine::Vec2 p);
    void touchEnded(engine::Vec2 p);

    int curPage() const { return curPage_; }
    // The wheel puts the ring back on page 1 when it draws the slots.
    void resetPage() { curPage_ = 1; }
    void setRing(std::array<engine::Vec2, kSlots> positions);
    const std::array<engine::Vec2, kSlots>& ring() const { return ring_; }
    void turnPage(bool next);

    void lowerSwitch();
    void upperSwitch();
    void alertNoEnemy();
    // The tap handler of "btn_near".
    void freshNearPlayers();
    void chooseNear(uint32_t id);

    bool choseDown() const { return chose_down_; }
    bool choseUp() const { return chose_up_; }
    bool switchTarget() const { return switch_target_; }

private:
    Gestures(engine::ui::Widget* root, std::shared_ptr<World> world);
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const;
    bool inside(const char* name, engine::Vec2 p) const;
    void hideLater(const char* marker);
    void clearChoice();
    void computeRing();

    engine::WeakRef<engine::ui::Widget> root_;
    std::shared_ptr<World> world_;
    // The nearby-players list's row model, out of the tree until the list is filled.
    engine::ui::WidgetPtr nearModel_;
    engine::Vec2 beginPos_;
    bool switch_target_ = false, chose_down_ = false, chose_up_ = false, watching_ = false;
    int curPage_ = 1;
    std::array<engine::Vec2, kSlots> ring_{};
    bool ringSet_ = false;
};

}  // namespace wheel
