/*
 * Splits a link's query into key and value pieces, reads feature numbers and makes outside text
 * printable for the log. The functions keep no state between calls, and malformed input yields a
 * missing parameter, a zero or an escaped byte instead of an error.
 */
#include "app/deep_link_query.h"

#include <charconv>

namespace vistel {

const std::string* DeepLinkQuery::Find(std::string_view key) const {
    // Searched from the back so that the last of several equal keys wins.
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

DeepLinkQuery DeepLinkQuery::Parse(std::string_view url) {
    DeepLinkQuery q;
    const size_t mark = url.find('?');
    if (mark == std::string_view::npos) return q;
    q.hasQuery = true;
    std::string_view query = url.substr(mark + 1);
    if (size_t next = query.find('?'); next != std::string_view::npos) query = query.substr(0, next);
    // For "x?a=1&b&a=2=3?c=4" the query is "a=1&b&a=2=3": it yields (a, 1) and (a, 2), "b" is left
    // out, and Find("a") gives 2. An empty query makes one pass and adds nothing.
    while (true) {
        const size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        if (const size_t eq = piece.find('='); eq != std::string_view::npos) {
            std::string_view value = piece.substr(eq + 1);
            value = value.substr(0, value.find('='));
            q.params.emplace_back(std::string(piece.substr(0, eq)), std::string(value));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return q;
}

int32_t ParseLinkFeature(std::string_view text) {
    // from_chars accepts a minus but no plus, so one leading plus is removed here: "+7" gives 7.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return 0;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be consumed: "12a" stops at the "a" and gives 0, as does 3000000000,
    // which is out of range.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return v;
}

namespace {

// Length of the UTF-8 sequence starting at s[i], 0 when it is not one.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    unsigned min = 0;
    if (b >= 0xC2 && b <= 0xDF) n = 2, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    // Keeps the lead byte's payload bits. For E2 82 AC, n is 3 and the mask 0x0F leaves 2; the two
    // continuation bytes then make it 0x82 and 0x20AC.
    unsigned cp = b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range; E0 80 80 would decode
    // to 0, below the minimum 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string PrintableLinkText(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += char(b);
            ++i;
        } else if (size_t n = b >= 0x80 ? Utf8Length(text, i) : 0; n > 0 && i + n <= maxBytes) {
            out.append(text.substr(i, n));
            i += n;
        } else if (n > 0) {
            // A valid character that would cross the limit is left out whole, not split; the
            // ellipsis below then marks the cut.
            break;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            ++i;
        }
    }
    // The limit counts input bytes, so the result can be longer: an escaped byte takes four
    // characters.
    if (i < text.size()) out += "…";
    return out;
}

}  // namespace vistel
