#pragma once
// Small value types of the UI model: rectangles, paddings, alignments and axes.

#include <string>

#include "platform/core/math.h"

namespace vistel {

class FieldVisitor;

enum class Axis { Horizontal = 0, Vertical = 1 };

// An axis-aligned rectangle: (x, y) is its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Edges included.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // The common part; zero size (at the clamped corner) when they do not overlap.
    Rect Intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
    // "(x:0.00, y:0.00, width:100.00, height:100.00)"
    std::string ToString() const;
    void Fields(FieldVisitor& v);
};

// Padding inside a layout group, in canvas units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
    void Fields(FieldVisitor& v);
};

// Where content sits inside a rectangle; the numbering is row by row from the top.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// 0 = left/upper, 0.5 = centre, 1 = right/lower, along the axis.
float AlignmentOnAxis(TextAnchor a, Axis axis);

inline float& At(Vec2& v, Axis a) { return a == Axis::Horizontal ? v.x : v.y; }
inline float At(const Vec2& v, Axis a) { return a == Axis::Horizontal ? v.x : v.y; }

}  // namespace vistel
