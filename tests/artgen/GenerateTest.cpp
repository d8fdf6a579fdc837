/*
 * Runs the art generator on a small scratch folder and checks the files it writes by reading them
 * back. SetUp() writes the layout, the name list and the map; a test may replace or add inputs
 * before it calls generate(). Checks then use the returned report and the decoded pictures. Colour
 * checks compare means and leave margins, because JPEG files do not keep exact values. The last
 * test needs no files: it builds a map in memory and checks how blocked tiles are sorted into
 * parts.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Generate.h"
#include "Ground.h"
#include "native/map/MapFormat.h"
#include "platform/Json.h"

namespace fs = std::filesystem;

namespace {

// Has to be installed where the tests run: a font that cannot be found is reported as an error,
// and several tests expect none.
constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Reads in binary, so the bytes are compared unchanged. A file that cannot be opened gives an
// empty string and no error.
std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Full integers, because pixelAt() first adds up the channels of many pixels, far beyond 255.
struct Pixel {
    int r, g, b;
    int sum() const { return r + g + b; }
};

// The mean colour of the (2 half + 1) square around (x, y).
Pixel pixelAt(const fs::path& file, int x, int y, int half = 0) {
    // EXPECT_ is used since ASSERT_ cannot stand in a function that returns a value. A missing
    // file is recorded as a failure and gives black.
    SDL_Surface* raw = IMG_Load(file.c_str());
    EXPECT_NE(raw, nullptr) << file;
    if (!raw) return {};
    // Whatever the file's format, this gives four bytes a pixel in the order red, green, blue,
    // alpha, which the reads below rely on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    Pixel sum{0, 0, 0};
    int n = 0;
    // The square is cut at the picture's edges and `n` counts just the pixels read. With half = 10
    // the mean covers 21 x 21 = 441 pixels; in the corner (0, 0) with half = 2 it covers 9. A
    // point far outside leaves n at 0 and gives black.
    for (int py = std::max(0, y - half); py <= std::min(s->h - 1, y + half); ++py)
        for (int px = std::max(0, x - half); px <= std::min(s->w - 1, x + half); ++px, ++n) {
            // Rows are found by the pitch, as a row may be longer in memory than its pixels.
            auto* p = static_cast<uint8_t*>(s->pixels) + py * s->pitch + px * 4;
            sum.r += p[0], sum.g += p[1], sum.b += p[2];
        }
    SDL_FreeSurface(s);
    return n ? Pixel{sum.r / n, sum.g / n, sum.b / n} : Pixel{};
}

// A scratch resource folder with one layout and one small map, and an output folder.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time apart, and the folder is cleared in case
        // an earlier process with that id left one.
        root_ = fs::temp_directory_path() / ("artgen_gen_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "res/uilayout");
        fs::create_directories(root_ / "res/map");
        // One picture with a size, one sheet frame and one name the generator has no rule for. The
        // stream is a temporary, so the file is written and closed at the end of the statement.
        std::ofstream(root_ / "res/uilayout/UI_a.json") << R"({"root": {"kind": "Layout", "children": [
            {"kind": "ImageView", "size": [200, 100], "props": {"texture": {"file": "uiimage/img_a_bg.jpg"}}},
            {"kind": "Button", "props": {"normal": {"frame": "btn_common.png"}, "scale9": true}},
            {"kind": "ImageView", "props": {"texture": {"file": "img_qwertyuiop.png"}}}]}})";
        // The first name leads out of the output folder, the range in braces stands for two files,
        // and the last line gives the map "room" the minimap number 12.
        std::ofstream(root_ / "names.txt") << "file ../escape.png\nfile picicon/{1..2}.png\nminimap room 12\n";
        // 24 x 20 tiles of 48 x 32 pixels: 1152 x 640 pixels, 3 x 2 ground tiles. A wall down
        // column 10, an exit at (20, 5).
        native::LogicMap map("room", 24, 20, 48, 32);
        for (int y = 0; y < 20; ++y) map.setLogicBlock(10, y, true);
        map.addGate({20, 5, "field", "荒野", 2, 2, 0});
        ASSERT_TRUE(native::mapfile::save(map, (root_ / "res/map/room.map").string()));
        options_.res = root_ / "res";
        options_.manifest = root_ / "names.txt";
        options_.out = root_ / "out";
        options_.font = kFont;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    artgen::Options options_;
};

TEST_F(Generator, DrawsNamedPicturesSheetsGroundAndMinimaps) {
    artgen::Report r = artgen::generate(options_);
    const fs::path out = options_.out;
    EXPECT_EQ(r.uncovered, std::vector<std::string>{"img_qwertyuiop.png"});
    ASSERT_EQ(r.errors.size(), 1u) << "the name that climbs out is refused";
    EXPECT_NE(r.errors[0].find("../escape.png"), std::string::npos);
    // The output folder is root_/out, so "../escape.png" would have landed right here.
    EXPECT_FALSE(fs::exists(root_ / "escape.png"));
    EXPECT_FALSE(fs::exists(out / "img_qwertyuiop.png"));

    // The background keeps its widget's size; the icons exist.
    SDL_Surface* bg = IMG_Load((out / "uiimage/img_a_bg.jpg").c_str());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->w, 200);
    EXPECT_EQ(bg->h, 100);
    SDL_FreeSurface(bg);
    EXPECT_TRUE(fs::is_regular_file(out / "picicon/1.png"));
    EXPECT_TRUE(fs::is_regular_file(out / "picicon/2.png"));

    // The frame lives in the default sheet, inside its page.
    auto sheet = platform::Json::parse(bytes(out / "images/ui_com.json"));
    ASSERT_TRUE(sheet["frames"].contains("btn_common.png"));
    EXPECT_TRUE(fs::is_regular_file(out / "btn_common.png")) << "a frame is a file as well";
    SDL_Surface* page = IMG_Load((out / "images/ui_com.png").c_str());
    ASSERT_NE(page, nullptr);
    auto f = sheet["frames"]["btn_common.png"];
    // The frame's right and lower edges may touch the page's edge but not cross it.
    EXPECT_LE(f["x"].get<int>() + f["w"].get<int>(), page->w);
    EXPECT_LE(f["y"].get<int>() + f["h"].get<int>(), page->h);
    SDL_FreeSurface(page);

    // Ground: 3 x 2 tiles of 512 x 512, the minimap under its number.
    EXPECT_EQ(r.groundTiles, 6);
    // 1152 / 512 is 2.25 and 640 / 512 is 1.25, both rounded up, so there are three columns and
    // two rows counted from 1. Tiles at the map's edge keep the full size.
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 3; ++col) {
            auto p = out / ("map/room/room_r" + std::to_string(row) + "_c" + std::to_string(col) + ".jpg");
            SDL_Surface* t = IMG_Load(p.c_str());
            ASSERT_NE(t, nullptr) << p;
            EXPECT_EQ(t->w, 512);
            EXPECT_EQ(t->h, 512);
            SDL_FreeSurface(t);
        }
    // The number is filled up to five digits, 12 becoming 00012.
    EXPECT_TRUE(fs::is_regular_file(out / "minimap/00012.jpg"));
}

// Frames go to the sheet the loading scene reads them from: those only the main screen's layouts
// name to "ui_main", the others to "ui_com", and a manifest's sheet= wins over both.
TEST_F(Generator, FramesJoinTheSheetsOfWhereTheyAreShown) {
    // "btn_common.png" is also named by UI_a, so it is shared and belongs to "ui_com".
    // "img_biaoqing3.png" is named here alone, but the manifest's sheet= has to win.
    std::ofstream(root_ / "res/uilayout/UI_main_a.json") << R"({"root": {"kind": "Layout", "children": [
        {"kind": "Button", "props": {"normal": {"frame": "btn_main_only.png"}}},
        {"kind": "Button", "props": {"normal": {"frame": "btn_common.png"}}},
        {"kind": "ImageView", "props": {"texture": {"frame": "img_biaoqing3.png"}}}]}})";
    // Replaces the fixture's list, and with it the refused name, so no error is expected.
    std::ofstream(root_ / "names.txt") << "frame img_biaoqing{1..3}.png w=24 h=24 sheet=ui_emoj\n";
    artgen::Report r = artgen::generate(options_);
    EXPECT_TRUE(r.errors.empty()) << ::testing::PrintToString(r.errors);
    const struct {
        const char* sheet;
        std::vector<std::string> frames;
    } cases[] = {
        {"ui_main", {"btn_main_only.png"}},
        {"ui_com", {"btn_common.png"}},
        {"ui_emoj", {"img_biaoqing1.png", "img_biaoqing2.png", "img_biaoqing3.png"}},
    };
    for (const auto& c : cases) {
        // Parses without exceptions: a missing or broken file gives a value that is no object, and
        // the check below then names the sheet.
        auto sheet = platform::Json::parse(bytes(options_.out / "images" / (std::string(c.sheet) + ".json")), nullptr, false);
        ASSERT_TRUE(sheet.is_object()) << c.sheet;
        std::vector<std::string> names;
        for (const auto& [name, f] : sheet["frames"].items()) names.push_back(name);
        // The whole list is compared, so a frame that also turned up in a second sheet would fail
        // there.
        EXPECT_EQ(names, c.frames) << c.sheet;
        EXPECT_TRUE(fs::is_regular_file(options_.out / "images" / (std::string(c.sheet) + ".png"))) << c.sheet;
    }
}

// A title ribbon carries the word its manifest line gives; one without a word stays plain.
TEST_F(Generator, TitleRibbonsCarryTheirWord) {
    std::ofstream(root_ / "names.txt") << "file title_plain.png w=300 h=48\nfile hall_title.png text=藏宝阁 w=300 h=48\n";
    artgen::Report r = artgen::generate(options_);
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    const fs::path out = options_.out;
    // (150, 24) is the middle of a 300 x 48 ribbon. The mean of a 21 x 21 square is used because a
    // single pixel could fall between two strokes of the word.
    const Pixel plain = pixelAt(out / "title_plain.png", 150, 24, 10);
    const Pixel worded = pixelAt(out / "hall_title.png", 150, 24, 10);
    EXPECT_GT(worded.sum(), plain.sum() + 60) << "the light word lies over the middle of the ribbon";
    // Away from the word both ribbons are alike.
    EXPECT_NEAR(pixelAt(out / "hall_title.png", 20, 24, 2).sum(), pixelAt(out / "title_plain.png", 20, 24, 2).sum(), 6);
}

// A window's panel hides what lies under it: opaque inside its rounded edge.
TEST_F(Generator, PanelsAreOpaque) {
    std::ofstream(root_ / "names.txt") << "file uiimage/dialog_bg.png w=200 h=120\n";
    ASSERT_TRUE(artgen::generate(options_).errors.empty());
    SDL_Surface* raw = IMG_Load((options_.out / "uiimage/dialog_bg.png").c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    // The middle and two points near opposite corners. Those lie 20 pixels in from both edges,
    // clear of the rounded corners, where the alpha may be lower.
    for (auto [x, y] : {std::pair{100, 60}, {20, 20}, {180, 100}}) {
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        EXPECT_EQ(p[3], 255) << x << "," << y;
    }
    SDL_FreeSurface(s);
}

TEST_F(Generator, GroundShowsWallsExitsAndTheMapsEdge) {
    artgen::generate(options_);
    const fs::path tile = options_.out / "map/room/room_r1_c1.jpg";
    // Wall column 10 covers x 480..527 (the first tile ends at 511); free ground at column 4.
    Pixel ground = pixelAt(tile, 4 * 48 + 24, 5 * 32 + 16), wall = pixelAt(tile, 10 * 48 + 20, 5 * 32 + 12);
    EXPECT_GT(ground.g, ground.r) << "free ground is green";
    // Adds the difference in brightness to three times the difference in tint, so either can make
    // the wall stand out. With equal brightness, a tint difference of 21 gives 63 and is enough.
    EXPECT_GT(std::abs(wall.sum() - ground.sum()) + std::abs((wall.g - wall.r) - (ground.g - ground.r)) * 3, 60)
        << "a wall stands out from the ground";
    EXPECT_LT(std::abs(wall.r - wall.b), 40) << "walls are grey stone";
    // The exit at (20, 5) lies in the second tile column: x 984 - 512 = 472.
    Pixel exitArea = pixelAt(options_.out / "map/room/room_r1_c2.jpg", 20 * 48 + 24 - 512, 5 * 32 + 16, 20);
    // Averaged over 41 x 41 pixels like the exit's area, so the two means can be compared.
    Pixel groundArea = pixelAt(tile, 4 * 48 + 24, 5 * 32 + 16, 20);
    EXPECT_GT(exitArea.b - exitArea.r, 40) << "the exit glows blue";
    EXPECT_LT(groundArea.b - groundArea.r, 0);
    EXPECT_GT(exitArea.sum(), groundArea.sum() + 90) << "and brighter than the ground";
    // Below the map (640 pixels high) the second row is dark.
    Pixel outside = pixelAt(options_.out / "map/room/room_r2_c1.jpg", 100, 500);
    // The second row starts at y = 512, so y = 500 in its tile is 1012 on the ground, well below
    // the map's 640.
    EXPECT_LT(outside.sum(), 60);
}

TEST_F(Generator, SameInputsGiveTheSameBytes) {
    artgen::generate(options_);
    const std::string first = bytes(options_.out / "map/room/room_r1_c2.jpg") + bytes(options_.out / "images/ui_com.png") +
                              bytes(options_.out / "uiimage/img_a_bg.jpg");
    // The second run has to draw everything again; files left from the first would match without
    // proving anything.
    fs::remove_all(options_.out);
    artgen::generate(options_);
    const std::string second = bytes(options_.out / "map/room/room_r1_c2.jpg") + bytes(options_.out / "images/ui_com.png") +
                               bytes(options_.out / "uiimage/img_a_bg.jpg");
    // Without this, two runs that wrote none of the three files would count as equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(Generator, BrokenInputsAreReportedAndTheRestIsDrawn) {
    // Three inputs are broken at once: a map, a layout and the font. Each has to be named in the
    // errors without stopping the others.
    std::ofstream(root_ / "res/map/bad.map") << "not a map";
    std::ofstream(root_ / "res/uilayout/UI_b.json") << "{";
    options_.font = (root_ / "missing.ttf").string();
    artgen::Report r = artgen::generate(options_);
    std::string all;
    // Joined into one text, so the order of the errors does not matter.
    for (const auto& e : r.errors) all += e + "\n";
    EXPECT_NE(all.find("map bad"), std::string::npos) << all;
    EXPECT_NE(all.find("UI_b.json"), std::string::npos) << all;
    EXPECT_NE(all.find("missing.ttf"), std::string::npos) << all;
    EXPECT_EQ(r.groundTiles, 6) << "the good map is still drawn";
    EXPECT_TRUE(fs::is_regular_file(options_.out / "uiimage/img_a_bg.jpg"));
}

}  // namespace

TEST(GroundPlan, BlockedAreasBecomeHousesWallsAndRocks) {
    // 12 x 8: the map's edge walls, a solid 3 x 3 block, a lone tile, a 4 x 3 block with a hole.
    native::LogicMap map("plan", 12, 8, 48, 32);
    for (int x = 0; x < 12; ++x) map.setLogicBlock(x, 0, true), map.setLogicBlock(x, 7, true);
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x) map.setLogicBlock(x, y, true);
    map.setLogicBlock(6, 5, true);
    // Passes false for (8, 3), which leaves the hole in the block.
    for (int y = 2; y <= 4; ++y)
        for (int x = 7; x <= 10; ++x) map.setLogicBlock(x, y, !(x == 8 && y == 3));
    const artgen::GroundPlan plan(map);
    using Part = artgen::GroundPlan::Part;
    struct Case {
        int x, y;
        Part part;
    };
    // Shape decides the part: the full block is a house up to its corner (2, 4), while the larger
    // block with a hole is a wall. (6, 5) touches that block only at a corner, at (7, 4), and
    // still counts as a lone rock. A place outside the map, such as (-1, 3), reads as free.
    const Case cases[] = {{5, 0, Part::Wall}, {3, 3, Part::House}, {2, 4, Part::House}, {6, 5, Part::Rock},
                          {7, 2, Part::Wall}, {8, 3, Part::Free},  {1, 1, Part::Free},  {-1, 3, Part::Free}};
    for (const auto& c : cases) EXPECT_EQ(plan.at(c.x, c.y), c.part) << c.x << "," << c.y;
    // The box includes both corner tiles: 2 to 4 is three tiles each way. Asking from the middle
    // tile gives the bounds of the whole area.
    const auto& box = plan.areaOf(3, 3);
    EXPECT_EQ(std::tuple(box.x0, box.y0, box.x1, box.y1), std::tuple(2, 2, 4, 4));
}
