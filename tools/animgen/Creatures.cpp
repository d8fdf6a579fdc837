// The figures that are neither people nor plain beasts: the bird, the fiend, and a wolf's tail,
// ears and snout on the beast's frame.
#include "DrawKit.h"

namespace animgen {

// Paints from back to front: legs, tail, body, wing, then head, each covering what was drawn
// before it. Positions are relative to the origin on the ground, negative y is up, and lengths are
// scaled by st.size.
void drawBird(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f) {
    const double s = st.size;
    // Pecks forward on an attack, hops on a walk.
    const double hop = std::abs(p.stride) * p.lift * 0.6 + p.bob;
    // The reach of the peck grows with strike: -0.6 or less gives 0, and 0.4 gives 5 * s.
    const double peck = p.strike > -5 ? std::max(0.0, p.strike + 0.6) * 5 * s : 0;
    // The hop raises the body and the tops of the legs, but not the feet, so the legs stretch as
    // the bird rises.
    const double bodyY = -17 * s - hop;
    double fx, fy, bx, by;
    // One step forward as seen on the screen. The tail uses its opposite, and the head, beak and
    // toes follow it.
    ground(f, 1, 0, fx, fy);
    bx = -fx, by = -fy;
    // Thin legs with three toes, stepping in turn.
    for (int i = 0; i < 2; ++i) {
        const double side = (i == 0 ? -3.5 : 3.5) * s;
        const double swing = (i == 0 ? p.stride : -p.stride) * p.strideLen * 0.5 * s;
        double hx, hy, tx, ty;
        ground(f, 0, side, hx, hy);
        ground(f, swing, side, tx, ty);
        // Lifts one foot at a time: the first while stride is above 0, otherwise the second. At
        // stride 0 the second counts as lifted, so both feet stand level only if lift is 0.
        const double footY = ty - ((i == 0) == (p.stride > 0) ? p.lift * 0.7 : 0);
        line(cr, hx, bodyY + hy + 7 * s, tx, footY, 2 * s, rgb(0xE0A030));
        for (int toe = -1; toe <= 1; ++toe)
            line(cr, tx, footY, tx + fx * 4 * s + toe * 2.5 * s, footY + fy * 2 * s, 1.4 * s, rgb(0xE0A030));
    }
    // Tail feathers fanned up behind the body.
    const double tailX = bx * 11 * s, tailY = bodyY + by * 11 * s - 2 * s;
    // The middle feather rises 14 * s and the outer two 11 * s, leaning 4 * s to either side.
    for (int k = -1; k <= 1; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, tailX - 3 * s, tailY + 3 * s);
        cairo_line_to(cr, tailX + bx * 6 * s + k * 4 * s, tailY - 14 * s + std::abs(k) * 3 * s);
        cairo_line_to(cr, tailX + 3 * s, tailY + 3 * s);
        cairo_close_path(cr);
        fillOutlined(cr, k == 0 ? st.trim : shade(st.trim, 0.8));
    }
    // A round body, longer along the facing.
    const double along = std::abs(fx) * 13 + std::abs(fy) * 10;
    // Seen from the side (fx 1, fy 0) the half width is 13 * s. The floor of 10 * s keeps the body
    // at least round when fy is foreshortened.
    ellipse(cr, 0, bodyY, std::max(along, 10.0) * s, 10 * s);
    fillOutlined(cr, st.cloth);
    // The near wing: folded, raised on a beat.
    const double lift = std::max(0.0, p.flap) * 7 * s + p.cast * 6 * s;
    cairo_save(cr);
    // When the bird faces nearly towards or away from the viewer, the wing is moved 6 * s aside so
    // that it does not sit in the middle of the body.
    cairo_translate(cr, -fx * 2 * s + (std::abs(fx) < 0.3 ? 6 * s : 0), bodyY - 1 * s);
    // Dividing by s makes the angle independent of size: a lift of 7 * s gives 0.3 + 0.5 = 0.8
    // radians, turned to the side of fx.
    cairo_rotate(cr, -fx * (0.3 + lift / (14 * s)));
    ellipse(cr, 0, -lift * 0.5, 8 * s, 5.5 * s);
    // Restored before filling. Cairo does not keep the path in the saved state, so the tilted
    // ellipse stays while the outline is drawn without the rotation.
    cairo_restore(cr);
    fillOutlined(cr, shade(st.cloth, 0.88));
    // Head up at the front, with comb, wattle, beak and eye.
    const double hx = fx * (9 * s + peck), hy = bodyY - 12 * s + fy * 8 * s + peck * 0.6;
    line(cr, fx * 5 * s, bodyY - 5 * s, hx, hy + 3 * s, 6 * s, st.cloth);
    const Rgb red = rgb(0xD8302A);
    for (int k = 0; k < 3; ++k) {
        ellipse(cr, hx + (k - 1) * 2.2 * s - fx * 1 * s, hy - 5.5 * s - (k == 1 ? 1 : 0) * s, 1.9 * s, 2.4 * s);
        setColor(cr, red);
        cairo_fill(cr);
    }
    ellipse(cr, hx, hy, 5.5 * s, 5.5 * s);
    fillOutlined(cr, st.cloth);
    ellipse(cr, hx + fx * 4 * s, hy + 4 * s, 1.8 * s, 2.6 * s);
    setColor(cr, red);
    cairo_fill(cr);
    cairo_new_path(cr);
    const double tipX = hx + fx * 9 * s, tipY = hy + 1 * s + fy * 3 * s;
    // The beak's base lies 4 * s from the centre, inside the head's radius of 5.5 * s, so no gap
    // shows between them.
    cairo_move_to(cr, hx + fx * 4 * s, hy - 2 * s);
    cairo_line_to(cr, tipX, tipY);
    cairo_line_to(cr, hx + fx * 4 * s, hy + 2 * s);
    cairo_close_path(cr);
    fillOutlined(cr, rgb(0xF0B030));
    // No eye when the bird looks away from the viewer.
    if (f.fy > -0.3) {
        ellipse(cr, hx + fx * 2 * s, hy - 1 * s, 1.1 * s, 1.1 * s);
        cairo_set_source_rgba(cr, 0.05, 0.05, 0.05, 1);
        cairo_fill(cr);
    }
}

// The tail runs on from the rump, away from the body's middle, by scaling rumpX: with -10 and no
// wag the curve passes through controls at -15 and -19 and ends at -21. With rumpX 0 it hangs
// straight down. The wag moves everything but the root.
void drawBeastTail(cairo_t* cr, const BodyStyle& st, const Pose& p, double rumpX, double rumpY) {
    const double s = st.size;
    const double wag = p.stride * 4 * s + p.flap * 2 * s;
    cairo_new_path(cr);
    cairo_move_to(cr, rumpX, rumpY);
    cairo_curve_to(cr, rumpX * 1.5 + wag, rumpY - 4 * s, rumpX * 1.9 + wag, rumpY + 4 * s, rumpX * 2.1 + wag,
                   rumpY + 10 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 6 * s);
    setColor(cr, shade(st.cloth, 0.55));
    // Keeps the path for the second stroke. The lighter 4 * s line over the darker 6 * s one
    // leaves an edge of 1 * s on each side.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 4 * s);
    setColor(cr, shade(st.cloth, 0.9));
    cairo_stroke(cr);
}

void drawBeastHead(cairo_t* cr, const BodyStyle& st, const Facing& f, double hx, double hy) {
    const double s = st.size;
    double fx, fy;
    ground(f, 1, 0, fx, fy);
    // Two pointed ears.
    for (int e = -1; e <= 1; e += 2) {
        // The ears stand 3.5 * s to each side and shift 2 * s back, against the facing.
        const double ex = hx + e * 3.5 * s - fx * 2 * s;
        cairo_new_path(cr);
        cairo_move_to(cr, ex - 2.5 * s, hy - 4 * s);
        cairo_line_to(cr, ex + e * 0.5 * s, hy - 13 * s);
        cairo_line_to(cr, ex + 2.5 * s, hy - 4 * s);
        cairo_close_path(cr);
        fillOutlined(cr, shade(st.cloth, 0.8));
    }
    // A long snout with a dark nose and bared teeth.
    const double nx = hx + fx * 9 * s, ny = hy + 2 * s + fy * 5 * s;
    // Centred halfway to the nose. The half width grows from 4 * s head-on to 8 * s in profile,
    // where it reaches past the nose at 9 * s.
    ellipse(cr, (hx + nx) / 2, (hy + ny) / 2 + 1 * s, 4 * s + std::abs(fx) * 4 * s, 3.5 * s);
    fillOutlined(cr, mix(st.cloth, Rgb{1, 1, 1}, 0.3));
    ellipse(cr, nx, ny, 1.8 * s, 1.5 * s);
    cairo_set_source_rgba(cr, 0.08, 0.06, 0.06, 1);
    cairo_fill(cr);
    // The fixed 1.5 * s at both ends keeps the teeth 3 * s wide head-on, where fx adds no length.
    line(cr, nx - fx * 4 * s - 1.5 * s, ny + 2.5 * s, nx - fx * 1 * s + 1.5 * s, ny + 2.5 * s, 1.1 * s, rgb(0xF4F0E0));
}

// A giant in a human frame: bat wings behind, curled horns and burning eyes on the head, spikes
// on the shoulders.
void drawFiend(cairo_t* cr, const BodyStyle& st, const Pose& p, const Facing& f, const Skeleton& k) {
    const double s = st.size;
    // Maps flap from -1..1 to 0.4..1, so the wings never close fully. Only the upper tip follows
    // it, from 14.8 * s to 28 * s above the root.
    const double beat = 0.4 + 0.6 * (p.flap + 1) / 2;
    for (int side = -1; side <= 1; side += 2) {
        const double rx = k.backX, ry = k.backY - 4 * s;
        cairo_new_path(cr);
        cairo_move_to(cr, rx, ry);
        cairo_line_to(cr, rx + side * 34 * s, ry - 22 * s * beat - 6 * s);
        cairo_line_to(cr, rx + side * 40 * s, ry - 2 * s);
        cairo_line_to(cr, rx + side * 30 * s, ry + 4 * s);
        cairo_line_to(cr, rx + side * 22 * s, ry + 14 * s);
        cairo_line_to(cr, rx + side * 12 * s, ry + 10 * s);
        cairo_close_path(cr);
        fillOutlined(cr, shade(st.trim, 0.75));
        for (double t : {0.45, 0.75})
            line(cr, rx, ry, rx + side * 40 * s * t + side * 4 * s, ry - 2 * s + 16 * s * t, 1.2 * s,
                 shade(st.trim, 0.45));
    }
    // Drawn after the wings, so they stay behind the body, and before the horns, spikes and eyes,
    // which lie on top of it.
    drawHuman(cr, st, p, f, k);
    const double hx = (k.shoulderX[0] + k.shoulderX[1]) / 2, hy = k.headY;
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, hx + side * k.headR * 0.5, hy - k.headR * 0.6);
        // The horn's points are multiples of headR, so it grows with the head. Side mirrors it.
        cairo_curve_to(cr, hx + side * k.headR * 1.4, hy - k.headR * 1.6, hx + side * k.headR * 1.9,
                       hy - k.headR * 1.2, hx + side * k.headR * 2.0, hy - k.headR * 2.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 3.2 * s);
        setColor(cr, rgb(0xE8DCC0));
        cairo_stroke(cr);
        // Shoulder spikes.
        const double sx = k.shoulderX[side < 0 ? 0 : 1], sy = k.shoulderSY[side < 0 ? 0 : 1];
        cairo_new_path(cr);
        cairo_move_to(cr, sx - 3 * s, sy);
        cairo_line_to(cr, sx + side * 3 * s, sy - 9 * s);
        cairo_line_to(cr, sx + 3 * s, sy);
        cairo_close_path(cr);
        fillOutlined(cr, rgb(0xC8C0B0));
    }
    // The eyes show unless the fiend looks away. Their spacing narrows as it turns, from 6.4 * s
    // at sx 1 to no less than 2.56 * s, so the two glows stay apart.
    if (f.fy > -0.2)
        for (int e = -1; e <= 1; e += 2)
            glow(cr, hx + f.fx * 4 * s + e * 3.2 * s * std::max(0.4, std::abs(f.sx)), hy + 1, 2.6 * s,
                 {{0, {1, 0.95, 0.5}, 1}, {0.6, {1, 0.3, 0.1}, 0.9}, {1, {1, 0.1, 0}, 0}});
}

}  // namespace animgen
