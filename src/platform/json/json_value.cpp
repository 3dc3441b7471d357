/*
 * Converts JSON text to FieldValue trees and back. Reading parses into the thread's shared
 * simdjson document, copies it recursively into owned maps, lists and strings, and only then
 * releases the parser, since the parsed elements refer to its buffers. Writing offers each value
 * to the optional hook and otherwise picks a form by the type held. Containers recurse through the
 * same entry, so the hook sees nested values too.
 */
#include "platform/json/json_value.h"

#include <cmath>
#include <unordered_map>

#include "platform/core/asset.h"
#include "platform/json/thread_parser.h"

namespace vistel {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

FieldValue Convert(element e) {
    switch (e.type()) {
        case element_type::OBJECT: {
            simdjson::dom::object obj = e.get_object().value_unsafe();
            FieldMap map;
            map.reserve(obj.size());
            // Small objects find a repeated name by a scan; large ones through an index,
            // so that no document makes this quadratic.
            std::unordered_map<std::string_view, size_t> index;
            // Up to 16 members the scan compares at most 0+1+...+15 = 120 names, so no index is
            // built.
            bool indexed = obj.size() > 16;
            if (indexed) index.reserve(obj.size());
            for (auto [key, value] : obj) {
                // A position equal to map.size() means the name is new. With {"a":1,"b":2,"a":3}
                // the third member finds position 0 while the size is 2, so the result is a=3,
                // b=2.
                size_t at = map.size();
                if (indexed) {
                    // For a known name try_emplace returns the stored position; for a new one it
                    // records the place the entry is about to take. The keys view the parsed
                    // document, not the map's strings, so growth of the map does not disturb them.
                    at = index.try_emplace(key, at).first->second;
                } else {
                    for (size_t i = 0; i < map.size(); ++i)
                        if (map[i].first == key) {
                            at = i;
                            break;
                        }
                }
                if (at == map.size()) map.emplace_back(std::string(key), Convert(value));
                else map[at].second = Convert(value);
            }
            return {std::move(map)};
        }
        case element_type::ARRAY: {
            simdjson::dom::array arr = e.get_array().value_unsafe();
            FieldList list;
            list.reserve(arr.size());
            for (element item : arr) list.push_back(Convert(item));
            return {std::move(list)};
        }
        case element_type::STRING: return {std::string(e.get_string().value_unsafe())};
        case element_type::INT64: return {e.get_int64().value_unsafe()};
        // simdjson reports this type only for integers above the int64_t range, so the double may
        // round: 9223372036854775809 becomes 9223372036854775808.
        case element_type::UINT64: return {double(e.get_uint64().value_unsafe())};
        case element_type::DOUBLE: return {e.get_double().value_unsafe()};
        case element_type::BOOL: return {e.get_bool().value_unsafe()};
        case element_type::NULL_VALUE: return {};
    }
    return {};
}

void WriteNumbers(JsonWriter& out, std::initializer_list<float> values) {
    out.BeginArray();
    for (float v : values) out.Float(v);
    out.EndArray();
}

// Takes the float form only when narrowing loses nothing: 0.10000000149011612 equals 0.1f and is
// written as 0.1, while 1e300 has no finite float and takes the double form.
void WriteDoubleValue(JsonWriter& out, double d) {
    std::string text;
    float f = float(d);
    if (std::isfinite(f) && double(f) == d) JsonWriter::AppendFloat(text, f);
    else JsonWriter::AppendDouble(text, d);
    // 3.0 is formatted as "3" and gets its ".0" here; "1e+30" already reads as a double. Without
    // the test for null, a NaN would come out as "null.0".
    if (text != "null" && text.find_first_of(".eE") == std::string::npos) text += ".0";
    out.Raw(text);
}

struct ValueWriter {
    JsonWriter& out;
    const JsonValueHook& hook;

    void Write(const FieldValue& v) {
        // A hook that returns false must have written nothing, because the default form follows.
        // An empty hook is skipped.
        if (hook && hook(v, out)) return;
        std::visit([this](const auto& x) { One(x); }, v.value);
    }
    void One(std::monostate) { out.Null(); }
    void One(bool b) { out.Bool(b); }
    void One(int64_t i) { out.Int(i); }
    void One(double d) { WriteDoubleValue(out, d); }
    void One(const std::string& s) { out.String(s); }
    void One(const Vec2& v) { WriteNumbers(out, {v.x, v.y}); }
    void One(const Vec3& v) { WriteNumbers(out, {v.x, v.y, v.z}); }
    void One(const Vec4& v) { WriteNumbers(out, {v.x, v.y, v.z, v.w}); }
    void One(const Quat& q) { WriteNumbers(out, {q.x, q.y, q.z, q.w}); }
    void One(const Color& c) { WriteNumbers(out, {c.r, c.g, c.b, c.a}); }
    void One(const Curve& c) {
        out.BeginArray();
        for (auto& k : c.keys()) WriteNumbers(out, {k.time, k.value, k.inTangent, k.outTangent});
        out.EndArray();
    }
    void One(const FieldValue::RefTarget& r) {
        if (!r.target) out.Null();
        else out.BeginObject().Key("$ref").Null().EndObject();
    }
    void One(const std::shared_ptr<Asset>& a) {
        if (!a) out.Null();
        else out.BeginObject().Key("$asset").String(a->name).EndObject();
    }
    void One(const FieldList& list) {
        out.BeginArray();
        // Goes through Write and not One, so that the hook is asked about each element.
        for (auto& item : list) Write(item);
        out.EndArray();
    }
    void One(const FieldMap& map) {
        out.BeginObject();
        for (auto& [k, item] : map) {
            out.Key(k);
            Write(item);
        }
        out.EndObject();
    }
};

}  // namespace

Result<FieldValue> ParseJsonValue(std::string_view text) {
    auto doc = json_detail::ParseDocument(text);
    Result<FieldValue> out = doc.error() ? Result<FieldValue>(Fail(std::string("not valid JSON: ") + simdjson::error_message(doc.error())))
                                         : Convert(doc.value_unsafe());
    // Has to come after Convert, which reads from the parser's buffers. It also runs when parsing
    // failed, so a large invalid text does not keep them either.
    json_detail::Release(text.size());
    return out;
}

void WriteJson(const FieldValue& value, JsonWriter& out, const JsonValueHook& hook) {
    ValueWriter w{out, hook};
    w.Write(value);
}

std::string WriteJson(const FieldValue& value, bool indented, const JsonValueHook& hook) {
    JsonWriter out(indented);
    WriteJson(value, out, hook);
    return out.Take();
}

}  // namespace vistel
