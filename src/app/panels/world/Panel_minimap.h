#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/screen/AreaViews.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "app/world/MiniMapPiece.h"
#include "native/AstarPath.h"

namespace engine::ui {
class Widget;
}

// The world map window: the whole map as one picture scaled to the window's width, with the
// player's marker, every NPC and exit (markers, names and two lists), the position text, the
// walk in progress as green dots that shorten as the role walks, and the two teleport stones.
// A tap on the picture walks there; a tap on an NPC or exit walks or teleports there and closes.
class Panel_minimap : public Panel {
public:
    static constexpr const char* kShopScript = "newgui.PanelMiniShop.onPanelData";
    static constexpr double kTextRefresh = 0.5;
    static constexpr double kPathLoop = 0.05;

    // What a tap on a marker, name or list row does.
    struct Target {
        int flyID = 0;
        std::optional<native::TilePos> targetPos;
        int mType = 0;  // 1 exit, 2 NPC list row
        int mShowNpcFlag = 0;
    };
    enum class Walk { None, Fly, ToPos, ToNpc };
    struct TapAction {
        Walk walk = Walk::None;
        bool feixie = false;  // the fly shoe is offered
    };
    static TapAction tapAction(const Target& t);

    // The picture's geometry: map tiles W x H, natural picture w x h, scale s.
    using Geometry = world::MiniMapGeometry;
    static engine::Vec2 mapPosToMini(const Geometry& g, int x, int y) { return world::mapPosToMini(g, x, y); }
    static std::optional<native::TilePos> miniPosToMap(const Geometry& g, engine::Vec2 p) { return world::miniPosToMap(g, p); }

    // The name without its level pieces ("(Lv:" digits ")" and the digits right before them).
    static std::string handleNpcName(const std::string& name);
    // A list row's title from the NPC's full name.
    static std::string listTitle(const std::string& fullName);
    // The name over an NPC's marker.
    static std::string markerName(const MiniNpc& npc);
    // The NPC list: those with a short name, then the others (left out on "v002" and "v003").
    static std::vector<const MiniNpc*> listOrder(const std::vector<MiniNpc>& npcs, const std::string& mapId);
    // Which of n step dots show at a scale: below 2 the odd places but the first and the last hide.
    static std::vector<bool> dotsShown(size_t n, float scale);
    // The uses left of every bag item of that name.
    static int stoneCount(const screen::NetViews& net, std::string_view name);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    // --- the window's operations (tests call them) ---
    void showAutoMovePath();
    void clearPathNodes();
    void showHCNum();
    void clickGotoTarget(engine::ui::Widget* control);
    void handleForceMove();
    size_t pathDots() const { return path_nodes.size(); }
    const Geometry& geometry() const { return geo_; }

private:
    void placeMapAndPlayer();
    void refreshPosText();
    void showMiniNpc();
    void showMapConn();
    void showNpcAndMapConn();
    void useStone(std::string_view name, bool closeOnUse);
    void startAutoMoveToPos(int x, int y, bool hasFeixie, bool toNpc);
    void close();
    void addMarker(engine::ui::Widget& model, engine::ui::Widget& img, engine::Vec2 at, const Target& t);
    engine::ui::Widget* addLabel(const char* model, const std::string& text, engine::Vec2 at, const Target& t);
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

    std::vector<engine::NodeRef> path_nodes;
    engine::Size visibleSize;
    Geometry geo_;
    engine::NodeRef lastClickObj;
    std::map<const engine::Node*, Target> targets_;
};
