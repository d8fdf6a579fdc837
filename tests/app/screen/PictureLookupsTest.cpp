// What opening a game screen asks the disk: pictures are looked up once per name.
#include "ScreenFixture.h"

#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"
#include "platform/Files.h"

using screentest::ScreenTest;

namespace {

std::vector<std::string> pictures(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths)
        if (p.ends_with(".png") || p.ends_with(".jpg")) out.push_back(p);
    return out;
}

class PictureLookups : public ScreenTest {
protected:
    // The picture lookups of one opening (the screen closed again afterwards).
    std::vector<std::string> openOnce(const char* panel) {
        platform::FileLookupProbe probe;
        panels().open(panel);
        step(0.5);
        EXPECT_TRUE(panels().isPanelOpened(panel));
        std::vector<std::string> seen = pictures(probe.paths());
        panels().close(panel, true);
        step(0.5);
        return seen;
    }
};

TEST_F(PictureLookups, AScreenOpenedAgainLooksUpNoPictureUntilFilesChange) {
    for (const char* panel : {"Panel_bag", "Panel_fuli"}) {
        SCOPED_TRACE(panel);
        // Nothing seen yet: no sheet or picture an earlier screen loaded, no kept lookup.
        engine::SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAllTextures();
        platform::filesChanged();
        const std::vector<std::string> first = openOnce(panel);
        EXPECT_FALSE(first.empty()) << "the first opening finds its pictures on disk";
        EXPECT_EQ(openOnce(panel), std::vector<std::string>{}) << "seen pictures, found or missing, are not looked up again";
        platform::filesChanged();  // a download placed files
        EXPECT_FALSE(openOnce(panel).empty()) << "after a change the pictures are looked up afresh";
        EXPECT_EQ(openOnce(panel), std::vector<std::string>{});
    }
}

}  // namespace
