/*
 * Draws antialiased shapes into a float RGBA image and saves it as PNG or JPEG. Most drawing
 * methods describe their shape as a signed distance in pixels and pass it to Shape, which turns
 * the distance at each pixel centre into coverage and lets Blend mix the colour in. Later calls
 * therefore paint over earlier ones, while VerticalGradient replaces what was there. Colours are
 * kept with straight alpha and become bytes when written.
 */
#include "raster.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vistel::demo {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Rounds to the nearest step instead of cutting off, so 0.5 becomes 128, and clamps first so that
// out-of-range values can't wrap.
uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }
// Coverage of a pixel by a shape from the signed distance of its centre (negative inside).
float Coverage(float d) { return Clamp01(0.5f - d); }

}  // namespace

Rgba Hex(uint32_t rgb, float alpha) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, alpha};
}

Canvas::Canvas(int width, int height, Rgba fill) : m_w(width), m_h(height), m_px(size_t(width * height), fill) {}

void Canvas::VerticalGradient(Rgba top, Rgba bottom) {
    for (int y = 0; y < m_h; ++y) {
        // Dividing by m_h - 1 gives the first and last rows exactly the two end colours; a canvas
        // one row high takes the top colour and avoids dividing by 0.
        const float t = m_h > 1 ? float(y) / float(m_h - 1) : 0;
        const Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                     top.a + (bottom.a - top.a) * t};
        for (int x = 0; x < m_w; ++x) m_px[size_t(y * m_w + x)] = c;
    }
}

// Source-over blending for straight alpha. The sums are weighted by alpha, so they are divided by
// the new alpha to get a plain colour back: on a fully transparent pixel the result is c itself,
// unmixed with the hidden old colour. Pixels outside the canvas are ignored.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    const float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    Rgba& p = m_px[size_t(y * m_w + x)];
    const float outA = a + p.a * (1 - a);
    if (outA <= 0) return;
    p.r = (c.r * a + p.r * p.a * (1 - a)) / outA;
    p.g = (c.g * a + p.g * p.a * (1 - a)) / outA;
    p.b = (c.b * a + p.b * p.a * (1 - a)) / outA;
    p.a = outA;
}

template <class Distance>
void Canvas::Shape(float x0, float y0, float x1, float y1, Rgba color, Distance signedDistance) {
    // The bounds grow by a pixel because coverage fades from 1 to 0 between half a pixel inside
    // and half a pixel outside the outline. Clamping to the canvas leaves the loops empty for a
    // shape that lies wholly outside.
    const int xa = std::max(0, int(std::floor(x0)) - 1), xb = std::min(m_w - 1, int(std::ceil(x1)) + 1);
    const int ya = std::max(0, int(std::floor(y0)) - 1), yb = std::min(m_h - 1, int(std::ceil(y1)) + 1);
    for (int y = ya; y <= yb; ++y) {
        for (int x = xa; x <= xb; ++x) {
            Blend(x, y, color, Coverage(signedDistance(float(x) + 0.5f, float(y) + 0.5f)));
        }
    }
}

void Canvas::Glow(float cx, float cy, float radius, Rgba color) {
    for (int y = 0; y < m_h; ++y) {
        for (int x = 0; x < m_w; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
            // The square makes the glow fade softly: full strength at the centre, a quarter at
            // half the radius and 0 at the rim.
            if (d < 1) Blend(x, y, color, (1 - d) * (1 - d));
        }
    }
}

void Canvas::Disc(float cx, float cy, float r, Rgba color) {
    Shape(cx - r, cy - r, cx + r, cy + r, color, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
}

// r is the middle of the band and t its full width, so r = 10 and t = 4 paint from 8 to 12.
void Canvas::Ring(float cx, float cy, float r, float t, Rgba color) {
    Shape(cx - r - t, cy - r - t, cx + r + t, cy + r + t, color,
          [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - t / 2; });
}

// Angles are in radians and a0 must not exceed a1, or half turns negative and no angle counts as
// inside.
void Canvas::Arc(float cx, float cy, float r, float t, float a0, float a1, Rgba color) {
    const float ex0 = cx + r * std::cos(a0), ey0 = cy + r * std::sin(a0);
    const float ex1 = cx + r * std::cos(a1), ey1 = cy + r * std::sin(a1);
    const float mid = (a0 + a1) / 2, half = (a1 - a0) / 2;
    Shape(cx - r - t, cy - r - t, cx + r + t, cy + r + t, color, [=](float x, float y) {
        // Within the arc's angles: the distance to the circle; beyond them: to the nearer end.
        float off = std::atan2(y - cy, x - cx) - mid;
        // Brings the difference into -pi to pi, as atan2 jumps there. For an arc from 3 to 4 the
        // middle is 3.5, which atan2 reports as about -2.783; the difference of -6.283 becomes 0.
        off = std::remainder(off, 6.28318531f);
        if (std::fabs(off) <= half) return std::fabs(std::hypot(x - cx, y - cy) - r) - t / 2;
        return std::min(std::hypot(x - ex0, y - ey0), std::hypot(x - ex1, y - ey1)) - t / 2;
    });
}

void Canvas::RoundedRect(float x0, float y0, float x1, float y1, float corner, Rgba color) {
    // hx and hy are the half sizes of the rectangle left after taking the corner radius off each
    // side, so corner should be at most half the shorter side.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - corner, hy = (y1 - y0) / 2 - corner;
    Shape(x0, y0, x1, y1, color, [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - corner;
    });
}

void Canvas::Quad(const float (&p)[8], Rgba color) {
    float x0 = p[0], x1 = p[0], y0 = p[1], y1 = p[1];
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[2 * i]), x1 = std::max(x1, p[2 * i]);
        y0 = std::min(y0, p[2 * i + 1]), y1 = std::max(y1, p[2 * i + 1]);
    }
    // Winding of the corners, so that "inside" is on the same side of every edge.
    const float area = (p[2] - p[0]) * (p[5] - p[1]) - (p[3] - p[1]) * (p[4] - p[0]);
    // The corners may go round either way, but the shape must be convex: a point is inside when it
    // is on the inner side of all four edges, so the largest edge distance decides.
    const float sign = area < 0 ? -1.0f : 1.0f;
    Shape(x0, y0, x1, y1, color, [=](float x, float y) {
        float d = -1e9f;
        for (int i = 0; i < 4; ++i) {
            const float ax = p[2 * i], ay = p[2 * i + 1], bx = p[(2 * i + 2) % 8], by = p[(2 * i + 3) % 8];
            const float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
            d = std::max(d, sign * ((x - ax) * ey - (y - ay) * ex) / len);
        }
        return d;
    });
}

void Canvas::Line(float x0, float y0, float x1, float y1, float t, Rgba color) {
    Shape(std::min(x0, x1) - t, std::min(y0, y1) - t, std::max(x0, x1) + t, std::max(y0, y1) + t, color,
          [=](float x, float y) {
              const float ex = x1 - x0, ey = y1 - y0;
              // h is how far along the segment the nearest point lies; clamping it to 0..1 gives
              // round ends. The endpoints must differ, since the squared length is the divisor.
              const float h = Clamp01(((x - x0) * ex + (y - y0) * ey) / (ex * ex + ey * ey));
              return std::hypot(x - x0 - ex * h, y - y0 - ey * h) - t / 2;
          });
}

void Canvas::DotPattern(float spacing, float radius, Rgba color) {
    // Starting half a spacing in, a spacing of 20 puts centres at 10, 30, 50 and so on. It must be
    // above 0 or the loops never advance.
    for (float cy = spacing / 2; cy < float(m_h); cy += spacing) {
        for (float cx = spacing / 2; cx < float(m_w); cx += spacing) Disc(cx, cy, radius, color);
    }
}

bool Canvas::WritePng(const std::string& path) const {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(size_t(m_w) * 4);
    // libpng reports errors by jumping back here. The row buffer is created before this point, so
    // the return still frees it, and the file closes through its unique_ptr.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(m_w), png_uint_32(m_h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < m_h; ++y) {
        for (int x = 0; x < m_w; ++x) {
            const Rgba& p = m_px[size_t(y * m_w + x)];
            uint8_t* o = &row[size_t(x) * 4];
            o[0] = Byte(p.r), o[1] = Byte(p.g), o[2] = Byte(p.b), o[3] = Byte(p.a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Canvas::WriteJpeg(const std::string& path, int quality) const {
    std::vector<uint8_t> rgb(size_t(m_w) * size_t(m_h) * 3);
    for (size_t i = 0; i < m_px.size(); ++i) {
        // JPEG has no alpha: compose over black.
        const Rgba& p = m_px[i];
        rgb[i * 3] = Byte(p.r * p.a), rgb[i * 3 + 1] = Byte(p.g * p.a), rgb[i * 3 + 2] = Byte(p.b * p.a);
    }
    tjhandle tj = tjInitCompress();
    if (!tj) return false;
    // A null buffer lets TurboJPEG allocate the output itself, which is why tjFree releases it
    // below. The file is opened after compression succeeds, so a failed compression leaves an
    // existing file untouched.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, rgb.data(), m_w, 0, m_h, TJPF_RGB, &out, &size, TJSAMP_420, quality,
                               TJFLAG_ACCURATEDCT);
    bool ok = false;
    if (rc == 0) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            ok = std::fwrite(out, 1, size, f) == size;
            ok = (std::fclose(f) == 0) && ok;
        }
    }
    tjFree(out);
    tjDestroy(tj);
    return ok;
}

}  // namespace vistel::demo
