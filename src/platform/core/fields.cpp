/*
 * Copies an object's fields into a FieldMap of names and values, and back. Both directions run the
 * same kind of visit function, which names the fields one by one: CaptureFields hands it a visitor
 * that reads them, ApplyFields one that looks each name up and writes the value found. Lists,
 * optionals and records are handled by a further visitor for the inner level. Applying does not
 * stop at a bad value; it leaves that field, notes the error in the report and goes on.
 */
#include "platform/core/fields.h"

#include <cmath>
#include <memory_resource>
#include <limits>
#include <optional>

namespace vistel {

// Passes through a std::string, so visitors need no overload of their own for this type. Writing
// back only on a difference spares the original an assignment when the visitor merely read it.
void FieldVisitor::PmrString(std::string_view name, std::pmr::string& v) {
    std::string text(v);
    Field(name, text);
    if (std::string_view(text) != std::string_view(v)) v.assign(text);
}

// Gives the first match, or null when there is none. The pointer points into the map and holds
// only while the map is unchanged.
const FieldValue* FindField(const FieldMap& map, std::string_view name) {
    for (auto& [k, v] : map)
        if (k == name) return &v;
    return nullptr;
}

namespace {

class CaptureVisitor final : public FieldVisitor {
public:
    FieldMap out;

    // Appends without looking for duplicates. The order of the visit is kept, which
    // ApplyVisitor::Find relies on for its speed.
    void Put(std::string_view name, FieldValue v) { out.emplace_back(std::string(name), std::move(v)); }
    void Field(std::string_view n, bool& v) override { Put(n, {v}); }
    // All integer types are stored as int64_t, which holds every int32_t and uint32_t value, and
    // float is widened to double without loss. The reading side therefore has just two kinds of
    // number to deal with.
    void Field(std::string_view n, int32_t& v) override { Put(n, {int64_t(v)}); }
    void Field(std::string_view n, uint32_t& v) override { Put(n, {int64_t(v)}); }
    void Field(std::string_view n, int64_t& v) override { Put(n, {v}); }
    void Field(std::string_view n, float& v) override { Put(n, {double(v)}); }
    void Field(std::string_view n, double& v) override { Put(n, {v}); }
    void Field(std::string_view n, std::string& v) override { Put(n, {v}); }
    void Field(std::string_view n, Vec2& v) override { Put(n, {v}); }
    void Field(std::string_view n, Vec3& v) override { Put(n, {v}); }
    void Field(std::string_view n, Vec4& v) override { Put(n, {v}); }
    void Field(std::string_view n, Quat& v) override { Put(n, {v}); }
    void Field(std::string_view n, Color& v) override { Put(n, {v}); }
    void Field(std::string_view n, Curve& v) override { Put(n, {v}); }
    // Stores the target itself; ApplyFields can exchange it for another through remap.
    void Field(std::string_view n, RefAccess& r) override { Put(n, {FieldValue::RefTarget{r.Get()}}); }
    void Field(std::string_view n, AssetAccess& a) override { Put(n, {a.Get()}); }
    void Field(std::string_view n, ListAccess& l) override {
        FieldList list;
        list.reserve(l.Size());
        for (size_t i = 0; i < l.Size(); ++i) {
            CaptureVisitor element;
            l.VisitElement(i, element, "");
            // Elements are visited under an empty name and give their first value. One that
            // reports nothing still adds an empty value, so the later elements keep their index.
            list.push_back(element.out.empty() ? FieldValue{} : std::move(element.out.front().second));
        }
        Put(n, {std::move(list)});
    }
    void Field(std::string_view n, OptionalAccess& o) override {
        // An empty value stands for an optional without content; ApplyVisitor turns it back into a
        // Reset.
        if (!o.HasValue()) return Put(n, {});
        CaptureVisitor inner;
        o.VisitValue(inner, "");
        Put(n, inner.out.empty() ? FieldValue{} : std::move(inner.out.front().second));
    }
    void Field(std::string_view n, StructAccess& s) override {
        CaptureVisitor nested;
        s.Visit(nested);
        Put(n, {std::move(nested.out)});
    }
};

// Takes whole numbers where a fraction is expected, so 1 serves as well as 1.0. Values of other
// kinds, true and false included, give nothing.
std::optional<double> Number(const FieldValue& v) {
    if (auto d = v.As<double>()) return *d;
    if (auto i = v.As<int64_t>()) return double(*i);
    return std::nullopt;
}

// A finite number beyond single precision would turn into an infinity, which a document
// cannot even write back; an infinity that was captured (a copy's field) stays one.
bool FitsFloat(double d) { return !std::isfinite(d) || std::isfinite(float(d)); }
constexpr std::string_view kOutOfFloatRange = "number out of single-precision range";

// Kept apart because the messages differ: the caller describes the form it expects, while the
// range message is the same for all.
enum class ReadNumbers { Ok, WrongForm, OutOfRange };

// Reads between minCount and N numbers. Places beyond the end of the list keep what the caller put
// there, which is how defaults work. After a failure, `out` may be partly filled and is not to be
// used.
template <size_t N>
ReadNumbers Numbers(const FieldValue& v, float (&out)[N], size_t minCount = N) {
    auto list = v.As<FieldList>();
    if (!list || list->size() < minCount || list->size() > N) return ReadNumbers::WrongForm;
    for (size_t i = 0; i < list->size(); ++i) {
        auto d = Number((*list)[i]);
        if (!d) return ReadNumbers::WrongForm;
        if (!FitsFloat(*d)) return ReadNumbers::OutOfRange;
        out[i] = float(*d);
    }
    return ReadNumbers::Ok;
}

// Writes the values of one FieldMap into the fields visited. A field missing from the map keeps
// its value without an error. Inner visitors share the report and extend the prefix, so messages
// carry the full path: for a list `items` of records, element 2 has the prefix `items[2]`, its
// record adds a dot, and a bad field reads `items[2].speed`.
class ApplyVisitor final : public FieldVisitor {
public:
    ApplyVisitor(const FieldMap& in, const std::function<Trackable*(Trackable*)>& remap, ApplyReport& report,
                 std::string prefix)
        : m_in(in), m_remap(remap), m_report(report), m_prefix(std::move(prefix)) {}

    // Call only after the visit: entries no field has asked for by then are reported as unknown.
    // The visitors for list elements and optionals skip this, as their map holds a single unnamed
    // entry made here.
    void Finish() {
        for (size_t i = 0; i < m_in.size(); ++i)
            if (!m_seen[i]) m_report.unknownFields.push_back(m_prefix + m_in[i].first);
    }

    void Field(std::string_view n, bool& v) override {
        if (auto f = Find(n)) {
            if (auto b = f->As<bool>()) v = *b;
            else Error(n, "expected true or false");
        }
    }
    void Field(std::string_view n, int32_t& v) override { Integer(n, v); }
    void Field(std::string_view n, uint32_t& v) override { Integer(n, v); }
    void Field(std::string_view n, int64_t& v) override { Integer(n, v); }
    void Field(std::string_view n, float& v) override {
        if (auto f = Find(n)) {
            if (auto d = Number(*f)) {
                // A number too large for float is reported and the old value stays.
                if (FitsFloat(*d)) v = float(*d);
                else Error(n, kOutOfFloatRange);
            } else {
                Error(n, "expected a number");
            }
        }
    }
    void Field(std::string_view n, double& v) override {
        if (auto f = Find(n)) {
            if (auto d = Number(*f)) v = *d;
            else Error(n, "expected a number");
        }
    }
    void Field(std::string_view n, std::string& v) override {
        if (auto f = Find(n)) {
            if (auto s = f->As<std::string>()) v = *s;
            else Error(n, "expected a text");
        }
    }
    void Field(std::string_view n, Vec2& v) override {
        if (auto f = Find(n)) {
            float a[2];
            // Two forms are accepted here and in the other vector types: the value as captured, or
            // a list of numbers.
            if (auto p = f->As<Vec2>()) v = *p;
            else if (Read(n, *f, a, "expected [x, y]")) v = {a[0], a[1]};
        }
    }
    void Field(std::string_view n, Vec3& v) override {
        if (auto f = Find(n)) {
            float a[3];
            if (auto p = f->As<Vec3>()) v = *p;
            else if (Read(n, *f, a, "expected [x, y, z]")) v = {a[0], a[1], a[2]};
        }
    }
    void Field(std::string_view n, Vec4& v) override {
        if (auto f = Find(n)) {
            float a[4];
            if (auto p = f->As<Vec4>()) v = *p;
            else if (Read(n, *f, a, "expected [x, y, z, w]")) v = {a[0], a[1], a[2], a[3]};
        }
    }
    void Field(std::string_view n, Quat& v) override {
        if (auto f = Find(n)) {
            float a[4];
            // The list has w last, but the constructor takes it first, hence a[3] in front. Listed
            // values are normalized, so [0, 0, 0, 2] becomes the identity; a captured rotation is
            // taken unchanged.
            if (auto p = f->As<Quat>()) v = *p;
            else if (Read(n, *f, a, "expected [x, y, z, w]")) v = glm::normalize(Quat(a[3], a[0], a[1], a[2]));
        }
    }
    void Field(std::string_view n, Color& v) override {
        if (auto f = Find(n)) {
            // The preset supplies alpha when three numbers are given: [1, 0, 0] becomes 1, 0, 0,
            // 1.
            float a[4] = {1, 1, 1, 1};
            if (auto p = f->As<Color>()) v = *p;
            else if (Read(n, *f, a, "expected [r, g, b] or [r, g, b, a]", 3)) v = {a[0], a[1], a[2], a[3]};
        }
    }
    void Field(std::string_view n, Curve& v) override {
        auto f = Find(n);
        if (!f) return;
        if (auto c = f->As<Curve>()) {
            v = *c;
            return;
        }
        auto list = f->As<FieldList>();
        if (!list) return Error(n, "expected a list of keys");
        std::vector<Curve::Key> keys;
        for (auto& k : *list) {
            float a[4] = {0, 0, 0, 0};
            // Two numbers are enough, and the tangents then stay 0: [0.5, 1] becomes 0.5, 1, 0, 0.
            // A bad key ends the reading before `v` is assigned, so the old curve stays whole.
            if (!Read(n, k, a, "expected keys [time, value, inTangent, outTangent]", 2)) return;
            keys.push_back({a[0], a[1], a[2], a[3]});
        }
        v = Curve(std::move(keys));
    }
    void Field(std::string_view n, RefAccess& r) override {
        auto f = Find(n);
        if (!f) return;
        if (f->Is<std::monostate>()) {
            r.Set(nullptr);
            return;
        }
        auto t = f->As<FieldValue::RefTarget>();
        if (!t) return Error(n, "expected a reference");
        Trackable* target = t->target;
        // Without a remap function the target is used as it is. A null target is not passed to
        // remap and clears the reference.
        if (m_remap && target) target = m_remap(target);
        if (!r.Set(target)) Error(n, "reference of the wrong type");
    }
    void Field(std::string_view n, AssetAccess& a) override {
        auto f = Find(n);
        if (!f) return;
        if (f->Is<std::monostate>()) {
            a.Set(nullptr);
            return;
        }
        auto p = f->As<std::shared_ptr<Asset>>();
        if (!p) return Error(n, "expected an asset");
        if (!a.Set(*p)) Error(n, "asset of the wrong type");
    }
    void Field(std::string_view n, ListAccess& l) override {
        auto f = Find(n);
        if (!f) return;
        auto list = f->As<FieldList>();
        if (!list) return Error(n, "expected a list");
        // The list takes the length of the input before its elements are visited, so an element
        // whose value is refused still keeps its place.
        l.Resize(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            FieldMap one;
            // The value is wrapped in a map under the empty name, because VisitElement is told to
            // use that name and the inner visitor looks it up.
            one.emplace_back("", (*list)[i]);
            ApplyVisitor element(one, m_remap, m_report, m_prefix + std::string(n) + "[" + std::to_string(i) + "]");
            l.VisitElement(i, element, "");
        }
    }
    void Field(std::string_view n, OptionalAccess& o) override {
        auto f = Find(n);
        if (!f) return;
        if (f->Is<std::monostate>()) return o.Reset();
        // Must come before the visit, which needs an existing value to write into.
        o.Emplace();
        FieldMap one;
        one.emplace_back("", *f);
        ApplyVisitor inner(one, m_remap, m_report, m_prefix + std::string(n));
        o.VisitValue(inner, "");
    }
    void Field(std::string_view n, StructAccess& s) override {
        auto f = Find(n);
        if (!f) return;
        auto map = f->As<FieldMap>();
        if (!map) return Error(n, "expected a record");
        ApplyVisitor nested(*map, m_remap, m_report, m_prefix + std::string(n) + ".");
        s.Visit(nested);
        // Reports unknown names inside the record too, with the record's path in front.
        nested.Finish();
    }

private:
    // Values are captured and documents written in declaration order, so the search
    // starts after the last match: one comparison a field when the orders agree.
    const FieldValue* Find(std::string_view n) {
        const size_t count = m_in.size();
        for (size_t k = 0; k < count; ++k) {
            // Wraps around, so a field out of order is still found: with three entries and the
            // cursor at 3, the search runs 0, 1, 2. An empty map never gets here, so there is no
            // division by zero. When a name occurs twice but is asked for once, the second entry
            // stays unseen and is listed by Finish.
            const size_t i = (m_cursor + k) % count;
            if (m_in[i].first != n) continue;
            m_seen[i] = true;
            m_cursor = i + 1;
            return &m_in[i].second;
        }
        return nullptr;
    }
    void Error(std::string_view n, std::string_view what) {
        m_report.errors.push_back("field '" + m_prefix + std::string(n) + "': " + std::string(what));
    }
    // A list of numbers into `out`; false, with the error reported, when it is not one.
    template <size_t N>
    bool Read(std::string_view n, const FieldValue& v, float (&out)[N], std::string_view form, size_t minCount = N) {
        switch (Numbers(v, out, minCount)) {
            case ReadNumbers::Ok: return true;
            case ReadNumbers::WrongForm: Error(n, form); return false;
            case ReadNumbers::OutOfRange: Error(n, kOutOfFloatRange); return false;
        }
        return false;
    }
    template <class I>
    void Integer(std::string_view n, I& v) {
        auto f = Find(n);
        if (!f) return;
        auto d = Number(*f);
        // Accepts 3 and 3.0 but not 3.5, and refuses -1 for an unsigned field. NaN fails too,
        // since it does not equal its own floor.
        if (!d || std::floor(*d) != *d || *d < double(std::numeric_limits<I>::min()) ||
            *d > double(std::numeric_limits<I>::max())) {
            return Error(n, "expected a whole number in range");
        }
        // The stored integer is used directly, because a double cannot hold every int64_t:
        // 9007199254740993 would come back as 9007199254740992.
        if (auto i = f->As<int64_t>()) v = I(*i);
        else v = I(*d);
    }

    // Held by reference, as are remap and the report, so all three must outlive the visitor.
    const FieldMap& m_in;
    const std::function<Trackable*(Trackable*)>& m_remap;
    ApplyReport& m_report;
    std::string m_prefix;
    // One mark for each entry of m_in. The size is taken from m_in during construction, so m_in
    // has to be declared before this member.
    std::vector<bool> m_seen = std::vector<bool>(m_in.size());
    size_t m_cursor = 0;
};

}  // namespace

// The map lists the fields in the order in which `visit` names them.
FieldMap CaptureFields(const std::function<void(FieldVisitor&)>& visit) {
    CaptureVisitor c;
    visit(c);
    return std::move(c.out);
}

// Nothing is rolled back: fields with good values are written even when others fail, so the caller
// has to look at the report. An empty `remap` leaves references pointing at their captured
// targets.
ApplyReport ApplyFields(const std::function<void(FieldVisitor&)>& visit, const FieldMap& in,
                        const std::function<Trackable*(Trackable*)>& remap) {
    ApplyReport report;
    ApplyVisitor a(in, remap, report, "");
    visit(a);
    a.Finish();
    return report;
}

}  // namespace vistel
