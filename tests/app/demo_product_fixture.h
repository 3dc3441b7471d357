#pragma once
// Test helper: the real main scene with a demo product opened by hand, as product loading
// would open it (its scene on top of "Main", the camera's home from its size, its
// starting scale, its features with their icons), drawn offscreen. The demo catalogue
// is copied with its media drawn by vistel-demo-media. Pictures go to
// $VISTEL_TEST_SHOTS when it is set, for a person to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main_scene_fixture.h"
#include "app/vistel_control.h"
#include "chapters/default_camera_default_position.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "content/vistel_scene.h"
#include "content/vistel_strings.h"
#include "hosts/desktop/offscreen_host.h"
#include "i18n/vistel_language.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/json/json_reader.h"
#include "platform/media/image_decode.h"
#include "platform/media/texture.h"
#include "platform/scene/file_asset_source.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/ui/text.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"
#include "tools/demo_fixture.h"

namespace vistel::test {

inline std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The demo configuration merged as the loader merges it.
inline std::shared_ptr<VistelConfig> DemoConfig(const fs::path& src) {
    auto read = ReadJson<VistelConfig>(Read(src / "config_vistel.json"));
    if (!read) throw std::runtime_error(read.error());
    auto config = std::make_shared<VistelConfig>(std::move(read).value());
    std::vector<fs::path> more = {src / "strings.json"};
    for (const auto& p : config->products) {
        more.push_back(src / p / ("config_" + p + ".json"));
        more.push_back(src / p / ("strings_" + p + ".json"));
    }
    for (const auto& file : more) {
        if (!fs::exists(file)) continue;
        auto read = ReadJson<VistelStrings>(Read(file));
        if (!read) throw std::runtime_error(read.error());
        auto append = [](auto& into, const auto& from) {
            if (!from) return;
            if (!into) into.emplace();
            into->insert(into->end(), from->begin(), from->end());
        };
        append(config->strings, read->strings);
        append(config->galleries, read->galleries);
        append(config->specs, read->specs);
    }
    return config;
}

class DemoProductTest : public MainSceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeDemoSource(src.path()));
        auto host = OffscreenHost::Create(0);
        ASSERT_TRUE(host) << host.error();
        offscreen = std::move(*host);
        if (const char* dir = std::getenv("VISTEL_TEST_SHOTS")) shots = dir;
        else shots = tmp.path();
        fs::create_directories(shots);
        ASSERT_NO_FATAL_FAILURE(CachePictures());
    }
    void TearDown() override { Prefs::Close(); }

    // The catalogue's shared pictures (tiles, promotions, comparison icons) listed and in
    // the content cache with their stamps, as a start-up leaves them, so that the screens
    // that show them find them.
    void CachePictures() {
        ASSERT_TRUE(Prefs::Open((fs::path(tmp.path()) / "prefs.db").string()));
        VistelAssetLoader::localCachePath = (fs::path(tmp.path()) / "data").string() + "/";
        ASSERT_TRUE(Files::MakeDirs(VistelAssetLoader::LocalDataRoot()));
        auto list = std::make_shared<VistelDataList>();
        uint32_t n = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(src.path()) / "images")) {
            auto f = std::make_shared<VistelDataFile>();
            f->filename = entry.path().filename().string();
            f->slug = "images-" + std::to_string(++n);
            f->path = "images/" + f->filename;
            const std::string content = Read(entry.path());
            f->size = uint32_t(content.size());
            f->checksum = n;
            f->updated_at = 1;
            ASSERT_TRUE(Files::WriteAtomic(f->LocalFilename(), content));
            f->SavePrefs();
            list->assets.push_back(f);
        }
        VistelAssetLoader::Assets = list;
    }

    // Opens the product as product loading would: its scene on top of "Main", the
    // camera's home from its size, its starting scale, its features with their icons.
    void Open(const std::string& product, const std::string& language) {
        VistelLanguage::SetLanguageDirect(language);
        // A fresh start: no product that the new main scene would re-open.
        VistelAssetLoader::LoadedProduct.clear();
        VistelControl::didLoadScene = false;
        LoadMain();
        auto config = DemoConfig(src.path());
        SetConfigReady(config);
        Step();
        const fs::path root = fs::path(src.path()) / "scenes" / product;
        auto assets = std::make_shared<FolderAssetSource>(root.string());
        const fs::path media = fs::path(src.path()) / product / "media";
        VistelProductControl* p =
            OpenProduct(product, Read(root / "scenes" / (product + ".scene")), assets, [&](const VistelFeature& f) {
                auto decoded = DecodeImage(Read(media / f.iconFilename));
                if (!decoded) return std::shared_ptr<Sprite>();
                return Sprite::Create(MakeTexture(std::move(*decoded), false), {0, 0}, 1);
            });
        ASSERT_NE(p, nullptr);
        p->scaleRoot->SetLocalScale(Vec3{1, 1, 1} * p->initialScale);
        const VistelScene* scene = config->VistelSceneByID(product, 0);
        ASSERT_NE(scene, nullptr);
        DefaultCameraDefaultPosition::SetDestination((scene->baseRadius - VistelControl::MinRadius) /
                                                     (VistelControl::MaxRadius - VistelControl::MinRadius));
        Steps(40, k60);
    }
    // Pictures are portrait (1080 x 1920) unless the screen was turned (Turn).
    RgbaImage Picture(const std::string& name) {
        auto image = offscreen->Render(Screen::width(), Screen::height());
        EXPECT_TRUE(image) << image.error();
        if (!image) return {};
        EXPECT_TRUE(WritePng((fs::path(shots) / (name + ".png")).string(), *image));
        return std::move(*image);
    }
    // The phone turned to landscape (or back): the screen's size swaps and the canvases
    // re-fit; frames stepped afterwards lay the screen out at the new size.
    void Turn(int width, int height) {
        Screen::SetSize(width, height);
        Steps(2, k60);
    }
    std::string Headline() { return Control().headlines.at(0)->text; }

    TempDir src, tmp;
    std::string shots;
    std::unique_ptr<OffscreenHost> offscreen;
};

}  // namespace vistel::test
