/*
 * Turns a record into one JSON object by letting it hand each field's name and value to a visitor,
 * which writes the key and then the value to a borrowed JsonWriter. Structs, lists and optionals
 * call back into the same visitor, so a single m_element flag serves all nesting levels and tells
 * a list element, which has no key, from a member. The flag has to be used up before nested
 * content is written.
 */
#include "platform/json/json_record_writer.h"

#include <memory_resource>

namespace vistel {

namespace {

class RecordWriter final : public FieldVisitor {
public:
    explicit RecordWriter(JsonWriter& out) : m_out(out) {}

    void Field(std::string_view n, bool& v) override { Name(n).Bool(v); }
    void Field(std::string_view n, int32_t& v) override { Name(n).Int(v); }
    void Field(std::string_view n, uint32_t& v) override { Name(n).Uint(v); }
    void Field(std::string_view n, int64_t& v) override { Name(n).Int(v); }
    void Field(std::string_view n, float& v) override { Name(n).Float(v); }
    void Field(std::string_view n, double& v) override { Name(n).Double(v); }
    void Field(std::string_view n, std::string& v) override { Name(n).String(v); }
    void PmrString(std::string_view n, std::pmr::string& v) override { Name(n).String(v); }
    void Field(std::string_view n, Vec2& v) override {
        Name(n).BeginObject().Key("x").Float(v.x).Key("y").Float(v.y).EndObject();
    }
    void Field(std::string_view n, Vec3& v) override {
        Name(n).BeginObject().Key("x").Float(v.x).Key("y").Float(v.y).Key("z").Float(v.z).EndObject();
    }
    void Field(std::string_view n, Vec4& v) override {
        Name(n).BeginObject().Key("x").Float(v.x).Key("y").Float(v.y).Key("z").Float(v.z).Key("w").Float(v.w).EndObject();
    }
    void Field(std::string_view n, Quat& v) override {
        Name(n).BeginObject().Key("x").Float(v.x).Key("y").Float(v.y).Key("z").Float(v.z).Key("w").Float(v.w).EndObject();
    }
    void Field(std::string_view n, Color& v) override {
        Name(n).BeginObject().Key("r").Float(v.r).Key("g").Float(v.g).Key("b").Float(v.b).Key("a").Float(v.a).EndObject();
    }
    void Field(std::string_view n, Curve& v) override {
        Name(n).BeginArray();
        // Keys bypass Name, as they are plain array items: time 0, value 1 and flat tangents give
        // [0,1,0,0].
        for (auto& k : v.keys())
            m_out.BeginArray().Float(k.time).Float(k.value).Float(k.inTangent).Float(k.outTangent).EndArray();
        m_out.EndArray();
    }
    void Field(std::string_view n, RefAccess&) override { Name(n).Null(); }
    void Field(std::string_view n, AssetAccess&) override { Name(n).Null(); }
    void Field(std::string_view n, ListAccess& l) override {
        Name(n).BeginArray();
        for (size_t i = 0; i < l.Size(); ++i) {
            // Set anew for each element, because writing the previous one cleared it.
            m_element = true;
            l.VisitElement(i, *this, "");
            // Covers a visit that wrote nothing; a flag left set would cost the next member its
            // key.
            m_element = false;
        }
        m_out.EndArray();
    }
    void Field(std::string_view n, StructAccess& s) override {
        Name(n).BeginObject();
        s.Visit(*this);
        m_out.EndObject();
    }
    void Field(std::string_view n, OptionalAccess& o) override {
        if (o.HasValue()) return o.VisitValue(*this, n);
        // Left out, so that it reads back as missing; a list element needs a place.
        if (m_element) Name(n).Null();
    }

private:
    // List elements have no member name; everything else is a member of the record.
    JsonWriter& Name(std::string_view n) {
        // Clearing on first use lets a struct inside a list write its own members with keys, as in
        // [{"a":1}].
        if (m_element) m_element = false;
        else m_out.Key(n);
        return m_out;
    }

    JsonWriter& m_out;
    bool m_element = false;
};

}  // namespace

void WriteJsonRecord(StructAccess& record, JsonWriter& out) {
    RecordWriter writer(out);
    out.BeginObject();
    record.Visit(writer);
    out.EndObject();
}

}  // namespace vistel
