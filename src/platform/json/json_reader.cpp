#include "platform/json/json_reader.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/json/thread_parser.h"

namespace vistel {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

constexpr size_t kNone = size_t(-1);

// The declared names of one record type, in declaration order.
struct FieldTable {
    std::vector<std::string> names;

    // Documents usually list members in declaration order, so the field after the
    // last match is tried first.
    size_t Find(std::string_view key, size_t hint) const {
        if (hint < names.size() && names[hint] == key) return hint;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == key) return i;
        return kNone;
    }
};

class NameCollector final : public FieldVisitor {
public:
    std::vector<std::string> names;
    void Add(std::string_view n) { names.emplace_back(n); }
    void Field(std::string_view n, bool&) override { Add(n); }
    void Field(std::string_view n, int32_t&) override { Add(n); }
    void Field(std::string_view n, uint32_t&) override { Add(n); }
    void Field(std::string_view n, int64_t&) override { Add(n); }
    void Field(std::string_view n, float&) override { Add(n); }
    void Field(std::string_view n, double&) override { Add(n); }
    void Field(std::string_view n, std::string&) override { Add(n); }
    void Field(std::string_view n, Vec2&) override { Add(n); }
    void Field(std::string_view n, Vec3&) override { Add(n); }
    void Field(std::string_view n, Vec4&) override { Add(n); }
    void Field(std::string_view n, Quat&) override { Add(n); }
    void Field(std::string_view n, Color&) override { Add(n); }
    void Field(std::string_view n, Curve&) override { Add(n); }
    void Field(std::string_view n, RefAccess&) override { Add(n); }
    void Field(std::string_view n, AssetAccess&) override { Add(n); }
    void Field(std::string_view n, ListAccess&) override { Add(n); }
    void Field(std::string_view n, StructAccess&) override { Add(n); }
    void Field(std::string_view n, OptionalAccess&) override { Add(n); }
};

// Tables live for the process; one per record type (the access object's dynamic
// type, StructAccessOf<T>, stands for T).
const FieldTable& SharedTable(StructAccess& s) {
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::unique_ptr<FieldTable>> tables;
    std::type_index type(typeid(s));
    {
        std::lock_guard lock(mutex);
        if (auto it = tables.find(type); it != tables.end()) return *it->second;
    }
    NameCollector collector;
    s.Visit(collector);
    auto table = std::make_unique<FieldTable>();
    table->names = std::move(collector.names);
    std::lock_guard lock(mutex);
    auto [it, added] = tables.try_emplace(type, std::move(table));
    return *it->second;
}

template <class I>
std::string IntegerRange() {
    return "expected a whole number from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
           std::to_string(std::numeric_limits<I>::max());
}

bool Number(element e, double& out) {
    switch (e.type()) {
        case element_type::INT64: out = double(e.get_int64().value_unsafe()); return true;
        case element_type::UINT64: out = double(e.get_uint64().value_unsafe()); return true;
        case element_type::DOUBLE: out = e.get_double().value_unsafe(); return true;
        default: return false;
    }
}

bool SingleNumber(element e, float& out) {
    double d;
    if (!Number(e, d)) return false;
    float f = float(d);
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

// Reads up to N float components, by name from an object or by position from an
// array of `minCount` to N numbers. Absent members keep their values.
template <size_t N>
bool Components(element e, const char* const (&names)[N], size_t minCount, float (&out)[N]) {
    object obj;
    if (!e.get_object().get(obj)) {
        for (auto member : obj) {
            for (size_t i = 0; i < N; ++i) {
                if (member.key != names[i]) continue;
                if (member.value.is_null()) break;
                if (!SingleNumber(member.value, out[i])) return false;
                break;
            }
        }
        return true;
    }
    array arr;
    if (e.get_array().get(arr)) return false;
    size_t n = arr.size();
    if (n < minCount || n > N) return false;
    size_t i = 0;
    for (element item : arr)
        if (!SingleNumber(item, out[i++])) return false;
    return true;
}

class Reader final : public FieldVisitor {
public:
    bool failed = false;
    std::string error;

    void ReadRecord(StructAccess& s, object obj) {
        const FieldTable& table = Table(s);
        size_t depth = m_frames.size();
        if (m_slots.size() <= depth) m_slots.emplace_back();
        {
            auto& slots = m_slots[depth];
            slots.assign(table.names.size(), Slot{});
            size_t hint = 0;
            for (auto member : obj) {
                size_t i = table.Find(member.key, hint);
                if (i == kNone) continue;
                // A later member of the same name wins; a null one makes it missing.
                slots[i] = Slot{member.value, !member.value.is_null()};
                hint = i + 1;
            }
        }
        m_frames.push_back(Frame{&table, 0, depth, obj});
        s.Visit(*this);
        m_frames.pop_back();
    }

    void Field(std::string_view n, bool& v) override {
        element e;
        if (!Take(n, e)) return;
        if (e.get_bool().get(v)) Fail(n, "expected true or false");
    }
    void Field(std::string_view n, int32_t& v) override { Integer(n, v); }
    void Field(std::string_view n, uint32_t& v) override { Integer(n, v); }
    void Field(std::string_view n, int64_t& v) override { Integer(n, v); }
    void Field(std::string_view n, float& v) override {
        element e;
        if (!Take(n, e)) return;
        double d;
        if (!Number(e, d)) return Fail(n, "expected a number");
        if (!SingleNumber(e, v)) Fail(n, "number out of single-precision range");
    }
    void Field(std::string_view n, double& v) override {
        element e;
        if (!Take(n, e)) return;
        if (!Number(e, v)) Fail(n, "expected a number");
    }
    void Field(std::string_view n, std::string& v) override {
        element e;
        if (!Take(n, e)) return;
        std::string_view s;
        if (e.get_string().get(s)) return Fail(n, "expected a text");
        v.assign(s.data(), s.size());
    }
    void Field(std::string_view n, Vec2& v) override {
        static const char* const names[] = {"x", "y"};
        Vector(n, names, 2, v, "expected {\"x\", \"y\"} or [x, y]");
    }
    void Field(std::string_view n, Vec3& v) override {
        static const char* const names[] = {"x", "y", "z"};
        Vector(n, names, 3, v, "expected {\"x\", \"y\", \"z\"} or [x, y, z]");
    }
    void Field(std::string_view n, Vec4& v) override {
        static const char* const names[] = {"x", "y", "z", "w"};
        Vector(n, names, 4, v, "expected {\"x\", \"y\", \"z\", \"w\"} or [x, y, z, w]");
    }
    void Field(std::string_view n, Quat& v) override {
        static const char* const names[] = {"x", "y", "z", "w"};
        element e;
        if (!Take(n, e)) return;
        float a[4] = {v.x, v.y, v.z, v.w};
        if (!Components(e, names, 4, a)) return Fail(n, "expected {\"x\", \"y\", \"z\", \"w\"} or [x, y, z, w]");
        Quat q(a[3], a[0], a[1], a[2]);
        float len = glm::length(q);
        if (!(len > 0) || !std::isfinite(len)) return Fail(n, "expected a rotation (a quaternion of non-zero length)");
        v = q / len;
    }
    void Field(std::string_view n, Color& v) override {
        static const char* const names[] = {"r", "g", "b", "a"};
        element e;
        if (!Take(n, e)) return;
        float a[4] = {v.r, v.g, v.b, v.a};
        if (!Components(e, names, 3, a)) return Fail(n, "expected {\"r\", \"g\", \"b\", \"a\"} or [r, g, b(, a)]");
        v = {a[0], a[1], a[2], a[3]};
    }
    void Field(std::string_view n, Curve& v) override {
        static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
        element e;
        if (!Take(n, e)) return;
        array arr;
        if (e.get_array().get(arr)) return Fail(n, "expected a list of curve keys");
        std::vector<Curve::Key> keys;
        keys.reserve(arr.size());
        for (element item : arr) {
            float a[4] = {0, 0, 0, 0};
            if (!Components(item, names, 2, a))
                return Fail(n, "expected curve keys [time, value, inTangent, outTangent]");
            keys.push_back({a[0], a[1], a[2], a[3]});
        }
        v = Curve(std::move(keys));
    }
    void Field(std::string_view n, RefAccess&) override {
        element e;
        if (Take(n, e)) Fail(n, "references cannot be read from a document");
    }
    void Field(std::string_view n, AssetAccess&) override {
        element e;
        if (Take(n, e)) Fail(n, "assets cannot be read from a document");
    }
    void Field(std::string_view n, ListAccess& l) override {
        element e;
        if (!Take(n, e)) return;
        array arr;
        if (e.get_array().get(arr)) return Fail(n, "expected an array");
        // The document's list replaces the whole list, with fresh elements.
        l.Resize(0);
        l.Resize(arr.size());
        m_path.push_back({n, kNone});
        size_t i = 0;
        for (element item : arr) {
            if (failed) break;
            m_path.push_back({{}, i});
            m_pending = item;
            m_hasPending = true;
            l.VisitElement(i, *this, "");
            m_hasPending = false;
            m_path.pop_back();
            ++i;
        }
        m_path.pop_back();
    }
    void Field(std::string_view n, StructAccess& s) override {
        element e;
        if (!Take(n, e)) return;
        object obj;
        if (e.get_object().get(obj)) return Fail(n, "expected an object");
        m_path.push_back({n, kNone});
        ReadRecord(s, obj);
        m_path.pop_back();
    }
    void Field(std::string_view n, OptionalAccess& o) override {
        element e;
        if (!Take(n, e)) return;
        o.Emplace();
        m_pending = e;
        m_hasPending = true;
        o.VisitValue(*this, n);
        m_hasPending = false;
    }

private:
    struct Slot {
        element value;
        bool present = false;
    };
    struct Frame {
        const FieldTable* table;
        size_t next;
        size_t depth;
        object obj;
    };
    struct PathPart {
        std::string_view name;
        size_t index;  // kNone for a named part
    };

    const FieldTable& Table(StructAccess& s) {
        const std::type_info& type = typeid(s);
        for (auto& [t, table] : m_tables)
            if (t == &type || *t == type) return *table;
        const FieldTable& table = SharedTable(s);
        m_tables.emplace_back(&type, &table);
        return table;
    }

    // The value for the field being visited: a pending list element or optional
    // value, else the current object's member matched to the next declared name.
    bool Take(std::string_view name, element& out) {
        if (m_hasPending) {
            m_hasPending = false;
            out = m_pending;
            return !failed && !out.is_null();
        }
        if (failed || m_frames.empty()) return false;
        Frame& f = m_frames.back();
        size_t i = f.next++;
        const auto& names = f.table->names;
        if (i < names.size() && names[i] == name) {
            const Slot& slot = m_slots[f.depth][i];
            if (!slot.present) return false;
            out = slot.value;
            return true;
        }
        // A declaration that did not declare the same names as when its table was
        // built (declared conditionally): look the name up directly.
        bool found = false;
        for (auto member : f.obj) {
            if (member.key != name) continue;
            found = !member.value.is_null();
            out = member.value;
        }
        return found;
    }

    template <class I>
    void Integer(std::string_view n, I& v) {
        element e;
        if (!Take(n, e)) return;
        using L = std::numeric_limits<I>;
        switch (e.type()) {
            case element_type::INT64: {
                int64_t x = e.get_int64().value_unsafe();
                if (x >= int64_t(L::min()) && (x < 0 || uint64_t(x) <= uint64_t(L::max()))) {
                    v = I(x);
                    return;
                }
                break;
            }
            case element_type::UINT64: {
                uint64_t x = e.get_uint64().value_unsafe();
                if (x <= uint64_t(L::max())) {
                    v = I(x);
                    return;
                }
                break;
            }
            case element_type::DOUBLE: {
                double d = e.get_double().value_unsafe();
                if (std::floor(d) == d && d >= double(L::min()) && d < std::ldexp(1.0, L::digits)) {
                    v = I(d);
                    return;
                }
                break;
            }
            default: break;
        }
        Fail(n, IntegerRange<I>());
    }

    template <size_t N, class V>
    void Vector(std::string_view n, const char* const (&names)[N], size_t minCount, V& v, const char* what) {
        element e;
        if (!Take(n, e)) return;
        float a[N];
        for (size_t i = 0; i < N; ++i) a[i] = v[int(i)];
        if (!Components(e, names, minCount, a)) return Fail(n, what);
        for (size_t i = 0; i < N; ++i) v[int(i)] = a[i];
    }

    void Fail(std::string_view name, std::string_view what) {
        if (failed) return;
        failed = true;
        std::string path;
        auto add = [&](std::string_view part) {
            if (part.empty()) return;
            if (!path.empty()) path += '.';
            path += part;
        };
        for (auto& p : m_path) {
            if (p.index == kNone) add(p.name);
            else path += "[" + std::to_string(p.index) + "]";
        }
        add(name);
        error = "field '" + path + "': " + std::string(what);
    }

    std::vector<Frame> m_frames;
    std::vector<std::vector<Slot>> m_slots;  // one row per nesting depth, reused
    std::vector<PathPart> m_path;
    std::vector<std::pair<const std::type_info*, const FieldTable*>> m_tables;
    element m_pending;
    bool m_hasPending = false;
};

}  // namespace

Result<void> ReadJsonRecord(std::string_view text, StructAccess& root) {
    auto doc = json_detail::ParseDocument(text);
    if (doc.error()) return Fail(std::string("not valid JSON: ") + simdjson::error_message(doc.error()));
    object obj;
    if (doc.value_unsafe().get_object().get(obj)) return Fail("the document's root is not an object");
    Reader reader;
    reader.ReadRecord(root, obj);
    if (reader.failed) return Fail(std::move(reader.error));
    return Ok();
}

}  // namespace vistel
