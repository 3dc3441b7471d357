#pragma once
// A tiny software canvas for the demo's pictures: gradients and anti-aliased shapes,
// written out as PNG (libpng) or JPEG (libjpeg-turbo). Same input, same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace vistel::demo {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// Colour from 0xRRGGBB.
Rgba Hex(uint32_t rgb, float alpha = 1);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});
    int width() const { return m_w; }
    int height() const { return m_h; }

    // Top-to-bottom blend from `top` to `bottom`, replacing what is there.
    void VerticalGradient(Rgba top, Rgba bottom);
    // A radial glow added over the picture, fading out at `radius`.
    void Glow(float cx, float cy, float radius, Rgba color);
    void Disc(float cx, float cy, float radius, Rgba color);
    void Ring(float cx, float cy, float radius, float thickness, Rgba color);
    // A part of a ring with round ends, from angle a0 to a1 (radians, a0 < a1; 0 points
    // along +x, positive angles turn towards +y, which is down the picture).
    void Arc(float cx, float cy, float radius, float thickness, float a0, float a1, Rgba color);
    void RoundedRect(float x0, float y0, float x1, float y1, float corner, Rgba color);
    // A filled convex quadrilateral, corners in order.
    void Quad(const float (&xy)[8], Rgba color);
    // A thick line with round ends.
    void Line(float x0, float y0, float x1, float y1, float thickness, Rgba color);
    // A grid of discs over the whole canvas.
    void DotPattern(float spacing, float radius, Rgba color);

    bool WritePng(const std::string& path) const;
    bool WriteJpeg(const std::string& path, int quality = 82) const;

private:
    // Blends `color` at pixel (x, y) with coverage 0..1.
    void Blend(int x, int y, Rgba color, float coverage);
    template <class Distance>
    void Shape(float x0, float y0, float x1, float y1, Rgba color, Distance signedDistance);

    int m_w, m_h;
    std::vector<Rgba> m_px;
};

}  // namespace vistel::demo
