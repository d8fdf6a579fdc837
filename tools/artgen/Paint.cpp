/*
 * Draws the client's interface pictures, from window frames and buttons to item icons, figures and
 * landscapes, as vector shapes on a cairo context. The entry point paint takes a Look, picks a
 * painter by its kind and passes it the size and the fields that shape uses; painters work in a
 * space running from (0, 0) to (w, h). They share small helpers that add an outline to the current
 * path, then fill or stroke it while keeping it, so a painter must clear the path before its next
 * shape. Words need a loaded Face, and chance comes from a seed, so equal inputs repeat a picture.
 */
#include "Paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The house palette: warm dark wood, bronze edges, pale gold highlights.
constexpr uint32_t kInk = 0x1b1713;
constexpr uint32_t kWoodTop = 0x3b3027, kWoodBottom = 0x28211b;
constexpr uint32_t kBronze = 0x9c7b4b, kGold = 0xd9b56e, kGoldLight = 0xf3deaa;

// Colours are packed as 0xRRGGBB. These three each take one channel and scale it from 0..255 to
// the 0..1 that cairo expects, so 0x9c7b4b gives about 0.61, 0.48 and 0.29. Bits above the low 24
// are ignored.
double r8(uint32_t c) { return ((c >> 16) & 255) / 255.0; }
double g8(uint32_t c) { return ((c >> 8) & 255) / 255.0; }
double b8(uint32_t c) { return (c & 255) / 255.0; }

// Blends two colours channel by channel: t = 0 gives a and t = 1 gives b.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int s) {
        double x = ((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t;
        // The clamp keeps a t outside 0..1 from producing a negative value or one that spills into
        // the next channel. Adding 0.5 rounds to nearest, and 255.5 still truncates to 255.
        return uint32_t(std::clamp(x, 0.0, 255.0) + 0.5) << s;
    };
    return ch(16) | ch(8) | ch(0);
}
// Darkening is a blend towards black, so darker(0xff0000, 0.5) takes red to 127.5, which rounds to
// 128 and gives 0x800000.
uint32_t darker(uint32_t c, double t) { return mix(c, 0x000000, t); }
uint32_t lighter(uint32_t c, double t) { return mix(c, 0xffffff, t); }

void stop(cairo_pattern_t* p, double at, uint32_t c, double alpha = 1) {
    cairo_pattern_add_color_stop_rgba(p, at, r8(c), g8(c), b8(c), alpha);
}

// Fills the current path with a gradient from y0 to y1 and keeps the path, so that strokeWith can
// edge the same outline. The caller clears the path afterwards. Destroying the pattern here drops
// this function's reference; the context holds its own while the pattern is its source.
void fillVertical(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, double alpha = 1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    stop(p, 0, top, alpha);
    stop(p, 1, bottom, alpha);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Like fillVertical, but the colour runs outwards from (cx, cy). Past r cairo goes on with the
// last stop, so a shape reaching beyond r is still painted with the outer colour and its alpha ao.
void fillRadial(cairo_t* cr, double cx, double cy, double r, uint32_t inner, uint32_t outer, double ai = 1,
                double ao = 1) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    stop(p, 0, inner, ai);
    stop(p, 1, outer, ao);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Leaves the path in place, as the fills do. The line is centred on the outline, so half its width
// falls outside: a shape inset by 1 and stroked 2 wide just reaches the picture's edge.
void strokeWith(cairo_t* cr, uint32_t c, double width, double alpha = 1) {
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
}

// Starting a new sub-path matters because cairo_arc otherwise draws a line from the current point
// to the start of the arc.
void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

// Text centred on (cx, cy) with a dark outline.
void text(cairo_t* cr, const Face& face, const std::string& s, double size, double cx, double cy, uint32_t colour,
          uint32_t outline = kInk, double outlineWidth = 0) {
    // Without a word or a usable font the picture simply goes without its text.
    if (s.empty() || !face.ok()) return;
    cairo_save(cr);
    cairo_set_font_face(cr, face.get());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Centres the inked box, not the advance width or the baseline. The bearings are the offset
    // from the pen to the box's corner, so subtracting them puts that box's left edge at cx -
    // width / 2 and its top at cy - height / 2.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s.c_str());
    // The outline goes down first and the fill covers its inner half, so an outlineWidth of 1.5
    // shows as about 0.75 around the letters. Round joins stop sharp corners of the letters from
    // growing spikes.
    if (outlineWidth > 0) {
        setColour(cr, outline);
        cairo_set_line_width(cr, outlineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Fills and clears the whole current path, not just the diamond, so the caller must have emptied
// the path first.
void diamond(cairo_t* cr, double cx, double cy, double r, uint32_t c, double alpha = 1) {
    cairo_move_to(cr, cx, cy - r);
    cairo_line_to(cr, cx + r, cy);
    cairo_line_to(cr, cx, cy + r);
    cairo_line_to(cr, cx - r, cy);
    cairo_close_path(cr);
    setColour(cr, c, alpha);
    cairo_fill(cr);
}

// ---- frames and panels -------------------------------------------------------------------------

// A window's wood: opaque inside its rounded edge, so nothing under a window shows through.
void panel(cairo_t* cr, double w, double h) {
    // The corner radius shrinks with small panels: 48 by 30 gets 5, while the full 12 needs both
    // sides to be at least 72.
    double r = std::min({12.0, w / 6, h / 6});
    roundedRect(cr, 1, 1, w - 2, h - 2, r);
    fillVertical(cr, 0, h, kWoodTop, kWoodBottom);
    strokeWith(cr, kBronze, 2);
    cairo_new_path(cr);
    // Small panels drop their detail in steps: below 24 on either side there is no inner line, and
    // below 48 there are no corner diamonds.
    if (w >= 24 && h >= 24) {
        roundedRect(cr, 5, 5, w - 10, h - 10, std::max(2.0, r - 4));
        strokeWith(cr, kGold, 1, 0.35);
        cairo_new_path(cr);
    }
    if (w >= 48 && h >= 48)
        for (auto [x, y] : {std::pair{5.0, 5.0}, {w - 5, 5.0}, {5.0, h - 5}, {w - 5, h - 5}}) diamond(cr, x, y, 3.5, kGold);
}

// A title ribbon; its word (the screen's title) in the middle when one is given.
void header(cairo_t* cr, const Face& face, double w, double h, const std::string& word) {
    // The gradient runs along x and is transparent at both ends, so the ribbon fades out sideways
    // and shows no hard left or right edge.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    stop(p, 0, 0x5a2e1c, 0);
    stop(p, 0.18, 0x5a2e1c, 0.92);
    stop(p, 0.82, 0x5a2e1c, 0.92);
    stop(p, 1, 0x5a2e1c, 0);
    cairo_rectangle(cr, 0, 3, w, h - 6);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Two gold lines, each 2 thick, sit near the top and bottom edges; for a height of 40 they
    // cover y 1.5 to 3.5 and 36.5 to 38.5. They fade over a quarter of the width at either end, a
    // little more slowly than the ribbon.
    for (double y : {2.5, h - 2.5}) {
        cairo_pattern_t* q = cairo_pattern_create_linear(0, 0, w, 0);
        stop(q, 0, kGold, 0);
        stop(q, 0.25, kGold, 0.9);
        stop(q, 0.75, kGold, 0.9);
        stop(q, 1, kGold, 0);
        cairo_rectangle(cr, 0, y - 1, w, 2);
        cairo_set_source(cr, q);
        cairo_fill(cr);
        cairo_pattern_destroy(q);
    }
    diamond(cr, w * 0.16, h / 2, std::min(6.0, h / 5), kGold);
    diamond(cr, w * 0.84, h / 2, std::min(6.0, h / 5), kGold);
    if (!word.empty()) text(cr, face, word, h * 0.55, w / 2, h / 2, 0xfff6dc, kInk, 1.5);
}

struct ButtonColours {
    uint32_t top, bottom, border;
};

// The pressed pair runs from dark to light, the reverse of the normal one, which makes the face
// look pushed in. Any state other than Pressed and Disabled gets the normal colours.
ButtonColours buttonColours(State s) {
    switch (s) {
        case State::Pressed: return {0x6a4217, 0x8f5f28, 0x2e1f0e};
        case State::Disabled: return {0x7a7a78, 0x555553, 0x363634};
        default: return {0xb7833f, 0x7b4d1d, 0x3e2a12};
    }
}

// A negative radius asks for one worked out from the size; callers that need squarer corners pass
// their own.
void button(cairo_t* cr, double w, double h, State s, double radius = -1) {
    ButtonColours c = buttonColours(s);
    // For a button of 120 by 40 the candidates are 14, 13.3 and 30, so the radius is 13.3.
    double r = radius >= 0 ? radius : std::min({14.0, h / 3, w / 4});
    roundedRect(cr, 1, 1, w - 2, h - 2, r);
    fillVertical(cr, 0, h, c.top, c.bottom);
    strokeWith(cr, c.border, 2);
    cairo_new_path(cr);
    if (h >= 20 && w >= 20) {
        // A light rim along the top (or the bottom when pressed), a calm bevel.
        roundedRect(cr, 3.5, 3.5, w - 7, h - 7, std::max(1.0, r - 3));
        // The inner rim turns from white to black when pressed, and is fainter on a disabled
        // button.
        strokeWith(cr, s == State::Pressed ? 0x000000 : 0xffffff, 1, s == State::Disabled ? 0.12 : 0.28);
        cairo_new_path(cr);
        if (s == State::Normal) {
            // The gold highlight starts and ends one radius in from the sides, so it stays on the
            // straight part of the top edge.
            cairo_rectangle(cr, r, 3, w - 2 * r, 1.5);
            setColour(cr, kGoldLight, 0.55);
            cairo_fill(cr);
        }
    }
}

// A tab is rounded at the top and runs straight down to the picture's bottom edge, where it can
// meet what lies below. The Pressed state stands for the selected tab; the other states look
// alike.
void tab(cairo_t* cr, double w, double h, State s) {
    double r = std::min({12.0, h / 3, w / 4});
    cairo_move_to(cr, 1, h);
    cairo_line_to(cr, 1, r + 1);
    // The two arcs go clockwise on screen, left corner then right. The lines between them come
    // from cairo joining each arc to the current point, so the order of these calls is the
    // outline.
    cairo_arc(cr, r + 1, r + 1, r, kPi, 1.5 * kPi);
    cairo_arc(cr, w - r - 1, r + 1, r, 1.5 * kPi, 2 * kPi);
    cairo_line_to(cr, w - 1, h);
    cairo_close_path(cr);
    const bool on = s == State::Pressed;
    fillVertical(cr, 0, h, on ? 0x9a6a34 : 0x3e3229, on ? 0x5e3c1a : 0x2a221c);
    strokeWith(cr, on ? kGold : kBronze, 2, on ? 1 : 0.8);
    cairo_new_path(cr);
    if (on) {
        cairo_rectangle(cr, r, 3, w - 2 * r, 2);
        setColour(cr, kGoldLight, 0.9);
        cairo_fill(cr);
    }
}

// The gradient spans the disc, not the picture, so a picture that is not square still shows the
// full range from top to bottom colour.
void roundButton(cairo_t* cr, double w, double h, uint32_t top, uint32_t bottom) {
    double r = std::min(w, h) / 2 - 2;
    circle(cr, w / 2, h / 2, r);
    fillVertical(cr, h / 2 - r, h / 2 + r, top, bottom);
    strokeWith(cr, kBronze, 2);
    cairo_new_path(cr);
    circle(cr, w / 2, h / 2, r - 3);
    strokeWith(cr, 0xffffff, 1, 0.25);
    cairo_new_path(cr);
}

// Draws one connected line through the points with a dark rim. The path must be empty on entry, as
// anything left in it would be stroked too; it is empty again on return.
void glyphLines(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts, double width, uint32_t c) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    // The round cap and join stay set on the context after this returns, unless the caller wraps
    // the call in a save and restore.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, kInk, 0.8);
    cairo_set_line_width(cr, width + 2.5);
    cairo_stroke_preserve(cr);
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void closeButton(cairo_t* cr, double w, double h) {
    roundButton(cr, w, h, 0xb0443a, 0x6a1e1a);
    double m = std::min(w, h) * 0.32;
    glyphLines(cr, {{m + (w - h) / 2 * (w > h), m}, {w - m, h - m}}, std::max(2.0, h / 11), 0xf6efe4);
    glyphLines(cr, {{w - m, m}, {m + (w - h) / 2 * (w > h), h - m}}, std::max(2.0, h / 11), 0xf6efe4);
}

void plusMinus(cairo_t* cr, double w, double h, bool plus) {
    button(cr, w, h, State::Normal, std::min(w, h) / 4);
    // Both bars come out h - 2m long. At 40 by 40, m is 11.2, so the bars run from 11.2 to 28.8
    // and are about 4.4 thick.
    double m = std::min(w, h) * 0.28, lw = std::max(2.0, std::min(w, h) / 9);
    glyphLines(cr, {{w / 2 - (h / 2 - m), h / 2}, {w / 2 + (h / 2 - m), h / 2}}, lw, 0xfbf3e2);
    if (plus) glyphLines(cr, {{w / 2, m}, {w / 2, h - m}}, lw, 0xfbf3e2);
}

// Adds an equilateral triangle to the path and leaves painting to the caller. The direction counts
// quarter turns clockwise from up: 0 points up, 1 right, 2 down and 3 left.
void triangle(cairo_t* cr, double cx, double cy, double r, int direction) {
    double a = -kPi / 2 + direction * kPi / 2;
    for (int i = 0; i < 3; ++i) {
        double t = a + i * 2 * kPi / 3;
        double x = cx + r * std::cos(t), y = cy + r * std::sin(t);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void arrowButton(cairo_t* cr, double w, double h, int direction) {
    button(cr, w, h, State::Normal, std::min(w, h) / 4);
    triangle(cr, w / 2, h / 2, std::min(w, h) * 0.26, direction);
    setColour(cr, 0xfbf3e2);
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 1.2, 0.7);
    cairo_new_path(cr);
}

// A dark well with a bronze edge. The alpha applies to the fill alone, so what lies behind may
// show through while the edge stays solid.
void inset(cairo_t* cr, double w, double h, double r, double alpha) {
    roundedRect(cr, 1, 1, w - 2, h - 2, r);
    fillVertical(cr, 0, h, 0x0c0a08, 0x1c1814, alpha);
    strokeWith(cr, kBronze, 1.5);
    cairo_new_path(cr);
}

void checkMark(cairo_t* cr, double w, double h, uint32_t c) {
    glyphLines(cr, {{w * 0.22, h * 0.52}, {w * 0.42, h * 0.72}, {w * 0.8, h * 0.26}}, std::max(2.5, w / 8), c);
}

// Asks for ends that are half circles; when the picture is narrower than it is tall, roundedRect
// cuts the radius to half the width.
void pill(cairo_t* cr, double w, double h) { roundedRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2); }

void barFill(cairo_t* cr, double w, double h, uint32_t c) {
    pill(cr, w, h);
    fillVertical(cr, 0, h, lighter(c, 0.25), darker(c, 0.3));
    strokeWith(cr, darker(c, 0.6), 1);
    cairo_new_path(cr);
    // The gloss streak keeps clear of the rounded ends: at 200 by 18 it runs from x = 6 to 194 and
    // is about 4 tall.
    roundedRect(cr, h / 3, 2, w - 2 * h / 3, std::max(1.0, h * 0.22), h * 0.11);
    setColour(cr, 0xffffff, 0.35);
    cairo_fill(cr);
}

void glow(cairo_t* cr, double w, double h, uint32_t c) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // In this scaled space the picture is the square from -1 to 1, so a unit circle and a unit
    // gradient become an ellipse touching its sides. The fill has to happen before the restore for
    // the gradient to be stretched as well.
    cairo_scale(cr, w / 2, h / 2);
    circle(cr, 0, 0, 1);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    stop(p, 0, 0xffffff, 0.9);
    stop(p, 0.35, c, 0.6);
    stop(p, 1, c, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void globe(cairo_t* cr, double w, double h, uint32_t c) {
    double r = std::min(w, h) / 2 - 3, cx = w / 2, cy = h / 2;
    circle(cr, cx, cy, r);
    // The light's centre lies up and to the left of the globe's, which gives the disc its round
    // look.
    fillRadial(cr, cx - r * 0.3, cy - r * 0.35, r * 1.4, lighter(c, 0.35), darker(c, 0.55));
    strokeWith(cr, kBronze, 3);
    cairo_new_path(cr);
    // The scale turns a unit circle into the flat ellipse of the shine. Points are transformed as
    // they join the path and a restore leaves the path alone, so the ellipse survives to be filled
    // below.
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.25, cy - r * 0.48);
    cairo_scale(cr, r * 0.5, r * 0.28);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColour(cr, 0xffffff, 0.35);
    cairo_fill(cr);
}

void redDot(cairo_t* cr, double w, double h, uint32_t c) {
    double r = std::min(w, h) / 2 - 1.5;
    circle(cr, w / 2, h / 2, r);
    fillRadial(cr, w / 2 - r / 3, h / 2 - r / 3, r * 1.5, lighter(c, 0.35), darker(c, 0.25));
    strokeWith(cr, 0xf8f0e0, 1.5);
    cairo_new_path(cr);
}

// A quality above 0 colours the border; 0 or less gives the plain bronze one.
void slot(cairo_t* cr, double w, double h, int quality) {
    double r = std::min(8.0, std::min(w, h) / 8);
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, r);
    fillRadial(cr, w / 2, h / 2, std::max(w, h) * 0.7, 0x3a3026, 0x15110d);
    strokeWith(cr, quality > 0 ? qualityColour(quality) : kBronze, 2);
    cairo_new_path(cr);
    roundedRect(cr, 5, 5, w - 10, h - 10, std::max(1.0, r - 3));
    strokeWith(cr, 0x000000, 1, 0.5);
    cairo_new_path(cr);
}

// The lock hangs around (cx, cy) with s as its scale: the shackle's top is at cy - 0.44s and the
// body's foot at cy + 0.5s, before the body's outline.
void padlock(cairo_t* cr, double cx, double cy, double s, uint32_t c) {
    // An arc joins on to any current point, so a leftover path would add a stray line to the
    // shackle. The shackle is drawn before the body, which then covers its lower ends.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - s * 0.1, s * 0.28, kPi, 2 * kPi);
    setColour(cr, darker(c, 0.2));
    cairo_set_line_width(cr, s * 0.12);
    cairo_stroke(cr);
    roundedRect(cr, cx - s * 0.4, cy - s * 0.1, s * 0.8, s * 0.6, s * 0.08);
    fillVertical(cr, cy - s * 0.1, cy + s * 0.5, lighter(c, 0.2), darker(c, 0.3));
    strokeWith(cr, kInk, 1, 0.8);
    cairo_new_path(cr);
    circle(cr, cx, cy + s * 0.17, s * 0.07);
    setColour(cr, kInk);
    cairo_fill(cr);
}

void spinner(cairo_t* cr, double w, double h) {
    double r = std::min(w, h) / 2 * 0.72, cx = w / 2, cy = h / 2;
    for (int i = 0; i < 12; ++i) {
        double a = i * 2 * kPi / 12;
        circle(cr, cx + r * std::cos(a), cy + r * std::sin(a), std::min(w, h) * 0.07);
        // The dots grow more opaque clockwise from the right: the first has alpha 0.15 and the
        // twelfth 1, which gives the ring its tail.
        setColour(cr, kGoldLight, 0.15 + 0.85 * i / 11.0);
        cairo_fill(cr);
    }
}

// Robe and trim colours of the three jobs' figures.
constexpr uint32_t kRobe[] = {0x8a2e24, 0x33489a, 0x2f7a5a};
// Both tables are indexed by job % 3, so they must keep at least three entries, and a job must not
// be negative.
constexpr uint32_t kTrim[] = {0xd9a441, 0xb9c6ee, 0xe9e4cf};

// The weapon in a figure's right hand, alone: a picture of the figure's size that stacks over it.
void figureWeapon(cairo_t* cr, double w, double h, int job, int gender, bool ghost) {
    const uint32_t trim = ghost ? 0x8a8a86 : kTrim[job % 3];
    // These measures repeat those in figure, and the two must change together; otherwise a weapon
    // painted by itself no longer meets the hand of a figure painted without one. For 320 by 520,
    // u is 100, foot 494 and waist 264.
    const double u = std::min(w / 3.2, h / 5.2), cx = w / 2, foot = h * 0.95;
    const double shoulder = gender == 2 ? u * 0.62 : u * 0.8, waist = foot - u * 2.3;
    cairo_save(cr);
    // The hand is the point where figure ends its right arm: shoulder + 0.35u to the side and 0.1u
    // below the waist.
    const double hx = cx + shoulder + u * 0.35, hyand = waist + u * 0.1;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Job 0 holds a blade: a wide pale stroke leaning outwards, then a short crosspiece in the
    // trim colour near the hand. The other two jobs hold a staff.
    if (job % 3 == 0) {
        cairo_move_to(cr, hx, hyand + u * 0.3);
        cairo_line_to(cr, hx + u * 0.5, hyand - u * 2.4);
        setColour(cr, ghost ? 0xa0a09c : 0xdfe6ea);
        cairo_set_line_width(cr, u * 0.22);
        cairo_stroke(cr);
        cairo_move_to(cr, hx - u * 0.3, hyand - u * 0.05);
        cairo_line_to(cr, hx + u * 0.35, hyand + u * 0.08);
        setColour(cr, trim);
        cairo_set_line_width(cr, u * 0.14);
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, hx, foot - u * 0.2);
        cairo_line_to(cr, hx + u * 0.1, hyand - u * 2.2);
        setColour(cr, ghost ? 0x707070 : 0x6a4a2a);
        cairo_set_line_width(cr, u * 0.13);
        cairo_stroke(cr);
        // The orb's centre sits 0.15u above the staff's end and its radius is 0.22u, so it covers
        // the tip.
        circle(cr, hx + u * 0.1, hyand - u * 2.35, u * 0.22);
        fillRadial(cr, hx + u * 0.05, hyand - u * 2.4, u * 0.3, 0xffffff, ghost ? 0x808080 : trim);
        cairo_new_path(cr);
    }
    cairo_restore(cr);
}

// A standing figure, the job's weapon in hand when armed; the gender shapes hair and robe.
void figure(cairo_t* cr, double w, double h, int job, int gender, bool ghost, bool armed) {
    // A ghost uses greys instead of the job's colours, but the job still decides the weapon's
    // shape.
    const uint32_t robe = ghost ? 0x60605e : kRobe[job % 3], trim = ghost ? 0x8a8a86 : kTrim[job % 3];
    // The figure is measured in u, the larger unit that keeps it within both 3.2 units of width
    // and 5.2 of height, so its proportions hold for any picture shape. At 320 by 520, u is 100.
    const double u = std::min(w / 3.2, h / 5.2), cx = w / 2, foot = h * 0.95;
    cairo_save(cr);
    if (!ghost) {
        // Aura behind and a soft shadow under the feet.
        cairo_save(cr);
        // The ellipse is built under the scale but filled after the restore, so the gradient
        // itself stays circular and fades to nothing at the longer side's end.
        cairo_translate(cr, cx, h * 0.5);
        cairo_scale(cr, w * 0.48, h * 0.48);
        circle(cr, 0, 0, 1);
        cairo_restore(cr);
        fillRadial(cr, cx, h * 0.5, std::max(w, h) * 0.48, lighter(robe, 0.3), robe, 0.45, 0);
        cairo_new_path(cr);
    }
    cairo_save(cr);
    // The shadow is laid down before the body so that the robe's hem covers part of it.
    cairo_translate(cr, cx, foot);
    cairo_scale(cr, u * 1.1, u * 0.22);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColour(cr, 0x000000, 0.35);
    cairo_fill(cr);

    // Gender 2 has narrower shoulders and a wider hem: 62 and 105 at u = 100, against 80 and 80
    // for any other value.
    const double shoulder = gender == 2 ? u * 0.62 : u * 0.8, hem = gender == 2 ? u * 1.05 : u * 0.8;
    const double neck = foot - u * 3.9, waist = foot - u * 2.3;
    if (gender == 2) {
        // Long hair falls behind the shoulders.
        const double hr0 = u * 0.42;
        roundedRect(cr, cx - hr0 * 1.2, neck - hr0 * 1.9, hr0 * 2.4, hr0 * 3.6, hr0);
        setColour(cr, ghost ? 0x4a4a48 : 0x1e1410);
        cairo_fill(cr);
    }
    // Legs and robe.
    cairo_move_to(cr, cx - shoulder, neck + u * 0.25);
    cairo_line_to(cr, cx + shoulder, neck + u * 0.25);
    cairo_line_to(cr, cx + u * 0.5, waist);
    cairo_line_to(cr, cx + hem, foot - u * 0.15);
    cairo_line_to(cr, cx - hem, foot - u * 0.15);
    cairo_line_to(cr, cx - u * 0.5, waist);
    cairo_close_path(cr);
    fillVertical(cr, neck, foot, lighter(robe, 0.15), darker(robe, 0.35));
    strokeWith(cr, kInk, 2, 0.8);
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - u * 0.52, waist - u * 0.12, u * 1.04, u * 0.2);
    setColour(cr, trim);
    cairo_fill(cr);
    // Arms.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx + side * shoulder * 0.9, neck + u * 0.35);
        cairo_line_to(cr, cx + side * (shoulder + u * 0.35), waist + u * 0.1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColour(cr, darker(robe, 0.15));
        cairo_set_line_width(cr, u * 0.32);
        cairo_stroke(cr);
    }
    // Head and hair.
    const double hr = u * 0.42, hy = neck - hr * 0.9;
    circle(cr, cx, hy, hr);
    setColour(cr, ghost ? 0x9a9a96 : 0xe8c8a0);
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 1.5, 0.7);
    cairo_new_path(cr);
    // The hair is a cap a little larger than the head, cut by the straight line that closes the
    // arc, which leaves the face showing below.
    cairo_arc(cr, cx, hy - hr * 0.1, hr * 1.02, kPi * 1.05, kPi * 1.95);
    cairo_close_path(cr);
    setColour(cr, ghost ? 0x4a4a48 : 0x1e1410);
    cairo_fill(cr);
    // Figures without the long hair get a topknot instead, filled with the hair colour still set
    // from the cap.
    if (gender != 2) {
        circle(cr, cx, hy - hr * 1.05, hr * 0.3);
        cairo_fill(cr);
    }
    // The weapon comes last so that it lies over the arm and the robe.
    if (armed) figureWeapon(cr, w, h, job, gender, ghost);
    cairo_restore(cr);
}

// ---- icons -------------------------------------------------------------------------------------

// A closed outline through points given in units of s.
void polygon(cairo_t* cr, double s, std::initializer_list<std::pair<double, double>> pts) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(cr, s * x, s * y);
        else cairo_line_to(cr, s * x, s * y);
        first = false;
    }
    cairo_close_path(cr);
}

// Paints an item's symbol in a square of side s. The tint colours some classes; swords, helmets,
// boots, scrolls and boxes keep colours of their own. The path must be empty on entry, because
// several cases begin with an arc that would join on to it.
void itemGlyph(cairo_t* cr, double s, ItemClass c, uint32_t tint) {
    const uint32_t metal = 0xdfe3e6, gold = 0xe6c25a;
    // The gradient covers the whole square rather than the shape, so the parts of one item share
    // the same light. Clearing the path keeps a second part from repainting the first.
    auto outlineFill = [&](uint32_t col) {
        fillVertical(cr, 0, s, lighter(col, 0.25), darker(col, 0.25));
        strokeWith(cr, kInk, std::max(1.0, s / 40), 0.9);
        cairo_new_path(cr);
    };
    switch (c) {
        case ItemClass::Sword:
            polygon(cr, s, {{0.78, 0.16}, {0.84, 0.22}, {0.4, 0.66}, {0.34, 0.6}});
            outlineFill(metal);
            glyphLines(cr, {{s * 0.26, s * 0.56}, {s * 0.44, s * 0.74}}, s / 14, gold);
            glyphLines(cr, {{s * 0.35, s * 0.65}, {s * 0.22, s * 0.78}}, s / 12, 0x6a4020);
            break;
        case ItemClass::Armour:
            polygon(cr, s, {{0.3, 0.2}, {0.7, 0.2}, {0.84, 0.36}, {0.74, 0.46}, {0.7, 0.8}, {0.3, 0.8}, {0.26, 0.46}, {0.16, 0.36}});
            outlineFill(tint);
            break;
        case ItemClass::Helmet:
            // The arc runs from left over the top to right, as y grows downwards; the lines then
            // add a straight lower edge down to 0.7.
            cairo_arc(cr, s * 0.5, s * 0.55, s * 0.3, kPi, 2 * kPi);
            cairo_line_to(cr, s * 0.8, s * 0.7);
            cairo_line_to(cr, s * 0.2, s * 0.7);
            cairo_close_path(cr);
            outlineFill(metal);
            break;
        case ItemClass::Ring:
            circle(cr, s * 0.5, s * 0.58, s * 0.22);
            // The dark stroke is 2 wider than the gold one over it, which leaves 1 unit of ink
            // inside and outside the band.
            setColour(cr, kInk, 0.9);
            cairo_set_line_width(cr, s * 0.1 + 2);
            cairo_stroke_preserve(cr);
            setColour(cr, gold);
            cairo_set_line_width(cr, s * 0.1);
            cairo_stroke(cr);
            diamond(cr, s * 0.5, s * 0.34, s * 0.1, tint);
            break;
        case ItemClass::Necklace:
            // From 0.1 to 0.9 of pi the arc passes through its lowest point, so the chain hangs.
            // It bottoms out at 0.58s, within the pendant, which begins at 0.53s.
            cairo_arc(cr, s * 0.5, s * 0.3, s * 0.28, 0.1 * kPi, 0.9 * kPi);
            setColour(cr, gold);
            cairo_set_line_width(cr, s * 0.05);
            cairo_stroke(cr);
            diamond(cr, s * 0.5, s * 0.66, s * 0.13, tint);
            break;
        case ItemClass::Boots:
            polygon(cr, s, {{0.34, 0.18}, {0.56, 0.18}, {0.58, 0.6}, {0.82, 0.68}, {0.82, 0.8}, {0.3, 0.8}});
            outlineFill(0x7a5230);
            break;
        case ItemClass::Potion:
            cairo_rectangle(cr, s * 0.43, s * 0.16, s * 0.14, s * 0.16);
            outlineFill(0xc9b28a);
            circle(cr, s * 0.5, s * 0.58, s * 0.24);
            // A tint of exactly 0xc8c8c8 gives a red potion; any other tint is used as it comes.
            outlineFill(tint == 0xc8c8c8 ? 0xd0403a : tint);
            break;
        case ItemClass::Gem:
            polygon(cr, s, {{0.3, 0.36}, {0.4, 0.24}, {0.6, 0.24}, {0.7, 0.36}, {0.5, 0.8}});
            outlineFill(tint);
            break;
        case ItemClass::Scroll:
            roundedRect(cr, s * 0.24, s * 0.26, s * 0.52, s * 0.48, s * 0.04);
            outlineFill(0xe8d8b0);
            for (double y : {0.38, 0.48, 0.58}) glyphLines(cr, {{s * 0.34, s * y}, {s * 0.66, s * y}}, s / 40, 0x6a5030);
            break;
        case ItemClass::Box:
            roundedRect(cr, s * 0.2, s * 0.34, s * 0.6, s * 0.44, s * 0.05);
            outlineFill(0x8a5a2a);
            cairo_rectangle(cr, s * 0.2, s * 0.46, s * 0.6, s * 0.06);
            outlineFill(gold);
            break;
        case ItemClass::Material:
            // Three overlapping lumps, painted in this order, so the last and highest lies over
            // the others. Each is 40 percent tint over a stony base.
            for (auto [x, y, r] : {std::tuple{0.4, 0.6, 0.16}, {0.6, 0.56, 0.13}, {0.5, 0.4, 0.12}}) {
                circle(cr, s * x, s * y, s * r);
                outlineFill(mix(0x8a8070, tint, 0.4));
            }
            break;
        case ItemClass::None:
            break;
    }
}

void itemIcon(cairo_t* cr, const Face& face, double w, double h, const Look& l) {
    const uint32_t q = qualityColour(l.quality);
    // The icon is a centred square of the shorter side, so at 80 by 60 it is 60 wide and starts at
    // x = 10.
    const double s = std::min(w, h);
    cairo_save(cr);
    cairo_translate(cr, (w - s) / 2, (h - s) / 2);
    roundedRect(cr, 2, 2, s - 4, s - 4, s / 8);
    fillRadial(cr, s / 2, s * 0.4, s * 0.75, mix(q, 0x302820, 0.55), 0x120e0a);
    strokeWith(cr, q, std::max(1.5, s / 32));
    cairo_new_path(cr);
    // An item of no known class shows a question mark, so itemGlyph is not called for it from
    // here.
    if (l.item == ItemClass::None) text(cr, face, "?", s * 0.5, s / 2, s / 2, 0x8a7a60);
    else itemGlyph(cr, s, l.item, q);
    cairo_restore(cr);
}

// A skill's glyph follows its id's remainder by 6, its colour the id's sixes, and the gold pips
// along its top its hundreds (the job): every id of a hundred up to 35 looks its own.
void skillIcon(cairo_t* cr, double w, double h, int id) {
    static constexpr uint32_t kHue[] = {0xd0602a, 0x3a8ad8, 0xe0c040, 0x58b870, 0x8a4ac0, 0xb0b0c0};
    // A negative id is treated as 0, which keeps the remainders below valid as table indexes.
    id = std::max(0, id);
    // Id 214, for instance, takes hue 5 (214 / 6 is 35, and 35 % 6 is 5), glyph 4 (214 % 6) and
    // two pips. Any 36 ids in a row differ in hue or glyph.
    const uint32_t c = kHue[(id / 6) % 6];
    const double s = std::min(w, h);
    cairo_save(cr);
    cairo_translate(cr, (w - s) / 2, (h - s) / 2);
    roundedRect(cr, 2, 2, s - 4, s - 4, s / 5);
    fillRadial(cr, s / 2, s / 2, s * 0.7, lighter(c, 0.15), darker(c, 0.7));
    strokeWith(cr, kGold, std::max(1.5, s / 30));
    cairo_new_path(cr);
    const uint32_t light = 0xfff4dc;
    switch (id % 6) {
        case 0:  // flame
            cairo_move_to(cr, s * 0.5, s * 0.18);
            cairo_curve_to(cr, s * 0.8, s * 0.45, s * 0.74, s * 0.82, s * 0.5, s * 0.82);
            // The second curve returns to the tip, so the outline is closed without a separate
            // call.
            cairo_curve_to(cr, s * 0.26, s * 0.82, s * 0.2, s * 0.5, s * 0.5, s * 0.18);
            setColour(cr, light, 0.9);
            cairo_fill(cr);
            break;
        case 1:  // frost
            // Three full strokes through the centre, 60 degrees apart, make the six arms.
            for (int i = 0; i < 3; ++i) {
                double a = i * kPi / 3;
                glyphLines(cr, {{s / 2 - s * 0.3 * std::cos(a), s / 2 - s * 0.3 * std::sin(a)},
                                {s / 2 + s * 0.3 * std::cos(a), s / 2 + s * 0.3 * std::sin(a)}},
                           s / 16, light);
            }
            break;
        case 2:  // bolt
            glyphLines(cr, {{s * 0.58, s * 0.16}, {s * 0.36, s * 0.52}, {s * 0.6, s * 0.5}, {s * 0.42, s * 0.84}}, s / 12,
                       light);
            break;
        case 3:  // mending
            glyphLines(cr, {{s * 0.5, s * 0.24}, {s * 0.5, s * 0.76}}, s / 8, light);
            glyphLines(cr, {{s * 0.24, s * 0.5}, {s * 0.76, s * 0.5}}, s / 8, light);
            break;
        case 4:  // venom
            circle(cr, s * 0.5, s * 0.58, s * 0.2);
            setColour(cr, light, 0.9);
            cairo_fill(cr);
            // The triangle points up out of the round drop and is filled with the colour and alpha
            // still set from it.
            triangle(cr, s * 0.5, s * 0.36, s * 0.16, 0);
            cairo_fill(cr);
            break;
        default:  // blade
            glyphLines(cr, {{s * 0.26, s * 0.74}, {s * 0.74, s * 0.26}}, s / 10, light);
            glyphLines(cr, {{s * 0.3, s * 0.56}, {s * 0.44, s * 0.7}}, s / 12, kGold);
            break;
    }
    // The hundreds digit decides the count, with at most five shown; id 1000 has the digit 0 and
    // so no pips.
    const int pips = std::min(5, (id / 100) % 10);
    for (int i = 0; i < pips; ++i) {
        // The row is centred on the middle: three pips stand at 0.37, 0.5 and 0.63 of the side.
        circle(cr, s * (0.5 + (i - (pips - 1) / 2.0) * 0.13), s * 0.11, s * 0.045);
        setColour(cr, kGoldLight);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void coin(cairo_t* cr, double w, double h) {
    double r = std::min(w, h) / 2 - 1.5;
    circle(cr, w / 2, h / 2, r);
    fillRadial(cr, w / 2 - r / 3, h / 2 - r / 3, r * 1.6, 0xfbe7a0, 0xb07a1a);
    strokeWith(cr, 0x6a4a10, 1.2);
    cairo_new_path(cr);
    // The square hole is a dark patch rather than a real opening, so nothing behind the coin shows
    // through it.
    cairo_rectangle(cr, w / 2 - r * 0.28, h / 2 - r * 0.28, r * 0.56, r * 0.56);
    setColour(cr, 0x6a4a10);
    cairo_fill(cr);
}

void ingot(cairo_t* cr, double w, double h, uint32_t c) {
    // The body's upper edge sags and its lower edge bulges, giving the boat shape; both curves
    // share their end points at 0.42h.
    cairo_move_to(cr, w * 0.06, h * 0.42);
    cairo_curve_to(cr, w * 0.25, h * 0.5, w * 0.75, h * 0.5, w * 0.94, h * 0.42);
    cairo_curve_to(cr, w * 0.86, h * 0.86, w * 0.14, h * 0.86, w * 0.06, h * 0.42);
    cairo_close_path(cr);
    fillVertical(cr, h * 0.4, h * 0.86, lighter(c, 0.4), darker(c, 0.35));
    strokeWith(cr, darker(c, 0.6), 1.2);
    cairo_new_path(cr);
    // The raised top is an ellipse painted after the body, covering the sag in its middle. The
    // restore comes before the stroke, so its outline keeps an even width.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.4);
    cairo_scale(cr, w * 0.24, h * 0.22);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    fillVertical(cr, h * 0.18, h * 0.62, lighter(c, 0.55), c);
    strokeWith(cr, darker(c, 0.6), 1.2);
    cairo_new_path(cr);
}

// Characters (code points) of a UTF-8 word.
size_t charsOf(const std::string& word) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: 0x41 0xC3 0xA9 is three
    // bytes but two characters. Reading them as unsigned char avoids negative values.
    for (unsigned char ch : word) n += (ch & 0xC0) != 0x80;
    return n;
}

// A font size no larger than `size` at which the word (about one em a character) spans at most
// `length`.
double fitted(double size, double length, const std::string& word) {
    const size_t n = charsOf(word);
    // A size of 20 with a length of 60 stays 20 for three characters and drops to 15 for four. The
    // test for an empty word avoids a division by zero.
    return n ? std::min(size, length / double(n)) : size;
}

void tag(cairo_t* cr, const Face& face, double w, double h, uint32_t c, const std::string& word) {
    // The tag is a triangle in the top left corner, with its sides along the picture's top and
    // left edges.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w * 0.9, 0);
    cairo_line_to(cr, 0, h * 0.9);
    cairo_close_path(cr);
    fillVertical(cr, 0, h, lighter(c, 0.15), darker(c, 0.25));
    strokeWith(cr, 0xf6ecd6, 1, 0.8);
    cairo_new_path(cr);
    if (!word.empty()) {
        cairo_save(cr);
        cairo_translate(cr, w * 0.27, h * 0.27);
        // Turns the text by 45 degrees so that it climbs from lower left to upper right, parallel
        // to the slanted edge of a square tag. The origin has been moved first, so the turn is
        // about the word's own centre.
        cairo_rotate(cr, -kPi / 4);
        // The word runs along the triangle's chord through its centre, 0.54 of a side long.
        const double chord = 0.54 * std::min(w, h) * std::sqrt(2.0);
        // On a 60 by 60 tag the chord is about 45.8, of which the word may take 38.9. Two
        // characters keep the largest size, 18, while three shrink to about 13.
        text(cr, face, word, fitted(std::min(w, h) * 0.3, chord * 0.85, word), 0, 0, 0xffffff, kInk, 1.5);
        cairo_restore(cr);
    }
}

// A title banner: a ribbon with notched ends, the word centred on it.
void banner(cairo_t* cr, const Face& face, double w, double h, uint32_t c, const std::string& word) {
    // The word may use 90 percent of the space between the notches. At 300 by 60 the notch is 18
    // and that space gives 237.6, so ten characters drop from the largest size of 26.9 to about
    // 23.8.
    const double top = h * 0.18, bottom = h * 0.82, notch = std::min(w * 0.08, h * 0.3);
    cairo_move_to(cr, 1, top);
    cairo_line_to(cr, w - 1, top);
    cairo_line_to(cr, w - 1 - notch, h / 2);
    cairo_line_to(cr, w - 1, bottom);
    cairo_line_to(cr, 1, bottom);
    cairo_line_to(cr, 1 + notch, h / 2);
    cairo_close_path(cr);
    fillVertical(cr, top, bottom, lighter(c, 0.25), darker(c, 0.3));
    strokeWith(cr, 0xf6ecd6, 1.2, 0.9);
    cairo_new_path(cr);
    if (!word.empty())
        text(cr, face, word, fitted((bottom - top) * 0.7, (w - 2 * notch) * 0.9, word), w / 2, h / 2, 0xfff6dc, kInk, 1.5);
}

void emblem(cairo_t* cr, double w, double h, uint32_t c) {
    double r = std::min(w, h) / 2 - 1.5, cx = w / 2, cy = h / 2;
    circle(cr, cx, cy, r);
    fillRadial(cr, cx - r / 3, cy - r / 3, r * 1.6, lighter(c, 0.3), darker(c, 0.4));
    strokeWith(cr, 0xf6ecd6, 1.2);
    cairo_new_path(cr);
    // Ten corners, 36 degrees apart from the top, alternate between 0.7r and 0.3r and so draw a
    // five-pointed star.
    for (int i = 0; i < 10; ++i) {
        double a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? r * 0.3 : r * 0.7;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    setColour(cr, 0xfff6dc);
    cairo_fill(cr);
}

// A speech bubble: pale parchment with a bronze edge, stretched around dark text.
void bubble(cairo_t* cr, double w, double h) {
    roundedRect(cr, 1, 1, w - 2, h - 2, std::min({10.0, w / 4, h / 4}));
    fillVertical(cr, 0, h, 0xfbf3de, 0xe9d9b4, 0.95);
    strokeWith(cr, kBronze, 1.5);
    cairo_new_path(cr);
}

void clickRing(cairo_t* cr, double w, double h, int frame) {
    // Frames count from 1 to 6, and values outside are held at the ends. Frame 1 is 0.35 of full
    // size with alpha 0.95; frame 6 is full size with alpha 0.19.
    const double t = std::clamp((frame - 1) / 5.0, 0.0, 1.0);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, (w / 2 - 3) * (0.35 + 0.65 * t), (h / 2 - 3) * (0.35 + 0.65 * t));
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColour(cr, 0x8fe0ff, 0.95 * (1 - t * 0.8));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// A landscape of calm ridges under a sky; the seed picks the hour and the ridge lines.
void background(cairo_t* cr, double w, double h, uint64_t seed) {
    struct Sky {
        uint32_t top, horizon, ridge;
    };
    static constexpr Sky kSkies[] = {{0x1a2638, 0x8a6a58, 0x243040}, {0x14202a, 0x4c6a6a, 0x1a2a30},
                                     {0x2a2030, 0x9a6a50, 0x2c2230}};
    Random rnd(seed);
    // The order of the random draws is part of the result: sky, moon x, moon y, then two phases
    // for each ridge. A draw added or moved changes the later ones, and with them the picture a
    // seed gives.
    const Sky sky = kSkies[rnd.next() % 3];
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    stop(p, 0, sky.top);
    stop(p, 0.62, sky.horizon);
    stop(p, 1, darker(sky.horizon, 0.5));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A pale moon.
    double mx = w * rnd.range(0.65, 0.85), my = h * rnd.range(0.14, 0.24), mr = std::min(w, h) * 0.05;
    circle(cr, mx, my, mr * 3);
    // The halo fades to alpha 0 at its rim, so its edge melts into the sky; the disc is then
    // painted over its centre.
    fillRadial(cr, mx, my, mr * 3, 0xf6e8c8, sky.horizon, 0.35, 0);
    cairo_new_path(cr);
    circle(cr, mx, my, mr);
    setColour(cr, 0xf4ead2, 0.85);
    cairo_fill(cr);
    // Ridges from far to near, each darker.
    for (int layer = 0; layer < 4; ++layer) {
        // The base lines lie at 0.5, 0.62, 0.74 and 0.86 of the height and the waves flatten from
        // 0.1 to 0.055, so nearer ridges are lower and calmer.
        const double base = h * (0.5 + 0.12 * layer), amp = h * (0.1 - 0.015 * layer);
        const uint32_t col = mix(mix(sky.horizon, sky.ridge, 0.45 + 0.18 * layer), 0x000000, 0.12 * layer);
        // This is the span in radians that t covers across the picture, not a number of summits: 5
        // is less than one full turn of the main sine.
        const int peaks = 5 + layer * 2;
        double phase = rnd.range(0, 6.28), phase2 = rnd.range(0, 6.28);
        cairo_move_to(cr, 0, h);
        for (int i = 0; i <= 96; ++i) {
            double x = w * i / 96.0, t = double(i) / 96 * peaks;
            // The three weights add up to 1, so a ridge stays within amp above or below its base
            // line.
            double y = base - amp * (0.6 * std::sin(t + phase) + 0.3 * std::sin(2.3 * t + phase2) +
                                     0.1 * std::sin(5.1 * t));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        setColour(cr, col);
        cairo_fill(cr);
        // Mist along the foot of the ridge.
        cairo_rectangle(cr, 0, base - amp * 0.2, w, amp * 1.2);
        // The mist belongs to its own layer: the next ridge is painted after it and hides whatever
        // it overlaps.
        cairo_pattern_t* m = cairo_pattern_create_linear(0, base - amp * 0.2, 0, base + amp);
        stop(m, 0, 0xd8dce0, 0);
        stop(m, 0.5, 0xd8dce0, 0.1);
        stop(m, 1, 0xd8dce0, 0);
        cairo_set_source(cr, m);
        cairo_fill(cr);
        cairo_pattern_destroy(m);
    }
    // Darker edges keep the eye on the middle.
    cairo_rectangle(cr, 0, 0, w, h);
    // The middle stays clear up to 0.3 of the shorter side, and the shade then grows towards 0.45
    // at 0.75 of the longer side.
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, std::min(w, h) * 0.3, w / 2, h / 2, std::max(w, h) * 0.75);
    stop(v, 0, 0x000000, 0);
    stop(v, 1, 0x000000, 0.45);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
}

void logo(cairo_t* cr, const Face& face, double w, double h, const std::string& word) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w * 0.48, h * 0.4);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    fillRadial(cr, w / 2, h / 2, w * 0.5, 0x6a3a1a, 0x2a160a, 0.7, 0);
    cairo_new_path(cr);
    glyphLines(cr, {{w * 0.12, h * 0.78}, {w * 0.88, h * 0.78}}, 2, kGold);
    diamond(cr, w * 0.5, h * 0.78, 6, kGoldLight);
    // The size is the smaller of 0.42h and the width's share per character, taking three bytes as
    // one character. A word of 12 bytes counts as 4, so its size is at most 0.2w; the floor of 1
    // prevents a division by zero.
    text(cr, face, word, std::min(h * 0.42, w * 0.8 / std::max<size_t>(1, word.size() / 3)), w / 2, h * 0.44,
         kGoldLight, 0x3a1a08, 5);
}

}  // namespace

// Opens the font file through FreeType and wraps it for cairo. Each handle is stored as soon as it
// is obtained, so when a later step fails the destructor can still release the earlier ones.
Face::Face(const std::string& file) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    library_ = lib;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &f) != 0) return;
    ftFace_ = f;
    face_ = cairo_ft_font_face_create_for_ft_face(f, 0);
}

// Releases in the reverse order of creation: the cairo face refers to the FreeType face, which in
// turn belongs to the library. A handle that was not obtained is skipped.
Face::~Face() {
    if (face_) cairo_font_face_destroy(face_);
    if (ftFace_) FT_Done_Face(static_cast<FT_Face>(ftFace_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// A shift-and-xor generator that returns bits 16 to 47 of its state. A state of 0 would stay 0.
// The shifts and their order fix the sequence, so changing them changes the landscape drawn for a
// given seed.
uint32_t Random::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return uint32_t(s_ >> 16);
}

// Hashes a text to a 64-bit seed. Each byte is xored in before the multiplication, which wraps on
// overflow, so the order of the bytes counts. The unsigned loop variable keeps bytes above 127
// from being sign-extended.
uint64_t seedOf(const std::string& t) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : t) h = (h ^ c) * 1099511628211ull;
    return h;
}

void setColour(cairo_t* cr, uint32_t rgb, double alpha) { cairo_set_source_rgba(cr, r8(rgb), g8(rgb), b8(rgb), alpha); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, so opposite corners cannot overlap, and to no
    // less than 0, which gives square corners. Callers can thus ask for a generous radius on a
    // tiny shape.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    cairo_new_sub_path(cr);
    // The corners go clockwise from the top right, and cairo joins each arc to the one before with
    // a straight side. Like circle, this adds an outline and leaves the painting to the caller.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// The seed reaches just the background; other kinds depend on the Look and the font alone. The
// context should arrive with an empty path and a scale at which w by h units fill the picture.
void paint(cairo_t* cr, const Look& l, const Face& face, uint64_t seed) {
    const double w = l.width, h = l.height;
    switch (l.kind) {
        case Kind::Background: background(cr, w, h, seed); break;
        case Kind::Panel: panel(cr, w, h); break;
        case Kind::Header: header(cr, face, w, h, l.text); break;
        case Kind::Button: button(cr, w, h, l.state); break;
        case Kind::Key:
            button(cr, w, h, l.state, std::min(w, h) / 6);
            break;
        case Kind::Tab: tab(cr, w, h, l.state); break;
        case Kind::Close: closeButton(cr, w, h); break;
        case Kind::Plus: plusMinus(cr, w, h, true); break;
        case Kind::Minus: plusMinus(cr, w, h, false); break;
        case Kind::Arrow: arrowButton(cr, w, h, l.direction); break;
        case Kind::CheckBox: inset(cr, w, h, std::min(w, h) / 6, 0.9); break;
        case Kind::CheckMark: checkMark(cr, w, h, kGoldLight); break;
        case Kind::SliderBar:
        case Kind::BarTrack:
            pill(cr, w, h);
            fillVertical(cr, 0, h, 0x0a0806, 0x2a241e, 0.92);
            strokeWith(cr, kBronze, 1.2);
            cairo_new_path(cr);
            break;
        case Kind::SliderBall:
            circle(cr, w / 2, h / 2, std::min(w, h) / 2 - 2);
            fillRadial(cr, w * 0.4, h * 0.38, std::min(w, h) * 0.6, kGoldLight, 0x9a6a24);
            strokeWith(cr, 0x4a3212, 2);
            cairo_new_path(cr);
            break;
        case Kind::BarFill: barFill(cr, w, h, l.colour); break;
        case Kind::BarLight: glow(cr, w, h, 0xffe6a0); break;
        case Kind::Globe: globe(cr, w, h, l.colour); break;
        case Kind::TextField: inset(cr, w, h, std::min(6.0, h / 4), 0.85); break;
        case Kind::RedDot: redDot(cr, w, h, 0xd83a30); break;
        case Kind::Badge:
            pill(cr, w, h);
            fillVertical(cr, 0, h, 0xe25a48, 0xa82a22);
            strokeWith(cr, 0xf8f0e0, 1.5);
            cairo_new_path(cr);
            text(cr, face, l.text, h * 0.6, w / 2, h / 2, 0xffffff);
            break;
        case Kind::Slot: slot(cr, w, h, l.quality); break;
        // The slot is painted with quality 0, so a locked one has the plain bronze border whatever
        // the Look says.
        case Kind::LockedSlot:
            slot(cr, w, h, 0);
            padlock(cr, w / 2, h * 0.42, std::min(w, h) * 0.5, 0x8a8a86);
            break;
        case Kind::Lock: padlock(cr, w / 2, h * 0.42, std::min(w, h) * 0.95, kGold); break;
        case Kind::Highlight:
            roundedRect(cr, 1.5, 1.5, w - 3, h - 3, std::min(8.0, h / 4));
            setColour(cr, kGold, 0.22);
            cairo_fill_preserve(cr);
            strokeWith(cr, kGoldLight, 2, 0.9);
            cairo_new_path(cr);
            break;
        case Kind::Glow: glow(cr, w, h, 0xffd070); break;
        case Kind::Spinner: spinner(cr, w, h); break;
        case Kind::Logo: logo(cr, face, w, h, l.text); break;
        // A bare portrait leaves out the weapon, so that a DollWeapon picture of the same size,
        // job and gender can be stacked over it.
        case Kind::Portrait: figure(cr, w, h, l.job, l.gender, false, !l.bare); break;
        // An empty place is a grey figure with job 0's blade; the Look's own job and gender are
        // not used.
        case Kind::EmptyRole: figure(cr, w, h, 0, 1, true, true); break;
        case Kind::DollWeapon: figureWeapon(cr, w, h, l.job, l.gender, false); break;
        case Kind::Marker:
            // Direction 2 makes the marker point down.
            triangle(cr, w / 2, h * 0.45, std::min(w, h) * 0.4, 2);
            setColour(cr, kGoldLight);
            cairo_fill_preserve(cr);
            strokeWith(cr, 0x6a4a10, 1.5);
            cairo_new_path(cr);
            break;
        case Kind::ItemIcon: itemIcon(cr, face, w, h, l); break;
        case Kind::SkillIcon: skillIcon(cr, w, h, l.number); break;
        case Kind::Coin: coin(cr, w, h); break;
        case Kind::CoinPile: coinPile(cr, w, h); break;
        case Kind::Joystick: joystickBase(cr, w, h); break;
        case Kind::JoystickKnob: joystickKnob(cr, w, h); break;
        case Kind::Ingot: ingot(cr, w, h, l.colour); break;
        // The disc's path is cleared before checkMark, which would otherwise stroke the disc's
        // outline again along with the mark.
        case Kind::Check:
            circle(cr, w / 2, h / 2, std::min(w, h) / 2 - 1.5);
            fillVertical(cr, 0, h, 0x6ac858, 0x2e7a28);
            strokeWith(cr, 0xf0f8e8, 1.2);
            cairo_new_path(cr);
            checkMark(cr, w, h, 0xffffff);
            break;
        case Kind::UpArrow:
            cairo_move_to(cr, w / 2, 1);
            cairo_line_to(cr, w - 1, h * 0.5);
            cairo_line_to(cr, w * 0.68, h * 0.5);
            cairo_line_to(cr, w * 0.68, h - 1);
            cairo_line_to(cr, w * 0.32, h - 1);
            cairo_line_to(cr, w * 0.32, h * 0.5);
            cairo_line_to(cr, 1, h * 0.5);
            cairo_close_path(cr);
            fillVertical(cr, 0, h, 0x8af070, 0x2a9a28);
            strokeWith(cr, 0x104a10, 1.2);
            cairo_new_path(cr);
            break;
        case Kind::Tag: tag(cr, face, w, h, l.colour, l.text); break;
        case Kind::Emblem: emblem(cr, w, h, l.colour); break;
        case Kind::Dot: redDot(cr, w, h, l.colour); break;
        case Kind::ClickRing: clickRing(cr, w, h, l.number); break;
        case Kind::Bubble: bubble(cr, w, h); break;
        case Kind::Banner: banner(cr, face, w, h, l.colour, l.text); break;
        case Kind::Blank: break;
        case Kind::Vignette: {
            cairo_save(cr);
            cairo_translate(cr, w / 2, h / 2);
            cairo_scale(cr, w / 2, h / 2);
            cairo_rectangle(cr, -1, -1, 2, 2);
            // In this space the corners lie about 1.414 from the centre, so a radius of 1.42 just
            // takes them in. The white is near 0.95 at the corners but about 0.36 at the middle of
            // each side.
            cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1.42);
            stop(p, 0, 0xffffff, 0);
            stop(p, 0.55, 0xffffff, 0.05);
            stop(p, 1, 0xffffff, 0.95);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
            break;
        }
        case Kind::Shade:
            circle(cr, w / 2, h / 2, std::min(w, h) / 2 - 1);
            cairo_set_source_rgba(cr, 0.05, 0.04, 0.03, 0.6);
            cairo_fill(cr);
            break;
    }
}

}  // namespace artgen
