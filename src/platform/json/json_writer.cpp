/*
 * Appends JSON text to one string as the calls arrive. Each value or key first passes through
 * BeforeValue, which places commas and line breaks from two pieces of state: a stack with one flag
 * per open container, and a flag for a key that awaits its value. The static quoting and number
 * functions leave that state alone, so they can also be used on a caller's own string.
 */
#include "platform/json/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vistel {

JsonWriter& JsonWriter::BeginObject() {
    Open('{');
    return *this;
}
JsonWriter& JsonWriter::EndObject() {
    Close('}');
    return *this;
}
JsonWriter& JsonWriter::BeginArray() {
    Open('[');
    return *this;
}
JsonWriter& JsonWriter::EndArray() {
    Close(']');
    return *this;
}

// The key takes the comma and line break for the whole member; m_afterKey then keeps the value
// from adding a second comma.
JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    AppendQuoted(m_out, name);
    m_out += m_indented ? ": " : ":";
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    m_out += "null";
    return *this;
}
JsonWriter& JsonWriter::Bool(bool v) {
    BeforeValue();
    m_out += v ? "true" : "false";
    return *this;
}
JsonWriter& JsonWriter::Int(int64_t v) {
    BeforeValue();
    // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot run out
    // of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, r.ptr);
    return *this;
}
JsonWriter& JsonWriter::Uint(uint64_t v) {
    BeforeValue();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, r.ptr);
    return *this;
}
JsonWriter& JsonWriter::Float(float v) {
    BeforeValue();
    AppendFloat(m_out, v);
    return *this;
}
JsonWriter& JsonWriter::Double(double v) {
    BeforeValue();
    AppendDouble(m_out, v);
    return *this;
}
JsonWriter& JsonWriter::String(std::string_view v) {
    BeforeValue();
    AppendQuoted(m_out, v);
    return *this;
}
// Counts as one value for the commas. The text is not checked, and line breaks within it are not
// indented again.
JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    m_out += json;
    return *this;
}

void JsonWriter::BeforeValue() {
    if (m_afterKey) {
        // The value of a member follows its key directly.
        m_afterKey = false;
        return;
    }
    // A value at the root has no container and so no separator.
    if (m_hasItems.empty()) return;
    // For [1,2] the first item finds false and only sets the flag; the second finds true and
    // writes the comma.
    if (m_hasItems.back()) m_out += ',';
    m_hasItems.back() = true;
    NewLine();
}

void JsonWriter::Open(char c) {
    // Must run before the push, so that the new container is counted as an item of its parent and
    // not of itself.
    BeforeValue();
    m_out += c;
    m_hasItems.push_back(false);
}

void JsonWriter::Close(char c) {
    // Read before the pop discards it. The pop precedes NewLine so that the closing bracket lines
    // up with the parent's depth, and an empty container stays on one line as {} or [].
    bool hadItems = !m_hasItems.empty() && m_hasItems.back();
    if (!m_hasItems.empty()) m_hasItems.pop_back();
    if (hadItems) NewLine();
    m_out += c;
}

void JsonWriter::NewLine() {
    if (!m_indented) return;
    m_out += '\n';
    m_out.append(m_hasItems.size() * 4, ' ');
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid
// (overlong forms, surrogates and code points past U+10FFFF are not valid).
size_t Utf8Length(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n;
    uint32_t cp;
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and
    // leads above 0xF4 would exceed U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Two-byte forms need no check here, as a lead of at least 0xC2 already gives 0x80 or more.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

}  // namespace

void JsonWriter::AppendQuoted(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // Copy the longest run that needs no escaping in one go.
        size_t run = i;
        while (run < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) break;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t n = Utf8Length(text, i);
            if (n) {
                out.append(text.data() + i, n);
                i += n;
            } else {
                // Only the one bad byte is replaced and scanning resumes at the next, so a stray
                // 0xE2 before "A" gives U+FFFD and then A.
                out += "\xEF\xBF\xBD";
                ++i;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
        ++i;
    }
    out += '"';
}

std::string JsonWriter::Quote(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

void JsonWriter::AppendFloat(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // The float overload matters: 0.1f gives 0.1, but widened to double it would give
    // 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void JsonWriter::AppendDouble(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace vistel
