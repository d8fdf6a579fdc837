// Draws the actor and effect animations and writes them as packed animation groups with one
// sprite sheet per look (docs/animations.md), plus the bitmap font of the strike numbers.
// Deterministic: the same build writes the same bytes.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "Draw.h"
#include "native/anim/AnimationManager.h"

namespace fs = std::filesystem;
using namespace animgen;

namespace {

// ---- the looks ----

constexpr int kDirs = 5;  // 5, 6 and 7 are drawn as mirrors of 3, 2 and 1
// The default cell is 176 by 120 with the feet on row 100, which leaves 20 rows below them for
// shadows and low strokes. A drawing has its origin at (88, 100) in this cell.
constexpr int kCellW = 176, kCellH = 120, kFeetY = 100;

// One drawable actor part. The group picks the drawing routine in renderLook and the packed file
// in main. Folder and id together name the sheet, so no two looks may share both, or two threads
// could write the same file.
struct Look {
    int group;
    int id;
    std::string folder;  // "cloth", "weapon", "wing"
    // Read for looks of the cloth group; weapons and wings are drawn from their id alone and leave
    // it at its defaults.
    BodyStyle body;
    // Stored with each frame of the look's clips. It does not scale the drawing, so a change of
    // body.size needs a matching change here.
    int height = 80;
    // The frame cell and the feet's row in it: a giant needs a larger one.
    int cellW = kCellW, cellH = kCellH, feetY = kFeetY;
};

// Job 0 and job 1 have their own cases, and any other number falls to the last one, so a fourth
// job would be dressed as a taoist until it gets a case.
BodyStyle playerStyle(int job, bool female) {
    BodyStyle st;
    st.female = female;
    st.hair = female ? rgb(0x3A2418) : rgb(0x241A14);
    switch (job) {
        case 0:  // warrior: armour
            st.cloth = female ? rgb(0xA0473A) : rgb(0x8E3B2E);
            st.trim = rgb(0x5B6170);
            st.armour = true;
            break;
        case 1:  // mage: long robe
            st.cloth = female ? rgb(0x5A6FC0) : rgb(0x3B5BA5);
            st.trim = rgb(0x2B3566);
            st.robe = true;
            // The two genders differ in headgear here, while the other two jobs wear the same for
            // both.
            st.hat = female ? 0 : 1;
            break;
        default:  // taoist: robe and topknot
            st.cloth = female ? rgb(0x6FA77A) : rgb(0x4E8A5A);
            st.trim = rgb(0xE8E2CC);
            st.robe = true;
            st.hat = 2;
            break;
    }
    return st;
}

// Builds the whole list of looks in a fixed order. The order does not reach the packed files,
// since writeGroup sorts by key, but ids must stay unique within a group because the clip keys are
// made from them.
std::vector<Look> catalogue() {
    std::vector<Look> looks;
    // Shortcut for looks in the default cell. A body that needs a larger one has to be pushed in
    // full, as the giants are.
    auto body = [&](int id, BodyStyle st, int height) { looks.push_back({native::BIZ_GROUP_CLOTH, id, "cloth", st, height}); };
    // Bare bodies of the two genders.
    for (int g = 0; g < 2; ++g) {
        BodyStyle st;
        st.female = g == 1;
        st.cloth = g ? rgb(0xCDB89A) : rgb(0xB8A88E);
        st.trim = rgb(0x6E5C48);
        st.hair = rgb(0x2A1E16);
        body(1000 + g, st, 80);
    }
    // Clothes by job and gender: 2000 + job * 10 + gender.
    for (int job = 0; job < 3; ++job)
        for (int g = 0; g < 2; ++g) body(2000 + job * 10 + g, playerStyle(job, g == 1), 80);
    // NPCs 1 to 12: townsfolk in robes of their own colours.
    for (int id = 1; id <= 12; ++id) {
        BodyStyle st;
        // The colours and features below come from the id, so an NPC looks the same in each run.
        // Id 5, for instance, gives a robe and a female figure (5 % 3 = 2) with hat 1 (5 % 4 = 1),
        // and ids 4, 8 and 12 get pale hair.
        st.cloth = hueOf(uint32_t(id) * 7, 0.4, 0.7);
        st.trim = hueOf(uint32_t(id) * 7 + 3, 0.35, 0.45);
        st.hair = id % 4 == 0 ? rgb(0xD8D8D0) : rgb(0x2E2218);
        st.robe = id % 3 != 1;
        st.female = id % 3 == 2;
        st.hat = id % 4;
        body(id, st, 80);
    }
    // Monsters 3000 to 3011 by id modulo 4: slime, horned beast, brute, bat; 3003, the boss screens'
    // model, is the world's boss below.
    for (int id = 3000; id < 3012; ++id) {
        // By the modulo rule 3003 would become a bat. Leaving it out here keeps its key and sheet
        // free for the giant added further down.
        if (id == 3003) continue;
        BodyStyle st;
        st.cloth = hueOf(uint32_t(id), 0.45, 0.7);
        st.trim = hueOf(uint32_t(id) + 5, 0.3, 0.4);
        int height = 60;
        switch (id % 4) {
            // The slimes are 3000, 3004 and 3008, whose remainders by 3 are 0, 1 and 2, so they
            // come out at sizes 1.0, 1.1 and 1.2. The stored height stays 40 for the three of
            // them.
            case 0: st.kind = Kind::Slime; st.size = 1.0 + (id % 3) * 0.1; height = 40; break;
            case 1: st.kind = Kind::Beast; st.horns = true; st.cloth = mix(rgb(0xA0703C), st.cloth, 0.3); height = 56; break;
            case 2:
                st.kind = Kind::Human;
                st.skin = rgb(0x7FA05A);
                st.armour = true;
                st.size = 1.1;
                height = 88;
                break;
            default: st.kind = Kind::Bat; height = 64; break;
        }
        body(id, st, height);
    }
    // The monsters of the demo world: the hen, the wolf, and the two bosses as winged giants; the
    // boss screens' model (3003) is the field boss's giant.
    {
        BodyStyle hen;
        hen.kind = Kind::Bird;
        hen.cloth = rgb(0xC98A4B);
        hen.trim = rgb(0x5E3218);
        hen.size = 1.5;  // a big village hen, taller than an actor's placeholder box
        body(3020, hen, 60);
        BodyStyle wolf;
        wolf.kind = Kind::Beast;
        wolf.ears = true;
        wolf.cloth = rgb(0x7E7F88);
        wolf.trim = rgb(0x3A3B42);
        wolf.size = 1.1;
        body(3021, wolf, 58);
        const struct {
            int id;
            uint32_t skin, cloth, wing;
            double size;
        } fiends[] = {{3030, 0x9A3028, 0x2C2230, 0x5C1A26, 1.7},
                      {3003, 0x9A3028, 0x2C2230, 0x5C1A26, 1.7},
                      {3031, 0x4C6E9E, 0x362A48, 0x263A5C, 1.5}};
        // The entries for 3030 and 3003 carry equal values on purpose of sharing one appearance; a
        // change to one has to be made in the other as well.
        for (const auto& d : fiends) {
            BodyStyle st;
            st.kind = Kind::Fiend;
            st.skin = rgb(d.skin);
            st.cloth = rgb(d.cloth);
            st.trim = rgb(d.wing);
            st.hair = rgb(0x141014);
            st.armour = true;
            st.size = d.size;
            // The height follows the size: 104 * 1.7 = 176.8 is rounded to 177, and 104 * 1.5
            // gives 156. The cell grows to 256 by 210 with the feet on row 190, which keeps the
            // same 20 rows below the feet as the default cell.
            looks.push_back({native::BIZ_GROUP_CLOTH, d.id, "cloth", st, int(std::lround(104 * d.size)), 256, 210, 190});
        }
    }
    // Escort carts of grades 1 to 4: 7000 + grade, the chest in the grade's colour.
    const uint32_t cartColours[] = {0xB8B8C0, 0xE0B040, 0x40B070, 0xB040C0};
    // Grades count from 1 and the colour table from 0, hence grade - 1 below. A further grade
    // needs a further colour.
    for (int grade = 1; grade <= 4; ++grade) {
        BodyStyle st;
        st.kind = Kind::Cart;
        st.cloth = rgb(cartColours[grade - 1]);
        st.trim = rgb(0xC03020);
        body(7000 + grade, st, 70);
    }
    // Weapons 1000 to 1005 and their female forms (id + 5000).
    for (int id = 1000; id < 1006; ++id)
        for (int add : {0, 5000}) looks.push_back({native::BIZ_GROUP_WEAPON, id + add, "weapon", {}, 80});
    // Wings of stages 1 to 10: 1000 + stage.
    for (int stage = 1; stage <= 10; ++stage) looks.push_back({native::BIZ_GROUP_FABAO, 1000 + stage, "wing", {}, 80});
    return looks;
}

struct Effect {
    int id;
    EffectStyle style;
    // In pixels with y up, as the client adds them. renderEffect negates both, so an effect the
    // client does not shift keeps zeros.
    double undoX = 0, undoY = 0;  // the offset the game client adds when it places the effect
    // A fraction of the cell's height measured downwards: 0.92 in a cell 128 high puts the origin
    // at about row 118, close to the bottom, so that the picture rises from it.
    double originY = 0.5;         // where the effect's origin sits in its cell (0 top, 1 bottom)
};

std::vector<Effect> effects() {
    std::vector<Effect> list;
    // The trailing arguments are positional, so a call that sets originY must also spell out undoX
    // and undoY, and one that sets the mark must give all three.
    auto add = [&](int id, EffectKind k, uint32_t color, int frames, double w, double h, double undoX = 0,
                   double undoY = 0, double originY = 0.5, char mark = '!') {
        list.push_back({id, EffectStyle{k, rgb(color), frames, w, h, 0, 0, mark}, undoX, undoY, originY});
    };
    // Basic hit and the skills (warrior slashes, mage blasts and shields, taoist runes).
    add(0, EffectKind::Hit, 0xFFE2A0, 6, 72, 72, 0, 0, 0.75);
    const uint32_t slash[] = {0xD8DCE8, 0xFFB050, 0xFF7040, 0xFF5030, 0xFFD060};
    // Runs parallel to the colours above: the effect at index i takes the colour at index i, so
    // both lists must keep the same length and order.
    const int slashes[] = {11031, 11041, 11051, 11061, 11081};
    for (int i = 0; i < 5; ++i) add(slashes[i], EffectKind::Slash, slash[i], 6, 96, 96, 0, 0, 0.7);
    add(24021, EffectKind::Rune, 0x7FB0FF, 8, 96, 96, 0, 0, 0.7);
    add(24051, EffectKind::Blast, 0xE0D0FF, 6, 96, 96, 0, 0, 0.7);
    add(24091, EffectKind::Blast, 0xFF7A30, 6, 96, 96, 0, 0, 0.7);
    add(24111, EffectKind::Blast, 0xB080FF, 6, 96, 96, 0, 0, 0.7);
    add(24121, EffectKind::Rune, 0x60E0FF, 8, 96, 96, 0, 0, 0.7);
    add(24141, EffectKind::Blast, 0xA8E8FF, 6, 96, 96, 0, 0, 0.7);
    add(24151, EffectKind::Blast, 0xFFA040, 6, 96, 96, 0, 0, 0.7);
    for (int id : {35031, 35041, 35071, 35092, 35121, 35131, 35141}) add(id, EffectKind::Rune, 0x70E090, 8, 96, 96, 0, 0, 0.7);
    add(66011, EffectKind::Blast, 0xFFD860, 6, 96, 96, 0, 0, 0.7);
    // Walking and fighting on their own (the bottom bar's indicator).
    add(900001, EffectKind::Steps, 0xF0F0E0, 8, 72, 40);
    add(900002, EffectKind::Swords, 0xFFD070, 8, 56, 48);
    // Screen glows and sparkles.
    for (int id : {900012, 900019, 900020, 900030, 900032, 900063, 900064, 900065})
        add(id, EffectKind::Sparkle, 0xFFD878, 8, 96, 96);
    // Level-up and a companion called, over the own figure.
    add(900033, EffectKind::Rise, 0xFFD040, 10, 96, 128, 30, 0, 0.92);
    add(900034, EffectKind::Rise, 0x80D0FF, 8, 96, 128, 30, -60, 0.92);
    // Quality glows on item icons.
    add(900041, EffectKind::Glow, 0x40FF40, 8, 80, 80);
    add(900042, EffectKind::Glow, 0xD271FF, 8, 80, 80);
    add(900043, EffectKind::Glow, 0xFFA500, 8, 80, 80);
    add(900044, EffectKind::Glow, 0xFF3030, 8, 80, 80);
    // A monster's remains, task marks, pillars under good drops.
    add(900052, EffectKind::Smoke, 0x8A8A90, 8, 96, 80, 0, 0, 0.8);
    add(900055, EffectKind::Mark, 0xFFD030, 8, 40, 48, 0, 0, 0.5, '!');
    add(900056, EffectKind::Mark, 0xFFD030, 8, 40, 48, 0, 0, 0.5, '?');
    add(900061, EffectKind::Pillar, 0xFFA500, 8, 32, 120, 0, 0, 0.95);
    add(900062, EffectKind::Pillar, 0xFF3030, 8, 32, 120, 0, 0, 0.95);
    // A player's protective aura under the feet (880000 + 2 x stage), shield over the body
    // (861012 + stage) and floating magic weapon ("88020" + stage).
    for (int stage = 1; stage <= 12; ++stage) {
        add(880000 + 2 * stage, EffectKind::Ring, 0x60D0FF, 8, 96, 48, 32, -21);
        add(861012 + stage, EffectKind::Glow, 0xA0C8FF, 8, 96, 120, 35, -10, 0.9);
    }
    // The id is joined as text, not added: stage 1 gives 880201, but stage 10 gives 8802010, one
    // digit longer. Adding the stage to a base number would give other ids from stage 10 on.
    for (int stage = 1; stage <= 15; ++stage)
        add(std::stoi("88020" + std::to_string(stage)), EffectKind::Sparkle, 0xFFD878, 8, 64, 64, 80, 0);
    // Selection rings under monsters, players, NPCs and items.
    add(902111, EffectKind::Ring, 0xFF5040, 8, 72, 40, 32, -21);
    add(903111, EffectKind::Ring, 0x60A0FF, 8, 72, 40, 32, -21);
    add(904111, EffectKind::Ring, 0xFFD040, 8, 72, 40, 32, -21);
    add(905111, EffectKind::Ring, 0xD0D0D0, 8, 72, 40, 32, -21);
    return list;
}

// ---- sheets ----

struct Trimmed {
    std::string name;
    int srcW = 0, srcH = 0;
    // The 1 by 1 default stands for a frame with nothing drawn: it keeps the cell's top left
    // pixel, which is transparent, so the frame still has a valid region and a place in the sheet.
    int bx = 0, by = 0, bw = 1, bh = 1;  // the kept region in the cell
    std::vector<uint32_t> pixels;        // bw * bh, premultiplied ARGB
    int x = 0, y = 0;                    // place in the sheet
};

// Draws one frame into a cell and keeps its used region.
Trimmed drawFrame(const std::string& name, int w, int h, const std::function<void(cairo_t*)>& paint) {
    // A new image surface starts fully transparent, so the paint callback only adds what should be
    // visible, and alpha alone tells used pixels from unused ones.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so it must be flushed before the pixels are read straight from
    // memory.
    cairo_surface_flush(s);
    Trimmed t;
    t.name = name;
    t.srcW = w;
    t.srcH = h;
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The bounds start inside out, so the first visible pixel sets all four, and an x1 still at -1
    // afterwards means that the frame is empty.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        // An ARGB32 pixel is one 32-bit number in the machine's byte order with alpha in its top
        // eight bits, so the shift below works whatever the byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 >= 0) {
        // Both ends are inclusive, hence the + 1: visible columns 60 to 115 make a region 56 wide.
        t.bx = x0, t.by = y0, t.bw = x1 - x0 + 1, t.bh = y1 - y0 + 1;
    }
    // The kept pixels are stored without gaps. They are copied row by row because the surface's
    // stride may be larger than the row's pixels and the region starts bx pixels in.
    t.pixels.resize(size_t(t.bw) * size_t(t.bh));
    for (int y = 0; y < t.bh; ++y)
        std::memcpy(&t.pixels[size_t(y) * size_t(t.bw)], data + (t.by + y) * stride + t.bx * 4, size_t(t.bw) * 4);
    cairo_surface_destroy(s);
    return t;
}

// Packs the frames in rows and writes "<base>.png" and "<base>.json".
void writeSheet(const fs::path& base, std::vector<Trimmed>& frames) {
    // One transparent pixel separates neighbours, so that filtered sampling at a frame's edge is
    // less likely to pick up the next frame.
    constexpr int kWidth = 1024, kPad = 1;
    int x = 0, y = 0, rowH = 0, usedW = 0;
    for (Trimmed& t : frames) {
        // Frames stay in drawing order and are not sorted by height. With widths 600 and 500 the
        // second would start at x = 601 and end at 1101, past 1024, so it opens a new row below
        // the tallest frame of the last one.
        if (x + t.bw > kWidth) {
            x = 0;
            y += rowH + kPad;
            rowH = 0;
        }
        t.x = x;
        t.y = y;
        x += t.bw + kPad;
        // This counts the gap after the last frame too, since x has already moved past it.
        usedW = std::max(usedW, x);
        rowH = std::max(rowH, t.bh);
    }
    // The lower limit of 1 keeps the surface valid when there are no frames.
    const int width = std::max(1, usedW), height = std::max(1, y + rowH);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Direct writes to the pixels must be framed by this flush and the mark_dirty call after the
    // loop; without the latter cairo may go on using what it knew before the writes.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    nlohmann::json sheet;
    sheet["image"] = base.filename().string() + ".png";
    nlohmann::json& list = sheet["frames"];
    for (const Trimmed& t : frames) {
        for (int r = 0; r < t.bh; ++r)
            std::memcpy(data + (t.y + r) * stride + t.x * 4, &t.pixels[size_t(r) * size_t(t.bw)], size_t(t.bw) * 4);
        // The kept region's centre from the cell's centre, y up.
        const double ox = (t.bx + t.bw / 2.0) - t.srcW / 2.0;
        // The reader needs this offset to put a trimmed frame back where it was in its cell. In a
        // cell 120 high, a region from row 30 with height 70 has its centre at row 65, so oy = 60
        // - 65 = -5, five below the centre.
        const double oy = t.srcH / 2.0 - (t.by + t.bh / 2.0);
        list[t.name] = {{"x", t.x}, {"y", t.y}, {"w", t.bw}, {"h", t.bh}, {"offsetX", ox}, {"offsetY", oy},
                        {"sourceW", t.srcW}, {"sourceH", t.srcH}};
    }
    cairo_surface_mark_dirty(s);
    // The folder must exist before the PNG and JSON are opened, as neither write creates it.
    fs::create_directories(base.parent_path());
    cairo_surface_write_to_png(s, (base.string() + ".png").c_str());
    cairo_surface_destroy(s);
    std::ofstream(base.string() + ".json") << sheet.dump(1);
}

// Joins state, direction and frame number, as in "anim/cloth/2000/1_3_0.png". The same string is
// stored in the clip and used as the key in the sheet's JSON, so the two must come from one call
// or the clip would not find its picture.
std::string frameName(const std::string& folder, int look, int state, int dir, int frame) {
    return "anim/" + folder + "/" + std::to_string(look) + "/" + std::to_string(state) + "_" + std::to_string(dir) +
           "_" + std::to_string(frame) + ".png";
}

// One look: its clips (every state in 5 directions) and its sheet.
std::vector<native::AnimClip> renderLook(const Look& look, const fs::path& out) {
    std::vector<native::AnimClip> clips;
    std::vector<Trimmed> frames;
    // The rows below the feet as a negative number: 100 - 120 = -20 for the default cell and 190 -
    // 210 = -20 for the giants. It depends on the whole cell, not on the trimmed region.
    const int16_t offX = 0, offY = int16_t(look.feetY - look.cellH);
    for (int s = 0; s < STATE_COUNT; ++s) {
        const State state = State(s);
        native::AnimClip clip;
        // Two decimal digits are left for the state: look 2011 in state 3 has key 201103. With 100
        // states or more the keys would run into those of the next id.
        clip.key = uint32_t(look.id) * 100u + uint32_t(s);
        clip.frameSeconds = frameSecondsOf(state);
        const int n = framesOf(state);
        for (int dir = 0; dir < kDirs; ++dir) {
            std::vector<native::AnimFrame> list;
            for (int f = 0; f < n; ++f) {
                // The pose depends on state and frame but not on direction, so the five views of a
                // frame show the same moment of the movement.
                const Pose pose = poseOf(state, f, n);
                const std::string name = frameName(look.folder, look.id, s, dir, f);
                frames.push_back(drawFrame(name, look.cellW, look.cellH, [&](cairo_t* cr) {
                    // The drawing routines expect the feet at the origin. drawFrame calls this
                    // function before it returns, so capturing the loop's variables by reference
                    // is sound.
                    cairo_translate(cr, look.cellW / 2.0, look.feetY);
                    if (look.group == native::BIZ_GROUP_CLOTH) drawBody(cr, look.body, pose, dir);
                    else if (look.group == native::BIZ_GROUP_WEAPON) drawWeapon(cr, look.id, pose, dir);
                    else drawWing(cr, look.id, pose, dir);
                }));
                list.push_back({name, offX, offY, int16_t(look.height)});
            }
            // The position in dirs is the direction number, so the lists must be pushed in order
            // from 0 and none may be left out.
            clip.dirs.push_back(std::move(list));
        }
        clips.push_back(std::move(clip));
    }
    // The frames of all states go into one sheet, written only after the last state has been
    // drawn.
    writeSheet(out / "anim" / look.folder / std::to_string(look.id), frames);
    return clips;
}

native::AnimClip renderEffect(const Effect& e, const fs::path& out) {
    native::AnimClip clip;
    // Shares the key scheme of the looks with the state fixed at 0, so an effect is one clip.
    clip.key = uint32_t(e.id) * 100u;
    clip.frameSeconds = 0.08;
    std::vector<Trimmed> frames;
    std::vector<native::AnimFrame> list;
    const int w = int(e.style.w), h = int(e.style.h);
    const double originX = w / 2.0, originY = h * e.originY;
    // The picture's centre from the node, so that the drawing's origin lands where the game client
    // meant it: the client's offsets are taken back.
    const int16_t offX = int16_t(std::lround(-e.undoX - (originX - w / 2.0)));
    // y points up here, so an origin below the cell's middle lifts the picture. Effect 900034 has
    // height 128, originY 0.92 and undoY -60: 60 + (117.76 - 64) = 113.76, rounded to 114.
    const int16_t offY = int16_t(std::lround(-e.undoY + (originY - h / 2.0)));
    for (int f = 0; f < e.style.frames; ++f) {
        const std::string name = "anim/effect/" + std::to_string(e.id) + "/" + std::to_string(f) + ".png";
        frames.push_back(drawFrame(name, w, h, [&](cairo_t* cr) {
            cairo_translate(cr, originX, originY);
            drawEffect(cr, e.style, f);
        }));
        list.push_back({name, offX, offY, 0});
    }
    // An effect has a single direction; main relies on this when it counts frames through dirs[0].
    clip.dirs.push_back(std::move(list));
    writeSheet(out / "anim" / "effect" / std::to_string(e.id), frames);
    return clip;
}

// ---- strike numbers ----

void writeStrikeFont(const fs::path& out) {
    // The order sets each glyph's cell in the image: 13 glyphs of 48 pixels make it 624 wide. The
    // letter b is not drawn as a letter but stands for the badge, so text that shows the badge
    // must contain a b.
    const std::string glyphs = "b-+0123456789";
    constexpr int kCell = 48, kSize = 40;
    const int width = kCell * int(glyphs.size());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, kCell);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, kSize);
    std::string fnt = "info face=\"strike\" size=" + std::to_string(kSize) + "\n";
    // The base of 40 has to match the y of 40 at which the digits are placed below; both give the
    // baseline within the cell.
    fnt += "common lineHeight=" + std::to_string(kCell) + " base=40 scaleW=" + std::to_string(width) +
           " scaleH=" + std::to_string(kCell) + " pages=1\n";
    fnt += "page id=0 file=\"strike.png\"\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const double x0 = double(i) * kCell;
        int advance = 30;
        if (glyphs[i] == 'b') {
            // The strike badge: a burst star.
            cairo_new_path(cr);
            // Sixteen points at steps of an eighth of pi alternate between radius 21 and 10,
            // giving eight spikes. The longest reach 21 from the centre at 24, which leaves 3
            // pixels to the cell's edge for the outline.
            for (int k = 0; k < 16; ++k) {
                double a = k * 3.14159265 / 8, r = k % 2 ? 10 : 21;
                double px = x0 + 24 + std::cos(a) * r, py = 24 + std::sin(a) * r;
                k ? cairo_line_to(cr, px, py) : cairo_move_to(cr, px, py);
            }
            cairo_close_path(cr);
            advance = 44;
        } else {
            const char text[2] = {glyphs[i], 0};
            cairo_text_extents_t e;
            cairo_text_extents(cr, text, &e);
            // Centres the visible ink rather than the advance box. The bearing is subtracted
            // because the ink starts that far from the pen position.
            cairo_move_to(cr, x0 + (kCell - e.width) / 2 - e.x_bearing, 40);
            cairo_text_path(cr, text);
            // The extra 2 pixels leave room between neighbours for the outline, which adds 1.25 on
            // either side.
            advance = int(std::lround(e.x_advance)) + 2;
        }
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 44);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.93, 0.45);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.25, 0.1);
        cairo_set_source(cr, g);
        // The path is kept so that the stroke can outline the same shape. Stroking comes second,
        // as the fill would otherwise cover the inner half of the outline.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgb(cr, 0.35, 0.05, 0.02);
        cairo_stroke(cr);
        // The whole 48-pixel cell is the glyph's box, so it is shifted left to centre it on its
        // advance: the badge with advance 44 gets xoffset -2, and an advance of 24 gets -12.
        fnt += "char id=" + std::to_string(int(glyphs[i])) + " x=" + std::to_string(int(x0)) +
               " y=0 width=" + std::to_string(kCell) + " height=" + std::to_string(kCell) +
               " xoffset=" + std::to_string((advance - kCell) / 2) + " yoffset=0 xadvance=" + std::to_string(advance) +
               " page=0\n";
    }
    cairo_destroy(cr);
    fs::create_directories(out / "fonts");
    cairo_surface_write_to_png(s, (out / "fonts" / "strike.png").string().c_str());
    cairo_surface_destroy(s);
    std::ofstream(out / "fonts" / "strike.fnt") << fnt;
}

void writeGroup(const fs::path& file, std::vector<native::AnimClip> clips) {
    // The clips arrive in catalogue order, where 3003 comes after 3020, and are put in key order
    // here. Unique keys leave no ties, so the result does not depend on how the sort treats
    // equals. The list is a copy, so the caller's order is untouched.
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    auto bytes = native::AnimationManager::encodeGroup(clips);
    fs::create_directories(file.parent_path());
    // Binary mode matters, because text mode on Windows would change newline bytes inside the
    // packed data.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Draws the actor and effect animations"};
    std::string outDir;
    // hardware_concurrency may return 0 when the number is unknown, so the default is held between
    // 1 and 4. A value given with --jobs replaces it and is not held to that upper limit.
    unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    cli.add_option("out", outDir, "generated resource folder")->required();
    cli.add_option("--jobs", jobs, "drawing threads");
    // Returns from main on a bad command line and after printing help, so nothing has been drawn
    // or written by then.
    CLI11_PARSE(cli, argc, argv);
    const auto start = std::chrono::steady_clock::now();
    const fs::path out(outDir);

    const std::vector<Look> looks = catalogue();
    const std::vector<Effect> fx = effects();
    // Both result lists get their full size before the threads start. A worker fills only the slot
    // of its own index and the lists never grow, so no lock is needed and the order does not
    // depend on which thread finishes first.
    std::vector<std::vector<native::AnimClip>> lookClips(looks.size());
    std::vector<native::AnimClip> effectClips(fx.size());
    std::atomic<size_t> next{0};
    const size_t total = looks.size() + fx.size();
    auto worker = [&] {
        // The atomic increment hands each index to one thread. Looks come first and effects
        // follow: with 62 looks, index 62 is effect 0. A thread that draws an index at or past the
        // total stops.
        for (size_t i; (i = next++) < total;) {
            if (i < looks.size()) lookClips[i] = renderLook(looks[i], out);
            else effectClips[i - looks.size()] = renderEffect(fx[i - looks.size()], out);
        }
    };
    std::vector<std::thread> pool;
    // At least one thread is started even for --jobs 0; otherwise the lists would stay empty and
    // the sums below would read missing clips.
    for (unsigned j = 0; j < std::max(1u, jobs); ++j) pool.emplace_back(worker);
    // The results may be read only after this join, which also makes the threads' writes visible
    // here.
    for (auto& t : pool) t.join();

    const std::pair<int, const char*> files[] = {{native::BIZ_GROUP_CLOTH, "cloth.biz"},
                                                 {native::BIZ_GROUP_WEAPON, "weapon.biz"},
                                                 {native::BIZ_GROUP_FABAO, "wing.biz"}};
    size_t frameCount = 0;
    // Walks the looks once for each group, so a look whose group is not in this table would get a
    // sheet but no clips in a packed file.
    for (const auto& [group, name] : files) {
        std::vector<native::AnimClip> clips;
        for (size_t i = 0; i < looks.size(); ++i)
            if (looks[i].group == group)
                for (auto& c : lookClips[i]) {
                    for (auto& d : c.dirs) frameCount += d.size();
                    clips.push_back(c);
                }
        writeGroup(out / "biz" / name, std::move(clips));
    }
    // Counted apart because effects are not in the table of groups; their file is written on its
    // own below.
    for (auto& c : effectClips) frameCount += c.dirs[0].size();
    writeGroup(out / "biz" / "effect.biz", effectClips);
    writeStrikeFont(out);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("animgen: %zu looks, %zu effects, %zu frames in %.2f s\n", looks.size(), fx.size(), frameCount, seconds);
    return 0;
}
