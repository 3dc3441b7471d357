/*
 * Turns a reference of the form "path" or "path#part" into a decoded asset, choosing the decoder
 * by file extension. Load checks the path before anything is read, then goes to the texture or
 * mesh loader, which looks in the shared cache first and calls the virtual ReadFile only on a
 * miss. Cache keys carry the kind of asset, so a texture and a sprite of one image are separate
 * entries. Mesh names are remembered apart from the cache and outlive the assets dropped from it.
 */
#include "platform/scene/file_asset_source.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/media/image_decode.h"
#include "platform/media/texture.h"
#include "platform/render/mesh.h"
#include "platform/scene/entry_name.h"
#include "platform/scene/gltf_meshes.h"
#include "platform/store/files.h"

namespace vistel {

namespace {

// A dot inside a folder name does not count: "v1.2/readme" has no extension, while "a/Photo.PNG"
// gives "png".
std::string Extension(std::string_view path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// At most nine digits, so the largest value, 999999999, fits in 32 bits and the std::stoul in
// LoadMesh cannot overflow.
bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

Result<std::shared_ptr<Asset>> FileAssetSource::Load(std::string_view reference, const std::type_info& want) {
    size_t hash = reference.find('#');
    std::string file(reference.substr(0, hash));
    std::string_view part = hash == std::string_view::npos ? std::string_view() : reference.substr(hash + 1);
    if (auto why = EntryName::Problem(file); !why.empty())
        return Fail("asset path '" + file + "' refused (" + why + ")");
    std::string ext = Extension(file);
    if (ext == "png" || ext == "jpg" || ext == "jpeg") {
        if (hash != std::string_view::npos) return Fail("asset '" + std::string(reference) + "': an image has no parts");
        auto tex = LoadTexture(file);
        // Only a request for exactly Sprite goes on to wrap the texture; other wanted types get
        // the texture itself, and the field decides whether it fits.
        if (!tex || want != typeid(Sprite)) return tex;
        std::string key = "sprite:" + file;
        if (auto it = m_cache.find(key); it != m_cache.end()) return it->second;
        auto sprite = Sprite::Create(std::static_pointer_cast<Texture>(*tex), Vec2{0.5f, 0.5f}, 100);
        sprite->name = file;
        m_cache[key] = sprite;
        return std::shared_ptr<Asset>(sprite);
    }
    if (ext == "glb") return LoadMesh(file, part);
    return Fail("asset '" + file + "': no reader for files of this kind (png, jpg, jpeg, glb)");
}

Result<std::shared_ptr<Asset>> FileAssetSource::LoadTexture(const std::string& path) {
    std::string key = "texture:" + path;
    if (auto it = m_cache.find(key); it != m_cache.end()) return it->second;
    auto bytes = ReadFile(path);
    if (!bytes) return Fail("asset '" + path + "': " + bytes.error());
    auto image = DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (!image) return Fail("asset '" + path + "': " + image.error());
    // Kept readable: content such as texture painting reads and writes the pixels.
    std::shared_ptr<Texture2D> t = MakeTexture(std::move(*image), true);
    t->name = path;
    m_cache[key] = t;
    return std::shared_ptr<Asset>(t);
}

Result<std::shared_ptr<Asset>> FileAssetSource::LoadMesh(const std::string& path, std::string_view part) {
    auto lookup = [&]() -> std::optional<std::string> {
        if (part.empty()) return "mesh:" + path + "#0";
        // Going through a number drops leading zeros, so "#01" and "#1" share one key. A mesh
        // whose name is all digits, up to nine, is thus reached by index only.
        if (AllDigits(part)) return "mesh:" + path + "#" + std::to_string(std::stoul(std::string(part)));
        auto names = m_meshNames.find(path);
        // nullopt means the file's names are not known yet, as opposed to the empty string below,
        // which means they are known and none matches.
        if (names == m_meshNames.end()) return std::nullopt;
        for (size_t i = 0; i < names->second.size(); ++i)
            if (names->second[i] == part) return "mesh:" + path + "#" + std::to_string(i);
        return std::string();  // decoded, and no mesh has that name
    };
    auto key = lookup();
    if (key && !key->empty())
        if (auto it = m_cache.find(*key); it != m_cache.end()) return it->second;
    // Reads the file when its names are unknown or the wanted key is not cached, for example after
    // FreeUnused. A name already known to be absent skips the read and goes straight to the error.
    if (!key || !key->empty() || m_meshNames.find(path) == m_meshNames.end()) {
        auto bytes = ReadFile(path);
        if (!bytes) return Fail("asset '" + path + "': " + bytes.error());
        auto meshes = GltfMeshes::Decode(*bytes);
        if (!meshes) return Fail("asset '" + path + "': " + meshes.error());
        std::vector<std::string> names;
        for (size_t i = 0; i < meshes->size(); ++i) {
            auto& e = (*meshes)[i];
            names.push_back(e.name);
            std::string k = "mesh:" + path + "#" + std::to_string(i);
            if (m_cache.count(k)) continue;  // still in use: keep sharing it
            e.mesh->name = path + "#" + std::to_string(i);
            m_cache[k] = e.mesh;
        }
        m_meshNames[path] = std::move(names);
        // A name can be resolved only now: for "lamp.glb#Shade" with meshes "Base" and "Shade",
        // the first lookup gave nullopt and this one gives "mesh:lamp.glb#1". With duplicate names
        // the first mesh wins.
        key = lookup();
    }
    std::string ref = part.empty() ? path : path + "#" + std::string(part);
    if (!key || key->empty()) return Fail("asset '" + ref + "': the file has no mesh of that name");
    auto it = m_cache.find(*key);
    if (it == m_cache.end()) return Fail("asset '" + ref + "': the file has no mesh of that number");
    return it->second;
}

size_t FileAssetSource::FreeUnused() {
    size_t freed = 0;
    // Sprites hold their textures: repeat until nothing more goes.
    for (bool again = true; again;) {
        again = false;
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            // A count of one means that the cache is the sole owner.
            if (it->second.use_count() == 1) {
                it = m_cache.erase(it);
                ++freed;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return freed;
}

Result<std::string> FolderAssetSource::ReadFile(const std::string& path) {
    return Files::ReadAll(Files::Join(m_root, path));
}

}  // namespace vistel
