/*
 * Splits a label into styled runs and measures it for layout. Both preferred sizes go through
 * Measure, which answers from a two-entry cache when nothing relevant has changed, and otherwise
 * asks the installed measurer, or EstimateSize when there is none. The measurer and its version
 * number are shared by all labels. The version is part of each cache entry, so swapping the
 * measurer outdates cached sizes without visiting the labels.
 */
#include "platform/ui/text.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

Text::Measurer Text::s_measurer;
uint64_t Text::s_measurerVersion = 1;

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("text", text);
    v("font", font);
    v("fontSize", fontSize);
    v("fontStyle", fontStyle);
    v("lineSpacing", lineSpacing);
    v("supportRichText", supportRichText);
    v("alignment", alignment);
    v("horizontalOverflow", horizontalOverflow);
    v("verticalOverflow", verticalOverflow);
}

std::vector<TextRun> Text::Runs() const {
    const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    const bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    std::vector<TextRun> runs;
    if (supportRichText) {
        runs = RichText::Parse(text, float(fontSize), color);
    } else if (!text.empty()) {
        runs.push_back({text, float(fontSize), color});
    }
    for (auto& r : runs) {
        // The base style only adds: markup can make a run bold in a normal label, but cannot make
        // one normal in a bold label.
        r.bold |= bold;
        r.italic |= italic;
    }
    return runs;
}

bool Text::Matches(const Measured& m, float maxWidth) const {
    // Colour, alignment and the overflow modes are not compared, so a measurer whose result
    // depended on them would be answered with stale sizes.
    return m.valid && m.maxWidth == maxWidth && m.measurer == s_measurerVersion && m.fontSize == fontSize &&
           m.fontStyle == fontStyle && m.lineSpacing == lineSpacing && m.rich == supportRichText && m.text == text &&
           m.font == font;
}

Vec2 Text::Measure(float maxWidth) const {
    for (const Measured& m : m_measured)
        if (Matches(m, maxWidth)) return m.size;
    const Vec2 size = s_measurer ? s_measurer(*this, maxWidth) : EstimateSize(*this, maxWidth);
    Measured& slot = m_measured[m_nextSlot];
    // Two slots used in turn let the unwrapped width query and the wrapped height query of a
    // layout pass both stay cached.
    m_nextSlot = (m_nextSlot + 1) % 2;
    slot = {text, font, fontSize, fontStyle, lineSpacing, maxWidth, supportRichText, s_measurerVersion, size, true};
    return size;
}

float Text::preferredWidth() const { return Measure(0).x; }

float Text::preferredHeight() const {
    float width = 0;
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        if (RectTransform* rt = rectTransform()) width = rt->rect().width;
    // A rectangle that has no width yet is measured unwrapped.
    return Measure(width > 0 ? width : 0).y;
}

void Text::SetMeasurer(Measurer m) {
    s_measurer = std::move(m);
    ++s_measurerVersion;
}
void Text::ResetStatics() { SetMeasurer(nullptr); }

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

Vec2 Text::EstimateSize(const Text& t, float maxWidth) {
    // Split the runs into characters with their advance and the line height they need.
    struct Glyph {
        float advance, lineHeight;
        bool space, newline;
    };
    std::vector<Glyph> glyphs;
    for (auto& run : t.Runs()) {
        const float adv = 0.55f * run.size;
        const float lh = 1.15f * run.size * t.lineSpacing;
        for (size_t i = 0; i < run.text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(run.text[i]);
            // Only the first byte of a UTF-8 character counts: é is C3 A9, and A9 is skipped, so
            // it advances once.
            if (IsContinuation(c)) continue;
            glyphs.push_back({c == '\n' ? 0 : adv, lh, c == ' ', c == '\n'});
        }
    }
    const float baseLine = 1.15f * float(t.fontSize) * t.lineSpacing;
    if (glyphs.empty()) return {0, 0};
    float width = 0, height = 0, lineW = 0, lineH = 0;
    size_t lineStart = 0, lastSpace = SIZE_MAX;
    auto endLine = [&](size_t) {
        width = std::max(width, lineW);
        // A line without characters takes the base height, so "a" followed by a newline, at size
        // 10 and spacing 1, is two lines and 23 high.
        height += lineH > 0 ? lineH : baseLine;
        lineW = lineH = 0;
        lastSpace = SIZE_MAX;
    };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (g.newline) {
            endLine(i);
            lineStart = i + 1;
            continue;
        }
        // Take "aa bb" at size 10 with a limit of 25: each character advances 5.5, so the second b
        // would reach 27.5. The line breaks at the space, keeping 11 for "aa" and carrying 5.5 for
        // the first b. A space itself never triggers a wrap.
        if (maxWidth > 0 && lineW + g.advance > maxWidth && i > lineStart && !g.space) {
            if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
                // Break at the last space: the word after it starts the next line.
                float carried = 0, carriedH = 0;
                for (size_t k = lastSpace + 1; k < i; ++k) {
                    carried += glyphs[k].advance;
                    carriedH = std::max(carriedH, glyphs[k].lineHeight);
                }
                float kept = 0;
                for (size_t k = lineStart; k < lastSpace; ++k) kept += glyphs[k].advance;
                lineW = kept;
                endLine(i);
                lineStart = lastSpace + 1;
                lineW = carried;
                lineH = carriedH;
            } else {
                endLine(i);
                lineStart = i;
            }
        }
        if (g.space) lastSpace = i;
        lineW += g.advance;
        lineH = std::max(lineH, g.lineHeight);
    }
    endLine(glyphs.size());
    return {width, height};
}

}  // namespace vistel
