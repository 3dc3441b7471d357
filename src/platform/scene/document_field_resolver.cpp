/*
 * Sits between ApplyFields' visitor and a component's fields: each composite access is wrapped in
 * a local proxy and handed to the inner visitor, which calls back into the proxy. When a callback
 * brings a visitor for nested values, the proxy wraps that visitor in a new resolver carrying the
 * path reached so far, so nested references are converted too. Proxies and nested resolvers live
 * on the stack and borrow the access, the reader and the `where` text, so none of them may be kept
 * after the call.
 */
#include "platform/scene/document_field_resolver.h"

#include "platform/core/object.h"

namespace vistel {

namespace {

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

// With prefix "items[2]." and n "icon", the result is the component's text followed by: field
// 'items[2].icon'.
std::string DocumentFieldResolver::Place(std::string_view n) const {
    return m_where + " field " + Quoted(m_prefix + std::string(n));
}

void DocumentFieldResolver::Field(std::string_view n, RefAccess& r) {
    struct Proxy final : RefAccess {
        RefAccess& in;
        explicit Proxy(RefAccess& i) : in(i) {}
        Trackable* Get() const override { return in.Get(); }
        bool Set(Trackable* t) override {
            if (in.Set(t)) return true;
            auto o = dynamic_cast<Object*>(t);
            // A field that takes objects gets no component search. For other fields the object's
            // components are offered in order and the first one accepted wins.
            if (!o || in.IsObjectRef()) return false;
            for (auto& c : o->components())
                if (in.Set(c.get())) return true;
            return false;
        }
        bool IsObjectRef() const override { return in.IsObjectRef(); }
        const std::type_info& TargetType() const override { return in.TargetType(); }
    } p(r);
    m_inner.Field(n, p);
}

void DocumentFieldResolver::Field(std::string_view n, AssetAccess& a) {
    struct Proxy final : AssetAccess {
        AssetAccess& in;
        AssetResolver& reader;
        std::string place;
        Proxy(AssetAccess& i, AssetResolver& r, std::string p) : in(i), reader(r), place(std::move(p)) {}
        std::shared_ptr<Asset> Get() const override { return in.Get(); }
        bool Set(std::shared_ptr<Asset> asset) override {
            auto ref = dynamic_cast<AssetReference*>(asset.get());
            if (!ref) return in.Set(std::move(asset));
            // The field's own AssetType goes along with the reference, because one image file can
            // be wanted as a texture or as a sprite.
            auto got = reader.Resolve(ref->ref, in.AssetType());
            if (!got) reader.Error(place + ": " + got.error());
            else if (!in.Set(*got)) reader.Error(place + ": asset " + Quoted(ref->ref) + " does not fit this field");
            // True even after a failed lookup or a misfit: the problem has already gone to Error
            // with its place, so the value counts as handled.
            return true;
        }
        const std::type_info& AssetType() const override { return in.AssetType(); }
    } p(a, m_reader, Place(n));
    m_inner.Field(n, p);
}

void DocumentFieldResolver::Field(std::string_view n, ListAccess& l) {
    struct Proxy final : ListAccess {
        ListAccess& in;
        DocumentFieldResolver& outer;
        std::string path;
        Proxy(ListAccess& i, DocumentFieldResolver& o, std::string p) : in(i), outer(o), path(std::move(p)) {}
        size_t Size() const override { return in.Size(); }
        void Resize(size_t n) override { in.Resize(n); }
        void VisitElement(size_t i, FieldVisitor& v, std::string_view name) override {
            // Element 2 of "items" gets the prefix "items[2]", without a dot; if the element is a
            // struct, its own Field call appends one.
            DocumentFieldResolver rv(v, outer.m_reader, outer.m_where, path + "[" + std::to_string(i) + "]");
            in.VisitElement(i, rv, name);
        }
    } p(l, *this, m_prefix + std::string(n));
    m_inner.Field(n, p);
}

void DocumentFieldResolver::Field(std::string_view n, OptionalAccess& o) {
    struct Proxy final : OptionalAccess {
        OptionalAccess& in;
        DocumentFieldResolver& outer;
        Proxy(OptionalAccess& i, DocumentFieldResolver& o) : in(i), outer(o) {}
        bool HasValue() const override { return in.HasValue(); }
        void Reset() override { in.Reset(); }
        void Emplace() override { in.Emplace(); }
        void VisitValue(FieldVisitor& v, std::string_view name) override {
            // The prefix passes through unchanged: being optional adds no step to the path, only
            // the name given to the value does.
            DocumentFieldResolver rv(v, outer.m_reader, outer.m_where, outer.m_prefix);
            in.VisitValue(rv, name);
        }
    } p(o, *this);
    m_inner.Field(n, p);
}

void DocumentFieldResolver::Field(std::string_view n, StructAccess& s) {
    struct Proxy final : StructAccess {
        StructAccess& in;
        DocumentFieldResolver& outer;
        std::string path;
        Proxy(StructAccess& i, DocumentFieldResolver& o, std::string p) : in(i), outer(o), path(std::move(p)) {}
        void Visit(FieldVisitor& v) override {
            // The path already ends in a dot, so member names can be appended directly.
            DocumentFieldResolver rv(v, outer.m_reader, outer.m_where, path);
            in.Visit(rv);
        }
    } p(s, *this, m_prefix + std::string(n) + ".");
    m_inner.Field(n, p);
}

}  // namespace vistel
