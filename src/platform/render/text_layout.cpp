/*
 * Turns styled text runs into positioned glyph quads. Prepare decodes the runs into characters
 * with kerned advances and splits them into lines; Measure stops there, while Build also aligns
 * the lines in the box and emits quads. All of this happens in pixels after scaling: the reported
 * sizes are divided by the scale again, the quads are not. Both callers replace a scale of 0 or
 * less with 1, as Prepare does, and the three must agree.
 */
#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/font_engine.h"

namespace vistel {

namespace {

struct Char {
    char32_t cp;
    int face;
    int pixelSize;
    float advance;
    Color color;
};

struct Line {
    size_t begin = 0, end = 0;  // chars [begin, end)
    float width = 0;            // without trailing blanks
    float ascender = 0, height = 0;
};

// A no-break space counts as blank for the visible width but offers no place to wrap.
bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u00A0'; }
bool IsBreakable(char32_t c) { return c == U' ' || c == U'\t'; }

// Everything but the glyph quads: characters with their advances, split into lines.
struct Prepared {
    // Newlines stay in this list, but the line ranges leave them out.
    std::vector<Char> chars;
    std::vector<Line> lines;
    float totalHeight = 0, widest = 0;
};

Prepared Prepare(const std::vector<TextRun>& runs, const TextLayoutSettings& s) {
    FontEngine& fe = FontEngine::Get();
    const float scale = s.scale > 0 ? s.scale : 1;
    Prepared p;
    int baseFace = fe.Face(s.font, s.bold, s.italic);
    int basePixels = 1;
    for (const TextRun& run : runs) {
        int face = fe.Face(s.font, s.bold || run.bold, s.italic || run.italic);
        // Sizes become whole pixels, at least 1: size 12 at scale 1.5 gives 18, and 0.3 at scale 1
        // gives 1 instead of 0.
        int px = std::max(1, int(std::lround(run.size * scale)));
        if (&run == &runs.front()) basePixels = px, baseFace = face;
        for (char32_t cp : DecodeUtf8(run.text)) {
            if (cp == U'\r') continue;
            float adv = 0;
            // A tab is four spaces wide and is stored below as a space, so wrapping and drawing
            // need no case for it.
            if (cp == U'\t') adv = fe.GetGlyph(face, U' ', px).advance * 4;
            else if (cp != U'\n') adv = fe.GetGlyph(face, cp, px).advance;
            // Pairs in one face and size close up as the font says ("AV", "To").
            if (!p.chars.empty() && p.chars.back().face == face && p.chars.back().pixelSize == px && cp != U'\n')
                p.chars.back().advance += fe.Kerning(face, p.chars.back().cp, cp, px);
            p.chars.push_back({cp == U'\t' ? U' ' : cp, face, px, adv, run.color});
        }
    }

    // 0 stands for no limit, so a box of zero width does not wrap either.
    const float maxWidth = s.wrap ? s.size.x * scale : 0;
    auto finish = [&](size_t begin, size_t end) {
        Line l{begin, end};
        float w = 0, visible = 0;
        for (size_t i = begin; i < end; ++i) {
            w += p.chars[i].advance;
            // Trailing blanks add to w but not to visible, so they do not shift centred or
            // right-aligned lines.
            if (!IsBlank(p.chars[i].cp)) visible = w;
            auto m = fe.GetMetrics(p.chars[i].face, p.chars[i].pixelSize);
            l.ascender = std::max(l.ascender, m.ascender);
            l.height = std::max(l.height, m.lineHeight);
        }
        if (l.height == 0) {  // an empty line keeps the height of the text's first size
            // For an empty line inside the text, begin is the newline itself, whose own face and
            // size count. The first run's values serve when no character is left, as after a final
            // newline.
            auto m = fe.GetMetrics(begin < p.chars.size() ? p.chars[begin].face : baseFace,
                                   begin < p.chars.size() ? p.chars[begin].pixelSize : basePixels);
            l.ascender = m.ascender;
            l.height = m.lineHeight;
        }
        l.width = visible;
        l.height *= s.lineSpacing;
        p.lines.push_back(l);
    };

    size_t lineStart = 0;
    size_t lastBreak = SIZE_MAX;  // index of the blank where the line may break
    float width = 0;
    for (size_t i = 0; i < p.chars.size(); ++i) {
        const Char& c = p.chars[i];
        if (c.cp == U'\n') {
            finish(lineStart, i);
            lineStart = i + 1;
            lastBreak = SIZE_MAX;
            width = 0;
            continue;
        }
        // Blanks never start a wrap; they may hang over the edge. The small tolerance keeps
        // rounding errors from wrapping text that fits exactly, and i > lineStart leaves at least
        // one character on a line even if it is wider than the box.
        if (maxWidth > 0 && !IsBlank(c.cp) && width + c.advance > maxWidth + 0.01f && i > lineStart) {
            size_t next;
            if (lastBreak != SIZE_MAX && lastBreak > lineStart) {
                finish(lineStart, lastBreak);
                next = lastBreak;
            } else {
                finish(lineStart, i);  // no blank on the line: break inside the word
                next = i;
            }
            while (next < p.chars.size() && IsBreakable(p.chars[next].cp)) ++next;
            // The blanks at the break are dropped, so the new line starts with a visible character
            // or a no-break space.
            lineStart = next;
            lastBreak = SIZE_MAX;
            width = 0;
            // Characters from the new start up to i were already passed and must be counted again.
            // With "aa bbb", advances of 10 and a limit of 50, the last b would reach 60: the line
            // ends at index 2, the next starts at 3 and its width is 30.
            for (size_t k = lineStart; k <= i && k < p.chars.size(); ++k) width += p.chars[k].advance;
            if (lineStart > i) width = 0;
            continue;
        }
        if (IsBreakable(c.cp)) lastBreak = i;
        width += c.advance;
    }
    // A final newline opens one more empty line, so "a\n" has two. Empty text also passes here,
    // but its line is removed again and its size is 0.
    if (lineStart < p.chars.size() || p.chars.empty() || p.chars.back().cp == U'\n') finish(lineStart, p.chars.size());
    if (p.chars.empty()) p.lines.clear();

    for (const Line& l : p.lines) {
        p.totalHeight += l.height;
        p.widest = std::max(p.widest, l.width);
    }
    return p;
}

}  // namespace

Vec2 TextLayout::Measure(const std::vector<TextRun>& runs, const TextLayoutSettings& s) {
    Prepared p = Prepare(runs, s);
    const float scale = s.scale > 0 ? s.scale : 1;
    return {p.widest / scale, p.totalHeight / scale};
}

TextLayout TextLayout::Build(const std::vector<TextRun>& runs, const TextLayoutSettings& s) {
    TextLayout out;
    Prepared p = Prepare(runs, s);
    const float scale = s.scale > 0 ? s.scale : 1;
    // Size and line count describe the whole text, even if truncation hides part of it.
    out.size = {p.widest / scale, p.totalHeight / scale};
    out.lineCount = int(p.lines.size());

    const float boxW = s.size.x * scale, boxH = s.size.y * scale;
    size_t shown = p.lines.size();
    float shownHeight = p.totalHeight;
    if (s.truncate) {
        float h = 0;
        shown = 0;
        for (const Line& l : p.lines) {
            // Only whole lines are kept, with half a pixel of tolerance: in a box 50 high, lines
            // of 20 end at 20, 40 and 60, so two are shown.
            if (h + l.height > boxH + 0.5f) break;
            h += l.height;
            ++shown;
        }
        shownHeight = h;
    }
    out.shownLines = int(shown);

    const float ax = AlignmentOnAxis(s.alignment, Axis::Horizontal);
    const float ay = AlignmentOnAxis(s.alignment, Axis::Vertical);  // 0 upper .. 1 lower
    // y grows upwards from the bottom of the box. With a box of 100 and 40 of text, top is 100, 70
    // or 40 for upper, middle or lower; text taller than the box overflows on both sides when
    // centred.
    float top = boxH - (boxH - shownHeight) * ay;
    FontEngine& fe = FontEngine::Get();
    for (size_t li = 0; li < shown; ++li) {
        const Line& l = p.lines[li];
        const float baseline = std::round(top - l.ascender);
        float pen = std::round((boxW - l.width) * ax);
        for (size_t i = l.begin; i < l.end; ++i) {
            const Char& c = p.chars[i];
            const auto& g = fe.GetGlyph(c.face, c.cp, c.pixelSize);
            if (g.page >= 0) {
                // The pen keeps its fractions and only the drawn position is rounded, so glyphs
                // sit on whole pixels without the error building up along the line.
                float x = std::round(pen) + float(g.left);
                float y = baseline + float(g.top) - float(g.height);
                out.quads.push_back({{x, y, float(g.width), float(g.height)}, g.uv0, g.uv1, c.color, g.page});
            }
            // Glyphs without a page, which give no quad, still move the pen.
            pen += c.advance;
        }
        top -= l.height;
    }
    return out;
}

}  // namespace vistel
