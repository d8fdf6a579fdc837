// The joystick's parts and the coin pile, in the house style's bronze and gold.
#include <cmath>

#include "Paint.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

void radial(cairo_t* cr, double cx, double cy, double r, uint32_t inner, double ai, uint32_t outer, double ao) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    auto stop = [&](double at, uint32_t c, double a) {
        cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
    };
    stop(0, inner, ai);
    stop(1, outer, ao);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

}  // namespace

// A see-through dark disc inside a bronze ring, with a pale arrow at each of the four points.
void joystickBase(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - 2, cx = w / 2, cy = h / 2;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    radial(cr, cx, cy, r, 0x141210, 0.25, 0x2a2218, 0.6);
    cairo_arc(cr, cx, cy, r - 1.5, 0, 2 * kPi);
    cairo_set_line_width(cr, 3);
    setColour(cr, 0xb08a4a, 0.9);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * kPi);
    cairo_set_line_width(cr, 1.5);
    setColour(cr, 0xe8d8a8, 0.35);
    cairo_stroke(cr);
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2, tip = r * 0.9, base = r * 0.74, half = r * 0.1;
        const double ux = std::cos(a), uy = std::sin(a);
        cairo_move_to(cr, cx + ux * tip, cy + uy * tip);
        cairo_line_to(cr, cx + ux * base - uy * half, cy + uy * base + ux * half);
        cairo_line_to(cr, cx + ux * base + uy * half, cy + uy * base - ux * half);
        cairo_close_path(cr);
        setColour(cr, 0xf4e6c0, 0.85);
        cairo_fill(cr);
    }
}

// A glossy bronze knob with a light on its upper left.
void joystickKnob(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - 2, cx = w / 2, cy = h / 2;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    radial(cr, cx - r / 3, cy - r / 3, r * 1.5, 0xf6e2b0, 1, 0x7a5220, 1);
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * kPi);
    cairo_set_line_width(cr, 2);
    setColour(cr, 0x4a3010);
    cairo_stroke(cr);
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.34, r * 0.28, 0, 2 * kPi);
    setColour(cr, 0xffffff, 0.45);
    cairo_fill(cr);
}

// Five gold coins heaped on each other, seen from the side.
void coinPile(cairo_t* cr, double w, double h) {
    const double s = std::min(w, h);
    const double rx = s * 0.2, ry = s * 0.09;
    const struct {
        double x, y;
    } coins[] = {{0.3, 0.78}, {0.52, 0.8}, {0.72, 0.76}, {0.42, 0.62}, {0.62, 0.6}, {0.52, 0.45}};
    // The coin's rim as a path: an ellipse about (x, y), dropped by `down` of its height.
    auto rim = [&](double x, double y, double down) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, rx, ry);
        cairo_new_path(cr);
        cairo_arc(cr, 0, down, 1, 0, 2 * kPi);
        cairo_restore(cr);
    };
    for (const auto& c : coins) {
        const double x = (w - s) / 2 + c.x * s, y = (h - s) / 2 + c.y * s;
        rim(x, y, 0.9);
        setColour(cr, 0x8a5a14);
        cairo_fill(cr);
        rim(x, y, 0);
        radial(cr, x - rx / 3, y - ry / 2, rx * 1.4, 0xfff0b0, 1, 0xd09a28, 1);
        rim(x, y, 0);
        cairo_set_line_width(cr, 1.2);
        setColour(cr, 0x6a4a10);
        cairo_stroke(cr);
    }
}

}  // namespace artgen
