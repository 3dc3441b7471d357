/*
 * Holds a material's properties by name: a few built-in ones are plain members, and the others
 * live in lists searched from the front. FindColor, FindTexture and FindIn do the lookups for the
 * getters and setters. Getters return a default for an unknown name and add nothing, while setters
 * add the entry.
 */
#include "platform/render/material.h"

#include "platform/core/fields.h"
#include "platform/media/texture.h"

namespace vistel {

namespace {

// The result points into the list, so it is valid only until the list grows. The cast gives the
// null the same pointer type as a match, const when the list is const.
template <class V>
auto* FindIn(V& list, std::string_view name) {
    for (auto& p : list)
        if (p.name == name) return &p;
    return static_cast<decltype(&list[0])>(nullptr);
}

}  // namespace

std::shared_ptr<Material> Material::Create(Color color, std::string name) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->SetColor(color);
    return m;
}

bool Material::HasProperty(std::string_view name) const {
    // Built-in names count as present even when their texture is null.
    return FindColor(name) || FindTexture(name) || FindIn(m_floats, name);
}

Color* Material::FindColor(std::string_view name) {
    // Built-in names are tested first, so they do not reach the list and SetColor cannot add a
    // second entry for them.
    if (name == "_Color") return &m_color;
    if (name == "_EmissionColor") return &m_emissionColor;
    auto p = FindIn(m_colors, name);
    return p ? &p->value : nullptr;
}
// The cast is sound because the lookup itself changes nothing.
const Color* Material::FindColor(std::string_view name) const { return const_cast<Material*>(this)->FindColor(name); }

Color Material::GetColor(std::string_view name) const {
    auto c = FindColor(name);
    return c ? *c : Color::Black();
}

void Material::SetColor(std::string_view name, Color c) {
    if (auto p = FindColor(name)) *p = c;
    else m_colors.push_back({std::string(name), c});
}

float Material::GetFloat(std::string_view name) const {
    auto p = FindIn(m_floats, name);
    return p ? p->value : 0.0f;
}

void Material::SetFloat(std::string_view name, float v) {
    if (auto p = FindIn(m_floats, name)) p->value = v;
    else m_floats.push_back({std::string(name), v});
}

const Material::TextureProperty* Material::FindTexture(std::string_view name) const {
    if (name == "_MainTex") return &m_mainTex;
    if (name == "_EmissionMap") return &m_emissionMap;
    return FindIn(m_textures, name);
}

// Finds or adds the entry. Use the reference at once: adding another texture may move the list's
// storage.
Material::TextureProperty& Material::TextureSlot(std::string_view name) {
    if (auto p = FindTexture(name)) return const_cast<TextureProperty&>(*p);
    // Offset 0 and scale 1 match what the getters report for an unknown name, so adding a slot
    // does not change those answers.
    m_textures.push_back({std::string(name), nullptr, {0, 0}, {1, 1}});
    return m_textures.back();
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    auto p = FindTexture(name);
    return p ? p->texture : nullptr;
}
// Setting null under a new name still adds a slot, and HasProperty is true for it from then on.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> t) { TextureSlot(name).texture = std::move(t); }

Vec2 Material::GetTextureOffset(std::string_view name) const {
    auto p = FindTexture(name);
    return p ? p->offset : Vec2(0, 0);
}
void Material::SetTextureOffset(std::string_view name, Vec2 offset) { TextureSlot(name).offset = offset; }

Vec2 Material::GetTextureScale(std::string_view name) const {
    auto p = FindTexture(name);
    return p ? p->scale : Vec2(1, 1);
}
void Material::SetTextureScale(std::string_view name, Vec2 scale) { TextureSlot(name).scale = scale; }

void Material::ColorProperty::Fields(FieldVisitor& v) {
    v("name", name);
    v("value", value);
}
void Material::FloatProperty::Fields(FieldVisitor& v) {
    v("name", name);
    v("value", value);
}
void Material::TextureProperty::Fields(FieldVisitor& v) {
    // The built-in slots keep their names; documents give names only in the lists.
    v("name", name);
    v("texture", texture);
    v("offset", offset);
    v("scale", scale);
}

void Material::Fields(FieldVisitor& v) {
    v("lit", lit);
    v("blend", blend);
    v("doubleSided", doubleSided);
    v("color", m_color);
    v("mainTexture", m_mainTex);
    v("emissionColor", m_emissionColor);
    v("emissionMap", m_emissionMap);
    v("colors", m_colors);
    v("floats", m_floats);
    v("textures", m_textures);
    // Put back after the visit, because a visitor that loads values may have overwritten the names
    // of the built-in slots.
    m_mainTex.name = "_MainTex";
    m_emissionMap.name = "_EmissionMap";
}

}  // namespace vistel
