// Plain value types of the engine layer: points, sizes, rectangles, colours and 2D transforms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pf {

// Equality compares the floats exactly, so two points that should match but were reached by
// different arithmetic can differ by rounding and compare unequal.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
    // The squares are summed in float before the root: (3, 4) gives 9 + 16 = 25 and so 5.
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

// Whole-number sizes and points, for what is counted rather than measured: tiles of a map, pixels
// of a picture.
struct IntSize {
    // Zero by default, so an unset size is 0 x 0 and covers nothing.
    int width = 0;
    int height = 0;

    constexpr IntSize() = default;
    constexpr IntSize(int w, int h) : width(w), height(h) {}
    constexpr bool operator==(const IntSize& o) const = default;
};

struct IntPoint {
    int x = 0;
    int y = 0;

    constexpr IntPoint() = default;
    constexpr IntPoint(int x_, int y_) : x(x_), y(y_) {}
    constexpr bool operator==(const IntPoint& o) const = default;
};

// The origin is the corner with the smallest x and y, which holds as long as width and height are
// not negative. With a negative width maxX() falls below minX(), and contains() is then false for
// any point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    // Edges count as inside, so a tap on the border of a button still hits it.
    constexpr bool contains(const Vec2& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Tests for a gap on either axis and negates it. The comparisons are strict, so rectangles
    // that merely touch still intersect: one spanning x 0 to 10 and one starting at x 10 give 10 <
    // 10, which is no gap.
    constexpr bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    // Drops the alpha; the constructor from a Color3B and an alpha puts it back.
    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Column-major 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    // The defaults are the identity matrix, which is why identity() can return an empty
    // initialiser.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    // With a = d = 2, b = c = 0 and tx = 5, the point (3, 4) goes to (11, 8).
    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o): apply o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // The offset of o passes through this matrix before this offset is added. Scaling by 2
        // after a move of 5 along x therefore moves by 10, while the opposite order would move by
        // 5.
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        float det = a * d - b * c;
        // A zero determinant means the transform flattens the plane to a line or a point, so there
        // is no inverse and the divisions below would be by zero. The caller gets the identity
        // instead.
        if (det == 0) return identity();
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is undone through the inverted matrix. For scale 2 and tx = 10, ia is 0.5 and
        // the new tx is -5, so 20 goes back to 0.5 * 20 - 5 = 5.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

// The upright box around a rectangle carried through a transform.
inline Rect transformedBounds(const Affine& t, const Rect& r) {
    // Under rotation or mirroring any corner can become an extreme, so four are needed. A quarter
    // turn (a = 0, b = 1, c = -1, d = 0) takes a 4 x 2 box at the origin to x -2 to 0 and y 0 to
    // 4.
    const Vec2 corners[] = {t.apply(r.origin), t.apply({r.maxX(), r.minY()}), t.apply({r.minX(), r.maxY()}),
                            t.apply({r.maxX(), r.maxY()})};
    // Starts from a real corner, not from zero, so a box away from the origin is not stretched to
    // reach it.
    Vec2 low = corners[0], high = corners[0];
    for (const Vec2& c : corners) {
        low = {std::min(low.x, c.x), std::min(low.y, c.y)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y)};
    }
    return {low, Size(high.x - low.x, high.y - low.y)};
}

}  // namespace pf
