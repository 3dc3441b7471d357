#pragma once
// Test helper for the language state and the localized labels: an engine on a fake
// clock, the preference store in a fresh folder, and configurations read from JSON
// text the way the loader reads them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "i18n/vistel_language.h"
#include "platform/json/json_reader.h"
#include "platform/store/prefs.h"
#include "support/engine_fixture.h"

namespace vistel::test {

class I18nTest : public EngineTest {
protected:
    I18nTest() {
        std::random_device rd;
        dir = (std::filesystem::temp_directory_path() / ("vistel-i18n-" + std::to_string(rd()) + std::to_string(rd())))
                  .string();
        std::filesystem::create_directories(dir);
        prefsPath = dir + "/prefs.db";
        EXPECT_TRUE(Prefs::Open(prefsPath));
    }
    ~I18nTest() override {
        VistelLanguage::ResetStatics();
        VistelAssetLoader::ResetStatics();
        Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A configuration read from `json` (a config_vistel.json document), made the
    // loader's configuration; `ready` marks it ready as the loader does at the end.
    std::shared_ptr<VistelConfig> UseConfig(const std::string& json, bool ready = true) {
        auto config = std::make_shared<VistelConfig>();
        auto r = ReadJsonInto(json, *config);
        EXPECT_TRUE(r) << r.error();
        VistelAssetLoader::config = config;
        VistelAssetLoader::configReady = ready;
        return config;
    }

    // Simulates a restart of the application: class-wide state back to its start
    // values and the preference store opened again from its file.
    void Restart() {
        VistelLanguage::ResetStatics();
        VistelAssetLoader::ResetStatics();
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(prefsPath));
    }

    std::string dir;
    std::string prefsPath;
};

}  // namespace vistel::test
