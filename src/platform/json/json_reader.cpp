#include "platform/json/json_reader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/json/thread_parser.h"
#include "platform/log/log.h"

namespace vistel {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

constexpr size_t kNone = size_t(-1);
// Far deeper than any record nests, and shallow enough for the stack of any thread:
// documents nested deeper fail.
constexpr int kMaxDepth = 256;

// Field names are short: a plain loop beats a call to memcmp.
inline bool SameName(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

enum class Kind : uint8_t {
    Bool, Int32, Uint32, Int64, Float, Double, String, PmrString, Vec2, Vec3, Vec4, Quat, Color, Curve,
    Ref, Asset, List, Struct, Optional,
};

// One declared field of a record type. Plain values that the declaration hands over
// as the record's own members are written at their offset; lists, nested records,
// optional values and converted values (enumerations) go through the declaration.
struct Entry {
    std::string name;
    Kind kind;
    ptrdiff_t offset;  // -1: through the declaration
    bool plain;        // no quote or backslash: comparable with a member's raw name
};

// The declared fields of one record type, in declaration order. Built once per type,
// so a type's Fields() must declare the same names for every instance.
struct FieldTable {
    std::vector<Entry> entries;

    // Documents usually list members in declaration order, so the field after the
    // last match is tried first.
    size_t Find(std::string_view key, size_t hint) const {
        if (hint < entries.size() && SameName(entries[hint].name, key)) return hint;
        for (size_t i = 0; i < entries.size(); ++i)
            if (SameName(entries[i].name, key)) return i;
        return kNone;
    }
    // The same on a member's name as it stands in the document; a name written with
    // escapes matches nothing here and is unescaped and looked up with Find.
    size_t FindRaw(od::raw_json_string key, size_t hint) const {
        const char* raw = key.raw();
        if (hint < entries.size() && RawIs(raw, entries[hint])) return hint;
        for (size_t i = 0; i < entries.size(); ++i)
            if (RawIs(raw, entries[i])) return i;
        return kNone;
    }
    // The raw name runs up to its closing quote; the document buffer is padded, so
    // reading one byte past a shorter name is safe (and mismatches on the quote).
    static bool RawIs(const char* raw, const Entry& e) {
        if (!e.plain) return false;
        const char* p = e.name.data();
        const size_t n = e.name.size();
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, raw + i, 8);
            std::memcpy(&b, p + i, 8);
            if (a != b) return false;
        }
        for (; i < n; ++i)
            if (raw[i] != p[i]) return false;
        return raw[n] == '"';
    }
};

class TableBuilder final : public FieldVisitor {
public:
    TableBuilder(const char* base, size_t size) : m_base(base), m_size(size) {}
    std::vector<Entry> entries;

    void Field(std::string_view n, bool& v) override { Add(n, Kind::Bool, &v, sizeof v); }
    void Field(std::string_view n, int32_t& v) override { Add(n, Kind::Int32, &v, sizeof v); }
    void Field(std::string_view n, uint32_t& v) override { Add(n, Kind::Uint32, &v, sizeof v); }
    void Field(std::string_view n, int64_t& v) override { Add(n, Kind::Int64, &v, sizeof v); }
    void Field(std::string_view n, float& v) override { Add(n, Kind::Float, &v, sizeof v); }
    void Field(std::string_view n, double& v) override { Add(n, Kind::Double, &v, sizeof v); }
    void Field(std::string_view n, std::string& v) override { Add(n, Kind::String, &v, sizeof v); }
    void PmrString(std::string_view n, std::pmr::string& v) override { Add(n, Kind::PmrString, &v, sizeof v); }
    void Field(std::string_view n, Vec2& v) override { Add(n, Kind::Vec2, &v, sizeof v); }
    void Field(std::string_view n, Vec3& v) override { Add(n, Kind::Vec3, &v, sizeof v); }
    void Field(std::string_view n, Vec4& v) override { Add(n, Kind::Vec4, &v, sizeof v); }
    void Field(std::string_view n, Quat& v) override { Add(n, Kind::Quat, &v, sizeof v); }
    void Field(std::string_view n, Color& v) override { Add(n, Kind::Color, &v, sizeof v); }
    void Field(std::string_view n, Curve& v) override { Add(n, Kind::Curve, &v, sizeof v); }
    void Field(std::string_view n, RefAccess&) override { Add(n, Kind::Ref, nullptr, 0); }
    void Field(std::string_view n, AssetAccess&) override { Add(n, Kind::Asset, nullptr, 0); }
    void Field(std::string_view n, ListAccess&) override { Add(n, Kind::List, nullptr, 0); }
    void Field(std::string_view n, StructAccess&) override { Add(n, Kind::Struct, nullptr, 0); }
    void Field(std::string_view n, OptionalAccess&) override { Add(n, Kind::Optional, nullptr, 0); }

private:
    void Add(std::string_view n, Kind kind, const void* field, size_t size) {
        ptrdiff_t offset = -1;
        auto p = static_cast<const char*>(field);
        // Only a member lying wholly inside the record can be reached by offset; a
        // temporary the declaration converts through (an enumeration) cannot.
        if (p && m_base && p >= m_base && p + size <= m_base + m_size) offset = p - m_base;
        bool plain = n.find_first_of("\"\\") == std::string_view::npos;
        entries.push_back({std::string(n), kind, offset, plain});
    }
    const char* m_base;
    size_t m_size;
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
    TableBuilder builder(static_cast<const char*>(s.Address()), s.Size());
    s.Visit(builder);
    auto table = std::make_unique<FieldTable>();
    table->entries = std::move(builder.entries);
    std::lock_guard lock(mutex);
    auto [it, added] = tables.try_emplace(type, std::move(table));
    return *it->second;
}

template <class I>
std::string IntegerRange() {
    return "expected a whole number from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
           std::to_string(std::numeric_limits<I>::max());
}

class Reader;

// Hands the one declared field it is aimed at to the reader together with a value;
// every other field of the declaration is passed over.
class Aim final : public FieldVisitor {
public:
    // `name` empty: the first field visited (a list element, an optional's value).
    // `v` null: the field is visited but keeps its value.
    Aim(Reader& r, od::value* v, std::string_view name, bool any) : m_r(r), m_v(v), m_name(name), m_any(any) {}
    bool hit = false;

    void Field(std::string_view n, bool& x) override { On(n, x); }
    void Field(std::string_view n, int32_t& x) override { On(n, x); }
    void Field(std::string_view n, uint32_t& x) override { On(n, x); }
    void Field(std::string_view n, int64_t& x) override { On(n, x); }
    void Field(std::string_view n, float& x) override { On(n, x); }
    void Field(std::string_view n, double& x) override { On(n, x); }
    void Field(std::string_view n, std::string& x) override { On(n, x); }
    void PmrString(std::string_view n, std::pmr::string& x) override { On(n, x); }
    void Field(std::string_view n, Vec2& x) override { On(n, x); }
    void Field(std::string_view n, Vec3& x) override { On(n, x); }
    void Field(std::string_view n, Vec4& x) override { On(n, x); }
    void Field(std::string_view n, Quat& x) override { On(n, x); }
    void Field(std::string_view n, Color& x) override { On(n, x); }
    void Field(std::string_view n, Curve& x) override { On(n, x); }
    void Field(std::string_view n, RefAccess& x) override { On(n, x); }
    void Field(std::string_view n, AssetAccess& x) override { On(n, x); }
    void Field(std::string_view n, ListAccess& x) override { On(n, x); }
    void Field(std::string_view n, StructAccess& x) override { On(n, x); }
    void Field(std::string_view n, OptionalAccess& x) override { On(n, x); }

private:
    template <class X>
    void On(std::string_view n, X& x);

    Reader& m_r;
    od::value* m_v;
    std::string_view m_name;
    bool m_any;
};

class Reader {
public:
    bool failed = false;
    std::string error;

    void Invalid(error_code e) {
        if (failed) return;
        failed = true;
        error = std::string("not valid JSON: ") + simdjson::error_message(e);
    }

    // A value of the wrong kind, found by a get that failed (so `v` is not consumed yet):
    // the field keeps its value when the document is valid JSON there; "not valid JSON"
    // when simdjson found it malformed.
    void Bad(error_code e, std::string_view name, std::string_view what, od::value& v) {
        if (e == simdjson::INCORRECT_TYPE || e == simdjson::NUMBER_OUT_OF_RANGE || e == simdjson::SUCCESS)
            Refuse(name, what, &v);
        else Invalid(e);
    }

    // A member of the wrong type or out of range: the field keeps its value and the
    // document is still read. `unconsumed`, when given, is checked (and so consumed) like a
    // value no field takes.
    void Refuse(std::string_view name, std::string_view what, od::value* unconsumed) {
        if (failed) return;
        if (strict) return Fail(name, what);
        if (refused.size() < kMaxRefusedShown) refused.push_back("field '" + PathTo(name) + "': " + std::string(what));
        ++refusedCount;
        m_lastRefusedDepth = m_depth;
        if (unconsumed) Check(*unconsumed, m_depth + 1);
    }

    // A fault that ends the whole read.
    void Fail(std::string_view name, std::string_view what) {
        if (failed) return;
        failed = true;
        error = "field '" + PathTo(name) + "': " + std::string(what);
    }

    std::string PathTo(std::string_view name) const {
        std::string path;
        auto add = [&](std::string_view part) {
            if (part.empty()) return;
            if (!path.empty()) path += '.';
            path += part;
        };
        for (int i = 0; i < m_depth; ++i) {
            const PathPart& p = m_path[i];
            if (p.index == kNone) add(p.name);
            else path += "[" + std::to_string(p.index) + "]";
        }
        add(name);
        return path;
    }

    // Every refused member fails the read instead.
    bool strict = false;
    static constexpr size_t kMaxRefusedShown = 20;
    std::vector<std::string> refused;  // the first kMaxRefusedShown
    size_t refusedCount = 0;

    // Reads an object into the record: every member once, in document order.
    void Read(od::value& v, std::string_view name, StructAccess& s) {
        od::object obj;
        if (auto e = v.get_object().get(obj)) return IsNull(v) ? void() : Bad(e, name, "expected an object", v);
        if (m_depth >= kMaxDepth) return Fail(name, "nested too deeply");
        const FieldTable& table = Table(s);
        char* base = static_cast<char*>(s.Address());
        m_path[m_depth++] = {name, kNone};
        size_t hint = 0;
        for (auto member : obj) {
            // The member is used where it stands: moving the field out of its result
            // costs a stall on every member.
            if (auto e = member.error()) {
                Invalid(e);
                break;
            }
            od::field& field = member.value_unsafe();
            size_t i = table.FindRaw(field.key(), hint);
            if (i == kNone) {
                std::string_view key;
                if (auto e = field.unescaped_key().get(key)) {
                    Invalid(e);
                    break;
                }
                i = table.Find(key, hint);
            }
            od::value& value = field.value();
            if (i == kNone) {
                Check(value, m_depth);
            } else {
                hint = i + 1;
                const Entry& entry = table.entries[i];
                // null counts as missing: the field keeps its value. Plain values
                // find out on their own when they meet something else (mostly they
                // do not: that saves a look at every value).
                if (base && entry.offset >= 0) {
                    Direct(value, entry, base + entry.offset);
                } else {
                    bool null = false;
                    if (auto e = value.is_null().get(null)) Invalid(e);
                    else if (!null) Declared(value, entry.name, s);
                }
            }
            if (failed) break;
        }
        --m_depth;
    }

    void Read(od::value& v, std::string_view n, bool& x) {
        if (auto e = v.get_bool().get(x); e && !IsNull(v)) Bad(e, n, "expected true or false", v);
    }
    void Read(od::value& v, std::string_view n, int32_t& x) { Integer(v, n, x); }
    void Read(od::value& v, std::string_view n, uint32_t& x) { Integer(v, n, x); }
    void Read(od::value& v, std::string_view n, int64_t& x) { Integer(v, n, x); }
    void Read(od::value& v, std::string_view n, float& x) {
        double d;
        if (auto e = Number(v, d)) return IsNull(v) ? void() : Bad(e, n, "expected a number", v);
        float f = float(d);
        if (!std::isfinite(f)) return Refuse(n, "number out of single-precision range", nullptr);
        x = f;
    }
    void Read(od::value& v, std::string_view n, double& x) {
        if (auto e = Number(v, x); e && !IsNull(v)) Bad(e, n, "expected a number", v);
    }
    void Read(od::value& v, std::string_view n, std::string& x) { Text(v, n, x); }
    // A text that allocates from its own resource (an arena of records) keeps it.
    void Read(od::value& v, std::string_view n, std::pmr::string& x) { Text(v, n, x); }
    template <class S>
    void Text(od::value& v, std::string_view n, S& x) {
        std::string_view s;
        if (auto e = v.get_string().get(s)) return IsNull(v) ? void() : Bad(e, n, "expected a text", v);
        x.assign(s.data(), s.size());
    }
    void Read(od::value& v, std::string_view n, Vec2& x) {
        static const char* const names[] = {"x", "y"};
        Vector(v, n, names, 2, x, "expected {\"x\", \"y\"} or [x, y]");
    }
    void Read(od::value& v, std::string_view n, Vec3& x) {
        static const char* const names[] = {"x", "y", "z"};
        Vector(v, n, names, 3, x, "expected {\"x\", \"y\", \"z\"} or [x, y, z]");
    }
    void Read(od::value& v, std::string_view n, Vec4& x) {
        static const char* const names[] = {"x", "y", "z", "w"};
        Vector(v, n, names, 4, x, "expected {\"x\", \"y\", \"z\", \"w\"} or [x, y, z, w]");
    }
    void Read(od::value& v, std::string_view n, Quat& x) {
        static const char* const names[] = {"x", "y", "z", "w"};
        float a[4] = {x.x, x.y, x.z, x.w};
        if (!Components(v, n, names, 4, a, "expected {\"x\", \"y\", \"z\", \"w\"} or [x, y, z, w]")) return;
        Quat q(a[3], a[0], a[1], a[2]);
        float len = glm::length(q);
        if (!(len > 0) || !std::isfinite(len))
            return Refuse(n, "expected a rotation (a quaternion of non-zero length)", nullptr);
        x = q / len;
    }
    void Read(od::value& v, std::string_view n, Color& x) {
        static const char* const names[] = {"r", "g", "b", "a"};
        float a[4] = {x.r, x.g, x.b, x.a};
        if (!Components(v, n, names, 3, a, "expected {\"r\", \"g\", \"b\", \"a\"} or [r, g, b(, a)]")) return;
        x = {a[0], a[1], a[2], a[3]};
    }
    void Read(od::value& v, std::string_view n, Curve& x) {
        static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
        static const char* const what = "expected a list of curve keys [time, value, inTangent, outTangent]";
        od::array arr;
        if (auto e = v.get_array().get(arr)) return IsNull(v) ? void() : Bad(e, n, what, v);
        std::vector<Curve::Key> keys;
        bool bad = false;
        for (auto item : arr) {
            od::value key;
            if (auto e = std::move(item).get(key)) return Invalid(e);
            float a[4] = {0, 0, 0, 0};
            if (bad) Check(key, m_depth + 1);
            else if (!Components(key, n, names, 2, a, nullptr)) bad = true;
            else keys.push_back({a[0], a[1], a[2], a[3]});
            if (failed) return;
        }
        if (bad) return Refuse(n, what, nullptr);
        x = Curve(std::move(keys));
    }
    void Read(od::value& v, std::string_view n, RefAccess&) {
        if (!IsNull(v)) Refuse(n, "references cannot be read from a document", &v);
    }
    void Read(od::value& v, std::string_view n, AssetAccess&) {
        if (!IsNull(v)) Refuse(n, "assets cannot be read from a document", &v);
    }
    void Read(od::value& v, std::string_view n, ListAccess& l) {
        od::array arr;
        if (auto e = v.get_array().get(arr)) return IsNull(v) ? void() : Bad(e, n, "expected an array", v);
        if (m_depth + 2 > kMaxDepth) return Fail(n, "nested too deeply");
        // The document's list replaces the whole list, with fresh elements. It grows
        // one element at a time (the vector's own growth is geometric): counting the
        // elements first would cost a second pass over them.
        l.Resize(0);
        m_path[m_depth++] = {n, kNone};
        size_t i = 0;
        for (auto item : arr) {
            // Used where it stands, as the members of an object are.
            if (auto e = item.error()) {
                Invalid(e);
                break;
            }
            od::value& element = item.value_unsafe();
            bool null = false;
            if (auto e = element.is_null().get(null)) {
                Invalid(e);
                break;
            }
            l.Resize(i + 1);
            // A null element keeps its default, but is still visited: a shared record
            // is made on its first visit, so the list never holds a null pointer.
            m_path[m_depth++] = {{}, i};
            Aim aim(*this, null ? nullptr : &element, {}, true);
            l.VisitElement(i, aim, "");
            --m_depth;
            if (failed) break;
            ++i;
        }
        --m_depth;
    }
    // The elements of a list that a long document is read in pieces for (ReadInPieces):
    // `arr` is the piece's array, read into `l` from index `i` on. A failing element is
    // taken back (the list cut to it, its refusals forgotten, the failure cleared): the
    // piece may have cut it short.
    struct PieceEnd {
        bool ended = false;           // the array ended inside the piece
        size_t next = 0;              // the index of the next element
        const char* failed = nullptr; // where the failing element begins (when not ended)
    };
    PieceEnd ReadElements(od::document& doc, od::array& arr, std::string_view n, ListAccess& l, size_t i,
                          bool keepFailure) {
        PieceEnd out;
        m_depth = 0;
        m_path[m_depth++] = {n, kNone};
        for (auto item : arr) {
            const char* at = nullptr;
            if (auto loc = doc.current_location(); !loc.error()) at = loc.value_unsafe();
            const size_t refusedShown = refused.size(), refusedAll = refusedCount;
            bool null = false;
            // Used where it stands, as the members of an object are.
            if (auto e = item.error()) Invalid(e);
            else if (auto e = item.value_unsafe().is_null().get(null)) Invalid(e);
            if (!failed) {
                l.Resize(i + 1);
                m_path[m_depth++] = {{}, i};
                Aim aim(*this, null ? nullptr : &item.value_unsafe(), {}, true);
                l.VisitElement(i, aim, "");
                --m_depth;
            }
            if (failed && keepFailure) return out;
            if (failed) {
                l.Resize(i);
                refused.resize(refusedShown);
                refusedCount = refusedAll;
                failed = false;
                error.clear();
                out.failed = at;
                out.next = i;
                m_depth = 0;
                return out;
            }
            ++i;
        }
        out.ended = true;
        out.next = i;
        m_depth = 0;
        return out;
    }

    void Read(od::value& v, std::string_view n, OptionalAccess& o) {
        if (IsNull(v)) return;
        const bool had = o.HasValue();
        const size_t before = refusedCount;
        o.Emplace();
        Aim aim(*this, &v, {}, true);
        o.VisitValue(aim, n);
        // A value of the wrong kind leaves an absent value absent.
        if (!had && refusedCount > before && m_lastRefusedDepth == m_depth) o.Reset();
    }

    // Checks a value that no field takes, so that invalid JSON anywhere fails the document.
    void Check(od::value& v, int depth) {
        if (depth >= kMaxDepth) return Invalid(simdjson::DEPTH_ERROR);
        od::json_type type;
        if (auto e = v.type().get(type)) return Invalid(e);
        switch (type) {
            case od::json_type::object: {
                od::object obj;
                if (auto e = v.get_object().get(obj)) return Invalid(e);
                for (auto member : obj) {
                    od::field field;
                    if (auto e = std::move(member).get(field)) return Invalid(e);
                    std::string_view key;
                    if (auto e = field.unescaped_key().get(key)) return Invalid(e);
                    Check(field.value(), depth + 1);
                    if (failed) return;
                }
                return;
            }
            case od::json_type::array: {
                od::array arr;
                if (auto e = v.get_array().get(arr)) return Invalid(e);
                for (auto item : arr) {
                    od::value element;
                    if (auto e = std::move(item).get(element)) return Invalid(e);
                    Check(element, depth + 1);
                    if (failed) return;
                }
                return;
            }
            case od::json_type::string: {
                std::string_view s;
                if (auto e = v.get_string().get(s)) Invalid(e);
                return;
            }
            case od::json_type::number: {
                double d;
                if (auto e = v.get_double().get(d)) Invalid(e);
                return;
            }
            case od::json_type::boolean: {
                bool b;
                if (auto e = v.get_bool().get(b)) Invalid(e);
                return;
            }
            case od::json_type::null: {
                bool null = false;
                if (auto e = v.is_null().get(null)) return Invalid(e);
                if (!null) Invalid(simdjson::N_ATOM_ERROR);
                return;
            }
        }
    }

private:
    struct PathPart {
        std::string_view name;
        size_t index;  // kNone for a named part
    };

    // True (and the null consumed) when the value is null; invalid JSON that starts
    // like null is reported.
    bool IsNull(od::value& v) {
        bool null = false;
        if (auto e = v.is_null().get(null)) Invalid(e);
        return null;
    }

    const FieldTable& Table(StructAccess& s) {
        const std::type_info& type = typeid(s);
        if (&type == m_lastType) return *m_lastTable;
        m_lastType = &type;
        m_lastTable = &TableOf(s, type);
        return *m_lastTable;
    }
    const FieldTable& TableOf(StructAccess& s, const std::type_info& type) {
        for (auto& [t, table] : m_tables)
            if (t == &type) return *table;
        for (auto& [t, table] : m_tables)
            if (*t == type) return *table;
        const FieldTable& table = SharedTable(s);
        m_tables.emplace_back(&type, &table);
        return table;
    }

    void Direct(od::value& v, const Entry& entry, char* p) {
        std::string_view n = entry.name;
        switch (entry.kind) {
            case Kind::Bool: return Read(v, n, *reinterpret_cast<bool*>(p));
            case Kind::Int32: return Read(v, n, *reinterpret_cast<int32_t*>(p));
            case Kind::Uint32: return Read(v, n, *reinterpret_cast<uint32_t*>(p));
            case Kind::Int64: return Read(v, n, *reinterpret_cast<int64_t*>(p));
            case Kind::Float: return Read(v, n, *reinterpret_cast<float*>(p));
            case Kind::Double: return Read(v, n, *reinterpret_cast<double*>(p));
            case Kind::String: return Read(v, n, *reinterpret_cast<std::string*>(p));
            case Kind::PmrString: return Read(v, n, *reinterpret_cast<std::pmr::string*>(p));
            case Kind::Vec2: return Read(v, n, *reinterpret_cast<Vec2*>(p));
            case Kind::Vec3: return Read(v, n, *reinterpret_cast<Vec3*>(p));
            case Kind::Vec4: return Read(v, n, *reinterpret_cast<Vec4*>(p));
            case Kind::Quat: return Read(v, n, *reinterpret_cast<Quat*>(p));
            case Kind::Color: return Read(v, n, *reinterpret_cast<Color*>(p));
            case Kind::Curve: return Read(v, n, *reinterpret_cast<Curve*>(p));
            default: return Invalid(simdjson::UNEXPECTED_ERROR);  // never given an offset
        }
    }

    // A field reached through the declaration: walk it to the field of this name.
    void Declared(od::value& v, std::string_view name, StructAccess& s) {
        Aim aim(*this, &v, name, false);
        s.Visit(aim);
        if (!aim.hit) Check(v, m_depth);
    }

    static error_code Number(od::value& v, double& out) {
        od::json_type type;
        if (auto e = v.type().get(type)) return e;
        if (type != od::json_type::number) return simdjson::INCORRECT_TYPE;
        return v.get_double().get(out);
    }

    template <class I>
    void Integer(od::value& v, std::string_view n, I& x) {
        using L = std::numeric_limits<I>;
        // Most numbers in documents are integers that fit: one attempt, which leaves
        // the value untouched when it fails.
        int64_t fast;
        if (v.get_int64().get(fast) == simdjson::SUCCESS) {
            if (fast >= int64_t(L::min()) && (fast < 0 || uint64_t(fast) <= uint64_t(L::max()))) x = I(fast);
            else Refuse(n, IntegerRange<I>(), nullptr);
            return;
        }
        od::json_type type;
        if (auto e = v.type().get(type)) return Invalid(e);
        if (type == od::json_type::null && IsNull(v)) return;
        if (type != od::json_type::number) return Refuse(n, IntegerRange<I>(), &v);
        od::number_type kind;
        if (auto e = v.get_number_type().get(kind)) return Bad(e, n, IntegerRange<I>(), v);
        // A successful get consumes the value; a failed one leaves it for the check.
        bool consumed = false;
        switch (kind) {
            case od::number_type::signed_integer: {
                int64_t i;
                if (auto e = v.get_int64().get(i)) return Bad(e, n, IntegerRange<I>(), v);
                consumed = true;
                if (i >= int64_t(L::min()) && (i < 0 || uint64_t(i) <= uint64_t(L::max()))) {
                    x = I(i);
                    return;
                }
                break;
            }
            case od::number_type::unsigned_integer: {
                uint64_t u;
                if (auto e = v.get_uint64().get(u)) return Bad(e, n, IntegerRange<I>(), v);
                consumed = true;
                if (u <= uint64_t(L::max())) {
                    x = I(u);
                    return;
                }
                break;
            }
            case od::number_type::floating_point_number: {
                double d;
                if (auto e = v.get_double().get(d)) return Bad(e, n, IntegerRange<I>(), v);
                consumed = true;
                if (std::floor(d) == d && d >= double(L::min()) && d < std::ldexp(1.0, L::digits)) {
                    x = I(d);
                    return;
                }
                break;
            }
            default: break;
        }
        Refuse(n, IntegerRange<I>(), consumed ? nullptr : &v);
    }

    static bool TypeFault(error_code e) { return e == simdjson::INCORRECT_TYPE || e == simdjson::NUMBER_OUT_OF_RANGE; }

    // Up to N float components, by name from an object or by position from an array
    // of `minCount` to N numbers. Absent members keep their values. False when the value
    // is null or unfit (refused with `what`; without `what` the caller refuses it); the
    // rest of an unfit value is still checked.
    template <size_t N>
    bool Components(od::value& v, std::string_view n, const char* const (&names)[N], size_t minCount, float (&out)[N],
                    const char* what) {
        auto refuse = [&](od::value* unconsumed) {
            if (what) Refuse(n, what, unconsumed);
            else if (unconsumed) Check(*unconsumed, m_depth + 1);
            return false;
        };
        // One component: false (and `bad` set) when it is not a finite float.
        bool bad = false;
        auto component = [&](od::value& c, float& into) {
            double d;
            if (auto e = Number(c, d)) {
                if (!TypeFault(e)) return Invalid(e), false;
                bad = true;
                Check(c, m_depth + 1);
                return false;
            }
            if (!std::isfinite(float(d))) return bad = true, false;
            into = float(d);
            return true;
        };
        od::json_type type;
        if (auto e = v.type().get(type)) return Invalid(e), false;
        if (type == od::json_type::null) return IsNull(v), false;
        if (type == od::json_type::object) {
            od::object obj;
            if (auto e = v.get_object().get(obj)) return Invalid(e), false;
            for (auto member : obj) {
                od::field field;
                if (auto e = std::move(member).get(field)) return Invalid(e), false;
                std::string_view key;
                if (auto e = field.unescaped_key().get(key)) return Invalid(e), false;
                size_t i = 0;
                while (i < N && key != names[i]) ++i;
                bool null = false;
                if (i == N || bad) {
                    Check(field.value(), m_depth + 1);
                } else if (auto e = field.value().is_null().get(null)) {
                    return Invalid(e), false;
                } else if (!null) {
                    component(field.value(), out[i]);
                }
                if (failed) return false;
            }
            return bad ? refuse(nullptr) : true;
        }
        if (type != od::json_type::array) return refuse(&v);
        od::array arr;
        if (auto e = v.get_array().get(arr)) return Invalid(e), false;
        size_t i = 0;
        for (auto item : arr) {
            od::value element;
            if (auto e = std::move(item).get(element)) return Invalid(e), false;
            if (i >= N) bad = true;
            if (bad) Check(element, m_depth + 1);
            else if (component(element, out[i])) ++i;
            if (failed) return false;
        }
        if (i < minCount) bad = true;
        return bad ? refuse(nullptr) : true;
    }

    template <size_t N, class V>
    void Vector(od::value& v, std::string_view n, const char* const (&names)[N], size_t minCount, V& x,
                const char* what) {
        float a[N];
        for (size_t i = 0; i < N; ++i) a[i] = x[int(i)];
        if (!Components(v, n, names, minCount, a, what)) return;
        for (size_t i = 0; i < N; ++i) x[int(i)] = a[i];
    }

    // The names and indices leading to the value being read, for error texts.
    PathPart m_path[kMaxDepth + 2];
    int m_depth = 0;
    int m_lastRefusedDepth = -1;
    std::vector<std::pair<const std::type_info*, const FieldTable*>> m_tables;
    const std::type_info* m_lastType = nullptr;
    const FieldTable* m_lastTable = nullptr;
};

template <class X>
void Aim::On(std::string_view n, X& x) {
    if (hit || m_r.failed) return;
    if (!m_any && !SameName(n, m_name)) return;
    hit = true;
    if (m_v) m_r.Read(*m_v, n, x);
}

}  // namespace

namespace {
Result<void> ReadDocument(std::string_view text, StructAccess& root, JsonFieldFaults faults);
}

Result<void> ReadJsonRecord(std::string_view text, StructAccess& root, JsonFieldFaults faults) {
    Result<void> read = ReadDocument(text, root, faults);
    json_detail::Release(text.size());
    return read;
}

namespace {

// Long documents are read in pieces of this size, so that the parser's buffers (about five
// times what they read) stay small whatever the length of the document.
constexpr size_t kPieceBytes = size_t(256) << 10;  // documents above twice this are read in pieces

std::string_view SkipSpace(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
    return t;
}

// The name of the root's first member when the document opens as {"name": [ with a plain
// name; the text after the "[" in `rest`.
std::optional<std::string_view> FirstListMember(std::string_view text, std::string_view& rest) {
    std::string_view t = SkipSpace(json_detail::SkipByteOrderMark(text));
    if (t.empty() || t.front() != '{') return std::nullopt;
    t = SkipSpace(t.substr(1));
    if (t.empty() || t.front() != '"') return std::nullopt;
    const size_t close = t.find_first_of("\"\\", 1);
    if (close == std::string_view::npos || t[close] != '"') return std::nullopt;
    std::string_view name = t.substr(1, close - 1);
    t = SkipSpace(t.substr(close + 1));
    if (t.empty() || t.front() != ':') return std::nullopt;
    t = SkipSpace(t.substr(1));
    if (t.empty() || t.front() != '[') return std::nullopt;
    rest = t.substr(1);
    return name;
}

// Reads the list member `name` whose elements begin at `elements` in pieces: each piece is
// "[" + a stretch of the text + "]", read with the same rules as a whole document; the last
// element of a piece that the cut shortened is read again at the start of the next one.
// `after` is left at the text after the list's "]".
class PieceReader final : public FieldVisitor {
public:
    PieceReader(Reader& r, std::string_view name, std::string_view elements) : m_r(r), m_name(name), m_rest(elements) {}
    bool found = false;
    std::string_view after;

    void Field(std::string_view n, ListAccess& l) override {
        if (found || n != m_name) return;
        found = true;
        Read(l);
    }
    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, int32_t&) override {}
    void Field(std::string_view, uint32_t&) override {}
    void Field(std::string_view, int64_t&) override {}
    void Field(std::string_view, float&) override {}
    void Field(std::string_view, double&) override {}
    void Field(std::string_view, std::string&) override {}
    void Field(std::string_view, Vec2&) override {}
    void Field(std::string_view, Vec3&) override {}
    void Field(std::string_view, Vec4&) override {}
    void Field(std::string_view, Quat&) override {}
    void Field(std::string_view, Color&) override {}
    void Field(std::string_view, Curve&) override {}
    void Field(std::string_view, RefAccess&) override {}
    void Field(std::string_view, AssetAccess&) override {}
    void Field(std::string_view, StructAccess&) override {}
    void Field(std::string_view, OptionalAccess&) override {}

private:
    // Where a piece of about `want` bytes of `rest` ends: after the last "}," before it (most
    // likely the end of an element), else after an ASCII byte (never inside a character).
    static size_t Cut(std::string_view rest, size_t want) {
        if (want >= rest.size()) return rest.size();
        const size_t close = rest.rfind("},", want);
        if (close != std::string_view::npos && close + 65536 >= want && close > 0) return close + 1;
        size_t cut = want;
        while (cut > 1 && static_cast<unsigned char>(rest[cut - 1]) >= 0x80) --cut;
        return cut;
    }

    void Read(ListAccess& l) {
        l.Resize(0);
        size_t index = 0, pieceBytes = kPieceBytes;
        std::string_view rest = m_rest;
        bool afterElement = false;  // `rest` follows a whole element: a comma may come first
        for (;;) {
            if (afterElement) {
                rest = SkipSpace(rest);
                if (!rest.empty() && rest.front() == ',') rest.remove_prefix(1);
            }
            const size_t cut = Cut(rest, pieceBytes);
            const bool last = cut == rest.size();
            m_piece.assign("[");
            m_piece.append(rest.data(), cut);
            m_piece.push_back(']');
            const size_t pieceLength = m_piece.size();
            m_piece.append(simdjson::SIMDJSON_PADDING, '\0');
            od::parser& parser = json_detail::OnDemandParser();
            od::document doc;
            od::array arr;
            auto iterated = parser.iterate(simdjson::padded_string_view(m_piece.data(), pieceLength, m_piece.size())).get(doc);
            if (!iterated) iterated = doc.get_array().get(arr);
            if (iterated) {
                // Cut inside a text (or a piece that is no array at all): a longer one.
                if (last) return m_r.Invalid(iterated);
                pieceBytes = cut + kPieceBytes / 4;
                continue;
            }
            // In the piece that reaches the end of the text nothing is cut short: a failure
            // there is the document's.
            Reader::PieceEnd end = m_r.ReadElements(doc, arr, m_name, l, index, last);
            if (m_r.failed) return;
            if (end.ended) {
                const char* stop = nullptr;
                if (auto loc = doc.current_location(); !loc.error()) stop = loc.value_unsafe();
                const size_t offset = stop ? size_t(stop - m_piece.data()) : pieceLength;
                if (offset < pieceLength) {
                    // The list's own "]": what follows it in the text.
                    after = rest.substr(offset - 1);
                    return;
                }
                // The "]" that closed the piece: the list goes on after the cut.
                if (last) return m_r.Invalid(simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
                index = end.next;
                rest.remove_prefix(cut);
                afterElement = true;
                pieceBytes = kPieceBytes;
                continue;
            }
            // An element failed: where the cut may have shortened it, it is read again from
            // its start in the next piece; at the start of a piece that reaches the end of the
            // text, the failure is the document's.
            const size_t at = end.failed ? size_t(end.failed - m_piece.data()) : 1;
            if (at <= 1 || end.next == index) {
                pieceBytes = cut + kPieceBytes / 4;
                continue;
            }
            rest.remove_prefix(std::min(at - 1, rest.size()));
            index = end.next;
            afterElement = false;
            pieceBytes = kPieceBytes;
        }
    }

    Reader& m_r;
    std::string_view m_name;
    std::string_view m_rest;
    std::string m_piece;
};

Result<void> ReadWhole(std::string_view text, StructAccess& root, JsonFieldFaults faults);

Result<void> Finish(Reader& reader) {
    if (reader.failed) return Fail(std::move(reader.error));
    for (const std::string& r : reader.refused) Log::Warning("ReadJson: " + r + "; it keeps its default");
    if (reader.refusedCount > reader.refused.size())
        Log::Warning(Format("ReadJson: {0} more fields of the wrong type keep their defaults",
                            reader.refusedCount - reader.refused.size()));
    return Ok();
}

Result<void> ReadDocument(std::string_view text, StructAccess& root, JsonFieldFaults faults) {
    std::string_view elements;
    auto name = text.size() > 2 * kPieceBytes ? FirstListMember(text, elements) : std::nullopt;
    if (!name) return ReadWhole(text, root, faults);
    Reader reader;
    reader.strict = faults == JsonFieldFaults::FailTheRead;
    PieceReader pieces(reader, *name, elements);
    root.Visit(pieces);
    // Not a list the record declares: the document is read whole.
    if (!pieces.found) return ReadWhole(text, root, faults);
    if (reader.failed) return Finish(reader);
    // After the list: the end of the root object, or its further members, read as an object
    // of their own into the same record.
    std::string_view tail = SkipSpace(pieces.after);
    if (!tail.empty() && tail.front() == '}') {
        if (!SkipSpace(tail.substr(1)).empty()) reader.Invalid(simdjson::TRAILING_CONTENT);
        return Finish(reader);
    }
    if (tail.empty() || tail.front() != ',') {
        reader.Invalid(simdjson::TAPE_ERROR);
        return Finish(reader);
    }
    if (auto more = Finish(reader); !more) return more;
    return ReadWhole("{" + std::string(tail.substr(1)), root, faults);
}

Result<void> ReadWhole(std::string_view text, StructAccess& root, JsonFieldFaults faults) {
    od::parser& parser = json_detail::OnDemandParser();
    od::document doc;
    if (auto e = parser.iterate(json_detail::PaddedCopy(text)).get(doc))
        return Fail(std::string("not valid JSON: ") + simdjson::error_message(e));
    od::json_type type;
    if (auto e = doc.type().get(type)) return Fail(std::string("not valid JSON: ") + simdjson::error_message(e));
    if (type != od::json_type::object) return Fail("the document's root is not an object");
    od::value value;
    if (auto e = doc.get_value().get(value)) return Fail(std::string("not valid JSON: ") + simdjson::error_message(e));
    Reader reader;
    reader.strict = faults == JsonFieldFaults::FailTheRead;
    reader.Read(value, {}, root);
    // Past the root object only whitespace may follow: the iterator must be at its end.
    if (!reader.failed && doc.current_location().error() != simdjson::OUT_OF_BOUNDS)
        reader.Invalid(simdjson::TRAILING_CONTENT);
    return Finish(reader);
}

}  // namespace

}  // namespace vistel
