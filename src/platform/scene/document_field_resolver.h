#pragma once
// Reading a document's field values into a component through ApplyFields
// (platform/core/fields.h): a visitor that forwards to ApplyFields' own visitor, turning
// the document's asset references into assets of the form each field takes and letting
// an object stand for its component in a component reference. Internal to the scene
// document reader. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/core/asset.h"
#include "platform/core/fields.h"
#include "platform/core/result.h"

namespace vistel {

// A "$asset" reference until the field it lands in says which form it needs.
class AssetReference final : public Asset {
public:
    explicit AssetReference(std::string r) : ref(std::move(r)) {}
    std::string ref;
};

// What the visitor asks of the reader.
class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    virtual Result<std::shared_ptr<Asset>> Resolve(const std::string& ref, const std::type_info& want) = 0;
    virtual void Error(std::string text) = 0;
};

class DocumentFieldResolver final : public FieldVisitor {
public:
    // `where` names the component in messages; `prefix` is the path of the fields visited.
    DocumentFieldResolver(FieldVisitor& inner, AssetResolver& r, const std::string& where, std::string prefix)
        : m_inner(inner), m_reader(r), m_where(where), m_prefix(std::move(prefix)) {}

    void Field(std::string_view n, bool& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, int32_t& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, uint32_t& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, int64_t& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, float& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, double& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, std::string& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, Vec2& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, Vec3& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, Vec4& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, Quat& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, Color& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, Curve& v) override { m_inner.Field(n, v); }
    void Field(std::string_view n, RefAccess& r) override;
    void Field(std::string_view n, AssetAccess& a) override;
    void Field(std::string_view n, ListAccess& l) override;
    void Field(std::string_view n, OptionalAccess& o) override;
    void Field(std::string_view n, StructAccess& s) override;

private:
    std::string Place(std::string_view n) const;

    FieldVisitor& m_inner;
    AssetResolver& m_reader;
    const std::string& m_where;
    std::string m_prefix;
};

}  // namespace vistel
