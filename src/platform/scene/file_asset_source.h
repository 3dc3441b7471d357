#pragma once
// An AssetSource over files read by path (a zip, an embedded table, a folder):
// decodes PNG and JPEG images into textures (and sprites), and glTF binary files
// into meshes, keeping one shared asset per file and form until FreeUnused finds
// nothing else holding it. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/asset_source.h"

namespace vistel {

class FileAssetSource : public AssetSource {
public:
    Result<std::shared_ptr<Asset>> Load(std::string_view reference, const std::type_info& want) override;
    size_t FreeUnused() override;
    // Assets held by the cache now.
    size_t CachedCount() const { return m_cache.size(); }
    // Drops every cached asset (they live on where still referenced).
    void ClearCache() { m_cache.clear(); }

protected:
    // The bytes of the file at `path` (already checked to be a safe relative path).
    virtual Result<std::string> ReadFile(const std::string& path) = 0;

private:
    Result<std::shared_ptr<Asset>> LoadTexture(const std::string& path);
    Result<std::shared_ptr<Asset>> LoadMesh(const std::string& path, std::string_view part);

    std::map<std::string, std::shared_ptr<Asset>, std::less<>> m_cache;  // "kind:path[#part]"
    std::map<std::string, std::vector<std::string>, std::less<>> m_meshNames;  // glb file → its meshes' names
};

// Files of a folder on disk (built-in content during development, tools, tests).
class FolderAssetSource final : public FileAssetSource {
public:
    explicit FolderAssetSource(std::string root) : m_root(std::move(root)) {}

protected:
    Result<std::string> ReadFile(const std::string& path) override;

private:
    std::string m_root;
};

}  // namespace vistel
