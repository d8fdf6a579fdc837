/*
 * Converts between map tiles and points of a scaled picture, and slides the map picture under a
 * fixed mark so that the role's tile lies at the centre. The widgets are built on the first call
 * and found by name afterwards, so showMiniMapPiece can be called again whenever the role moves.
 * Each call reads the live map, network state and role anew.
 */
#include "app/world/MiniMapPiece.h"

#include <cmath>

#include <fmt/format.h>

#include "app/world/MainRole.h"
#include "app/net/NetClient.h"
#include "app/world/NativeHandlers.h"
#include "engine/display/AssetPaths.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/map/LogicMap.h"

namespace world {

// Tile rows grow downwards and points upwards, hence the subtraction from h. With 100 x 100 tiles
// drawn 200 x 200 at scale 1, tile (10, 20) gives (20, 160).
engine::Vec2 mapPosToMini(const MiniMapGeometry& g, int x, int y) {
    if (g.W <= 0 || g.H <= 0) return {};
    return {(g.w / float(g.W) * float(x)) * g.s, (g.h - g.h / float(g.H) * float(y)) * g.s};
}

// The inverse: (20, 160) gives tile (10, 20) again. Flooring sends a point just left of the
// picture to -1, not 0; the result is not clamped to the map.
std::optional<native::TilePos> miniPosToMap(const MiniMapGeometry& g, engine::Vec2 p) {
    if (g.W <= 0 || g.H <= 0 || g.w <= 0 || g.h <= 0 || g.s <= 0) return std::nullopt;
    return native::TilePos{int(std::floor((p.x / g.s) * float(g.W) / g.w)),
                           int(std::floor(float(g.H) - (p.y / g.s) * float(g.H) / g.h))};
}

namespace {
constexpr float kInset = 4;
}

void showMiniMapPiece(engine::ui::Widget* box) {
    using namespace engine::ui;
    if (!box) return;
    auto* clip = dynamic_cast<Layout*>(box->getChildByName("map_piece"));
    if (!clip) {
        // Over the box's frame picture, inside its border.
        auto made = Layout::create();
        made->setContentSize({box->getContentSize().width - 2 * kInset, box->getContentSize().height - 2 * kInset});
        made->setPosition(kInset, kInset);
        made->setClippingEnabled(true);
        made->setTouchEnabled(false);
        box->addChild(made, 1, "map_piece");
        auto pic = ImageView::create();
        pic->setAnchorPoint({0, 0});
        made->addChild(pic, 0, "img_piece");
        auto self = ImageView::create("img_map_self_mark.png");
        self->setPosition(made->getContentSize().width / 2, made->getContentSize().height / 2);
        made->addChild(self, 1, "img_piece_self");
        clip = made.get();
    }
    NetClient* net = liveNet();
    const native::LogicMap* map = liveCC().getMap();
    MainRole* role = MainRole::current();
    const std::string name = net ? fmt::format("minimap/{:05d}.jpg", net->state().mNetMap.mMiniMapID) : std::string();
    auto* pic = dynamic_cast<ImageView*>(clip->getChildByName("img_piece"));
    if (!net || !map || !role || !role->mainAvatar() || !pic || engine::resolveAsset(name).empty()) {
        clip->setVisible(false);
        return;
    }
    clip->setVisible(true);
    // The loaded name is kept in the picture's user data, so the texture is loaded again only when
    // the name changes.
    if (pic->userData().is_null() || pic->userData().value("picture", std::string()) != name) {
        pic->loadTexture(name);
        pic->setSizedFromContent(true);
        pic->userData() = platform::Json{{"picture", name}};
    }
    const engine::Size natural = pic->getVirtualRendererSize();
    if (natural.width <= 0 || map->LogicWidth() <= 0) return;
    // The picture's scale that shows kMiniMapPieceTiles tiles across the box.
    MiniMapGeometry g{map->LogicWidth(), map->LogicHeight(), natural.width, natural.height, 1};
    const engine::Size view = clip->getContentSize();
    // A picture 1000 wide for 200 tiles has 48 tiles in 240; a view 120 wide then gives scale 0.5.
    g.s = view.width / (natural.width * kMiniMapPieceTiles / float(map->LogicWidth()));
    pic->setScale(g.s);
    const engine::Vec2 at = mapPosToMini(g, int(role->getAttrInt(native::net_x)), int(role->getAttrInt(native::net_y)));
    // Relies on the picture's (0, 0) anchor: with a view 120 wide and the role at 300, the left
    // edge goes to -240 and the role to 60.
    pic->setPosition(view.width / 2 - at.x, view.height / 2 - at.y);
}

}  // namespace world
