#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace animgen {

// Action states as the client numbers them.
enum State { IDLE = 0, WALK, RUN, PREPARE, ATTACK, MAGIC, INJURY, DIE, STATE_COUNT };

struct Rgb {
    double r, g, b;
};
Rgb rgb(uint32_t hex);
Rgb mix(Rgb a, Rgb b, double t);
// A stable colour for a number (a hue on a calm wheel).
Rgb hueOf(uint32_t seed, double sat = 0.45, double val = 0.75);

// What kind of figure a look draws: a fiend is a horned, winged giant in a human frame.
enum class Kind { Human, Beast, Slime, Bat, Cart, Bird, Fiend };

// The look of a body: kind, clothes and build.
struct BodyStyle {
    Kind kind = Kind::Human;
    Rgb cloth{0.5, 0.5, 0.5}, trim{0.3, 0.3, 0.3}, skin{0.93, 0.78, 0.62}, hair{0.2, 0.15, 0.1};
    bool female = false;
    bool robe = false;      // a long robe instead of a tunic and trousers
    bool armour = false;    // shoulder plates
    int hat = 0;            // 0 none, 1 pointed, 2 topknot, 3 round cap
    double size = 1.0;      // overall scale
    bool horns = false;     // beasts: antlers
    bool ears = false;      // beasts: pointed ears, a long snout and a bushy tail
};

// The pose of a frame: the motion of one state at one point of its cycle.
struct Pose {
    double bob = 0;        // body raised (px)
    double lean = 0;       // forward lean (px at the shoulders)
    double stride = 0;     // leg swing, -1..1 (which foot leads)
    double strideLen = 0;  // px
    double lift = 0;       // px the moving foot is lifted
    double armSwing = 0;   // radians, forward
    double strike = -9;    // attack arm angle (radians); below -5: none
    double cast = 0;       // 0..1 both hands up with a glow
    double hurt = 0;       // 0..1 recoil and flash
    double fall = 0;       // 0..1 lying down
    double crouch = 0;     // 0..1
    double flap = 0;       // -1..1 wing beat
};
Pose poseOf(State s, int frame, int frames);
int framesOf(State s);
double frameSecondsOf(State s);

// The facing of a direction (0 up the screen, clockwise, 4 down).
struct Facing {
    double fx, fy;  // forward on the ground (x right, y toward the viewer)
    double sx, sy;  // the figure's right hand side on the ground
};
Facing facingOf(int dir);

// Where the hands end up for a pose (screen space, feet at the origin, y down).
struct Skeleton {
    double hipY, shoulderY, headY, headR;
    double handX[2], handY[2];      // 0 left hand, 1 right hand (the weapon hand)
    double shoulderX[2], shoulderSY[2];
    double backX, backY;            // where wings sit
    double rot = 0;                 // whole-figure rotation about the feet (dying)
};
Skeleton skeletonOf(const BodyStyle& st, const Pose& p, const Facing& f);

// Drawing one frame: cr has its origin at the feet, y down.
void drawBody(cairo_t* cr, const BodyStyle& st, const Pose& p, int dir);
void drawWeapon(cairo_t* cr, int look, const Pose& p, int dir);
void drawWing(cairo_t* cr, int look, const Pose& p, int dir);

// Effects: one loop of frames around the origin.
enum class EffectKind { Ring, Rise, Smoke, Mark, Glow, Sparkle, Pillar, Slash, Blast, Rune, Hit, Steps, Swords };
struct EffectStyle {
    EffectKind kind;
    Rgb color;
    int frames = 8;
    double w = 96, h = 96;        // cell size
    double anchorX = 0, anchorY = 0;  // the picture's centre from the effect's origin (y up)
    char mark = '!';
};
void drawEffect(cairo_t* cr, const EffectStyle& st, int frame);

}  // namespace animgen
