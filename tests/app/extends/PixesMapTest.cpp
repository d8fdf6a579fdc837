/*
 * Checks the map layer at two levels: the list of tile paths chosen by a backdrop number, and the
 * nodes drawn from it once the layer enters the scene. Entering creates one image node that holds
 * the tiles, and drawMap swaps those tiles for another backdrop's. The positions expected here
 * rest on tiles 512 units apart.
 */
#include "app/extends/PixesMap.h"

#include <gtest/gtest.h>

#include "ExtendsFixture.h"
#include "platform/Log.h"

using namespace engine;

using PixesMapTest = ExtendsTest;

// Each list covers a rectangle of tiles, so its size is rows times columns: backdrop 1 runs over
// rows 5 to 7 and columns 4 to 9, which gives 3 * 6 = 18.
TEST_F(PixesMapTest, BackdropListsTable) {
    struct Case { int backdrop; size_t tiles; const char* first; const char* last; } cases[] = {
        {1, 18, "map/v002/v002_r5_c4.jpg", "map/v002/v002_r7_c9.jpg"},
        {2, 25, "map/v217/v217_r6_c6.jpg", "map/v217/v217_r10_c10.jpg"},
        {3, 63, "map/v002/v002_r2_c1.jpg", "map/v002/v002_r8_c9.jpg"},
        {4, 36, "map/v100/v100_r1_c1.jpg", "map/v100/v100_r6_c6.jpg"},
        {5, 9, "map/v102/v102_r1_c3.jpg", "map/v102/v102_r3_c5.jpg"},
        {6, 20, "map/v002/v002_r1_c8.jpg", "map/v002/v002_r4_c12.jpg"},
        {7, 36, "map/v003/v003_r1_c1.jpg", "map/v003/v003_r6_c6.jpg"},
        {8, 25, "map/v217/v217_r6_c6.jpg", "map/v217/v217_r10_c10.jpg"},
        {9, 9, "map/v217/v217_r2_c2.jpg", "map/v217/v217_r4_c4.jpg"},
    };
    for (auto c : cases) {
        auto list = PixesMap::getDrawMaps(c.backdrop);
        ASSERT_EQ(list.size(), c.tiles) << c.backdrop;
        EXPECT_EQ(list.front(), c.first);
        EXPECT_EQ(list.back(), c.last);
    }
    // Row then column.
    EXPECT_EQ(PixesMap::getDrawMaps(5)[1], "map/v102/v102_r1_c4.jpg");
    EXPECT_TRUE(PixesMap::getDrawMaps(0).empty());
    EXPECT_TRUE(PixesMap::getDrawMaps(10).empty());
}

TEST_F(PixesMapTest, EnteringDrawsTilesThatFadeWithTheLayer) {
    platform::LogCapture cap;  // the tile images are absent here: placeholders
    auto map = PixesMap::create(1);
    // Creating the layer draws nothing; the image appears when the layer enters the scene.
    EXPECT_EQ(map->image(), nullptr);
    scene->addChild(map);
    Node* img = map->getChildByName("imgMap");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getContentSize(), director().getVisibleSize());
    EXPECT_EQ(img->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(img->getPosition(), Vec2(0, 750));
    ASSERT_EQ(img->getChildrenCount(), 18u);
    // A tile's name is its row followed by its column, so "54" is r5_c4 and "79" is r7_c9.
    Node* first = img->getChildByName("54");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(first->getPosition(), Vec2(-280, 750 + 480));
    Node* last = img->getChildByName("79");
    ASSERT_NE(last, nullptr);
    // Measured from the first tile, column 9 is five to the right of column 4 and row 7 is two
    // below row 5. That gives x = 2560 - 280 = 2280 and y = 750 - 1024 + 480 = 206.
    EXPECT_EQ(last->getPosition(), Vec2(5 * 512 - 280, 750 - 2 * 512 + 480));

    map->setOpacity(51);
    // The opacity is set on the layer but read on a tile two levels down, so it has to pass
    // through the image node.
    EXPECT_EQ(last->getDisplayedOpacity(), 51);

    map->drawMap(9);
    EXPECT_EQ(img->getChildrenCount(), 9u);
    map->drawMap(42);  // outside the table: the tiles go, nothing else
    EXPECT_EQ(img->getChildrenCount(), 0u);

    // Entering again does not stack a second image.
    map->removeFromParent(false);
    scene->addChild(map);
    EXPECT_EQ(map->getChildrenCount(), 1u);
}
