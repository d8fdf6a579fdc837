/*
 * Draws single frames of animated figures, their weapons and wings, and looping effects with
 * cairo, everything placed around an origin at the feet. A state and frame become a Pose, a
 * direction becomes a Facing, and skeletonOf joins both with a BodyStyle into the joint positions
 * the painters share. drawBody, drawWeapon and drawWing each work out facing and skeleton again
 * from the same pose, so separately drawn layers line up only when they get the same pose and
 * direction. Effects skip that path and depend on their style and frame number alone. Nothing is
 * kept between calls, so frames can be drawn in any order.
 */
#include "Draw.h"

#include "DrawKit.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace animgen {

// Takes 0xRRGGBB and scales each byte to cairo's 0..1 range: 0x5A3A1E gives about 0.35, 0.23,
// 0.12. Bits above the low 24 are ignored.
Rgb rgb(uint32_t hex) { return {((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0}; }

// Linear blend per channel: t = 0 gives a, t = 1 gives b. t is not clamped, so a value outside
// 0..1 can push channels out of range.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb hueOf(uint32_t seed, double sat, double val) {
    // Multiplying by a large odd constant, wrapping at 32 bits, scatters neighbouring seeds so
    // that looks with consecutive numbers get clearly different hues. Changing it recolours
    // everything that is coloured by number.
    uint32_t h = seed * 2654435761u;
    // The middle 16 bits become a position in 0..6 on the colour wheel: the whole part picks one
    // of six sectors, the fraction blends inside it. Seed 0 lands on 0, which with the default
    // saturation and value is a soft red (0.75, 0.41, 0.41).
    double hue = double(h >> 8 & 0xFFFF) / 65536.0 * 6;
    int i = int(hue) % 6;
    double f = hue - std::floor(hue);
    double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (i) {
        case 0: return {val, t, p};
        case 1: return {q, val, p};
        case 2: return {p, val, t};
        case 3: return {p, q, val};
        case 4: return {t, p, val};
        default: return {val, p, q};
    }
}

// Frame counts shape the motion too, since poseOf divides its progress by them. ATTACK needs its 5
// frames to play the whole arm arc there.
int framesOf(State s) {
    switch (s) {
        case IDLE: return 4;
        case WALK: return 6;
        case RUN: return 6;
        case PREPARE: return 2;
        case ATTACK: return 5;
        case MAGIC: return 5;
        case INJURY: return 2;
        case DIE: return 5;
        default: return 1;
    }
}

// Seconds per frame, so a full cycle is this times framesOf: WALK takes 6 * 0.1 = 0.6 s, RUN 6 *
// 0.075 = 0.45 s. PREPARE has no case and uses the short default.
double frameSecondsOf(State s) {
    switch (s) {
        case IDLE: return 0.2;
        case WALK: return 0.1;
        case RUN: return 0.075;
        case ATTACK:
        case MAGIC: return 0.16;
        case INJURY: return 0.15;
        case DIE: return 0.12;
        default: return 0.055;
    }
}

// Fields a state does not set keep their neutral defaults, so a painter can read the whole Pose
// whatever the state. frame counts from 0 and must not be negative, because ATTACK uses it as an
// index.
Pose poseOf(State s, int frame, int frames) {
    Pose p;
    // Progress includes both ends: with 5 frames it runs 0, 0.25, 0.5, 0.75, 1, so one-shot
    // motions such as DIE reach their final pose on the last frame. A single frame stays at 0
    // instead of dividing by zero.
    double t = frames > 1 ? double(frame) / (frames - 1) : 0;
    switch (s) {
        case IDLE:
            // Breathing and a slight arm sway out of step with it: no two frames alike.
            p.bob = 1.2 * (wave(frame, frames) + 1) / 2;
            p.armSwing = 0.08 * wave(frame, frames, 0.25);
            p.flap = 0.3 * wave(frame, frames);
            break;
        case WALK:
        case RUN: {
            // A run is a walk with longer strides, higher steps and a forward lean.
            const double k = s == RUN ? 2 : 1;
            p.stride = wave(frame, frames);
            p.strideLen = s == RUN ? 14 : 9;
            // The absolute value keeps lift and bob from going negative, so the foot and body rise
            // in both halves of the stride and never sink below their resting height.
            p.lift = 3 * k * std::abs(wave(frame, frames, 0.25));
            p.armSwing = -0.45 * k * p.stride;
            p.bob = 1.5 * k * std::abs(wave(frame, frames, 0.25));
            p.lean = s == RUN ? 5 : 0;
            p.flap = 0.5 * k * wave(frame, frames);
            break;
        }
        case PREPARE:
            p.crouch = 0.3 + 0.2 * t;
            // Close to the first attack angle of -2.6, so the raised arm carries on from PREPARE
            // into ATTACK without a jump.
            p.strike = -2.4;
            break;
        case ATTACK: {
            // Raised behind, swung down and forward, back to rest.
            static const double arc[] = {-2.6, -2.9, -0.6, 0.5, 0.1};
            // Extra frames hold the last angle. Frames 2 to 4 give -0.6, 0.5 and 0.1, which all
            // fall in the range where drawWeapon adds its trail; the two raised frames do not.
            p.strike = arc[std::min(frame, 4)];
            p.lean = frame == 2 || frame == 3 ? 4 : 0;
            p.stride = frame >= 2 ? 0.6 : 0;
            p.strideLen = 8;
            p.flap = 0.6 * wave(frame, frames);
            break;
        }
        case MAGIC:
            // Rises and falls within the first 80% of the action: over 5 frames about 0, 0.83,
            // 0.92, 0.20 and 0. The min stops the sine from going negative after that.
            p.cast = std::sin(kPi * std::min(1.0, t * 1.25));
            p.bob = 2 * p.cast;
            p.flap = 0.8 * wave(frame, frames);
            break;
        case INJURY:
            p.hurt = frame == 0 ? 1 : 0.5;
            // Negative lean tips the body backwards: 5 px at the first frame, 2.5 px at the
            // second.
            p.lean = -5 * p.hurt;
            break;
        case DIE:
            p.hurt = frame == 0 ? 1 : 0;
            // Reaches 1 slightly before the end and is capped there. Over 5 frames it is 0, 0.29,
            // 0.58, 0.86, 1.
            p.fall = std::min(1.0, t * 1.15);
            break;
        default: break;
    }
    return p;
}

Facing facingOf(int dir) {
    // The mask wraps any integer into the eight directions, so 8 is 0 and -1 is 7. With y down,
    // direction 0 becomes -90 degrees (fy = -1), 2 points right (fx = 1) and 4 points at the
    // viewer (fy = 1).
    double a = (double(dir & 7) * 45 - 90) * kPi / 180;  // 0 faces up the screen
    Facing f;
    f.fx = std::cos(a);
    f.fy = std::sin(a);
    // The forward vector turned a quarter clockwise on screen. Facing the viewer it is (-1, 0):
    // the figure's right hand is then on the left of the picture.
    f.sx = -f.fy;
    f.sy = f.fx;
    return f;
}

// Joints are in unrotated figure space with y negative upwards; rot is only reported, and the
// caller has to apply it. Lengths scale with size, while bob, lean and the armour's extra 2 px are
// plain pixels.
Skeleton skeletonOf(const BodyStyle& st, const Pose& p, const Facing& f) {
    Skeleton k;
    const double s = st.size;
    // Lowers hips and shoulders by the same amount while the feet stay put, so the legs shorten: a
    // crouch of 0.5 at size 1 is 4 px.
    const double crouch = p.crouch * 8 * s;
    k.hipY = -(34 * s) + crouch - p.bob;
    k.shoulderY = -(60 * s) + crouch - p.bob;
    k.headR = (st.female ? 9.0 : 9.5) * s;
    k.headY = k.shoulderY - k.headR - 3 * s;
    double leanX, leanY;
    ground(f, p.lean, 0, leanX, leanY);
    const double shoulderW = (st.female ? 9 : 11) * s + (st.armour ? 2 : 0);
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -shoulderW : shoulderW;
        double x, y;
        ground(f, 0, side, x, y);
        k.shoulderX[i] = x + leanX;
        k.shoulderSY[i] = k.shoulderY + y + leanY;
        const double armLen = 22 * s;
        // An angle of 0 hangs the arm straight down, positive swings it forward, and beyond a
        // quarter turn the cosine goes negative and lifts the hand above the shoulder. The two
        // arms swing in opposition.
        double angle = (i == 0 ? -p.armSwing : p.armSwing);
        // Only the right arm strikes. The default of -9 means no attack, and the -5 threshold sits
        // well below every real angle, the lowest being -2.9.
        if (i == 1 && p.strike > -5) angle = p.strike;
        // Casting draws both arms toward -2.2, which at full strength puts the hands about 13 px
        // above the shoulders at size 1. It comes last, so it also fades out a walking swing or a
        // strike.
        if (p.cast > 0) angle = angle * (1 - p.cast) + (-2.2) * p.cast;
        double fwd = std::sin(angle) * armLen, down = std::cos(angle) * armLen;
        double hx, hy;
        ground(f, fwd, side * 0.25, hx, hy);
        k.handX[i] = k.shoulderX[i] + hx;
        k.handY[i] = k.shoulderSY[i] + down + hy;
    }
    double bx, by;
    // The wing root sits behind the spine and a little below the shoulder line, and follows the
    // lean so that wings stay attached.
    ground(f, -6 * s, 0, bx, by);
    k.backX = bx + leanX;
    k.backY = k.shoulderY + 6 * s + by + leanY;
    // A dying figure falls away from where it faces.
    double sideSign = f.fx > 0.1 ? -1 : (f.fx < -0.1 ? 1 : (f.fy > 0 ? -1 : 1));
    // Positive rotation is clockwise on screen, so a figure facing right gets a negative angle and
    // its head goes left. A full fall is 1.45 rad, about 83 degrees, just short of flat. The 0.1
    // margins keep rounding noise in fx from choosing the side for straight up or down.
    k.rot = sideSign * p.fall * 1.45;
    return k;
}

// Painted back to front, since later shapes cover earlier ones: far arm and leg, torso, head, hat,
// and the near arm last. Changing the order changes what appears in front.
void drawHuman(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f, const Skeleton& k) {
    const double s = st.size;
    // Side views have fy near 0 and count as facing the viewer, so they get a face; only the three
    // directions pointing up the screen show the back of the head.
    const bool facingViewer = f.fy > -0.2;
    // Legs: the foot that leads moves forward, the other back.
    double footX[2], footY[2], hipX[2], hipYs[2];
    for (int i = 0; i < 2; ++i) {
        const double side = (i == 0 ? -5 : 5) * s;
        const double swing = (i == 0 ? p.stride : -p.stride) * p.strideLen * s;
        double x, y;
        ground(f, swing, side, x, y);
        footX[i] = x;
        // Only the leading foot is lifted: the left when stride is positive, otherwise the right,
        // which includes a stride of exactly 0.
        footY[i] = y - (((i == 0) == (p.stride > 0)) ? p.lift : 0);
        ground(f, 0, side, x, y);
        hipX[i] = x;
        hipYs[i] = k.hipY + y;
    }
    // Far side first: the side whose ground offset lies further from the viewer.
    int nearLeg = (f.sy > 0) ? 1 : 0;
    // Seen straight from the front or back neither side is nearer, so this only settles a tie. The
    // same index also picks the near and far arm.
    if (std::abs(f.sy) < 0.2) nearLeg = f.fx >= 0 ? 1 : 0;
    const Rgb legColor = st.robe ? shade(st.cloth, 0.7) : st.trim;
    auto leg = [&](int i) { line(cr, hipX[i], hipYs[i], footX[i], footY[i] - 2, 6.5 * s, legColor); };
    auto arm = [&](int i) {
        line(cr, k.shoulderX[i], k.shoulderSY[i], k.handX[i], k.handY[i], 5 * s, shade(st.cloth, 0.9));
        ellipse(cr, k.handX[i], k.handY[i], 2.6 * s, 2.6 * s);
        setColor(cr, st.skin);
        cairo_fill(cr);
    };
    const int farLeg = 1 - nearLeg;
    arm(farLeg);
    leg(farLeg);
    if (!st.robe) leg(nearLeg);
    // Torso (a robe reaches down to the shins).
    const double narrow = std::max(0.55, std::abs(f.sx));
    const double waistW = (st.female ? 6.5 : 8.5) * s * narrow;
    const double shoulderW = std::abs(k.shoulderX[1] - k.shoulderX[0]) / 2 + 1.5 * s;
    const double midX = (k.shoulderX[0] + k.shoulderX[1]) / 2;
    const double bottomY = st.robe ? -8 * s : k.hipY + 4 * s;
    const double bottomW = st.robe ? 13 * s * narrow : waistW + 1;
    cairo_new_path(cr);
    // The shoulders take their middle from the skeleton while waist and hem stay centred on 0, so
    // a lean slants the torso. The minimum of 6 px keeps the top from collapsing when both
    // shoulders nearly share an x in side view.
    cairo_move_to(cr, midX - std::max(shoulderW, 6.0), k.shoulderY);
    cairo_line_to(cr, midX + std::max(shoulderW, 6.0), k.shoulderY);
    cairo_line_to(cr, waistW, k.hipY - 2);
    cairo_line_to(cr, bottomW, bottomY);
    cairo_line_to(cr, -bottomW, bottomY);
    cairo_line_to(cr, -waistW, k.hipY - 2);
    cairo_close_path(cr);
    fillOutlined(cr, st.cloth);
    // Belt.
    line(cr, -waistW, k.hipY - 3, waistW, k.hipY - 3, 2.5 * s, st.trim);
    // Under a robe the near leg waits until the torso is painted, so that it still shows over the
    // long cloth; far leg and near leg both use a darker shade of that cloth.
    if (st.robe) leg(nearLeg);
    if (st.armour) {
        for (int i = 0; i < 2; ++i) {
            ellipse(cr, k.shoulderX[i], k.shoulderSY[i] + 1, 5 * s, 3.5 * s);
            fillOutlined(cr, mix(st.trim, Rgb{0.8, 0.8, 0.85}, 0.5));
        }
    }
    // Head and hair.
    double hx, hy;
    // A small extra share of the lean, on top of what midX already carries, pushes the head
    // slightly ahead of the shoulders.
    ground(f, p.lean * 0.2, 0, hx, hy);
    hx += midX;
    const double headY = k.headY + hy;
    if (st.female && !facingViewer) {
        // Long hair behind.
        ellipse(cr, hx, headY + 7 * s, 8 * s, 12 * s);
        setColor(cr, st.hair);
        cairo_fill(cr);
    }
    ellipse(cr, hx, headY, k.headR, k.headR);
    fillOutlined(cr, st.skin);
    // The hair shape is wider than the skull and is trimmed to it by the clip. A cairo clip can
    // only be narrowed, so save and restore are needed to lift it again before the eyes and hat
    // are drawn.
    cairo_save(cr);
    ellipse(cr, hx, headY, k.headR + 0.5, k.headR + 0.5);
    cairo_clip(cr);
    if (facingViewer) {
        double fwdX = f.fx * 3 * s;
        ellipse(cr, hx - fwdX * 0.3, headY - k.headR * 0.9, k.headR * 1.2, k.headR * 0.7);
    } else {
        // From behind, the hair covers all but a sliver at the bottom of the head. The front
        // version above stops 0.2 head radii over the centre and leaves the face free.
        ellipse(cr, hx, headY - k.headR * 0.2, k.headR * 1.2, k.headR * 1.1);
    }
    setColor(cr, st.hair);
    cairo_fill(cr);
    cairo_restore(cr);
    if (facingViewer) {
        // Eyes shift toward the facing side.
        const double ex = hx + f.fx * 4 * s, ey = headY + 1;
        for (int e = -1; e <= 1; e += 2) {
            // In a pure side view the eye on the trailing side is skipped: facing right, only the
            // right-hand eye remains.
            if (std::abs(f.fx) > 0.9 && e == (f.fx > 0 ? -1 : 1)) continue;
            ellipse(cr, ex + e * 3.2 * s * std::max(0.4, std::abs(f.sx)), ey, 1.3 * s, 1.6 * s);
            cairo_set_source_rgba(cr, 0.12, 0.1, 0.1, 1);
            cairo_fill(cr);
        }
    }
    if (st.female && facingViewer) {
        line(cr, hx - k.headR * 0.9, headY, hx - k.headR * 1.1, headY + 12 * s, 4 * s, st.hair);
        line(cr, hx + k.headR * 0.9, headY, hx + k.headR * 1.1, headY + 12 * s, 4 * s, st.hair);
    }
    switch (st.hat) {
        case 1:  // pointed
            cairo_new_path(cr);
            cairo_move_to(cr, hx - 12 * s, headY - k.headR * 0.5);
            cairo_line_to(cr, hx + 12 * s, headY - k.headR * 0.5);
            // The tip shifts against the facing, so the hat trails backwards; seen from the front
            // or back it stands upright.
            cairo_line_to(cr, hx - f.fx * 4 * s, headY - k.headR - 18 * s);
            cairo_close_path(cr);
            fillOutlined(cr, st.trim);
            break;
        case 2:  // topknot
            ellipse(cr, hx, headY - k.headR - 2 * s, 4 * s, 4 * s);
            setColor(cr, st.hair);
            cairo_fill(cr);
            line(cr, hx - 5 * s, headY - k.headR - 2 * s, hx + 5 * s, headY - k.headR - 2 * s, 1.5 * s, st.trim);
            break;
        case 3:  // cap
            ellipse(cr, hx, headY - k.headR * 0.45, k.headR * 1.05, k.headR * 0.6);
            fillOutlined(cr, st.trim);
            break;
        default: break;
    }
    arm(nearLeg);
}

namespace {

void drawBeast(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f) {
    const double s = st.size;
    const double bodyY = -26 * s - p.bob;
    double fx, fy, bx, by;
    ground(f, 14 * s + p.lean, 0, fx, fy);
    ground(f, -14 * s, 0, bx, by);
    // Legs at the four corners, in pairs that step together.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            const double fwd = (i < 2 ? 11 : -11) * s;
            const double side = (i % 2 ? 5 : -5) * s;
            const bool far = (f.sy * side) < 0 || (std::abs(f.sy) < 0.2 && side < 0);
            if ((pass == 0) != far) continue;
            // Legs 0 and 3 are front left and back right, a diagonal pair; the other two move the
            // opposite way, which gives a trot.
            const double phase = (i == 0 || i == 3) ? p.stride : -p.stride;
            double hx, hy, tx, ty;
            ground(f, fwd, side, hx, hy);
            ground(f, fwd + phase * p.strideLen * 0.7 * s, side, tx, ty);
            line(cr, hx, bodyY + hy + 4 * s, tx, ty - ((phase > 0) ? p.lift : 0), 4.5 * s, shade(st.cloth, 0.75));
        }
        if (pass == 0) {
            if (st.ears) drawBeastTail(cr, st, p, bx * 1.2, bodyY + by * 1.2 - 4 * s);
            // Body along the facing.
            const double len = std::hypot(fx - bx, fy - by) / 2 + 9 * s;
            cairo_save(cr);
            cairo_translate(cr, (fx + bx) / 2, bodyY + (fy + by) / 2);
            cairo_rotate(cr, std::atan2(fy - by, fx - bx));
            ellipse(cr, 0, 0, std::max(len, 11 * s), 10 * s);
            // A cairo path is not part of the saved state, so the turned ellipse survives the
            // restore and is filled in normal coordinates.
            cairo_restore(cr);
            fillOutlined(cr, st.cloth);
        }
    }
    // Head forward and up.
    const double hx = fx * 1.25, hy = bodyY - 10 * s + fy * 1.25;
    if (st.horns) {
        line(cr, hx - 3 * s, hy - 6 * s, hx - 8 * s, hy - 20 * s, 2 * s, st.trim);
        line(cr, hx + 3 * s, hy - 6 * s, hx + 8 * s, hy - 20 * s, 2 * s, st.trim);
        line(cr, hx - 6 * s, hy - 14 * s, hx - 11 * s, hy - 15 * s, 1.6 * s, st.trim);
        line(cr, hx + 6 * s, hy - 14 * s, hx + 11 * s, hy - 15 * s, 1.6 * s, st.trim);
    }
    ellipse(cr, hx, hy, 7.5 * s, 6.5 * s);
    fillOutlined(cr, mix(st.cloth, Rgb{1, 1, 1}, 0.12));
    if (st.ears) drawBeastHead(cr, st, f, hx, hy);
    // No eyes for the three directions that face up the screen; side views, with fy near 0, keep
    // both.
    if (f.fy > -0.3) {
        ellipse(cr, hx + f.fx * 3 * s - 2.5 * s, hy - 1, 1.2 * s, 1.4 * s);
        ellipse(cr, hx + f.fx * 3 * s + 2.5 * s, hy - 1, 1.2 * s, 1.4 * s);
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.05, 1);
        cairo_fill(cr);
    }
}

void drawSlime(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f) {
    const double s = st.size;
    // Having no legs, it turns the stride into hops: highest at either end of the swing, on the
    // ground when stride, bob and cast are 0.
    const double hop = std::abs(p.stride) * p.strideLen * 0.8 + p.bob * 2 + p.cast * 6;
    // Widest at mid-stride (1.15) and narrowest at full stride (about 0.85). The height is divided
    // by the same factor, so the drawn area stays constant while the shape stretches.
    const double squash = 1 + 0.15 * std::cos(p.stride * 3.1) - 0.1 * p.hurt;
    const double rx = 17 * s * squash, ry = 15 * s / squash;
    // Centred one radius above the ground, so the underside touches the origin whatever the
    // squash, and hop alone lifts it off.
    ellipse(cr, 0, -ry - hop, rx, ry);
    fillOutlined(cr, st.cloth, 0.92);
    ellipse(cr, -rx * 0.35, -ry * 1.45 - hop, rx * 0.25, ry * 0.18);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    if (f.fy > -0.3) {
        const double ex = f.fx * 6 * s;
        for (int e = -1; e <= 1; e += 2) {
            ellipse(cr, ex + e * 5 * s, -ry - hop - 2 * s, 2 * s, 2.6 * s);
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 1);
            cairo_fill(cr);
        }
    }
}

void drawBat(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f, int frameSeed) {
    const double s = st.size;
    // An odd seed lowers the bat by 2 px, a small flutter on top of the bob. drawBody derives the
    // seed from the bob, so the same pose draws the same picture.
    const double y = -40 * s - p.bob * 2 + (frameSeed % 2) * 2;
    // States that leave flap at 0, such as INJURY or DIE, get half-raised wings instead of flat
    // ones. Positive beats lift the tips: 18 px above the body at 1, 10 px below it at -1, for
    // size 1.
    const double beat = p.flap != 0 ? p.flap : 0.5;
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, side * 26 * s, y - 14 * s * beat - 4 * s);
        cairo_line_to(cr, side * 20 * s, y + 4 * s);
        cairo_line_to(cr, side * 10 * s, y + 2 * s);
        cairo_close_path(cr);
        fillOutlined(cr, shade(st.cloth, 0.8));
    }
    ellipse(cr, 0, y, 8 * s, 9 * s);
    fillOutlined(cr, st.cloth);
    if (f.fy > -0.3)
        for (int e = -1; e <= 1; e += 2) {
            ellipse(cr, f.fx * 3 * s + e * 3 * s, y - 2 * s, 1.5 * s, 1.5 * s);
            cairo_set_source_rgba(cr, 1, 0.85, 0.2, 1);
            cairo_fill(cr);
        }
}

}  // namespace

// An escort cart: a chest on two wheels with a pole, turned to its facing; the trim is its banner.
void drawCart(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f) {
    const double s = st.size;
    // Spoke angle in radians. It follows the stride, so the wheels rock back and forth with the
    // cycle: a walk stays within 9 * 0.15 = 1.35 either way.
    const double roll = p.stride * p.strideLen * 0.15;
    // The vertical part is half the horizontal one, flattening the ground as seen from above at a
    // slant. The chest keeps the same front view; wheels and pole alone show the direction.
    const double bx = f.sx * 22 * s, by = f.sy * 11 * s;  // half the axle on the ground
    for (int side = -1; side <= 1; side += 2) {
        const double wx = side * bx, wy = side * by - 10 * s;
        ellipse(cr, wx, wy, 10 * s, 10 * s);
        fillOutlined(cr, rgb(0x5A3A1E));
        line(cr, wx - 7 * s * std::cos(roll), wy - 7 * s * std::sin(roll), wx + 7 * s * std::cos(roll),
             wy + 7 * s * std::sin(roll), 2, rgb(0x2A1A0E));
    }
    const double top = -44 * s - p.bob;
    cairo_rectangle(cr, -24 * s, top, 48 * s, 26 * s);
    fillOutlined(cr, st.cloth);
    cairo_rectangle(cr, -24 * s, top, 48 * s, 6 * s);
    fillOutlined(cr, st.trim);
    // The pole starts at the chest and reaches 30 px sideways when facing left or right, at size
    // 1. Facing the viewer it drops, facing away it rises.
    line(cr, 0, top + 13 * s, f.fx * 30 * s, top + 20 * s + f.fy * 15 * s, 3, rgb(0x6E4A26));
    line(cr, 14 * s, top, 14 * s, top - 24 * s, 2, rgb(0x3A2A1A));
    cairo_new_path(cr);
    cairo_move_to(cr, 14 * s, top - 24 * s);
    cairo_line_to(cr, 30 * s, top - 18 * s);
    cairo_line_to(cr, 14 * s, top - 12 * s);
    cairo_close_path(cr);
    fillOutlined(cr, st.trim);
}

// Paints ground shadow, figure, hurt flash and casting glow in that order. The direction is
// resolved here once and handed to the painter for the style's kind.
void drawBody(cairo_t* cr, const BodyStyle& st, const Pose& p, int dir) {
    const Facing f = facingOf(dir);
    const Skeleton k = skeletonOf(st, p, f);
    // Drawn before the rotation so that it stays flat on the ground, and widened by up to 40% as
    // the body comes to lie on it.
    shadow(cr, (st.kind == Kind::Beast || st.kind == Kind::Fiend ? 20 : 15) * st.size * (1 + 0.4 * p.fall));
    cairo_save(cr);
    cairo_rotate(cr, k.rot);
    // This shift runs along the already turned axis, from head to feet. For a nearly flat body it
    // is therefore mostly sideways.
    if (p.fall > 0) cairo_translate(cr, 0, 6 * p.fall);
    auto figure = [&] {
        switch (st.kind) {
            case Kind::Human: drawHuman(cr, st, p, f, k); break;
            case Kind::Beast: drawBeast(cr, st, p, f); break;
            case Kind::Slime: drawSlime(cr, st, p, f); break;
            case Kind::Bat: drawBat(cr, st, p, f, int(p.bob * 10)); break;
            case Kind::Cart: drawCart(cr, st, p, f); break;
            case Kind::Bird: drawBird(cr, st, p, f); break;
            case Kind::Fiend: drawFiend(cr, st, p, f, k); break;
        }
    };
    // The figure is built of overlapping shapes, so it is painted opaque into a group first and
    // faded as one picture. Fading each shape separately would let hidden limbs show through.
    cairo_push_group(cr);
    figure();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 1 - 0.25 * p.fall);
    if (p.hurt > 0) {
        // A red flash over the figure's own pixels.
        cairo_push_group(cr);
        figure();
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source_rgba(cr, 1, 0.15, 0.1, 0.45 * p.hurt);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    // Other kinds also get a skeleton, but their painters do not use its hands, so a glow there
    // would float free of the body.
    if (p.cast > 0 && (st.kind == Kind::Human || st.kind == Kind::Fiend)) {
        const double gx = (k.handX[0] + k.handX[1]) / 2, gy = std::min(k.handY[0], k.handY[1]) - 4;
        glow(cr, gx, gy, 14 * p.cast + 2,
             {{0, {1, 1, 0.85}, 0.95 * p.cast}, {0.5, {0.5, 0.8, 1}, 0.6 * p.cast}, {1, {0.3, 0.5, 1}, 0}});
    }
    cairo_restore(cr);
}

void drawWeapon(cairo_t* cr, int look, const Pose& p, int dir) {
    const Facing f = facingOf(dir);
    BodyStyle st;
    // Uses a default BodyStyle, so a weapon picture depends on look, pose and direction but not on
    // the wearer's size or build.
    const Skeleton k = skeletonOf(st, p, f);
    const double hx = k.handX[1], hy = k.handY[1];
    // The weapon points along the forearm.
    double ax = hx - k.shoulderX[1], ay = hy - k.shoulderSY[1];
    double len = std::hypot(ax, ay);
    // When the forearm is seen nearly end-on its direction is unreliable and dividing by its
    // length could blow up, so the weapon points straight down.
    if (len < 1) ax = 0, ay = 1, len = 1;
    ax /= len;
    ay /= len;
    // The last three digits modulo 3 choose the shape: 1000 is a slim blade, 1001 a staff, 1002 a
    // broad blade. The full number tints the metal, so equal shapes still differ.
    const int kind = (look % 1000) % 3;
    const Rgb metal = mix(rgb(0xC8CCD4), hueOf(uint32_t(look), 0.5, 0.9), 0.25);
    cairo_save(cr);
    // The same turn and shift as in drawBody, needed to keep the weapon in the hand of a falling
    // figure. Change both places together.
    cairo_rotate(cr, k.rot);
    if (p.fall > 0) cairo_translate(cr, 0, 6 * p.fall);
    const double reach = kind == 1 ? 34 : 28;
    const double ex = hx + ax * reach, ey = hy + ay * reach;
    if (kind == 1) {
        // Staff with an orb.
        line(cr, hx - ax * 10, hy - ay * 10, ex, ey, 3, rgb(0x7A5230));
        ellipse(cr, ex, ey, 4.5, 4.5);
        fillOutlined(cr, hueOf(uint32_t(look) + 7, 0.6, 0.95));
    } else {
        line(cr, hx, hy, ex, ey, kind == 2 ? 5 : 3.2, metal);
        line(cr, hx + ax * 3, hy + ay * 3, ex - ax * 3, ey - ay * 3, 1, Rgb{1, 1, 1}, 0.7);
        // Guard across the blade.
        line(cr, hx + ay * 5, hy - ax * 5, hx - ay * 5, hy + ax * 5, 2.5, rgb(0xB08A3C));
    }
    // Matches the downswing angles from poseOf. The raised arm at -2.4 or less and the no-attack
    // value of -9 both fall outside it.
    if (p.strike > -0.9 && p.strike < 0.6) {
        // The swing's trail.
        cairo_set_line_width(cr, 5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_arc(cr, k.shoulderX[1], k.shoulderSY[1], reach + 16, -kPi * 0.9, -kPi * 0.2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void drawWing(cairo_t* cr, int look, const Pose& p, int dir) {
    const Facing f = facingOf(dir);
    BodyStyle st;
    const Skeleton k = skeletonOf(st, p, f);
    const Rgb c = hueOf(uint32_t(look) * 13, 0.4, 0.95);
    // The last digit of look sets the size, from 20 to 33.5 px per wing, while the colour comes
    // from the whole number.
    const double span = 20 + (look % 10) * 1.5;
    const double beat = p.flap;
    cairo_save(cr);
    cairo_rotate(cr, k.rot);
    for (int side = -1; side <= 1; side += 2) {
        // The spread shrinks when seen from the side.
        const double spread = span * std::max(0.45, std::abs(f.sx));
        // A positive beat raises the tips: they sit 18 px above the root at rest, 26 at full
        // upbeat and 10 at full downbeat.
        double tipX = k.backX + side * spread * (f.sx >= 0 ? 1 : -1), tipY = k.backY - 18 - 8 * beat;
        cairo_new_path(cr);
        cairo_move_to(cr, k.backX, k.backY);
        cairo_curve_to(cr, k.backX + side * spread * 0.3, k.backY - 22 - 6 * beat, tipX, tipY - 6, tipX, tipY);
        cairo_curve_to(cr, tipX - side * 4, tipY + 16, k.backX + side * spread * 0.5, k.backY + 14, k.backX, k.backY + 10);
        cairo_close_path(cr);
        fillGradient(cr, k.backX, k.backY, tipX, tipY, {{0, c, 0.95}, {1, {1, 1, 1}, 0.7}}, 0, true);
        cairo_set_line_width(cr, 1.2);
        setColor(cr, shade(c, 0.6), 0.9);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Only Rise, Glow, Sparkle and Pillar scale with the cell size in w and h; the other kinds use
// fixed pixel sizes. st.frames must not be 0.
void drawEffect(cairo_t* cr, const EffectStyle& st, int frame) {
    // Unlike in poseOf, the last frame stops short of 1: with 8 frames it is 0.875. Frame 0 then
    // follows as the next step, without showing the same picture twice.
    const double t = double(frame) / st.frames;  // 0..1 over the loop
    const Rgb c = st.color;
    switch (st.kind) {
        case EffectKind::Ring: {
            const double pulse = 1 + 0.08 * std::sin(2 * kPi * t);
            cairo_set_line_width(cr, 3);
            ellipse(cr, 0, 0, 26 * pulse, 11 * pulse);
            setColor(cr, c, 0.9);
            cairo_stroke(cr);
            for (int i = 0; i < 4; ++i) {
                // The four beads start a quarter turn apart and go round once per loop.
                double a = 2 * kPi * (t + i / 4.0);
                ellipse(cr, std::cos(a) * 26 * pulse, std::sin(a) * 11 * pulse, 3, 2);
                setColor(cr, mix(c, Rgb{1, 1, 1}, 0.6));
                cairo_fill(cr);
            }
            break;
        }
        case EffectKind::Rise: {
            // A column of light with sparks rising from the feet.
            cairo_rectangle(cr, -16 - 6 * t, -st.h * 0.8, 32 + 12 * t, st.h * 0.8);
            fillGradient(cr, 0, 0, 0, -st.h * 0.8, {{0, c, 0.7 * (1 - t * 0.5)}, {1, {1, 1, 1}, 0}});
            for (int i = 0; i < 8; ++i) {
                // Each spark climbs exactly one column height per loop and wraps, so its height
                // has no jump between loops. The offset of 11 px per spark spreads them out.
                double y = -std::fmod(t * st.h * 0.8 + i * 11, st.h * 0.8);
                double x = std::sin(i * 2.3 + t * 6) * 18;
                ellipse(cr, x, y, 2.5, 2.5);
                // y is negative, so sparks fade on the way up, from full at the feet to about 0.2
                // at the top.
                setColor(cr, mix(c, Rgb{1, 1, 1}, 0.5), 1 + y / st.h);
                cairo_fill(cr);
            }
            cairo_set_line_width(cr, 2.5);
            ellipse(cr, 0, 0, 22 + 10 * t, 9 + 4 * t);
            setColor(cr, c, 1 - t);
            cairo_stroke(cr);
            break;
        }
        case EffectKind::Smoke:
            for (int i = 0; i < 5; ++i) {
                // 1.26 rad is about a fifth of a turn, which spaces the five puffs evenly. They
                // drift apart, rise and fade toward nothing by the end of the loop.
                double a = i * 1.26;
                double r = 6 + 20 * t;
                ellipse(cr, std::cos(a) * r, -10 - 16 * t + std::sin(a) * r * 0.5, 9 + 6 * t, 7 + 5 * t);
                setColor(cr, c, 0.55 * (1 - t));
                cairo_fill(cr);
            }
            break;
        case EffectKind::Mark: {
            const double bob = 3 * std::sin(2 * kPi * t);
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, 30);
            // One byte and a terminator. Cairo reads text as UTF-8, so the mark has to be an ASCII
            // character.
            const char text[2] = {st.mark, 0};
            cairo_text_extents_t e;
            cairo_text_extents(cr, text, &e);
            // Centres the inked shape instead of the advance width; subtracting x_bearing removes
            // the gap to the left of the glyph.
            cairo_move_to(cr, -e.width / 2 - e.x_bearing, bob + e.height / 2);
            cairo_text_path(cr, text);
            setColor(cr, c);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.6);
            cairo_set_source_rgba(cr, 0.35, 0.2, 0, 1);
            cairo_stroke(cr);
            break;
        }
        case EffectKind::Glow: {
            const double a = 0.45 + 0.35 * std::sin(2 * kPi * t);
            const double half = std::min(st.w, st.h) / 2 - 6;
            // Wide and faint first, then narrow and strong: widths 9, 6, 3 with a third, half and
            // all of the alpha. Stacked, they look like a soft edge around a bright core.
            for (int i = 3; i >= 1; --i) {
                cairo_set_line_width(cr, i * 3.0);
                cairo_rectangle(cr, -half, -half, half * 2, half * 2);
                setColor(cr, c, a / i);
                cairo_stroke(cr);
            }
            // The distance walked along the square, whose perimeter is 8 * half. A 96 px cell has
            // half = 42, so at t = 0.25 p is 84 and the spark is at the top right corner, going
            // clockwise.
            double p = 8 * half * t;
            double x, y;
            if (p < 2 * half) x = -half + p, y = -half;
            else if (p < 4 * half) x = half, y = -half + (p - 2 * half);
            else if (p < 6 * half) x = half - (p - 4 * half), y = half;
            else x = -half, y = half - (p - 6 * half);
            ellipse(cr, x, y, 4, 4);
            setColor(cr, mix(c, Rgb{1, 1, 1}, 0.7), 0.9);
            cairo_fill(cr);
            break;
        }
        case EffectKind::Sparkle:
            for (int i = 0; i < 6; ++i) {
                // Each sparkle runs a sixth of a loop apart from the next. Its size follows a half
                // sine that is 0 at both ends, which hides the jump from the rim back to the
                // centre.
                double ph = std::fmod(t + i / 6.0, 1.0);
                double a = i * 2.1;
                double r = std::min(st.w, st.h) * 0.38 * ph;
                double x = std::cos(a) * r, y = std::sin(a) * r;
                double sz = 5 * std::sin(kPi * ph);
                line(cr, x - sz, y, x + sz, y, 1.8, mix(c, Rgb{1, 1, 1}, 0.5), 0.9);
                line(cr, x, y - sz, x, y + sz, 1.8, mix(c, Rgb{1, 1, 1}, 0.5), 0.9);
            }
            ellipse(cr, 0, 0, 10 + 3 * std::sin(2 * kPi * t), 10 + 3 * std::sin(2 * kPi * t));
            setColor(cr, c, 0.35);
            cairo_fill(cr);
            break;
        case EffectKind::Pillar: {
            const double a = 0.5 + 0.2 * std::sin(2 * kPi * t);
            cairo_rectangle(cr, -9, -st.h * 0.9, 18, st.h * 0.9);
            fillGradient(cr, 0, 0, 0, -st.h * 0.9, {{0, c, a}, {1, c, 0}});
            break;
        }
        case EffectKind::Slash: {
            const double sweep = kPi * 1.2;
            // The leading edge travels 216 degrees clockwise over the loop, with each arc trailing
            // 0.9 rad behind it. Outer arcs are thinner and whiter.
            const double a0 = -kPi * 0.85 + sweep * t;
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int i = 0; i < 3; ++i) {
                cairo_set_line_width(cr, 7 - i * 2);
                cairo_arc(cr, 0, -20, 26 + i * 5, a0 - 0.9, a0);
                setColor(cr, mix(c, Rgb{1, 1, 1}, i * 0.35), 0.85 * (1 - t * 0.6));
                cairo_stroke(cr);
            }
            break;
        }
        case EffectKind::Blast: {
            const double r = 6 + 30 * t;
            glow(cr, 0, -14, r, {{0, {1, 1, 0.9}, 1 - t}, {0.45, c, 0.85 * (1 - t * 0.7)}, {1, c, 0}});
            for (int i = 0; i < 8; ++i) {
                // Eight rays an eighth of a turn apart, turning slowly as they move out with the
                // fireball's radius and fade with it.
                double a = i * kPi / 4 + t;
                line(cr, std::cos(a) * r * 0.6, -14 + std::sin(a) * r * 0.6, std::cos(a) * r * 1.1,
                     -14 + std::sin(a) * r * 1.1, 2, mix(c, Rgb{1, 1, 1}, 0.4), 1 - t);
            }
            break;
        }
        case EffectKind::Rune: {
            cairo_save(cr);
            // Squashes the circle and star into an ellipse lying on the ground. The restore must
            // come before the light column, or that would be squashed as well.
            cairo_scale(cr, 1, 0.45);
            cairo_set_line_width(cr, 3);
            cairo_arc(cr, 0, 0, 30, 0, 2 * kPi);
            setColor(cr, c, 0.9);
            cairo_stroke(cr);
            for (int i = 0; i < 6; ++i) {
                // 2.09 rad is a third of a turn, so each line joins points two corners apart and
                // the six form a star of two triangles. The loop turns it by 120 degrees, which
                // maps the star onto itself and hides the seam.
                double a = i * kPi / 3 + t * 2 * kPi / 3;
                line(cr, std::cos(a) * 30, std::sin(a) * 30, std::cos(a + 2.09) * 30, std::sin(a + 2.09) * 30, 1.8, c, 0.8);
            }
            cairo_restore(cr);
            cairo_rectangle(cr, -24, -50, 48, 50);
            fillGradient(cr, 0, 0, 0, -50, {{0, c, 0.5 * std::sin(kPi * t)}, {1, c, 0}});
            break;
        }
        case EffectKind::Hit:
            for (int i = 0; i < 6; ++i) {
                double a = i * kPi / 3 + 0.4;
                // The outer end moves faster than the inner one, so the sparks lengthen from 6 to
                // nearly 14 px while they thin and fade.
                double r0 = 4 + 10 * t, r1 = 10 + 18 * t;
                line(cr, std::cos(a) * r0, -24 + std::sin(a) * r0, std::cos(a) * r1, -24 + std::sin(a) * r1, 3 - 2 * t,
                     mix(c, Rgb{1, 1, 1}, 0.5), 1 - t * 0.8);
            }
            ellipse(cr, 0, -24, 6 * (1 - t) + 1, 6 * (1 - t) + 1);
            cairo_set_source_rgba(cr, 1, 1, 0.9, 1 - t);
            cairo_fill(cr);
            break;
        case EffectKind::Steps:
            // Chevrons marching right: walking on its own.
            for (int i = 0; i < 3; ++i) {
                double x = -20 + i * 16 + 8 * t;
                // Each chevron brightens from 0.35 toward 1 and drops back, a third of a loop
                // apart from its neighbour.
                double a = 0.35 + 0.65 * (std::fmod(i / 3.0 + t, 1.0));
                cairo_new_path(cr);
                cairo_move_to(cr, x - 5, -10);
                cairo_line_to(cr, x + 5, 0);
                cairo_line_to(cr, x - 5, 10);
                cairo_set_line_width(cr, 4);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                setColor(cr, c, a);
                cairo_stroke(cr);
            }
            break;
        case EffectKind::Swords: {
            // Two blades crossing and parting: fighting on its own.
            const double a = 0.5 + 0.25 * std::sin(2 * kPi * t);
            for (int side = -1; side <= 1; side += 2) {
                double ang = side * a;
                line(cr, -side * 14 * std::cos(ang), 14, side * 14 * std::cos(ang) * 0.2 + std::sin(ang) * 16, -16, 4, c);
            }
            break;
        }
    }
}

}  // namespace animgen
