#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "Rules.h"

namespace artgen {

// The CJK face every generated text uses, loaded once from a font file.
class Face {
public:
    explicit Face(const std::string& file);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    bool ok() const { return face_ != nullptr; }
    cairo_font_face_t* get() const { return face_; }

private:
    void* library_ = nullptr;
    void* ftFace_ = nullptr;
    cairo_font_face_t* face_ = nullptr;
};

// A small deterministic generator: the same seed gives the same numbers everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next();
    double unit() { return next() / 4294967296.0; }  // [0, 1)
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    uint64_t s_;
};

// FNV-1a of a text: the seed of a picture's details.
uint64_t seedOf(const std::string& text);

// Draws the look over a transparent surface of the look's size.
void paint(cairo_t* cr, const Look& look, const Face& face, uint64_t seed);

// The joystick's base ring and its knob, and a pile of coins (Controls.cpp), filling w x h.
void joystickBase(cairo_t* cr, double w, double h);
void joystickKnob(cairo_t* cr, double w, double h);
void coinPile(cairo_t* cr, double w, double h);

// Colour helpers shared with the map drawing.
void setColour(cairo_t* cr, uint32_t rgb, double alpha = 1);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace artgen
