/*
 * Turns a label's marked-up text into runs of equally styled text in one forward pass. Parse stops
 * at each '<', lets ReadTag judge the tag's form and ParseSize or ParseColor its value, then
 * either applies the tag or leaves the '<' as text. Plain text is held back as a range and written
 * out under the old style just before a tag changes it. A stack of replaced styles lets a closing
 * tag restore what was in force before. Strip runs the same pass and joins the texts.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace vistel {

namespace {

struct Named {
    const char* name;
    uint32_t rgba;
};
constexpr Named kNames[] = {
    {"aqua", 0x00ffffff},     {"black", 0x000000ff},     {"blue", 0x0000ffff},   {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},     {"darkblue", 0x0000a0ff},  {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},     {"gray", 0x808080ff},      {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff},  {"maroon", 0x800000ff},    {"navy", 0x000080ff},   {"olive", 0x808000ff},
    {"orange", 0xffa500ff},   {"purple", 0x800080ff},    {"red", 0xff0000ff},    {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},     {"white", 0xffffffff},     {"yellow", 0xffff00ff},
};

// The bytes are red, green, blue and alpha from the top down: 0xffa500ff gives 1, 165/255 (about
// 0.65), 0 and 1.
Color FromRgba(uint32_t v) {
    return {float((v >> 24) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f,
            float(v & 0xff) / 255.0f};
}

std::string_view Unquote(std::string_view v) {
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

constexpr float kMinSize = 1, kMaxSize = 256;
// The longest tag read ("<color=#rrggbbaa>" and the like are far shorter): a "<" that no
// ">" closes soon after is text, and finding that out never scans the rest of the text.
constexpr size_t kMaxTagLength = 64;

bool ParseSize(std::string_view v, float& out) {
    v = Unquote(v);
    if (v.empty()) return false;
    float f = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // The number must fill the whole value, so "12px" fails. from_chars also accepts "inf" and
    // "nan", which isfinite turns away.
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(f) || f <= 0) return false;
    // Sizes far beyond any label's would rasterise glyphs of megabytes each.
    out = std::clamp(f, kMinSize, kMaxSize);
    return true;
}

enum class Tag { Size, Color, Bold, Italic };

struct Style {
    float size;
    Color color;
    bool bold = false, italic = false;
};

// Reads a tag starting at text[i] == '<'; returns its length, or 0 when it is not one.
size_t ReadTag(std::string_view text, size_t i, bool& closing, Tag& tag, std::string_view& value) {
    // i lies inside the text, so i + 1 is at most its size and substr cannot throw, even for a '<'
    // at the very end. For "<b>" at 0, close is 1, end is 2 and the returned length is 3.
    const size_t close = text.substr(i + 1, kMaxTagLength).find('>');
    if (close == std::string_view::npos) return 0;
    const size_t end = i + 1 + close;
    std::string_view body = text.substr(i + 1, end - i - 1);
    closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    std::string_view name = body, v;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        v = body.substr(eq + 1);
    }
    if (name == "size") tag = Tag::Size;
    else if (name == "color") tag = Tag::Color;
    else if (name == "b") tag = Tag::Bold;
    else if (name == "i") tag = Tag::Italic;
    else return 0;
    const bool takesValue = tag == Tag::Size || tag == Tag::Color;
    // A closing tag may carry no '=', and an opening size or color needs a value. closing and tag
    // may already be written when 0 is returned, so the caller must test the length before reading
    // them.
    if (closing ? !v.empty() || body.find('=') != std::string_view::npos : takesValue == v.empty()) return 0;
    value = v;
    return end - i + 1;
}

}  // namespace

bool RichText::ParseColor(std::string_view v, Color& out) {
    v = Unquote(v);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        // Fixing the digit count first also keeps the number within 32 bits.
        if (v.size() != 6 && v.size() != 8) return false;
        uint32_t n = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n, 16);
        if (ec != std::errc() || p != v.data() + v.size()) return false;
        // Six digits carry no alpha, so an opaque one is added: ff8000 becomes 0xff8000ff.
        if (v.size() == 6) n = (n << 8) | 0xff;
        out = FromRgba(n);
        return true;
    }
    for (auto& named : kNames)
        if (v == named.name) {
            out = FromRgba(named.rgba);
            return true;
        }
    return false;
}

std::vector<TextRun> RichText::Parse(std::string_view text, float baseSize, Color baseColor) {
    std::vector<TextRun> runs;
    std::vector<std::pair<Tag, Style>> stack;  // the tag and the style it replaced
    Style style{baseSize, baseColor};
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        // Joining equal neighbours keeps adjacent runs different: in "a<b></b>c" the empty bold
        // piece is dropped and "c" is added to the run holding "a".
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.size == style.size && last.color == style.color && last.bold == style.bold &&
                last.italic == style.italic) {
                last.text.append(piece);
                return;
            }
        }
        runs.push_back({std::string(piece), style.size, style.color, style.bold, style.italic});
    };
    size_t i = 0, plain = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        bool closing = false;
        Tag tag{};
        std::string_view value;
        size_t len = ReadTag(text, i, closing, tag, value);
        bool applied = false;
        if (len) {
            if (closing) {
                if (!stack.empty() && stack.back().first == tag) {
                    // append reads style by reference, so the pending text must go out before
                    // style changes.
                    append(text.substr(plain, i - plain));
                    style = stack.back().second;
                    stack.pop_back();
                    applied = true;
                }
            } else {
                // Values are parsed into a copy, so a bad one leaves the current style as it was.
                Style next = style;
                bool ok = true;
                switch (tag) {
                    case Tag::Size: ok = ParseSize(value, next.size); break;
                    case Tag::Color: ok = ParseColor(value, next.color); break;
                    case Tag::Bold: next.bold = true; break;
                    case Tag::Italic: next.italic = true; break;
                }
                if (ok) {
                    append(text.substr(plain, i - plain));
                    stack.emplace_back(tag, style);
                    style = next;
                    applied = true;
                }
            }
        }
        if (applied) {
            i += len;
            plain = i;
        } else {
            // Step over the '<' alone, not the whole failed tag: in "<<b>x" the second '<' still
            // opens bold, while the first stays in the pending text.
            ++i;
        }
    }
    append(text.substr(plain));
    return runs;
}

std::string RichText::Strip(std::string_view text) {
    std::string out;
    for (auto& r : Parse(text, 1, Color::White())) out += r.text;
    return out;
}

}  // namespace vistel
