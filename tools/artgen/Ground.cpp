/*
 * Paints a logic map as square ground pictures and as one small overview picture. A GroundPlan
 * first sorts the blocked tiles into rocks, walls and houses; drawGroundTile then lays down the
 * textured ground, the shadows, the houses and stones, and last the exits. The helpers work in
 * whole-map pixels and take their variation from hashed map or tile coordinates, so what crosses a
 * picture border carries on in the next picture. The plan handed to drawGroundTile must come from
 * the same map, since it is looked up by that map's tile coordinates.
 */
#include "Ground.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Mixes a position and a salt into 32 bits. The casts to unsigned make negative coordinates and
// overflowing products wrap, which is well defined; a different salt gives another pattern over
// the same positions.
uint32_t hash2(int x, int y, uint32_t salt) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Uses the low 16 bits of the hash, so both 0 and 1 can occur.
double lattice(int x, int y, uint32_t salt) { return (hash2(x, y, salt) & 0xffff) / 65535.0; }

// Smooth value noise in [0, 1].
double noise(double x, double y, uint32_t salt) {
    // Floor, not truncation, keeps fx and fy in [0, 1) for negative positions too. The smoothstep
    // below flattens the slope at cell borders, and neighbouring cells share their corner values,
    // so no grid shows.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    double fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = lattice(xi, yi, salt), b = lattice(xi + 1, yi, salt), c = lattice(xi, yi + 1, salt),
           d = lattice(xi + 1, yi + 1, salt);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Mixes two 0xRRGGBB colours channel by channel, t = 0 giving a and t = 1 giving b. The 0.5 rounds
// to nearest: 0x6f and 0x67 at t = 0.5 give 0x6b. The top byte comes out 0, so whoever writes raw
// pixels must add the alpha.
uint32_t blend(uint32_t a, uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [&](int s) { return uint32_t(((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t + 0.5) << s; };
    return ch(16) | ch(8) | ch(0);
}

// Scales the channels by f; above 1 it brightens, and the clamp stops a bright channel from
// spilling into the one next to it.
uint32_t shade(uint32_t c, double f) {
    auto ch = [&](int s) { return uint32_t(std::clamp(((c >> s) & 255) * f, 0.0, 255.0)) << s; };
    return ch(16) | ch(8) | ch(0);
}

// Free ground: grass with patches of trodden earth, a little grain.
void paintGround(cairo_surface_t* s, const native::LogicMap& map, int ox, int oy, uint32_t salt) {
    // The loops write kGroundTile rows of 32-bit pixels without asking the surface for its size,
    // so it must be at least that large. Cairo needs the flush before its memory is touched
    // directly and the mark_dirty afterwards.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int pw = int(map.pixelWidth()), ph = int(map.pixelHeight());
    for (int y = 0; y < kGroundTile; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < kGroundTile; ++x) {
            const int mx = ox + x, my = oy + y;
            if (mx >= pw || my >= ph) {
                row[x] = 0xff0e0c0a;
                continue;
            }
            // Sampling by map position, not by position in the picture, is what makes adjacent
            // pictures join without a seam. Each layer has its own salt, so patches, tint and
            // grain do not line up.
            double patch = noise(mx / 180.0, my / 180.0, salt) * 0.7 + noise(mx / 60.0, my / 60.0, salt + 1) * 0.3;
            double grain = noise(mx / 6.0, my / 6.0, salt + 2) * 0.6 + lattice(mx, my, salt + 3) * 0.4;
            // Below 0.52 the ground is pure grass and from about 0.853 pure earth; a patch value
            // of 0.62 gives 0.3 of earth.
            uint32_t c = blend(0x58703a, 0x7d6c4a, std::clamp((patch - 0.52) * 3.0, 0.0, 1.0));
            c = blend(c, 0x6a8444, noise(mx / 24.0, my / 24.0, salt + 4) * 0.35);
            row[x] = 0xff000000u | shade(c, 0.92 + grain * 0.14);
        }
    }
    cairo_surface_mark_dirty(s);
}

// Tiles outside the map count as open, so a block on the map's border gets rounded corners and
// edge lines on its outer side.
bool blocked(const native::LogicMap& m, int x, int y) { return m.contains(x, y) && m.getLogicBlock(x, y); }

void stone(cairo_t* cr, const native::LogicMap& m, int x, int y) {
    const double tw = m.tileWidth(), th = m.tileHeight(), px = x * tw, py = y * th;
    const bool up = blocked(m, x, y - 1), down = blocked(m, x, y + 1), left = blocked(m, x - 1, y),
               right = blocked(m, x + 1, y);
    const double rr = std::min(tw, th) * 0.35;
    // Rounded where two open sides meet: lone rocks come out round, long walls straight.
    const double tl = (!up && !left) ? rr : 0, tr = (!up && !right) ? rr : 0, br = (!down && !right) ? rr : 0,
                 bl = (!down && !left) ? rr : 0;
    // Traces the block clockwise from the top left, with a quarter circle at each corner that has
    // a radius. It is used twice: for the full tile in the dark face colour, then for the lighter
    // top that may end higher.
    auto outline = [&](double x0, double y0, double x1, double y1) {
        cairo_new_path(cr);
        cairo_move_to(cr, x0 + tl, y0);
        cairo_line_to(cr, x1 - tr, y0);
        if (tr > 0) cairo_arc(cr, x1 - tr, y0 + tr, tr, -kPi / 2, 0);
        cairo_line_to(cr, x1, y1 - br);
        if (br > 0) cairo_arc(cr, x1 - br, y1 - br, br, 0, kPi / 2);
        cairo_line_to(cr, x0 + bl, y1);
        if (bl > 0) cairo_arc(cr, x0 + bl, y1 - bl, bl, kPi / 2, kPi);
        cairo_line_to(cr, x0, y0 + tl);
        if (tl > 0) cairo_arc(cr, x0 + tl, y0 + tl, tl, kPi, 1.5 * kPi);
        cairo_close_path(cr);
    };
    const uint32_t base = blend(0x6f675b, 0x675f54, lattice(x, y, 17));
    // The front face (a dark band where the stone meets open ground below it).
    outline(px, py, px + tw, py + th);
    setColour(cr, shade(base, 0.55));
    cairo_fill(cr);
    // With stone below, the top covers the whole tile and hides the dark fill. Otherwise the
    // lowest 32% stays dark as the front face, about 10 pixels of a 32 pixel tile.
    const double face = down ? 0 : th * 0.32;
    outline(px, py, px + tw, py + th - face);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, py, 0, py + th);
    // Only a block's open top catches the light; inner blocks stay even, so walls read as one mass.
    const uint32_t top = up ? base : shade(base, 1.2), bottom = shade(base, down ? 1.0 : 0.9);
    cairo_pattern_add_color_stop_rgb(p, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, ((bottom >> 16) & 255) / 255.0, ((bottom >> 8) & 255) / 255.0,
                                     (bottom & 255) / 255.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Lit top edge, shaded sides.
    cairo_set_line_width(cr, 2);
    if (!up) {
        cairo_move_to(cr, px + tl, py + 1);
        cairo_line_to(cr, px + tw - tr, py + 1);
        setColour(cr, 0xd8d0bc, 0.7);
        cairo_stroke(cr);
    }
    if (!left) {
        cairo_move_to(cr, px + 1, py + tl);
        cairo_line_to(cr, px + 1, py + th - bl);
        setColour(cr, 0xc8c0ac, 0.45);
        cairo_stroke(cr);
    }
    if (!right) {
        cairo_move_to(cr, px + tw - 1, py + tr);
        cairo_line_to(cr, px + tw - 1, py + th - br);
        setColour(cr, 0x000000, 0.45);
        cairo_stroke(cr);
    }
    // Joints between blocks and a fleck or two of grit.
    Random rnd(hash2(x, y, 99));
    cairo_set_line_width(cr, 1);
    setColour(cr, 0x000000, 0.22);
    cairo_move_to(cr, px + tw * rnd.range(0.3, 0.7), py + 2);
    cairo_line_to(cr, px + tw * rnd.range(0.3, 0.7), py + th - face - 2);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, px + tw * rnd.range(0.15, 0.85), py + (th - face) * rnd.range(0.2, 0.8), 1.3, 0, 2 * kPi);
        setColour(cr, 0x2a2620, 0.35);
        cairo_fill(cr);
    }
}

// A house seen from above and a little in front: rows of roof tiles, a ridge, and along the front
// (the area's bottom row) a plastered wall with a door in the middle.
void house(cairo_t* cr, const native::LogicMap& m, const GroundPlan::Box& b, int x, int y) {
    static constexpr uint32_t kRoofs[] = {0x8c4a34, 0x4f5d6e, 0x6a5a3a};
    // Hashing the corner of the area, not the tile, gives all tiles of one house the same roof
    // colour.
    const uint32_t roof = kRoofs[hash2(b.x0, b.y0, 7) % 3];
    const double tw = m.tileWidth(), th = m.tileHeight(), px = x * tw, py = y * th;
    const bool front = y == b.y1;
    // The front row keeps only 35% of its height as roof; the wall fills the rest.
    const double roofBottom = front ? py + th * 0.35 : py + th;
    cairo_rectangle(cr, px, py, tw, roofBottom - py);
    setColour(cr, shade(roof, x == b.x0 ? 1.1 : x == b.x1 ? 0.8 : 0.95));
    cairo_fill(cr);
    // Courses of roof tiles, a lighter ridge across the middle row.
    cairo_set_line_width(cr, 1.5);
    setColour(cr, shade(roof, 0.6), 0.8);
    // Stopping a pixel short of the roof's end avoids a line on the tile's lower border. A 32
    // pixel tile gets courses at 10.7 and 21.3; a front row gets one only if the tile is taller
    // than 60 pixels.
    for (double ly = py + th / 3; ly < roofBottom - 1; ly += th / 3) {
        cairo_move_to(cr, px, ly);
        cairo_line_to(cr, px + tw, ly);
    }
    cairo_stroke(cr);
    setColour(cr, shade(roof, 0.7), 0.5);
    // Odd rows start a quarter tile further right, so the joints are staggered from row to row.
    for (double lx = px + (y % 2 ? tw / 4 : 0); lx < px + tw; lx += tw / 2) {
        cairo_move_to(cr, lx, py);
        cairo_line_to(cr, lx, roofBottom);
    }
    cairo_stroke(cr);
    // Halfway down the full roof rows, the front row left out: for rows 4 to 8 this is row 5, and
    // the ridge lies along its lower border, between 5 and 6.
    if (y == (b.y0 + b.y1 - 1) / 2) {
        cairo_rectangle(cr, px, py + th - 3, tw, 4);
        setColour(cr, shade(roof, 1.35));
        cairo_fill(cr);
    }
    if (y == b.y0) {
        cairo_rectangle(cr, px, py, tw, 2);
        setColour(cr, 0xffffff, 0.3);
        cairo_fill(cr);
    }
    if (!front) return;
    // The eave's shadow, the wall and its timber, the door.
    cairo_rectangle(cr, px, roofBottom, tw, th - (roofBottom - py));
    setColour(cr, 0xcdbb94);
    cairo_fill(cr);
    cairo_rectangle(cr, px, roofBottom, tw, 3);
    setColour(cr, 0x000000, 0.35);
    cairo_fill(cr);
    setColour(cr, 0x5a3e24);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, px + 1, roofBottom);
    cairo_line_to(cr, px + 1, py + th);
    cairo_stroke(cr);
    // Integer division gives exactly one door per house; with an even width it goes left of the
    // middle, so columns 3 to 6 put it in column 4.
    if (x == (b.x0 + b.x1) / 2) {
        cairo_rectangle(cr, px + tw * 0.3, roofBottom + 3, tw * 0.4, py + th - roofBottom - 3);
        setColour(cr, 0x4a2e18);
        cairo_fill(cr);
    }
}

// The shadow starts halfway down the tile and reaches a quarter tile below it and 5 pixels to the
// right. Only that rim stays visible once the block is painted on top.
void shadowOf(cairo_t* cr, const native::LogicMap& m, int x, int y) {
    const double tw = m.tileWidth(), th = m.tileHeight();
    cairo_rectangle(cr, x * tw + 5, y * th + th * 0.5, tw, th * 0.75);
    setColour(cr, 0x000000, 0.22);
    cairo_fill(cr);
}

void exitMarker(cairo_t* cr, const native::LogicMap& m, const native::MapGate& g, const Face& face) {
    const double tw = m.tileWidth(), th = m.tileHeight();
    const double cx = (g.x + 0.5) * tw, cy = (g.y + 0.5) * th;
    const double rx = (g.size + 0.5) * tw + tw * 0.6, ry = (g.size + 0.5) * th + th * 0.6;
    // Glow.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx * 1.5, ry * 1.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(rx, ry) * 1.5);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.75, 0.95, 1.0, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.35, 0.75, 0.95, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.5, 0.9, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Two rings.
    for (double k : {1.0, 0.62}) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx * k, ry * k);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_line_width(cr, 3.5);
        setColour(cr, 0x103050, 0.6);
        // The path is kept so that a narrower light stroke can run over the wide dark one, leaving
        // a dark rim on both sides that reads on any ground.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 2);
        setColour(cr, 0xd8f6ff);
        cairo_stroke(cr);
    }
    // An arrow out of the map, toward the nearest edge.
    const int w = m.LogicWidth(), h = m.LogicHeight();
    const int dl = g.x, dr = w - 1 - g.x, du = g.y, dd = h - 1 - g.y;
    // Ties are settled in the order right, left, down, up, so an exit equally far from the right
    // and the bottom edge points right.
    const int best = std::min({dl, dr, du, dd});
    double dx = 0, dy = 0;
    if (best == dr) dx = 1;
    else if (best == dl) dx = -1;
    else if (best == dd) dy = 1;
    else dy = -1;
    const double s = std::min(tw, th) * 0.55;
    // Two chevrons one behind the other along (dx, dy), at -0.5 s and +0.2 s from the centre. One
    // of dx and dy is always 0, so swapping them in the corner points gives the sideways spread.
    for (int i = 0; i < 2; ++i) {
        double ax = cx - dx * s * 0.5 + dx * i * s * 0.7, ay = cy - dy * s * 0.5 + dy * i * s * 0.7;
        cairo_move_to(cr, ax - dx * s * 0.4 - dy * s * 0.6, ay - dy * s * 0.4 - dx * s * 0.6);
        cairo_line_to(cr, ax + dx * s * 0.4, ay + dy * s * 0.4);
        cairo_line_to(cr, ax - dx * s * 0.4 + dy * s * 0.6, ay - dy * s * 0.4 + dx * s * 0.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 6);
        setColour(cr, 0x103050, 0.7);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 3.5);
        setColour(cr, 0xffffff);
        cairo_stroke(cr);
    }
    // The name of the map behind the exit.
    if (!g.targetName.empty() && face.ok()) {
        cairo_save(cr);
        cairo_set_font_face(cr, face.get());
        cairo_set_font_size(cr, 22);
        cairo_text_extents_t e;
        cairo_text_extents(cr, g.targetName.c_str(), &e);
        double tx = std::clamp(cx - e.width / 2, 4.0, m.pixelWidth() - e.width - 4);
        // The baseline sits 10 pixels above the outer ring, but moves down for exits near the top
        // so that the text is not cut off by the map's edge.
        double ty = std::max(cy - ry - 10, e.height + 4);
        cairo_move_to(cr, tx - e.x_bearing, ty);
        cairo_text_path(cr, g.targetName.c_str());
        cairo_set_line_width(cr, 4);
        setColour(cr, 0x102030, 0.85);
        cairo_stroke_preserve(cr);
        setColour(cr, 0xe8fbff);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

}  // namespace

// Finds the connected areas by flood fill, using an explicit stack so that a large area cannot
// exhaust the call stack. The area index is the position in both boxes_ and parts_, so the two
// must grow together.
GroundPlan::GroundPlan(const native::LogicMap& map)
    : width_(map.LogicWidth()), height_(map.LogicHeight()), area_(size_t(width_) * size_t(height_), -1) {
    std::vector<int> stack;
    for (int start = 0; start < width_ * height_; ++start) {
        if (area_[size_t(start)] >= 0 || !map.getLogicBlock(start % width_, start / width_)) continue;
        const int id = int(boxes_.size());
        Box box{start % width_, start / width_, start % width_, start / width_};
        int count = 0;
        bool edge = false;
        stack.assign(1, start);
        // Tiles are labelled when pushed, not when popped, so each enters the stack once and count
        // is the exact size of the area.
        area_[size_t(start)] = id;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % width_, y = i / width_;
            ++count;
            edge = edge || x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (!map.contains(nx, ny) || !map.getLogicBlock(nx, ny)) continue;
                const size_t n = size_t(ny) * size_t(width_) + size_t(nx);
                if (area_[n] < 0) area_[n] = id, stack.push_back(int(n));
            }
        }
        const int bw = box.x1 - box.x0 + 1, bh = box.y1 - box.y0 + 1;
        boxes_.push_back(box);
        // A count equal to the area of the bounds means there are no holes or notches. A solid 3 x
        // 3 block is a house; touching the map's edge it fails the first test and, with 9 tiles,
        // becomes a wall.
        if (!edge && bw >= 3 && bh >= 3 && count == bw * bh) parts_.push_back(Part::House);
        else if (count <= 6) parts_.push_back(Part::Rock);
        else parts_.push_back(Part::Wall);
    }
}

// Positions outside the map are answered as Free, so callers may probe past the edge.
GroundPlan::Part GroundPlan::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Part::Free;
    const int a = area_[size_t(y) * size_t(width_) + size_t(x)];
    return a < 0 ? Part::Free : parts_[size_t(a)];
}

// A free or outside tile yields an all-zero box that looks just like a single tile at (0, 0), so
// ask at() first, as drawGroundTile does. Other references point into the plan and last as long as
// it does.
const GroundPlan::Box& GroundPlan::areaOf(int x, int y) const {
    static const Box kNone{};
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNone;
    const int a = area_[size_t(y) * size_t(width_) + size_t(x)];
    return a < 0 ? kNone : boxes_[size_t(a)];
}

// Rounds up so that a partly filled last row still gets a picture: 1024 pixels need 2 rows, 1025
// need 3.
int groundRows(const native::LogicMap& map) { return (int(map.pixelHeight()) + kGroundTile - 1) / kGroundTile; }
int groundColumns(const native::LogicMap& map) { return (int(map.pixelWidth()) + kGroundTile - 1) / kGroundTile; }

std::string groundTileName(const std::string& mapId, int row, int column) {
    return fmt::format("map/{}/{}_r{}_c{}.jpg", mapId, mapId, row, column);
}

void drawGroundTile(cairo_surface_t* surface, const native::LogicMap& map, const GroundPlan& plan, int row, int column,
                    const Face& face) {
    // Rows and columns count from 1, so column 3 starts at map pixel 1024.
    const int ox = (column - 1) * kGroundTile, oy = (row - 1) * kGroundTile;
    const uint32_t salt = uint32_t(seedOf(map.mapId()));
    paintGround(surface, map, ox, oy, salt);
    cairo_t* cr = cairo_create(surface);
    // From here on drawing is in map pixels, and the clip keeps shadows and glows off the dark
    // area beyond the map.
    cairo_translate(cr, -ox, -oy);
    cairo_rectangle(cr, 0, 0, map.pixelWidth(), map.pixelHeight());
    cairo_clip(cr);
    const int tw = map.tileWidth(), th = map.tileHeight();
    // Logic tiles under this picture, one more on each side for shadows and rounded edges.
    const int x0 = std::max(0, ox / tw - 1), x1 = std::min(map.LogicWidth() - 1, (ox + kGroundTile) / tw + 1);
    const int y0 = std::max(0, oy / th - 1), y1 = std::min(map.LogicHeight() - 1, (oy + kGroundTile) / th + 1);
    // All shadows come before any block; in a single pass a shadow would fall across neighbours
    // already painted.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (map.getLogicBlock(x, y)) shadowOf(cr, map, x, y);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (plan.at(x, y) == GroundPlan::Part::House) house(cr, map, plan.areaOf(x, y), x, y);
            else if (map.getLogicBlock(x, y)) stone(cr, map, x, y);
    // Exits are not limited to the tile range above, because their glow and name can reach in from
    // further away; cairo drops what falls outside the picture.
    for (const auto& g : map.gates()) exitMarker(cr, map, g, face);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* drawMinimap(const native::LogicMap& map, int longSide) {
    const int w = map.LogicWidth(), h = map.LogicHeight();
    // Whole pixels a tile while the map fits, else a fraction of a pixel.
    const int side = std::max(w, h);
    // For a longSide of 256, a map 100 tiles long gets 2 pixels a tile and is 200 pixels long; one
    // 400 tiles long gets 0.64 and fills all 256.
    const double cell = side <= longSide ? std::floor(double(longSide) / side) : double(longSide) / side;
    const int iw = std::max(1, int(w * cell)), ih = std::max(1, int(h * cell));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, iw, ih);
    cairo_t* cr = cairo_create(s);
    setColour(cr, 0xcdbb8e);
    cairo_paint(cr);
    setColour(cr, 0x4a4036);
    // The blocked tiles are collected into one path and filled together after the loops.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (map.getLogicBlock(x, y)) cairo_rectangle(cr, x * cell, y * cell, cell, cell);
    cairo_fill(cr);
    for (const auto& g : map.gates()) {
        // The radius is at least 3 pixels, so exits stay visible when a tile shrinks to a pixel or
        // less.
        cairo_arc(cr, (g.x + 0.5) * cell, (g.y + 0.5) * cell, std::max(3.0, cell * (g.size + 1)), 0, 2 * kPi);
        setColour(cr, 0x2a7ad0);
        cairo_fill_preserve(cr);
        setColour(cr, 0xffffff);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // Half-pixel offsets centre the 1 pixel line on the outermost pixels, which keeps it sharp.
    cairo_rectangle(cr, 0.5, 0.5, iw - 1, ih - 1);
    setColour(cr, 0x6a5030);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

}  // namespace artgen
