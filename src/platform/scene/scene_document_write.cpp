// Writing scene documents in written form: only values that differ from the code's
// defaults, ids only on what is referred to, numbered in document order.

#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/json/json_writer.h"
#include "platform/log/log.h"
#include "platform/scene/asset_type_registry.h"
#include "platform/scene/scene_document.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

namespace {

bool Same(const FieldValue& a, const FieldValue& b);

// Order and length both count, so [1, 2] and [2, 1] differ. Two empty lists are equal, which lets
// an empty list be left out when the default is empty too.
bool SameList(const FieldList& a, const FieldList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}

// Compares entries by position, so the same keys in another order count as different. Records from
// FieldWriter keep the order in which a type visits its fields, so equal records line up.
bool SameMap(const FieldMap& a, const FieldMap& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || !Same(a[i].second, b[i].second)) return false;
    return true;
}

// Kinds are compared before contents, so an int64_t 1 and a double 1.0 differ. The check also
// ensures that std::get below finds the type it asks for instead of throwing. References are equal
// when they point at the same target.
bool Same(const FieldValue& a, const FieldValue& b) {
    if (a.value.index() != b.value.index()) return false;
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.value);
            if constexpr (std::is_same_v<T, std::monostate>) return true;
            else if constexpr (std::is_same_v<T, FieldValue::RefTarget>) return x.target == y.target;
            else if constexpr (std::is_same_v<T, FieldList>) return SameList(x, y);
            else if constexpr (std::is_same_v<T, FieldMap>) return SameMap(x, y);
            else return x == y;
        },
        a.value);
}

// Works on captured fields, where references and assets are still pointers. References go into a
// set because only membership matters; assets go into a vector, repeats included, so that the
// order of first use survives until AddAsset drops the repeats. Null ones are skipped.
void CollectTargets(const FieldValue& v, std::set<Trackable*>& refs, std::vector<std::shared_ptr<Asset>>& assets) {
    if (auto r = v.As<FieldValue::RefTarget>()) {
        if (r->target) refs.insert(r->target);
    } else if (auto a = v.As<std::shared_ptr<Asset>>()) {
        if (*a) assets.push_back(*a);
    } else if (auto l = v.As<FieldList>()) {
        for (auto& x : *l) CollectTargets(x, refs, assets);
    } else if (auto m = v.As<FieldMap>()) {
        for (auto& [k, x] : *m) CollectTargets(x, refs, assets);
    }
}

// The written form of a fresh instance's fields, for leaving defaults out: at every
// level, records compare member by member, and list elements and optional values
// compare against a freshly made element.
struct Defaults {
    // For a struct this is an empty record, because its members are judged one by one through
    // `members`.
    FieldValue value;
    std::map<std::string, Defaults, std::less<>> members;
    std::shared_ptr<Defaults> element;  // holds the element under the name ""
};

class Writer;

// A float as the double that its shortest decimal form reads as, so that the
// document shows 0.1 for 0.1f rather than the float's exact binary value.
double Shortest(float f) {
    std::string text;
    JsonWriter::AppendFloat(text, f);
    // strtod would read "null" as 0 and turn a missing number into a believable one. NaN is
    // unequal even to itself, so such a field is written whatever its default is.
    if (text == "null") return std::numeric_limits<double>::quiet_NaN();
    return std::strtod(text.c_str(), nullptr);
}

// Fresh and current values both take this path, so equality is decided on the numbers as written.
FieldValue Floats(std::initializer_list<float> fs) {
    FieldList l;
    for (float f : fs) l.push_back({Shortest(f)});
    return {std::move(l)};
}

// Turns declared fields into their JSON form (FORMAT.md §1.3), through the same
// declaration that reads them. With `build` it records a fresh instance's form into
// it (and may grow that instance's lists to see a fresh element); with `defaults` it
// leaves out what equals them.
class FieldWriter final : public FieldVisitor {
public:
    // `build` records and `defaults` compares; with neither, all fields are written, as for a list
    // whose fresh form is unknown. `element` marks a value inside a list or an optional, which
    // must not be left out. The pointers are borrowed and must outlive the writer.
    FieldWriter(Writer& w, const Defaults* defaults, Defaults* build, std::string where, bool element = false)
        : m_w(w), m_defaults(defaults), m_build(build), m_where(std::move(where)), m_element(element) {}

    FieldMap out;
    // Writing a RectTransform's own fields.
    bool m_rectPosition = false;

    void Field(std::string_view n, bool& v) override { Put(n, {v}); }
    void Field(std::string_view n, int32_t& v) override { Put(n, {int64_t(v)}); }
    void Field(std::string_view n, uint32_t& v) override { Put(n, {int64_t(v)}); }
    void Field(std::string_view n, int64_t& v) override { Put(n, {v}); }
    void Field(std::string_view n, float& v) override { Put(n, {Shortest(v)}); }
    void Field(std::string_view n, double& v) override { Put(n, {v}); }
    void Field(std::string_view n, std::string& v) override { Put(n, {v}); }
    void Field(std::string_view n, Vec2& v) override { Put(n, Floats({v.x, v.y})); }
    // The list keeps its three places: a position of 312, 40, 5 comes out as 0, 0, 5. The flag is
    // set on the outermost writer only, so a nested field of the same name is unaffected.
    void Field(std::string_view n, Vec3& v) override {
        // A RectTransform's x and y follow from its anchors; only z is its own.
        if (m_rectPosition && n == "localPosition") return Put(n, Floats({0, 0, v.z}));
        Put(n, Floats({v.x, v.y, v.z}));
    }
    void Field(std::string_view n, Vec4& v) override { Put(n, Floats({v.x, v.y, v.z, v.w})); }
    void Field(std::string_view n, Quat& v) override { Put(n, Floats({v.x, v.y, v.z, v.w})); }
    void Field(std::string_view n, Color& v) override { Put(n, Floats({v.r, v.g, v.b, v.a})); }
    // A curve is one value as far as defaults go: a change to a single key writes all keys.
    void Field(std::string_view n, Curve& v) override {
        FieldList keys;
        for (auto& k : v.keys()) keys.push_back(Floats({k.time, k.value, k.inTangent, k.outTangent}));
        Put(n, {std::move(keys)});
    }
    void Field(std::string_view n, RefAccess& r) override;
    void Field(std::string_view n, AssetAccess& a) override;

    // A list is left out whole or written with all its elements; only the members inside its
    // records shrink. The fresh list and the current one are reduced against the same fresh
    // element before Put compares them, so a default list that already holds records can still
    // match.
    void Field(std::string_view n, ListAccess& l) override {
        std::shared_ptr<Defaults> element;
        if (m_build) {
            // A fresh element is seen by growing the fresh instance's list for a moment.
            size_t size = l.Size();
            l.Resize(size + 1);
            element = std::make_shared<Defaults>();
            FieldWriter probe(m_w, nullptr, element.get(), m_where, true);
            l.VisitElement(size, probe, "");
            l.Resize(size);
            m_build->members[std::string(n)].element = element;
        } else if (auto d = Member(n)) {
            element = d->element;
        }
        FieldList list;
        for (size_t i = 0; i < l.Size(); ++i) {
            FieldWriter inner(m_w, element.get(), nullptr, m_where, true);
            l.VisitElement(i, inner, "");
            // Something is pushed even when nothing was visited, so positions match the real list.
            // A record equal to a fresh one comes out as {} rather than as a gap.
            list.push_back(inner.out.empty() ? FieldValue{} : std::move(inner.out.front().second));
        }
        Put(n, {std::move(list)});
    }

    void Field(std::string_view n, OptionalAccess& o) override {
        std::shared_ptr<Defaults> value;
        if (m_build) {
            // The value is recorded under the field's own name, not under "" as list elements are.
            // The writer further down visits it with the same name, so its lookup finds this
            // entry.
            value = std::make_shared<Defaults>();
            bool had = o.HasValue();
            if (!had) o.Emplace();
            FieldWriter probe(m_w, nullptr, value.get(), m_where, true);
            o.VisitValue(probe, n);
            if (!had) o.Reset();
            m_build->members[std::string(n)].element = value;
        } else if (auto d = Member(n)) {
            value = d->element;
        }
        // Null stands for no value. It is left out when the fresh optional is empty too, but
        // written when the default holds a value, since the absence would otherwise be lost.
        if (!o.HasValue()) return Put(n, {});
        FieldWriter inner(m_w, value.get(), nullptr, m_where, true);
        o.VisitValue(inner, n);
        Put(n, inner.out.empty() ? FieldValue{} : std::move(inner.out.front().second));
    }

    void Field(std::string_view n, StructAccess& s) override {
        Defaults* build = m_build ? &m_build->members[std::string(n)] : nullptr;
        // The element flag is not passed on, so a record in a list still drops its own default
        // members. While recording, the struct's value is stored as an empty record; a current
        // struct whose members all match is empty as well, so Put drops it. With defaults 1 and 3,
        // a struct holding 1 and 2 writes only its second member.
        FieldWriter inner(m_w, m_build ? nullptr : Member(n), build, m_where);
        s.Visit(inner);
        // A record equal to its defaults writes nothing of itself.
        Put(n, m_build ? FieldValue{FieldMap{}} : FieldValue{std::move(inner.out)});
    }

private:
    const Defaults* Member(std::string_view n) const {
        if (!m_defaults) return nullptr;
        auto it = m_defaults->members.find(n);
        return it == m_defaults->members.end() ? nullptr : &it->second;
    }
    // Decides whether a field is kept. A field without a recorded default is kept. Recording fills
    // `out` too, but the callers of a recording writer ignore it.
    void Put(std::string_view n, FieldValue v) {
        if (m_build) {
            auto& slot = m_build->members[std::string(n)];
            slot.value = v;
        } else if (!m_element) {
            // List elements and optional values are always written; fields equal to
            // their defaults are not.
            if (auto d = Member(n); d && Same(v, d->value)) return;
        }
        out.emplace_back(std::string(n), std::move(v));
    }

    Writer& m_w;
    const Defaults* m_defaults;
    Defaults* m_build;
    std::string m_where;
    bool m_element;
};

// The leading $ in the key is what Pretty looks for to keep the marker on one line.
FieldValue Marker(std::string key, FieldValue v) {
    FieldMap m;
    m.emplace_back(std::move(key), std::move(v));
    return {std::move(m)};
}

// The document's layout: objects one member a line, short lists of plain values and
// {"$ref": …} / {"$asset": …} markers on one line.
class Pretty {
public:
    static std::string Print(const FieldValue& v) {
        std::string out;
        Value(out, v, 0);
        out += '\n';
        return out;
    }

private:
    // Covers the indentation and the value's own text; the key before it and the comma after it
    // are not counted, so a line can run longer.
    static constexpr size_t kLine = 100;

    static bool IsMarker(const FieldMap& m) { return m.size() == 1 && !m[0].first.empty() && m[0].first[0] == '$'; }

    // The one-line form, or nothing when the value must span lines.
    static std::optional<std::string> Inline(const FieldValue& v) {
        // A record that is neither empty nor a marker has no one-line form, and one such record
        // forces the list around it to span lines. A list of empty records can still stay on one
        // line.
        std::string s;
        if (auto m = v.As<FieldMap>()) {
            if (m->empty()) return "{}";
            if (!IsMarker(*m)) return std::nullopt;
            JsonWriter::AppendQuoted(s, m->front().first);
            s += ": ";
            auto inner = Inline(m->front().second);
            if (!inner) return std::nullopt;
            return "{" + s + *inner + "}";
        }
        if (auto l = v.As<FieldList>()) {
            s = "[";
            for (size_t i = 0; i < l->size(); ++i) {
                auto e = Inline((*l)[i]);
                if (!e) return std::nullopt;
                if (i) s += ", ";
                s += *e;
            }
            return s + "]";
        }
        Scalar(s, v);
        return s;
    }

    static void Scalar(std::string& out, const FieldValue& v) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, bool>) out += x ? "true" : "false";
                else if constexpr (std::is_same_v<T, int64_t>) out += std::to_string(x);
                else if constexpr (std::is_same_v<T, double>) JsonWriter::AppendDouble(out, x);
                else if constexpr (std::is_same_v<T, std::string>) JsonWriter::AppendQuoted(out, x);
                else out += "null";
            },
            v.value);
    }

    static void Indent(std::string& out, int depth) { out.append(size_t(depth) * 4, ' '); }

    static void Value(std::string& out, const FieldValue& v, int depth) {
        // The width limit applies to lists only; strings and markers go on one line however long
        // they are. At depth 3 the indentation takes 12, so a list of 88 characters stays whole
        // and one of 89 puts each element on its own line.
        if (auto one = Inline(v); one && (one->size() + size_t(depth) * 4 <= kLine || !v.As<FieldList>())) {
            out += *one;
            return;
        }
        if (auto m = v.As<FieldMap>()) {
            out += "{\n";
            for (size_t i = 0; i < m->size(); ++i) {
                Indent(out, depth + 1);
                JsonWriter::AppendQuoted(out, (*m)[i].first);
                out += ": ";
                Value(out, (*m)[i].second, depth + 1);
                out += i + 1 < m->size() ? ",\n" : "\n";
            }
            Indent(out, depth);
            out += "}";
        } else if (auto l = v.As<FieldList>()) {
            out += "[\n";
            for (size_t i = 0; i < l->size(); ++i) {
                Indent(out, depth + 1);
                Value(out, (*l)[i], depth + 1);
                out += i + 1 < l->size() ? ",\n" : "\n";
            }
            Indent(out, depth);
            out += "]";
        }
    }
};

// Works in two passes: the scan gathers objects, components, assets and reference targets, and
// only then are ids given out and text made, because an early field may refer to an object that
// comes much later. The members keep their contents, so one instance serves one Run.
class Writer {
public:
    std::string Run(const std::vector<Object*>& roots) {
        for (Object* r : roots)
            if (r) Scan(*r);
        // Document assets, and those their fields refer to, in first-use order.
        for (size_t i = 0; i < m_assetOrder.size(); ++i) {
            auto a = m_assetOrder[i];  // a copy: AddAsset below may grow the list
            const Asset& asset = *a;
            auto entry = AssetTypeRegistry::Find(typeid(asset));
            // An entry under "assets" needs a registered type and a name of '#' plus at least one
            // more character. Other named assets appear only as markers where they are used.
            if (!entry || a->name.size() < 2 || a->name.front() != '#') continue;
            m_docAssets.insert(a.get());
            std::vector<std::shared_ptr<Asset>> more;
            CollectTargets(FieldValue{CaptureFields([&](FieldVisitor& v) { entry->fields(*a, v); })}, m_refs, more);
            for (auto& m : more) AddAsset(m);
        }
        // Ids in document order, only for what is referred to.
        int64_t next = 1;
        // With the order A, A's transform, B, and references to B and to that transform, the
        // transform gets 1, B gets 2 and A gets none. A target outside the written objects is in
        // m_refs but not in m_order, so it stays without an id.
        for (Trackable* t : m_order)
            if (m_refs.count(t)) m_ids[t] = next++;

        FieldMap doc;
        doc.emplace_back("version", FieldValue{int64_t(SceneDocument::kVersion)});
        FieldList objects;
        for (Object* r : roots)
            if (r) objects.push_back(ObjectValue(*r));
        doc.emplace_back("objects", FieldValue{std::move(objects)});
        FieldMap assets;
        for (auto& a : m_assetOrder) {
            if (!m_docAssets.count(a.get())) continue;
            const Asset& asset = *a;
            // The result needs no null test, because m_docAssets holds only assets whose type was
            // found in the loop above.
            auto entry = AssetTypeRegistry::Find(typeid(asset));
            FieldMap one;
            one.emplace_back("type", FieldValue{entry->name});
            auto fresh = entry->make();
            AddFields(one, [&](FieldVisitor& v) { entry->fields(*a, v); },
                      [&](FieldVisitor& v) { entry->fields(*fresh, v); }, "assets." + a->name.substr(1));
            // The '#' is dropped from the key but kept in the marker: "#glow" is defined under
            // "glow".
            assets.emplace_back(a->name.substr(1), FieldValue{std::move(one)});
        }
        if (!assets.empty()) doc.emplace_back("assets", FieldValue{std::move(assets)});
        return Pretty::Print(FieldValue{std::move(doc)});
    }

    // Used by FieldWriter.
    FieldValue RefValue(Trackable* t, const std::string& where) {
        if (!t) return {};
        // All ids must be assigned before the first field is written, or a target inside the
        // document would be taken for one outside it.
        auto it = m_ids.find(t);
        if (it == m_ids.end()) {
            Log::Warning("SceneDocument.Write: {0} refers outside the written objects; written as null", where);
            return {};
        }
        return Marker("$ref", {it->second});
    }
    FieldValue AssetValue(const std::shared_ptr<Asset>& a, const std::string& where) {
        if (!a) return {};
        if (a->name.empty()) {
            Log::Warning("SceneDocument.Write: {0} holds an asset without a name; written as null", where);
            return {};
        }
        return Marker("$asset", {a->name});
    }

private:
    void AddAsset(const std::shared_ptr<Asset>& a) {
        // Raw pointers are enough for the set because m_assetOrder shares ownership: no asset can
        // be freed during the run and have its address reused by another.
        if (m_assetSeen.insert(a.get()).second) m_assetOrder.push_back(a);
    }

    void ScanComponent(Component& c) {
        m_order.push_back(&c);
        std::vector<std::shared_ptr<Asset>> assets;
        CollectTargets(FieldValue{CaptureFields([&](FieldVisitor& v) { c.Fields(v); })}, m_refs, assets);
        for (auto& a : assets) AddAsset(a);
    }

    // Must visit in the order in which ObjectValue writes: the object, its transform, the other
    // components, then the children. Otherwise the ids would not rise through the document.
    void Scan(Object& o) {
        m_order.push_back(&o);
        for (auto& c : o.components()) ScanComponent(*c);  // [0] is the transform
        for (auto& ch : o.children()) Scan(*ch);
    }

    // Runs one field declaration on a fresh instance and then on the real one, with what the first
    // run recorded as the defaults of the second. The fresh instance must be a throwaway, since
    // recording resizes its lists and fills its optionals for a moment. No "fields" entry is added
    // when nothing differs.
    void AddFields(FieldMap& out, const std::function<void(FieldVisitor&)>& current,
                   const std::function<void(FieldVisitor&)>& fresh, const std::string& where, bool rect = false) {
        Defaults defaults;
        FieldWriter probe(*this, nullptr, &defaults, where);
        fresh(probe);
        FieldWriter fw(*this, &defaults, nullptr, where);
        fw.m_rectPosition = rect;
        current(fw);
        if (!fw.out.empty()) out.emplace_back("fields", FieldValue{std::move(fw.out)});
    }
    void AddFields(FieldMap& out, Component& c, const std::string& where) {
        auto fresh = c.NewInstance();
        AddFields(out, [&](FieldVisitor& v) { c.Fields(v); }, [&](FieldVisitor& v) { fresh->Fields(v); }, where,
                  c.TypeName() == RectTransform::kTypeName);
    }

    // A screen-space canvas at the root fits its rectangle to the screen: those values
    // belong to the device, not to the document.
    static bool DrivenByScreen(Object& o) {
        if (o.parent()) return false;
        auto canvas = o.GetComponent<Canvas>();
        return canvas && canvas->IsScreenSpace();
    }

    void AddId(FieldMap& out, Trackable* t) {
        if (auto it = m_ids.find(t); it != m_ids.end()) out.emplace_back("id", FieldValue{it->second});
    }

    // The name is always written, while a transform, component list or child list with nothing in
    // it is left out. A component keeps at least its type, because its presence alone is
    // information.
    FieldValue ObjectValue(Object& o) {
        FieldMap m;
        m.emplace_back("name", FieldValue{o.name()});
        AddId(m, &o);
        if (!o.activeSelf()) m.emplace_back("active", FieldValue{false});
        Transform& t = o.transform();
        FieldMap tm;
        if (t.TypeName() != Transform::kTypeName) tm.emplace_back("type", FieldValue{std::string(t.TypeName())});
        AddId(tm, &t);
        // Only the fields are skipped for a screen-driven canvas. Its transform type and id are
        // already in place, so references to that transform still resolve.
        if (!DrivenByScreen(o)) AddFields(tm, t, "'" + o.Path() + "' transform");
        if (!tm.empty()) m.emplace_back("transform", FieldValue{std::move(tm)});
        FieldList comps;
        for (size_t i = 1; i < o.components().size(); ++i) {
            Component& c = *o.components()[i];
            FieldMap cm;
            cm.emplace_back("type", FieldValue{std::string(c.TypeName())});
            AddId(cm, &c);
            if (!c.enabled()) cm.emplace_back("enabled", FieldValue{false});
            AddFields(cm, c, "'" + o.Path() + "' " + std::string(c.TypeName()));
            comps.push_back({std::move(cm)});
        }
        if (!comps.empty()) m.emplace_back("components", FieldValue{std::move(comps)});
        FieldList kids;
        for (auto& ch : o.children()) kids.push_back(ObjectValue(*ch));
        if (!kids.empty()) m.emplace_back("children", FieldValue{std::move(kids)});
        return {std::move(m)};
    }

    std::vector<Trackable*> m_order;
    std::set<Trackable*> m_refs;
    std::unordered_map<Trackable*, int64_t> m_ids;
    std::vector<std::shared_ptr<Asset>> m_assetOrder;
    std::set<Asset*> m_assetSeen;
    std::set<Asset*> m_docAssets;
};

void FieldWriter::Field(std::string_view n, RefAccess& r) {
    Put(n, m_w.RefValue(r.Get(), m_where + " field '" + std::string(n) + "'"));
}

void FieldWriter::Field(std::string_view n, AssetAccess& a) {
    Put(n, m_w.AssetValue(a.Get(), m_where + " field '" + std::string(n) + "'"));
}

}  // namespace

std::string SceneDocument::Write(const std::vector<Object*>& roots) {
    // A new Writer for each call makes ids start at 1 in each document.
    Writer w;
    return w.Run(roots);
}

std::string SceneDocument::Write(const Scene& scene) { return Write(scene.GetRootGameObjects()); }

}  // namespace vistel
