// Rows of a PNG file read top to bottom give the pixels a whole decode gives.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/display/PngRows.h"

using engine::PngRowReader;

namespace {

namespace fs = std::filesystem;

// One pixel layout to test. The colour type and depth go straight to png_set_IHDR, so they must be
// a pair the PNG format allows; a palette, for example, has at most 8 bits.
struct Kind {
    const char* name;
    int colorType;
    int depth;
    bool transparentColour;  // a tRNS chunk
};

// A 40 x 30 picture of the kind: sample (x, y) of channel c is (x * 7 + y * 13 + c * 50) scaled
// to the depth; a palette picture indexes 16 colours, the first one transparent.
std::string writePng(const fs::path& file, const Kind& k, bool interlaced = false) {
    constexpr int W = 40, H = 30;
    // The file is written in binary mode and closed before the path is returned, so callers can
    // open it by name at once.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, W, H, k.depth, k.colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color pal[16];
        // The last entry, 15, gives 240, 15 and 75, so no component wraps round a byte.
        for (int i = 0; i < 16; ++i) pal[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 5)};
        png_set_PLTE(png, info, pal, 16);
    }
    if (k.transparentColour) {
        png_byte alpha[1] = {0};
        png_color_16 grey{};
        grey.gray = 0;
        grey.red = grey.green = grey.blue = 0;
        // A palette lists alpha per entry, and entries past the end of the list count as opaque,
        // so one zero makes only index 0 clear. The other colour types here name a single colour
        // to be treated as clear instead.
        if (k.colorType == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, alpha, 1, nullptr);
        else png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    const int channels = k.colorType == PNG_COLOR_TYPE_RGBA ? 4 : k.colorType == PNG_COLOR_TYPE_RGB ? 3
                         : k.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // The largest sample of the depth: 1 for 1 bit, 255 for 8 bits, 65535 for 16 bits.
    const int maxv = (1 << k.depth) - 1;
    std::vector<png_byte> rows(size_t(H) * size_t(W * channels * 2 + 1));
    std::vector<png_bytep> ptrs(H);
    // The row size comes from libpng because small samples are packed: 40 grey pixels of 1 bit
    // take 5 bytes, while 40 RGBA pixels of 16 bits take 320.
    const size_t stride = png_get_rowbytes(png, info);
    // The rows must start at zero, since samples smaller than a byte are OR-ed into place.
    rows.assign(size_t(H) * stride, 0);
    for (int y = 0; y < H; ++y) {
        ptrs[size_t(y)] = rows.data() + size_t(y) * stride;
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < channels; ++c) {
                // The value stays in 0 to 255 and is then scaled by integer division. At 1 bit
                // only a full 255 becomes 1, as at x = 29, y = 4, where 203 + 52 = 255.
                int v = (x * 7 + y * 13 + c * 50) % 256;
                // Palette samples are indexes and are not scaled; the remainder keeps them below
                // the 16 entries that exist.
                if (k.colorType == PNG_COLOR_TYPE_PALETTE) v = (x + y) % 16;
                else v = v * maxv / 255;
                const int sample = x * channels + c;
                png_bytep row = ptrs[size_t(y)];
                if (k.depth == 16) {
                    // PNG stores 16-bit samples with the high byte first, whatever the byte order
                    // of the machine.
                    row[sample * 2] = png_byte(v >> 8);
                    row[sample * 2 + 1] = png_byte(v);
                } else if (k.depth == 8) {
                    row[sample] = png_byte(v);
                } else {
                    // The leftmost sample sits in the highest bits of its byte. At 4 bits sample 0
                    // is shifted by 4 and sample 1 by 0; at 1 bit sample 9 goes to byte 1, shifted
                    // by 6.
                    const int perByte = 8 / k.depth, bit = (perByte - 1 - sample % perByte) * k.depth;
                    row[sample / perByte] |= png_byte(v << bit);
                }
            }
    }
    // This call takes the whole picture and makes the passes of an interlaced file itself, so both
    // kinds share one path.
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return file.string();
}

// Columns [x, x + w) of rows [y, y + h) of a whole decode, RGBA32.
std::vector<uint8_t> decodedArea(const std::string& file, int x, int y, int w, int h) {
    SDL_Surface* s = IMG_Load(file.c_str());
    EXPECT_NE(s, nullptr) << IMG_GetError();
    std::vector<uint8_t> out;
    if (!s) return out;
    // Palette, grey and 16-bit pictures all end up as bytes in the order R, G, B, A, the form the
    // row reader's output is compared in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    for (int r = y; r < y + h; ++r) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + r * rgba->pitch + x * 4;
        out.insert(out.end(), row, row + w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

// Gives the tests a scratch folder named after the process, so test processes running side by side
// do not delete each other's files. It is made before and removed after each test.
class PngRowsTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("png_rows_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PngRowsTest, AreasReadDownTheFileMatchAWholeDecode) {
    const Kind kinds[] = {
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8, false},    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false},
        {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, true},  {"palette4-trns", PNG_COLOR_TYPE_PALETTE, 4, true},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false}, {"grey8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false},    {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false},  {"grey16", PNG_COLOR_TYPE_GRAY, 16, false},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string file = writePng(dir / (std::string(k.name) + ".png"), k);
        // One reader serves all the areas of a file, so rows between them must be skipped
        // correctly: after rows 5 to 8 the next row is 9, and the area at row 12 has to pass over
        // 9, 10 and 11.
        PngRowReader reader(file);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.width(), 40);
        EXPECT_EQ(reader.height(), 30);
        // Two areas down the file, the second continuing below the first, and the last row.
        const int areas[][4] = {{3, 5, 7, 4}, {0, 12, 40, 6}, {39, 29, 1, 1}};
        for (const auto& a : areas) {
            // The buffer has no padding, so its stride is the area's width times 4 and it can be
            // compared directly with the decoded area.
            std::vector<uint8_t> got(size_t(a[2] * a[3] * 4));
            ASSERT_TRUE(reader.read(a[0], a[1], a[2], a[3], got.data(), a[2] * 4));
            EXPECT_EQ(got, decodedArea(file, a[0], a[1], a[2], a[3])) << "area at " << a[0] << "," << a[1];
            // The position counts whole rows even when only some columns were asked for; after the
            // last area it equals the height, 30.
            EXPECT_EQ(reader.nextRow(), a[1] + a[3]);
        }
    }
}

TEST_F(PngRowsTest, RefusesWhatItCannotRead) {
    const Kind rgba{"rgba8", PNG_COLOR_TYPE_RGBA, 8, false};
    const std::string file = writePng(dir / "rgba.png", rgba);
    // Big enough for the whole 40 x 30 picture, the largest read below.
    std::vector<uint8_t> out(40 * 30 * 4);
    {
        PngRowReader reader(file);
        ASSERT_TRUE(reader.ok());
        // Reads rows 10 and 11, which leaves row 12 as the next one.
        ASSERT_TRUE(reader.read(0, 10, 4, 2, out.data(), 16));
        EXPECT_FALSE(reader.read(0, 5, 4, 2, out.data(), 16)) << "above the rows read";
        // Columns 38 to 41 would be needed, but the last one is 39.
        EXPECT_FALSE(reader.read(38, 20, 4, 2, out.data(), 16)) << "past the right edge";
        EXPECT_FALSE(reader.read(0, 29, 4, 2, out.data(), 16)) << "past the last row";
        EXPECT_TRUE(reader.ok()) << "refused areas leave the file readable";
        // Starts at the first unread row and runs to the last, 12 + 18 = 30, so it succeeds only
        // if the refused reads did not move the position.
        EXPECT_TRUE(reader.read(0, 12, 40, 18, out.data(), 160));
    }
    const Kind interlacedKind{"rgb8", PNG_COLOR_TYPE_RGB, 8, false};
    // Adam7 spreads the rows over seven passes, so finished rows cannot be had from top to bottom
    // in one go, and the reader refuses the file when it is opened.
    EXPECT_FALSE(PngRowReader(writePng(dir / "interlaced.png", interlacedKind, true)).ok());
    std::ofstream(dir / "text.png") << "not a picture at all";
    EXPECT_FALSE(PngRowReader((dir / "text.png").string()).ok());
    EXPECT_FALSE(PngRowReader((dir / "missing.png").string()).ok());
    // Cut inside its pixel data: the header reads, the rows past the cut do not.
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The stream is a temporary, closed before the reader opens the file.
    std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    PngRowReader cut((dir / "cut.png").string());
    ASSERT_TRUE(cut.ok());
    EXPECT_FALSE(cut.read(0, 0, 40, 30, out.data(), 160));
    // A decoding error is lasting, unlike a refused area, which leaves ok() true.
    EXPECT_FALSE(cut.ok());
}

}  // namespace
