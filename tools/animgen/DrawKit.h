#pragma once

// Drawing helpers shared by the figure and effect files of animgen.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Draw.h"

namespace animgen {

inline constexpr double kPi = 3.14159265358979323846;

inline void setColor(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

inline Rgb shade(Rgb c, double f) { return {std::clamp(c.r * f, 0.0, 1.0), std::clamp(c.g * f, 0.0, 1.0), std::clamp(c.b * f, 0.0, 1.0)}; }

inline void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c, double a = 1) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    setColor(cr, c, a);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

inline void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

inline void fillOutlined(cairo_t* cr, Rgb fill, double a = 1) {
    setColor(cr, fill, a);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.4);
    setColor(cr, shade(fill, 0.55), a);
    cairo_stroke(cr);
}

// Ground offset (forward, side) to screen (x, y down); the ground is seen at a slant.
inline void ground(const Facing& f, double fwd, double side, double& x, double& y) {
    x = f.fx * fwd + f.sx * side;
    y = (f.fy * fwd + f.sy * side) * 0.5;
}

inline void shadow(cairo_t* cr, double rx) {
    ellipse(cr, 0, 0, rx, rx * 0.38);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_fill(cr);
}

struct Stop {
    double at;
    Rgb c;
    double a;
};

// Fills the current path with a gradient: linear from (x0, y0) to (x1, y1), or radial about
// (x0, y0) out to r when r > 0.
inline void fillGradient(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops,
                  double r = 0, bool preserve = false) {
    cairo_pattern_t* g = r > 0 ? cairo_pattern_create_radial(x0, y0, 0, x0, y0, r)
                               : cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const Stop& s : stops) cairo_pattern_add_color_stop_rgba(g, s.at, s.c.r, s.c.g, s.c.b, s.a);
    cairo_set_source(cr, g);
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A round glow of radius r about (x, y).
inline void glow(cairo_t* cr, double x, double y, double r, std::initializer_list<Stop> stops) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    fillGradient(cr, x, y, x, y, stops, r);
}

inline double wave(int frame, int frames, double phase = 0) { return std::sin(2 * kPi * (double(frame) / frames + phase)); }


// The figures of Creatures.cpp, drawn with the feet at the origin.
void drawBird(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f);
void drawFiend(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f, const Skeleton& k);
void drawHuman(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f, const Skeleton& k);
// A beast's bushy tail behind its rump, and the ears and snout on its head at (hx, hy).
void drawBeastTail(cairo_t* cr, const BodyStyle& st, const Pose& p, double rumpX, double rumpY);
void drawBeastHead(cairo_t* cr, const BodyStyle& st, const Facing& f, double hx, double hy);

}  // namespace animgen
