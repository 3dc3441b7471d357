// Reading scene documents: parse and check everything, then make, then apply fields.

#include <map>
#include <optional>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/scene/asset_source.h"
#include "platform/scene/asset_type_registry.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/document_field_resolver.h"
#include "platform/scene/entry_name.h"
#include "platform/scene/scene_document.h"

namespace vistel {

namespace {

// What the document says about one component. `fields` points into the parsed JSON, which Run
// keeps alive until it returns. For an entry of the components list, `made` stays null when the
// type is unknown or its factory made nothing.
struct CompPlan {
    std::string type;
    std::optional<int64_t> id;
    bool enabled = true;
    const FieldMap* fields = nullptr;
    std::string where;
    bool known = false;
    Component* made = nullptr;
};

// One object of the document with its subtree, mirroring the JSON nesting. Make and ApplyObject
// walk this tree, so objects are built and filled in document order.
struct ObjPlan {
    std::string name;
    std::optional<int64_t> id;
    bool active = true;
    CompPlan transform;
    std::vector<CompPlan> comps;
    std::vector<ObjPlan> children;
    std::string where;
};

// One entry of the document's "assets". A null `entry` marks an unknown type; the plan is kept all
// the same, so that references to it count as defined, and `made` then stays null.
struct AssetPlan {
    std::string name;
    const AssetTypeRegistry::Entry* entry = nullptr;
    const FieldMap* fields = nullptr;
    std::string where;
    std::shared_ptr<Asset> made;
};

// Reads one document in stages: parse into plans, check references, make, apply fields. Problems
// are collected in m_errors rather than stopping at the first, and Run tests that list between
// stages. Field resolvers reach back into it through Resolve and Error while fields are applied.
class Reader final : public AssetResolver {
public:
    explicit Reader(const SceneDocument::ReadOptions& o) : m_opt(o) {}

    Result<std::vector<Object*>> Run(std::string_view text);

    void Error(std::string text) override { m_errors.push_back(std::move(text)); }
    Result<std::shared_ptr<Asset>> Resolve(const std::string& ref, const std::type_info& want) override;

private:
    void Warn(const std::string& text) {
        Log::Warning("SceneDocument {0}: {1}", m_opt.name.empty() ? std::string("(unnamed)") : m_opt.name, text);
    }
    void ParseTop(const FieldValue& root);
    void ParseObject(const FieldValue& v, const std::string& where, ObjPlan& out);
    void ParseComponent(const FieldValue& v, const std::string& where, CompPlan& out, bool isTransform);
    void ParseAssets(const FieldValue& v);
    std::optional<int64_t> ParseId(const FieldValue& v, const std::string& where);
    void CheckRefs(const FieldValue& v, const std::string& where, const std::string& path);
    void CheckObjectRefs(const ObjPlan& p);
    void CheckFields(const FieldMap* fields, const std::string& where);
    Object* Make(ObjPlan& p, Object* parent);
    void ApplyObject(ObjPlan& p);
    void Apply(CompPlan& cp);
    FieldValue Convert(const FieldValue& v);
    FieldMap ConvertFields(const FieldMap& fields);
    std::string ErrorText() const;

    // Held by reference, so the caller's options must outlive the Reader.
    const SceneDocument::ReadOptions& m_opt;
    std::vector<std::string> m_errors;
    // Every id in the document and the place that declared it. Objects and components share this
    // one number space.
    std::map<int64_t, std::string> m_idWhere;
    std::set<int64_t> m_skipped;
    // The made object or component behind each id. Ids of skipped components have no entry, which
    // Convert turns into a null reference.
    std::map<int64_t, Trackable*> m_targets;
    std::vector<ObjPlan> m_roots;
    std::vector<AssetPlan> m_assets;
    std::map<std::string, bool, std::less<>> m_isTransform;
};

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

const FieldMap* AsMap(const FieldValue& v) { return v.As<FieldMap>(); }

bool IsMarker(const FieldMap& m, std::string_view key) { return FindField(m, key) != nullptr; }

std::optional<int64_t> Reader::ParseId(const FieldValue& v, const std::string& where) {
    auto id = v.As<int64_t>();
    if (!id) {
        Error(where + ".id: expected a whole number");
        return std::nullopt;
    }
    // The first user of an id keeps it. If objects[0] and objects[1].components[0] both say 7, the
    // error is "objects[1].components[0].id: id 7 is already used by objects[0]".
    auto [it, fresh] = m_idWhere.emplace(*id, where);
    if (!fresh) {
        Error(where + ".id: id " + std::to_string(*id) + " is already used by " + it->second);
        return std::nullopt;
    }
    return *id;
}

void Reader::ParseComponent(const FieldValue& v, const std::string& where, CompPlan& out, bool isTransform) {
    out.where = where;
    auto m = AsMap(v);
    if (!m) return Error(where + ": expected an object");
    bool typed = false;
    // Keys may come in any order, so what depends on the type waits until after this loop. An
    // "enabled" on a transform falls through to the unknown-key warning.
    for (auto& [k, val] : *m) {
        if (k == "type") {
            if (auto s = val.As<std::string>()) {
                out.type = *s;
                typed = true;
            } else {
                Error(where + ".type: expected a text");
            }
        } else if (k == "id") {
            out.id = ParseId(val, where);
        } else if (k == "enabled" && !isTransform) {
            if (auto b = val.As<bool>()) out.enabled = *b;
            else Error(where + ".enabled: expected true or false");
        } else if (k == "fields") {
            out.fields = AsMap(val);
            if (!out.fields) Error(where + ".fields: expected an object");
        } else {
            Warn(where + ": unknown key " + Quoted(k) + " ignored");
        }
    }
    // A transform may leave out its type and is then a plain Transform; a component may not.
    if (isTransform && !typed) out.type = "Transform";
    if (!typed && !isTransform) return Error(where + ": missing type");
    out.where = where + " (" + out.type + ")";
    // An unknown type is a warning, not an error: the rest of the document still loads. The fields
    // gathered above stay in the plan, and CheckObjectRefs still checks the references in them.
    out.known = ComponentRegistry::Contains(out.type);
    if (!out.known) {
        Warn(where + ": unknown component type " + Quoted(out.type) + " skipped");
        if (out.id) m_skipped.insert(*out.id);
        return;
    }
    // Whether a type is a transform shows only on an instance: one per type will do.
    auto known = m_isTransform.find(out.type);
    // The probe instance is dropped at the end of this block; the map remembers the answer, so a
    // document with 500 components of one type creates a single probe.
    if (known == m_isTransform.end()) {
        auto probe = ComponentRegistry::Create(out.type);
        known = m_isTransform.emplace(out.type, dynamic_cast<Transform*>(probe.get()) != nullptr).first;
    }
    bool isTransformType = known->second;
    if (isTransform && !isTransformType) Error(where + ": " + Quoted(out.type) + " is not a transform");
    if (!isTransform && isTransformType)
        Error(where + ": " + Quoted(out.type) + " is a transform; it belongs in the object's \"transform\"");
}

void Reader::ParseObject(const FieldValue& v, const std::string& where, ObjPlan& out) {
    out.where = where;
    auto m = AsMap(v);
    if (!m) return Error(where + ": expected an object");
    bool hasTransform = false;
    for (auto& [k, val] : *m) {
        if (k == "name") {
            if (auto s = val.As<std::string>()) out.name = *s;
            else Error(where + ".name: expected a text");
        } else if (k == "id") {
            out.id = ParseId(val, where);
        } else if (k == "active") {
            if (auto b = val.As<bool>()) out.active = *b;
            else Error(where + ".active: expected true or false");
        } else if (k == "transform") {
            hasTransform = true;
            ParseComponent(val, where + ".transform", out.transform, true);
        } else if (k == "components") {
            auto list = val.As<FieldList>();
            if (!list) {
                Error(where + ".components: expected a list");
                continue;
            }
            // Sized up front, so that comps[i] in the plan matches components[i] in the document
            // and the references handed to ParseComponent stay valid.
            out.comps.resize(list->size());
            for (size_t i = 0; i < list->size(); ++i)
                ParseComponent((*list)[i], where + ".components[" + std::to_string(i) + "]", out.comps[i], false);
        } else if (k == "children") {
            auto list = val.As<FieldList>();
            if (!list) {
                Error(where + ".children: expected a list");
                continue;
            }
            out.children.resize(list->size());
            for (size_t i = 0; i < list->size(); ++i)
                ParseObject((*list)[i], where + ".children[" + std::to_string(i) + "]", out.children[i]);
        } else {
            Warn(where + ": unknown key " + Quoted(k) + " ignored");
        }
    }
    // Without a "transform" the plan still describes a plain Transform. Its fields are null, so
    // Apply leaves the transform as Object::Create set it up.
    if (!hasTransform) {
        out.transform.type = "Transform";
        out.transform.known = true;
        out.transform.where = where + ".transform (Transform)";
    }
}

void Reader::ParseAssets(const FieldValue& v) {
    auto m = AsMap(v);
    if (!m) return Error("assets: expected an object");
    for (auto& [name, val] : *m) {
        AssetPlan a;
        a.name = name;
        a.where = "assets." + name;
        auto am = AsMap(val);
        if (!am) {
            Error(a.where + ": expected an object");
            continue;
        }
        std::string type;
        for (auto& [k, x] : *am) {
            if (k == "type") {
                if (auto s = x.As<std::string>()) type = *s;
                else Error(a.where + ".type: expected a text");
            } else if (k == "fields") {
                a.fields = AsMap(x);
                if (!a.fields) Error(a.where + ".fields: expected an object");
            } else {
                Warn(a.where + ": unknown key " + Quoted(k) + " ignored");
            }
        }
        // A type that is missing, empty or not a text ends up here, and no plan is added. The
        // document fails anyway through the recorded error.
        if (type.empty()) {
            Error(a.where + ": missing type");
            continue;
        }
        a.where += " (" + type + ")";
        a.entry = AssetTypeRegistry::Find(type);
        if (!a.entry) Warn(a.where + ": unknown asset type " + Quoted(type) + " skipped; references to it read as empty");
        m_assets.push_back(std::move(a));
    }
}

void Reader::ParseTop(const FieldValue& root) {
    auto m = AsMap(root);
    if (!m) return Error("the document is not a JSON object");
    // The version comes first, so a document of another version is refused with that one message
    // instead of a list of errors about its layout.
    const FieldValue* version = FindField(*m, "version");
    if (!version) return Error("missing version");
    auto vn = version->As<int64_t>();
    if (!vn) return Error("version: expected a whole number");
    if (*vn != SceneDocument::kVersion)
        return Error("version " + std::to_string(*vn) + " is not supported (expected " +
                     std::to_string(SceneDocument::kVersion) + ")");
    const FieldValue* objects = FindField(*m, "objects");
    if (!objects) return Error("missing objects");
    auto list = objects->As<FieldList>();
    if (!list) return Error("objects: expected a list");
    for (auto& [k, v] : *m)
        if (k != "version" && k != "objects" && k != "assets") Warn("unknown key " + Quoted(k) + " ignored");
    // References are not looked at while parsing, so assets and objects may refer to things
    // defined further down.
    if (auto assets = FindField(*m, "assets")) ParseAssets(*assets);
    m_roots.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i) ParseObject((*list)[i], "objects[" + std::to_string(i) + "]", m_roots[i]);
}

// Runs only after all ids and assets are collected, which lets references point forward. `path`
// grows on the way down for the message: member "target" in the third element of field "points"
// reads as "points[2].target".
void Reader::CheckRefs(const FieldValue& v, const std::string& where, const std::string& path) {
    if (auto list = v.As<FieldList>()) {
        for (size_t i = 0; i < list->size(); ++i) CheckRefs((*list)[i], where, path + "[" + std::to_string(i) + "]");
        return;
    }
    auto m = AsMap(v);
    if (!m) return;
    std::string place = where + " field " + Quoted(path);
    if (IsMarker(*m, "$ref")) {
        // The marker must be the sole member, so {"$ref": 5, "x": 1} is refused. Convert relies on
        // this when it takes the first member unseen.
        auto id = m->size() == 1 ? m->front().second.As<int64_t>() : nullptr;
        if (!id) return Error(place + ": a reference is {\"$ref\": id} with a whole-number id");
        // An id of a skipped component passes, since it was declared; only ids found nowhere in
        // the document are dangling.
        if (!m_idWhere.count(*id)) return Error(place + ": dangling reference to id " + std::to_string(*id));
        return;
    }
    if (IsMarker(*m, "$asset")) {
        auto ref = m->size() == 1 ? m->front().second.As<std::string>() : nullptr;
        if (!ref) return Error(place + ": an asset reference is {\"$asset\": \"reference\"}");
        if (!ref->empty() && ref->front() == '#') {
            std::string_view name = std::string_view(*ref).substr(1);
            bool defined = false;
            for (auto& a : m_assets) defined |= a.name == name;
            if (!defined) Error(place + ": asset " + Quoted(*ref) + " is not defined in the document's assets");
            return;
        }
        // Only the part before '#' is a path: "models/car.glb#wheel" is checked as
        // "models/car.glb". Without a '#', find returns npos and the whole text is taken.
        std::string file = ref->substr(0, ref->find('#'));
        if (auto why = EntryName::Problem(file); !why.empty())
            Error(place + ": asset path " + Quoted(file) + " refused (" + why + ")");
        return;
    }
    for (auto& [k, x] : *m) CheckRefs(x, where, path + "." + k);
}

void Reader::CheckFields(const FieldMap* fields, const std::string& where) {
    if (!fields) return;
    // Begins at the values, as ConvertFields does, so a field that is itself called "$ref" is not
    // taken for a marker.
    for (auto& [k, v] : *fields) CheckRefs(v, where, k);
}

void Reader::CheckObjectRefs(const ObjPlan& p) {
    CheckFields(p.transform.fields, p.transform.where);
    for (auto& c : p.comps) CheckFields(c.fields, c.where);
    for (auto& ch : p.children) CheckObjectRefs(ch);
}

// Makes the object, its components and its subtree without applying any fields. All ids must be in
// m_targets before the first Convert, or references forward and in circles would come out null.
Object* Reader::Make(ObjPlan& p, Object* parent) {
    Object* o = Object::Create(p.name, parent);
    if (!p.active) o->SetActive(false);  // before anything below it exists
    if (p.transform.known && p.transform.type != Transform::kTypeName)
        o->AddComponent(ComponentRegistry::Create(p.transform.type));
    // Read only after the block above, since adding another transform type can change what
    // transform() returns.
    p.transform.made = &o->transform();
    if (p.id) m_targets[*p.id] = o;
    if (p.transform.id) m_targets[*p.transform.id] = p.transform.made;
    for (auto& cp : p.comps) {
        if (!cp.known) continue;
        auto c = ComponentRegistry::Create(cp.type);
        if (!c) {
            Error(cp.where + ": the registered factory made nothing");
            continue;
        }
        // Set before the component is added, so that it joins the object already disabled.
        if (!cp.enabled) c->SetEnabled(false);
        cp.made = o->AddComponent(std::move(c));
        if (cp.id) m_targets[*cp.id] = cp.made;
    }
    for (auto& ch : p.children) Make(ch, o);
    return o;
}

FieldValue Reader::Convert(const FieldValue& v) {
    if (auto list = v.As<FieldList>()) {
        FieldList out;
        out.reserve(list->size());
        for (auto& x : *list) out.push_back(Convert(x));
        return {std::move(out)};
    }
    auto m = AsMap(v);
    if (!m) return v;
    // CheckRefs has refused every marker that is not of this one-member form.
    if (IsMarker(*m, "$ref")) {
        auto id = m->front().second.As<int64_t>();
        auto it = id ? m_targets.find(*id) : m_targets.end();
        // A missing target is no error here: CheckRefs has refused undeclared ids, so what remains
        // are ids whose component was skipped, and those read as null.
        return {FieldValue::RefTarget{it == m_targets.end() ? nullptr : it->second}};
    }
    if (IsMarker(*m, "$asset")) {
        auto ref = m->front().second.As<std::string>();
        // Only wraps the reference text; nothing is loaded at this point.
        return {std::shared_ptr<Asset>(std::make_shared<AssetReference>(ref ? *ref : std::string()))};
    }
    return {ConvertFields(*m)};
}

// A "fields" object is always a map of field names, even when one of them looks like a
// marker: only the values inside are references.
FieldMap Reader::ConvertFields(const FieldMap& fields) {
    FieldMap out;
    out.reserve(fields.size());
    for (auto& [k, x] : fields) out.emplace_back(k, Convert(x));
    return out;
}

Result<std::shared_ptr<Asset>> Reader::Resolve(const std::string& ref, const std::type_info& want) {
    if (!ref.empty() && ref.front() == '#') {
        for (auto& a : m_assets)
            if (a.name == std::string_view(ref).substr(1)) return a.made;
        return Fail("asset " + Quoted(ref) + " is not defined");
    }
    if (!m_opt.assets) return Fail("asset " + Quoted(ref) + ": this document has no files to read assets from");
    return m_opt.assets->Load(ref, want);
}

void Reader::Apply(CompPlan& cp) {
    if (!cp.made || !cp.fields) return;
    // Kept in a named variable because ApplyFields reads from it while the component declares its
    // fields through the resolver.
    const FieldMap converted = ConvertFields(*cp.fields);
    Component* comp = cp.made;
    ApplyReport report = ApplyFields(
        [&](FieldVisitor& v) {
            DocumentFieldResolver rv(v, *this, cp.where, "");
            comp->Fields(rv);
        },
        converted);
    // A value that does not fit fails the whole document, while a field the component does not
    // declare is only logged.
    for (auto& e : report.errors) Error(cp.where + " " + e);
    for (auto& u : report.unknownFields) Warn(cp.where + ": unknown field " + Quoted(u) + " skipped");
}

void Reader::ApplyObject(ObjPlan& p) {
    Apply(p.transform);
    for (auto& c : p.comps) Apply(c);
    for (auto& ch : p.children) ApplyObject(ch);
}

std::string Reader::ErrorText() const {
    // Needs at least one recorded error, as front() on an empty list is undefined. The first goes
    // into the returned text and the rest to the log: with three errors the text ends in "(and 2
    // more)".
    std::string text = (m_opt.name.empty() ? std::string("scene document") : m_opt.name) + ": " + m_errors.front();
    if (m_errors.size() > 1) text += " (and " + std::to_string(m_errors.size() - 1) + " more)";
    for (size_t i = 1; i < m_errors.size(); ++i)
        Log::Error("SceneDocument {0}: {1}", m_opt.name.empty() ? std::string("(unnamed)") : m_opt.name, m_errors[i]);
    return text;
}

Result<std::vector<Object*>> Reader::Run(std::string_view text) {
    auto parsed = ParseJsonValue(text);
    if (!parsed) {
        Error("not valid JSON: " + parsed.error());
        return Fail(ErrorText());
    }
    ParseTop(*parsed);
    for (auto& a : m_assets) CheckFields(a.fields, a.where);
    for (auto& r : m_roots) CheckObjectRefs(r);
    // Last exit before anything is made, so failing here needs no cleanup. The later stages may
    // rely on well-formed markers and declared ids.
    if (!m_errors.empty()) return Fail(ErrorText());

    Engine& engine = Engine::Get();
    std::vector<Ref<Object>> made;
    // Holds back Awake and OnEnable while objects are half built. It is a counter because a scene
    // load may already hold it: then it goes from 1 to 2 and back to 1, otherwise from 0 to 1 and
    // back.
    ++engine.lifecycleDeferral();
    try {
        // The order of these loops matters. All assets and objects exist before any field is
        // applied, so asset fields can refer to both; assets are filled and finished before object
        // fields are applied, so components receive them complete.
        for (auto& a : m_assets) {
            if (!a.entry) continue;
            a.made = a.entry->make();
            // The same form as a reference to it: asset "red" is named "#red".
            a.made->name = "#" + a.name;
        }
        for (auto& r : m_roots) made.emplace_back(Make(r, m_opt.parent));
        for (auto& a : m_assets) {
            if (!a.made || !a.fields) continue;
            const FieldMap converted = ConvertFields(*a.fields);
            Asset& asset = *a.made;
            auto entry = a.entry;
            ApplyReport report = ApplyFields(
                [&](FieldVisitor& v) {
                    DocumentFieldResolver rv(v, *this, a.where, "");
                    entry->fields(asset, rv);
                },
                converted);
            for (auto& e : report.errors) Error(a.where + " " + e);
            for (auto& u : report.unknownFields) Warn(a.where + ": unknown field " + Quoted(u) + " skipped");
        }
        for (auto& a : m_assets) {
            // A separate loop, so that each finish step runs after the fields of all assets are
            // set. It also runs for assets without fields.
            if (!a.made || !a.entry->finish) continue;
            if (std::string why = a.entry->finish(*a.made); !why.empty()) Error(a.where + ": " + why);
        }
        for (auto& r : m_roots) ApplyObject(r);
    } catch (const std::exception& e) {
        Error(std::string("failed while building: ") + e.what());
    }
    if (!m_errors.empty()) {
        // Nothing has woken yet, so removing them runs no callback.
        for (auto& o : made)
            if (o) DestroyImmediate(o.get());
        --engine.lifecycleDeferral();
        return Fail(ErrorText());
    }
    --engine.lifecycleDeferral();
    std::vector<Object*> roots;
    for (auto& o : made) roots.push_back(o.get());
    // Inside a scene load the manager wakes the whole scene once it is built.
    if (engine.lifecycleDeferral() == 0)
        for (auto& o : made)
            if (o) engine.Activate(o.get());
    return roots;
}

}  // namespace

Result<std::vector<Object*>> SceneDocument::Read(std::string_view text, const ReadOptions& options) {
    // A fresh Reader per call, so ids, plans and errors of one document never mix with those of
    // another.
    Reader reader(options);
    return reader.Run(text);
}

// Without an asset source, references to the document's own "#name" assets still work; the others
// fail in Resolve.
Result<std::vector<Object*>> SceneDocument::Read(std::string_view text) { return Read(text, ReadOptions()); }

SceneBuilder SceneDocument::Builder(std::string name, std::function<Result<std::string>()> text,
                                    std::shared_ptr<AssetSource> assets) {
    // The text function is called anew on every load, so a changed document is picked up. The
    // captured shared pointer keeps the asset source alive as long as the builder exists. The
    // scene argument is unused: with no parent set, the roots go to the scene being built.
    return [name = std::move(name), text = std::move(text), assets = std::move(assets)](Scene&) -> Result<void> {
        auto t = text();
        if (!t) return Fail(name + ": " + t.error());
        ReadOptions o;
        o.name = name;
        o.assets = assets.get();
        auto made = Read(*t, o);
        if (!made) return Fail(made.error());
        return Ok();
    };
}

}  // namespace vistel
