#pragma once
// Rich-text markup of labels: the tags <size=N>…</size>, <color=…>…</color>, <b>…</b>
// and <i>…</i>. Colours are #RRGGBB, #RRGGBBAA (hex, either case) or one of the names
// aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, gray, lightblue, lime,
// magenta, maroon, navy, olive, orange, purple, red, silver, teal, white, yellow; a
// value may be quoted. Sizes are positive numbers (canvas units), held within 1…256. A tag
// is at most 64 bytes long: a "<" that no ">" closes within them is text.
// Anything that is not a well-formed tag is text, shown as written: an unknown tag, a
// bad value, or a closing tag that does not close the innermost open tag. A tag left
// open applies to the end of the text.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace vistel {

struct TextRun {
    std::string text;  // UTF-8, markup removed
    float size = 14;
    Color color = Color::White();
    bool bold = false;
    bool italic = false;
    bool operator==(const TextRun&) const = default;
};

class RichText {
public:
    // Runs of equal style in order; adjacent runs always differ in style.
    static std::vector<TextRun> Parse(std::string_view text, float baseSize, Color baseColor);
    // The text without its markup.
    static std::string Strip(std::string_view text);
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace vistel
