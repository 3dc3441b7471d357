#pragma once
// Lays out styled text runs in a rectangle: lines broken at spaces (a word longer
// than the line breaks between letters), explicit line breaks, alignment, line
// spacing and vertical truncation. Sizes are in units (a canvas's own pixels) and
// glyphs are placed in target pixels at `scale` pixels per unit, rasterised at
// that size so that text stays sharp at every canvas scale. Main thread only.
//
// Line height: the tallest font line (ascender + descender) of the sizes used on the
// line, times lineSpacing. With truncation, only whole lines that fit the
// rectangle's height are kept (a rectangle lower than one line shows nothing).

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_types.h"

namespace vistel {

struct TextLayoutSettings {
    std::string font;  // empty: the default font
    bool bold = false, italic = false;
    float scale = 1;    // target pixels per unit
    Vec2 size{0, 0};    // the rectangle in units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;   // wrap at size.x
    bool truncate = true;
    float lineSpacing = 1;
};

struct TextLayout {
    struct Quad {
        PixelRect rect;  // target pixels from the rectangle's lower-left corner
        Vec2 uv0, uv1;
        Color color;
        int page = 0;    // FontEngine atlas page
    };
    std::vector<Quad> quads;
    Vec2 size{0, 0};     // measured in units: widest line × height of all lines
    int lineCount = 0;   // lines laid out (before truncation)
    int shownLines = 0;  // lines kept

    static TextLayout Build(const std::vector<TextRun>& runs, const TextLayoutSettings& settings);
    // The measured size alone (no quads).
    static Vec2 Measure(const std::vector<TextRun>& runs, const TextLayoutSettings& settings);
};

}  // namespace vistel
