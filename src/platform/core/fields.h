#pragma once
// Declared fields. Each component type (and each nested value type) declares its
// fields once, in one Fields(FieldVisitor&) member:
//
//     void Fields(FieldVisitor& v) override {
//         v("m_group", m_group);
//         v("duration", duration);
//         v("m_curve", m_curve);
//     }
//
// The same declaration serves every purpose that walks fields: Instantiate copies
// them (remapping references inside the copy), scene documents read and write them.
// A visitor sees plain values through the typed Field overloads, and references,
// assets, lists and nested records through small access interfaces. A nested
// record may be held by value or by std::shared_ptr (visited as the record).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/anim/curve.h"
#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class FieldVisitor;
class Object;
class Component;

// A reference field: Ref<Object> or Ref<SomeComponent>.
struct RefAccess {
    virtual ~RefAccess() = default;
    virtual Trackable* Get() const = 0;
    // False (and nothing changed) when the target is not of the field's type.
    virtual bool Set(Trackable* target) = 0;
    virtual bool IsObjectRef() const = 0;
    virtual const std::type_info& TargetType() const = 0;
};

// A shared asset field: std::shared_ptr<T> with T derived from Asset.
struct AssetAccess {
    virtual ~AssetAccess() = default;
    virtual std::shared_ptr<Asset> Get() const = 0;
    virtual bool Set(std::shared_ptr<Asset> asset) = 0;
    virtual const std::type_info& AssetType() const = 0;
};

// A list field: std::vector<T> of any declarable T.
struct ListAccess {
    virtual ~ListAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    // Visits element i as a field named `name`.
    virtual void VisitElement(size_t i, FieldVisitor& v, std::string_view name) = 0;
};

// An optional value: std::optional<T> of any declarable T (a list that may be absent).
struct OptionalAccess {
    virtual ~OptionalAccess() = default;
    virtual bool HasValue() const = 0;
    virtual void Reset() = 0;
    virtual void Emplace() = 0;  // a default value when empty
    // Visits the held value as a field named `name`; only when HasValue().
    virtual void VisitValue(FieldVisitor& v, std::string_view name) = 0;
};

// A nested record: a value type with its own Fields(FieldVisitor&) member.
struct StructAccess {
    virtual ~StructAccess() = default;
    virtual void Visit(FieldVisitor& v) = 0;
    // The record's storage, when known: document readers reach the members that a
    // declaration hands over by reference at their offset within it.
    virtual void* Address() { return nullptr; }
    virtual size_t Size() const { return 0; }
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsAssetPtr : std::false_type {};
template <class T>
struct IsAssetPtr<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<Asset, T>> {
    using Target = T;
};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };
// A record held by shared pointer (records that cannot be copied, e.g. with atomics).
template <class T>
struct IsRecordPtr : std::false_type {};
template <class T>
struct IsRecordPtr<std::shared_ptr<T>> : std::bool_constant<!std::is_base_of_v<Asset, T> && HasFields<T>> {
    using Target = T;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, bool& v) = 0;
    virtual void Field(std::string_view name, int32_t& v) = 0;
    virtual void Field(std::string_view name, uint32_t& v) = 0;
    virtual void Field(std::string_view name, int64_t& v) = 0;
    virtual void Field(std::string_view name, float& v) = 0;
    virtual void Field(std::string_view name, double& v) = 0;
    virtual void Field(std::string_view name, std::string& v) = 0;
    virtual void Field(std::string_view name, Vec2& v) = 0;
    virtual void Field(std::string_view name, Vec3& v) = 0;
    virtual void Field(std::string_view name, Vec4& v) = 0;
    virtual void Field(std::string_view name, Quat& v) = 0;
    virtual void Field(std::string_view name, Color& v) = 0;
    virtual void Field(std::string_view name, Curve& v) = 0;
    virtual void Field(std::string_view name, RefAccess& v) = 0;
    virtual void Field(std::string_view name, AssetAccess& v) = 0;
    virtual void Field(std::string_view name, ListAccess& v) = 0;
    virtual void Field(std::string_view name, StructAccess& v) = 0;
    virtual void Field(std::string_view name, OptionalAccess& v) = 0;
    // A text that allocates from a memory resource of its own (the texts of records made in
    // a RecordArena). Visitors that do not care where a text lives leave this as it is: it
    // hands them a std::string copy and takes it back when they changed it.
    virtual void PmrString(std::string_view name, std::pmr::string& v);

    template <class T>
    void operator()(std::string_view name, T& value);
};

namespace fields_detail {

template <class T>
struct RefAccessOf final : RefAccess {
    explicit RefAccessOf(Ref<T>& r) : ref(r) {}
    Ref<T>& ref;
    Trackable* Get() const override { return ref.get(); }
    bool Set(Trackable* target) override {
        if (!target) {
            ref.reset();
            return true;
        }
        T* typed = dynamic_cast<T*>(target);
        if (!typed) return false;
        ref = Ref<T>(typed);
        return true;
    }
    bool IsObjectRef() const override { return std::is_same_v<T, Object>; }
    const std::type_info& TargetType() const override { return typeid(T); }
};

template <class T>
struct AssetAccessOf final : AssetAccess {
    explicit AssetAccessOf(std::shared_ptr<T>& p) : ptr(p) {}
    std::shared_ptr<T>& ptr;
    std::shared_ptr<Asset> Get() const override { return ptr; }
    bool Set(std::shared_ptr<Asset> a) override {
        if (!a) {
            ptr.reset();
            return true;
        }
        auto typed = std::dynamic_pointer_cast<T>(a);
        if (!typed) return false;
        ptr = std::move(typed);
        return true;
    }
    const std::type_info& AssetType() const override { return typeid(T); }
};

template <class T>
struct ListAccessOf final : ListAccess {
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> cannot be a declared field");
    explicit ListAccessOf(std::vector<T>& v) : vec(v) {}
    std::vector<T>& vec;
    size_t Size() const override { return vec.size(); }
    void Resize(size_t n) override { vec.resize(n); }
    void VisitElement(size_t i, FieldVisitor& v, std::string_view name) override { v(name, vec[i]); }
};

template <class T>
struct OptionalAccessOf final : OptionalAccess {
    explicit OptionalAccessOf(std::optional<T>& o) : opt(o) {}
    std::optional<T>& opt;
    bool HasValue() const override { return opt.has_value(); }
    void Reset() override { opt.reset(); }
    void Emplace() override {
        if (!opt) opt.emplace();
    }
    void VisitValue(FieldVisitor& v, std::string_view name) override { v(name, *opt); }
};

template <class T>
struct StructAccessOf final : StructAccess {
    explicit StructAccessOf(T& t) : value(t) {}
    T& value;
    void Visit(FieldVisitor& v) override { value.Fields(v); }
    void* Address() override { return &value; }
    size_t Size() const override { return sizeof(T); }
};

}  // namespace fields_detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
    if constexpr (IsRef<T>::value) {
        fields_detail::RefAccessOf<typename IsRef<T>::Target> a(value);
        Field(name, static_cast<RefAccess&>(a));
    } else if constexpr (IsAssetPtr<T>::value) {
        fields_detail::AssetAccessOf<typename IsAssetPtr<T>::Target> a(value);
        Field(name, static_cast<AssetAccess&>(a));
    } else if constexpr (IsRecordPtr<T>::value) {
        // Visited as the record itself; an empty pointer first gets a default record,
        // so that a list of shared records read from a document never holds nulls.
        if (!value) value = std::make_shared<typename IsRecordPtr<T>::Target>();
        fields_detail::StructAccessOf<typename IsRecordPtr<T>::Target> a(*value);
        Field(name, static_cast<StructAccess&>(a));
    } else if constexpr (IsVector<T>::value) {
        fields_detail::ListAccessOf<typename IsVector<T>::Element> a(value);
        Field(name, static_cast<ListAccess&>(a));
    } else if constexpr (IsOptional<T>::value) {
        fields_detail::OptionalAccessOf<typename IsOptional<T>::Value> a(value);
        Field(name, static_cast<OptionalAccess&>(a));
    } else if constexpr (std::is_same_v<T, std::pmr::string>) {
        PmrString(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        int32_t n = static_cast<int32_t>(value);
        Field(name, n);
        value = static_cast<T>(n);
    } else if constexpr (HasFields<T>) {
        fields_detail::StructAccessOf<T> a(value);
        Field(name, static_cast<StructAccess&>(a));
    } else {
        Field(name, value);
    }
}

// A neutral, captured form of declared fields: what Instantiate copies and what
// scene documents are read into and written from.
struct FieldValue;
struct NamedField;
using FieldList = std::vector<FieldValue>;
using FieldMap = std::vector<NamedField>;

struct FieldValue {
    // References are captured as the target they point to (or none).
    struct RefTarget {
        Trackable* target = nullptr;
    };
    std::variant<std::monostate, bool, int64_t, double, std::string, Vec2, Vec3, Vec4, Quat, Color, Curve,
                 RefTarget, std::shared_ptr<Asset>, FieldList, FieldMap>
        value;

    template <class T>
    bool Is() const { return std::holds_alternative<T>(value); }
    template <class T>
    const T* As() const { return std::get_if<T>(&value); }
};

// One member of a FieldMap. Pair-shaped (first: the name, second: the value), but a
// class of its own: a std::pair of a type still being defined cannot be an element of
// a container inside that type.
struct NamedField {
    NamedField() = default;
    NamedField(std::string name, FieldValue v) : first(std::move(name)), second(std::move(v)) {}
    std::string first;
    FieldValue second;
};

const FieldValue* FindField(const FieldMap& map, std::string_view name);

// Reads every declared field of `target` into a FieldMap.
FieldMap CaptureFields(const std::function<void(FieldVisitor&)>& visit);

// Writes the values of `in` into the declared fields. `remap` may replace each
// captured reference target (Instantiate points references into the copy).
// Returns the problems found: values of the wrong kind, references of the wrong
// type, and names in `in` that no field declares.
struct ApplyReport {
    std::vector<std::string> errors;
    std::vector<std::string> unknownFields;
};
ApplyReport ApplyFields(const std::function<void(FieldVisitor&)>& visit, const FieldMap& in,
                        const std::function<Trackable*(Trackable*)>& remap = {});

}  // namespace vistel
