/*
 * Lays out a rectangular block of map tiles under one screen-sized image, picked from a fixed
 * table by a number counted from 1. Entering the scene builds the image once and draws the
 * constructor's backdrop; until then drawMap does nothing. getDrawMaps walks the same table entry
 * with the same path helper, so it lists the images drawMap would show.
 */
#include "app/extends/PixesMap.h"

#include <fmt/format.h>

#include "engine/Director.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/display/Sprite.h"

namespace {

// Rows and columns are inclusive at both ends: 1 to 3 by 3 to 5 is nine tiles. The offsets shift
// the whole block from the image's top left corner.
struct Backdrop {
    int firstRow, lastRow, firstCol, lastCol;
    const char* mapId;
    float offsetX, offsetY;
};

constexpr Backdrop kBackdrops[] = {
    {5, 7, 4, 9, "v002", -280, 480},    {6, 10, 6, 10, "v217", -1300, 1200}, {2, 8, 1, 9, "v002", -256, 256},
    {1, 6, 1, 6, "v100", -1200, 1600},  {1, 3, 3, 5, "v102", -200, 600},    {1, 4, 8, 12, "v002", -350, 500},
    {1, 6, 1, 6, "v003", -900, 950},    {6, 10, 6, 10, "v217", -1050, 1200}, {2, 4, 2, 4, "v217", -100, 400},
};

const Backdrop* backdropOf(int n) {
    if (n < 1 || n > static_cast<int>(std::size(kBackdrops))) return nullptr;
    return &kBackdrops[n - 1];
}

std::string tilePath(const Backdrop& b, int r, int c) {
    return fmt::format("map/{}/{}_r{}_c{}.jpg", b.mapId, b.mapId, r, c);
}

}  // namespace

PixesMap::PixesMap(int backdrop) : backdrop_(backdrop) { setCascadeOpacityEnabled(true); }

std::shared_ptr<PixesMap> PixesMap::create(int backdrop) { return std::make_shared<PixesMap>(backdrop); }

void PixesMap::onEnter() {
    Node::onEnter();
    if (image_) return;  // entering again keeps the backdrop
    engine::Size screen = engine::director().getVisibleSize();
    engine::Vec2 origin = engine::director().getVisibleOrigin();
    auto img = engine::Scale9Sprite::create();
    img->setName("imgMap");
    img->setContentSize(screen);
    img->setAnchorPoint({0, 1});
    img->setPosition(origin.x, origin.y + screen.height);
    img->setCascadeOpacityEnabled(true);
    addChild(img);
    image_ = img.get();
    drawMap(backdrop_);
}

void PixesMap::drawMap(int backdrop) {
    if (!image_) return;
    image_->removeAllChildren();
    const Backdrop* b = backdropOf(backdrop);
    // The old tiles are already gone here, while backdrop_ keeps its earlier number.
    if (!b) return;
    backdrop_ = backdrop;
    float screenH = engine::director().getVisibleSize().height;
    for (int r = b->firstRow; r <= b->lastRow; ++r)
        for (int c = b->firstCol; c <= b->lastCol; ++c) {
            auto tile = engine::Sprite::create(tilePath(*b, r, c));
            tile->setName(std::to_string(r) + std::to_string(c));
            tile->setAnchorPoint({0, 1});
            // Backdrop 5, row 2, column 4: x = 1 * 512 - 200 = 312 and y = screenH - 512 + 600 =
            // screenH + 88, for the tile's top left corner.
            tile->setPosition(float(c - b->firstCol) * kTileSize + b->offsetX,
                              screenH - float(r - b->firstRow) * kTileSize + b->offsetY);
            image_->addChild(tile);
        }
}

std::vector<std::string> PixesMap::getDrawMaps(int backdrop) {
    std::vector<std::string> out;
    const Backdrop* b = backdropOf(backdrop);
    if (!b) return out;
    for (int r = b->firstRow; r <= b->lastRow; ++r)
        for (int c = b->firstCol; c <= b->lastCol; ++c) out.push_back(tilePath(*b, r, c));
    return out;
}
