// The demo's product scenes the way the application gets them: packed, served by
// vistel-serve behind Basic authentication, fetched through the archive cache at the
// address the application builds, loaded on top of the running scenes with their meshes,
// materials and textures, and unloaded again.

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/net/http_client.h"
#include "platform/media/texture.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/archive_cache.h"
#include "platform/scene/archive_request.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/platform_components.h"
#include "platform/scene/scene_archive.h"
#include "support/engine_fixture.h"
#include "support/served_demo.h"
#include "tools/server_process.h"

namespace vistel::test {
namespace {

const HttpCredentials kDemoUser{"demo", "demo password"};

class DemoSceneTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PackDemo(src.path(), out.path()));
        WriteFile(tmp / "password", kDemoUser.password + "\n");
        ASSERT_TRUE(server.Start({Program("vistel-serve"), "--root", out.path(), "--tls-dir", tmp / "tls", "--user",
                                  kDemoUser.user, "--password-file", tmp / "password", "--quiet"},
                                 tmp / "serve.err"));
        const auto line = server.WaitForLine("listening on ");
        ASSERT_TRUE(line) << ReadFile(tmp / "serve.err");
        endpoint = line->substr(std::string("listening on ").size());

        RegisterPlatformComponents();
        HttpClient::SetCaFile(tmp / "tls/ca.pem");
        ArchiveCache::SetRoot(tmp / "archives");
        ArchiveCache::SetCredentialsSource([] { return std::optional<HttpCredentials>(kDemoUser); });
    }
    void TearDown() override {
        ArchiveCache::ResetStatics();
        HttpClient::ResetStatics();
        ComponentRegistry::ResetStatics();
    }

    TempDir src, out, tmp;
    ServerProcess server;
    std::string endpoint;  // "https://127.0.0.1:PORT/2/"
};

TEST_F(DemoSceneTest, EveryProductSceneLoadsFromItsServedArchive) {
    int texturedScenes = 0;
    for (const auto& product : kDemoProducts) {
        SCOPED_TRACE(product);
        // As the application builds it: the endpoint, then "/assetbundles/Android/".
        auto request = ArchiveCache::Fetch(endpoint + "/assetbundles/Android/" + ArchiveName(product), 1);
        ASSERT_TRUE(WaitFor([&] { return request->isDone(); })) << "the download did not end";
        ASSERT_TRUE(request->ok()) << request->error();
        auto archive = request->Take();
        ASSERT_TRUE(archive) << archive.error();
        ASSERT_FALSE((*archive)->ScenePaths().empty());
        EXPECT_EQ((*archive)->ScenePaths().front(), "scenes/" + product + ".scene");

        auto load = SceneManager::LoadSceneAsync(product, LoadSceneMode::Additive);
        ASSERT_TRUE(RunUntil([&] { return load->isDone(); }, 20));
        ASSERT_EQ(load->error(), "");
        Scene* scene = SceneManager::GetSceneByName(product);
        ASSERT_NE(scene, nullptr);
        const auto roots = scene->GetRootGameObjects();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->name(), product);

        const auto filters = roots[0]->GetComponentsInChildren<MeshFilter>(true);
        EXPECT_GE(filters.size(), 4u);
        for (MeshFilter* f : filters) {
            ASSERT_NE(f->mesh(), nullptr) << f->gameObject()->name();
            EXPECT_GT(f->mesh()->vertexCount(), 0) << f->gameObject()->name();
            MeshRenderer* r = f->gameObject()->GetComponent<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            ASSERT_EQ(r->sharedMaterials.size(), 1u);
            EXPECT_NE(r->sharedMaterials[0], nullptr) << f->gameObject()->name();
        }
        // A scene whose document gives a material a picture (the grille, the shade, the
        // floor) draws it from its archive at the picture's size.
        const bool wantsTexture =
            ReadFile(src / ("scenes/" + product + "/scenes/" + product + ".scene")).find("\"mainTexture\"") !=
            std::string::npos;
        bool textured = false;
        for (MeshFilter* f : filters) {
            const auto& material = f->gameObject()->GetComponent<MeshRenderer>()->sharedMaterials[0];
            if (auto texture = material->mainTexture()) textured = textured || texture->width() == 256;
        }
        EXPECT_EQ(textured, wantsTexture);
        texturedScenes += textured ? 1 : 0;
    }
    EXPECT_GT(texturedScenes, 0);
    // The application's own components are not registered here: they are skipped and
    // named, and nothing else goes wrong.
    EXPECT_TRUE(logs->Texts(LogType::Error).empty()) << logs->Texts(LogType::Error).front();

    for (const auto& product : kDemoProducts) SceneManager::UnloadSceneAsync(product);
    ArchiveCache::ReleaseAll(true);
    Steps(2);
    for (const auto& product : kDemoProducts) {
        Scene* scene = SceneManager::GetSceneByName(product);
        EXPECT_TRUE(scene == nullptr || scene->rootCount() == 0) << product;
    }
}

}  // namespace
}  // namespace vistel::test
