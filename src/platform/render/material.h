#pragma once
// Materials: how a renderer shades its mesh. One shading model serves every
// material: a base colour ("_Color", times "_TintColor" when the material has one)
// times the main texture ("_MainTex", with its offset and scale), plus emission
// ("_EmissionColor" times "_EmissionMap"), lit by the scene's lights or unlit, and
// blended opaque, by alpha or additively.
//
// Properties are named as content authors name them. "_Color", "_MainTex",
// "_EmissionColor" and "_EmissionMap" always exist; any other name exists once the
// material (or its scene document) sets it, so HasProperty tells content-specific
// shaders ("_BumpFade", "_TintColor") apart. Reading a property that does not exist
// gives the neutral value (white for "_Color", black otherwise, 0, no texture,
// offset 0, scale 1). Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"

namespace vistel {

class FieldVisitor;
class Texture;

class Material final : public Asset {
public:
    enum class Blend : int32_t { Opaque, Alpha, Additive };

    Material() = default;
    // A copy with the same properties (the shared textures stay shared).
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;
    static std::shared_ptr<Material> Create(Color color = Color::White(), std::string name = "Material");

    // Lit by the scene's lights (true) or drawn in its own colours.
    bool lit = true;
    Blend blend = Blend::Opaque;
    // Draw both sides of each triangle.
    bool doubleSided = false;

    // The main colour "_Color".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vec2 o) { SetTextureOffset("_MainTex", o); }

    bool HasProperty(std::string_view name) const;

    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color c);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
    Vec2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vec2 offset);
    Vec2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vec2 scale);

    // Scene documents describe materials with these fields: "color", "mainTexture"
    // and "emissionColor", "emissionMap" (textures as {"texture", "offset", "scale"}),
    // and lists of further "colors", "floats", "textures" by property name.
    struct ColorProperty {
        std::string name;
        Color value;
        void Fields(FieldVisitor& v);
    };
    struct FloatProperty {
        std::string name;
        float value = 0;
        void Fields(FieldVisitor& v);
    };
    struct TextureProperty {
        std::string name;
        std::shared_ptr<Texture> texture;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
        void Fields(FieldVisitor& v);
    };
    void Fields(FieldVisitor& v);

    // The properties beyond the four built-in ones.
    const std::vector<ColorProperty>& colors() const { return m_colors; }
    const std::vector<FloatProperty>& floats() const { return m_floats; }
    const std::vector<TextureProperty>& textures() const { return m_textures; }
    // The built-in ones, as a renderer reads them.
    const TextureProperty& mainTextureProperty() const { return m_mainTex; }
    const TextureProperty& emissionMapProperty() const { return m_emissionMap; }
    Color emissionColor() const { return m_emissionColor; }

private:
    const TextureProperty* FindTexture(std::string_view name) const;
    TextureProperty& TextureSlot(std::string_view name);
    Color* FindColor(std::string_view name);
    const Color* FindColor(std::string_view name) const;

    Color m_color = Color::White();
    Color m_emissionColor = Color::Black();
    TextureProperty m_mainTex{"_MainTex", nullptr, {0, 0}, {1, 1}};
    TextureProperty m_emissionMap{"_EmissionMap", nullptr, {0, 0}, {1, 1}};
    std::vector<ColorProperty> m_colors;
    std::vector<FloatProperty> m_floats;
    std::vector<TextureProperty> m_textures;
};

}  // namespace vistel
