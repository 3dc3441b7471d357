#pragma once
// A small streaming JSON writer: compact or indented (four blanks a level), standard
// escaping, shortest round-trip numbers. The caller keeps the nesting balanced.
//
//     JsonWriter w(false);
//     w.BeginObject().Key("name").String("Vistel").Key("size").Int(3).EndObject();
//     w.Text();  // {"name":"Vistel","size":3}

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistel {

class JsonWriter {
public:
    explicit JsonWriter(bool indented = false) : m_indented(indented) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The next value is this member of the current object.
    JsonWriter& Key(std::string_view name);

    JsonWriter& Null();
    JsonWriter& Bool(bool v);
    JsonWriter& Int(int64_t v);
    JsonWriter& Uint(uint64_t v);
    // Shortest text that reads back as the same float; NaN and infinities, which
    // JSON cannot carry, are written as null.
    JsonWriter& Float(float v);
    // Shortest text that reads back as the same double, as above.
    JsonWriter& Double(double v);
    JsonWriter& String(std::string_view v);
    // An already formed JSON value, inserted as it is.
    JsonWriter& Raw(std::string_view json);

    const std::string& Text() const { return m_out; }
    std::string Take() { return std::move(m_out); }
    bool Indented() const { return m_indented; }

    // Appends `text` as a quoted JSON string. Quote, backslash and control characters
    // are escaped; bytes that are not valid UTF-8 become U+FFFD, so the output is
    // always valid JSON whatever the input.
    static void AppendQuoted(std::string& out, std::string_view text);
    static std::string Quote(std::string_view text);
    // Shortest round-trip decimal forms (no quotes); "null" for non-finite values.
    static void AppendFloat(std::string& out, float v);
    static void AppendDouble(std::string& out, double v);

private:
    void BeforeValue();
    void Open(char c);
    void Close(char c);
    void NewLine();

    std::string m_out;
    bool m_indented;
    bool m_afterKey = false;
    // One entry per open container: whether it has a member or element yet.
    std::vector<bool> m_hasItems;
};

}  // namespace vistel
