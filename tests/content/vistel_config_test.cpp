// The configuration's lookups: localized strings with their language fallback, the
// named collections, and the scene lookup with the radius range it recomputes.

#include <gtest/gtest.h>

#include <cmath>

#include "app/vistel_control.h"
#include "content/vistel_config.h"
#include "i18n/vistel_language.h"
#include "platform/json/json_reader.h"
#include "support/log_capture.h"

namespace vistel {
namespace {

using test::LogCapture;

// The current language and the radius range are static, so the destructor resets them after each
// test; otherwise one test's values would reach the next.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() : logs(LogCapture::Install()) {}
    ~ConfigTest() override {
        logs->Uninstall();
        VistelLanguage::ResetStatics();
        VistelControl::ResetStatics();
    }

    // ASSERT_TRUE cannot be used in a function that returns a value. A document that cannot be
    // read is therefore recorded as a failure, and the test goes on with an empty configuration.
    static VistelConfig Read(const char* text) {
        auto config = ReadJson<VistelConfig>(text);
        EXPECT_TRUE(config) << config.error();
        return config ? std::move(*config) : VistelConfig{};
    }

    std::shared_ptr<LogCapture> logs;
};

// Entries as the merge leaves them: the main configuration's first, so a key given
// twice resolves to its first entry.
const char* kStrings = R"({"strings":[
    {"key":"app.title","value":"Titel","valueEN":"Title","valueES":"","valuePL":"Tytul"},
    {"key":"app.title","value":"Zweiter","valueEN":"Second","valueES":"Segundo","valuePL":"Drugi"},
    {"key":"app.only.de","value":"Nur Deutsch"}
]})";

TEST_F(ConfigTest, GetStringFallsBackToGermanAndOnlyAnUnknownKeyToTheCallersText) {
    VistelConfig config = Read(kStrings);
    struct Case {
        const char* language;
        const char* key;
        const char* result;
        LogType type;  // Log: no message
        const char* message;
    };
    // "AT" gets German without a message, while "FR" and the lower-case "en" are reported as
    // errors. For "ES" the first entry's text is empty, and the lookup falls back to that entry's
    // German instead of moving on to "Segundo" in the second. An empty key returns the caller's
    // text silently.
    const Case cases[] = {
        {"DE", "app.title", "Titel", LogType::Log, nullptr},
        {"EN", "app.title", "Title", LogType::Log, nullptr},
        {"PL", "app.title", "Tytul", LogType::Log, nullptr},
        {"AT", "app.title", "Titel", LogType::Log, nullptr},
        {"ES", "app.title", "Titel", LogType::Error, "VistelConfig.GetString : Language not found : 'ES' for key 'app.title'"},
        {"FR", "app.title", "Titel", LogType::Error, "VistelConfig.GetString : Language not found : 'FR' for key 'app.title'"},
        {"en", "app.title", "Titel", LogType::Error, "VistelConfig.GetString : Language not found : 'en' for key 'app.title'"},
        {"EN", "app.only.de", "Nur Deutsch", LogType::Error,
         "VistelConfig.GetString : Language not found : 'EN' for key 'app.only.de'"},
        {"DE", "app.missing", "orig", LogType::Warning,
         "VistelConfig.GetString : key not found : 'app.missing', using original value..."},
        {"DE", "App.Title", "orig", LogType::Warning,
         "VistelConfig.GetString : key not found : 'App.Title', using original value..."},
        {"EN", "", "orig", LogType::Log, nullptr},
    };
    for (auto& c : cases) {
        // Cleared for each row, so that a message from the row before cannot satisfy or spoil the
        // checks below.
        logs->Clear();
        VistelLanguage::SetLanguageDirect(c.language);
        EXPECT_EQ(config.GetString(c.key, "orig"), c.result) << c.language << " " << c.key;
        if (c.message) {
            // Compares the whole list, so a second message fails the row as well; the type is
            // checked separately, as the texts do not carry it.
            EXPECT_EQ(logs->Texts(), std::vector<std::string>{c.message}) << c.language << " " << c.key;
            EXPECT_TRUE(logs->Has(c.type, c.message));
        } else {
            EXPECT_TRUE(logs->Texts().empty()) << c.language << " " << c.key;
        }
    }
}

TEST_F(ConfigTest, GetStringWithoutAStringsListKeepsTheCallersText) {
    VistelConfig config = Read(R"({"version":"4.1.2"})");
    // A missing list is an empty optional and not an empty vector, so the lookup has to allow for
    // both.
    EXPECT_FALSE(config.strings.has_value());
    EXPECT_EQ(config.GetString("app.title", "orig"), "orig");
    EXPECT_TRUE(logs->Has(LogType::Warning, "VistelConfig.GetString : key not found : 'app.title', using original value..."));
}

TEST_F(ConfigTest, NamedLookupsTakeTheFirstExactMatch) {
    // Each name is given twice, and the later duplicate has no content: a lookup that took the
    // last match would make at(0) throw. The gallery "G" differs from "g" only in case.
    VistelConfig config = Read(R"({
        "galleries":[{"name":"g","slides":[{"filename":"1.jpg"}]},{"name":"g","slides":[]},{"name":"G"}],
        "specs":[{"name":"s","specs":[{"bodyKey":"first"}]},{"name":"s"}],
        "claims":[{"name":"c","claims":[{"textKey":"first"}]},{"name":"c"}],
        "promos":[{"name":"p","promos":[{"product":"first"}]},{"name":"p"}],
        "catalogs":[{"name":"k","excludes":[{"modelId":1}]},{"name":"k"}]
    })");
    ASSERT_TRUE(config.GetMediaGallery("g"));
    EXPECT_EQ(config.GetMediaGallery("g")->slides.at(0).filename, "1.jpg");
    // Compares addresses, so the lookup must return the configuration's own third entry and not a
    // copy of it.
    EXPECT_EQ(config.GetMediaGallery("G"), &config.galleries->at(2));
    EXPECT_EQ(config.GetSpecs("s")->specs.at(0).bodyKey, "first");
    EXPECT_EQ(config.GetClaims("c")->claims.at(0).textKey, "first");
    EXPECT_EQ(config.GetPromoPanel("p")->promos.at(0).product, "first");
    EXPECT_EQ(config.GetCatalog("k")->excludes.at(0).modelId, 1);
    // Near misses: an empty name, an unknown one, one with a trailing blank and one that differs
    // in case.
    for (const char* missing : {"", "x", "g ", "S"}) {
        EXPECT_FALSE(config.GetMediaGallery(missing)) << missing;
        EXPECT_FALSE(config.GetSpecs(missing)) << missing;
        EXPECT_FALSE(config.GetClaims(missing)) << missing;
        EXPECT_FALSE(config.GetPromoPanel(missing)) << missing;
        EXPECT_FALSE(config.GetCatalog(missing)) << missing;
    }
    // Absent lists find nothing.
    VistelConfig empty = Read("{}");
    EXPECT_FALSE(empty.GetMediaGallery("g"));
    EXPECT_FALSE(empty.GetSpecs("s"));
    EXPECT_FALSE(empty.GetClaims("c"));
    EXPECT_FALSE(empty.GetPromoPanel("p"));
    EXPECT_FALSE(empty.GetCatalog("k"));
}

TEST_F(ConfigTest, ValidLanguageIsExact) {
    VistelConfig config = Read(R"({"languages":["DE","EN","PL"]})");
    EXPECT_TRUE(config.ValidLanguage("DE"));
    EXPECT_TRUE(config.ValidLanguage("PL"));
    EXPECT_FALSE(config.ValidLanguage("de"));
    EXPECT_FALSE(config.ValidLanguage("ES"));
    EXPECT_FALSE(config.ValidLanguage(""));
    // Without a languages list no code is valid, not even German.
    EXPECT_FALSE(Read("{}").ValidLanguage("DE"));
}

// Tiles: [scene name, archive version, base radius], a Compare tile as "compare" and
// an experience as "mde:name".
std::string Grid(std::initializer_list<std::tuple<const char*, int, float>> tiles) {
    std::string panels;
    for (auto& [scene, version, radius] : tiles) {
        if (!panels.empty()) panels += ",";
        std::string s = scene;
        // The prefix is four characters long, so "mde:x" gives a record for the scene "x".
        std::string record = R"({"scene":")" + (s.rfind("mde:", 0) == 0 ? s.substr(4) : s) +
                             R"(","bundleVersionAndroid":)" + std::to_string(version) +
                             R"(,"baseRadius":)" + std::to_string(radius) + "}";
        // A Compare tile carries neither scene nor radius, so the record built above is not used
        // for it. An experience also gets a product "decoy" with radius 9; reading that record by
        // mistake would push the maximum to 9.
        if (s == "compare") panels += R"({"type":1,"compareName":"cmp"})";
        else if (s.rfind("mde:", 0) == 0) panels += R"({"type":2,"product":{"scene":"decoy","baseRadius":9},"mde":)" + record + "}";
        else panels += R"({"type":0,"product":)" + record + "}";
    }
    // Two columns, so that the walk crosses a column boundary.
    return R"({"grid":{"columns":[{"panels":[]},{"panels":[)" + panels + "]}]}}";
}

TEST_F(ConfigTest, SceneByIdReturnsTheLastMatchAndRecomputesTheRadiusRange) {
    struct Case {
        const char* name;
        std::string doc;
        const char* scene;
        uint32_t version;
        int matchedTile;  // -1: none
        float minRadius, maxRadius;
    };
    // Version 0 matches any version. The range starts from a minimum of 1 and a maximum of 0.1 and
    // takes in every tile, matching or not. Radii 0.5 and 0.75 give min(1, 0.5) = 0.5 and max(0.1,
    // 0.75) = 0.75; a single 1.5 leaves the minimum at 1; an empty grid leaves both starting
    // values.
    const Case cases[] = {
        {"any version: the second of two tiles", Grid({{"a", 3, 0.5f}, {"a", 4, 0.75f}}), "a", 0, 1, 0.5f, 0.75f},
        {"exact version", Grid({{"a", 3, 0.5f}, {"a", 4, 0.75f}}), "a", 3, 0, 0.5f, 0.75f},
        {"other version: none, range still updated", Grid({{"a", 8, 1.5f}}), "a", 7, -1, 1, 1.5f},
        {"unknown scene", Grid({{"a", 1, 0.25f}}), "b", 0, -1, 0.25f, 0.25f},
        {"radii all 2 keep the minimum at 1", Grid({{"a", 1, 2}, {"b", 1, 2}}), "b", 0, 1, 1, 2},
        {"small radii keep the maximum at 0.1", Grid({{"a", 1, 0.05f}}), "a", 1, 0, 0.05f, 0.1f},
        {"a Compare tile counts with radius 0", Grid({{"a", 1, 2}, {"compare", 0, 0}}), "a", 0, 0, 0, 2},
        {"an experience is found by its own record", Grid({{"mde:x", 2, 0.5f}}), "x", 2, 0, 0.5f, 0.5f},
        {"an experience's product record is not its scene", Grid({{"mde:x", 2, 0.5f}}), "decoy", 0, -1, 0.5f, 0.5f},
        {"empty grid", R"({"grid":{}})", "a", 0, -1, 1, 0.1f},
    };
    for (auto& c : cases) {
        VistelConfig config = Read(c.doc.c_str());
        // 42 lies outside every expected range, so a lookup that merely widened the old range, or
        // did not write it, would be noticed: the maximum would stay at 42.
        VistelControl::MinRadius = 42;
        VistelControl::MaxRadius = 42;
        const VistelScene* found = config.VistelSceneByID(c.scene, c.version);
        if (c.matchedTile < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            ASSERT_NE(found, nullptr) << c.name;
            // The tiles sit in the second column, hence columns[1]. The address must be that of
            // the record Scene() picks for the tile, which for an experience is its own and not
            // the product's.
            EXPECT_EQ(found, &config.grid->columns[1].panels[c.matchedTile].Scene()) << c.name;
        }
        EXPECT_FLOAT_EQ(VistelControl::MinRadius, c.minRadius) << c.name;
        EXPECT_FLOAT_EQ(VistelControl::MaxRadius, c.maxRadius) << c.name;
    }
}

TEST_F(ConfigTest, SceneByIdWithoutAGridChangesNothing) {
    VistelConfig config = Read(R"({"version":"4.1.2"})");
    // These are the values the statics hold before any lookup, and they rely on the reset after
    // the preceding test. The maximum of 0 differs from the 0.1 that an empty grid leaves, so the
    // checks after the call show that without a grid nothing is recomputed.
    EXPECT_EQ(VistelControl::MinRadius, 1);
    EXPECT_EQ(VistelControl::MaxRadius, 0);
    EXPECT_EQ(config.VistelSceneByID("a", 0), nullptr);
    EXPECT_EQ(VistelControl::MinRadius, 1);
    EXPECT_EQ(VistelControl::MaxRadius, 0);
}

}  // namespace
}  // namespace vistel
