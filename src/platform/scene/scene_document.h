#pragma once
// Scene documents (FORMAT.md in this folder): JSON text <-> object trees.
//
// Reading goes through each component's declared fields (Fields(FieldVisitor&) and
// ApplyFields of platform/core/fields.h), the same declaration Instantiate copies by,
// and writing through the same declaration, so a type declares its fields once.
//
// Reading is all or nothing: the text is parsed and every reference checked before
// anything is made; then the objects and components are made with their callbacks
// held back, the fields applied, and only when all of that succeeded do Awake and
// OnEnable run (roots first, as for any scene). On any error the objects made so far
// are removed at once, no callback has run, and the error names the place. Unknown
// component types and unknown fields are logged as warnings and skipped.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/scene.h"

namespace vistel {

class AssetSource;
class Object;

struct SceneDocument {
    static constexpr int kVersion = 1;

    struct ReadOptions {
        // Named in messages ("scenes/Main.scene").
        std::string name;
        // Where "$asset" file references are read; none: any file reference fails.
        AssetSource* assets = nullptr;
        // The roots go under this object; none: to the root of the scene being built
        // (inside a SceneManager load) or else of the active scene.
        Object* parent = nullptr;
    };

    // Makes the document's objects; returns its roots in document order.
    static Result<std::vector<Object*>> Read(std::string_view text, const ReadOptions& options);
    static Result<std::vector<Object*>> Read(std::string_view text);

    // The objects (each with its subtree) as a document, in written form (FORMAT.md §1.7).
    // References to anything outside these subtrees are written as null (logged).
    static std::string Write(const std::vector<Object*>& roots);
    static std::string Write(const Scene& scene);

    // A SceneManager source that reads the document whenever the scene is loaded.
    static SceneBuilder Builder(std::string name, std::function<Result<std::string>()> text,
                                std::shared_ptr<AssetSource> assets);
};

}  // namespace vistel
