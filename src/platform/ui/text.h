#pragma once
// A label: plain or rich text (rich_text.h) in a rectangle. Main thread only.
//
// Runs() is what a renderer draws: the text split into styled runs (one run in the
// base style when supportRichText is off). The base style is fontSize and the
// graphic's color; the renderer multiplies each run's colour by tint and group alpha
// as for every graphic (DrawColor()).
// As a layout element, the preferred width is the measured width without wrapping and
// the preferred height the measured height wrapped at the current rectangle width
// (unwrapped with horizontalOverflow Overflow). Measuring goes through one measurer for
// the whole process: a host that draws text installs the measurer of its font engine
// (SetMeasurer) in windowed and headless runs alike, so both lay out the same. The
// built-in one assumes every character advances 0.55 × size and lines are
// 1.15 × size × lineSpacing apart, wrapping at spaces.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class Text : public Graphic, public ILayoutElement {
    VISTEL_COMPONENT(Text)
public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    std::string text;
    std::string font;  // a font name for renderers; empty = their default
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    void Fields(FieldVisitor& v) override;

    std::vector<TextRun> Runs() const;
    // Measured size of the whole text; maxWidth ≤ 0 means no wrapping.
    Vec2 Measure(float maxWidth) const;

    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }

    using Measurer = std::function<Vec2(const Text& text, float maxWidth)>;
    static void SetMeasurer(Measurer m);
    // Changes with every SetMeasurer: sizes measured before may differ now.
    static uint64_t MeasurerVersion() { return s_measurerVersion; }
    static Vec2 EstimateSize(const Text& text, float maxWidth);
    static void ResetStatics();

private:
    // Layout asks for the same sizes many times a frame; the last two answers are kept
    // for as long as nothing that changes them changes.
    struct Measured {
        std::string text, font;
        int fontSize = 0;
        FontStyle fontStyle = FontStyle::Normal;
        float lineSpacing = 0, maxWidth = -1;
        bool rich = false;
        uint64_t measurer = 0;
        Vec2 size{0, 0};
        bool valid = false;
    };
    bool Matches(const Measured& m, float maxWidth) const;
    mutable Measured m_measured[2];
    mutable size_t m_nextSlot = 0;

    static Measurer s_measurer;
    static uint64_t s_measurerVersion;
};

}  // namespace vistel
