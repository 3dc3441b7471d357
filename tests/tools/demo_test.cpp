// The demo catalogue: it packs cleanly, and what it holds fits together the way the
// application reads it: every referenced string has all four languages, every referenced
// file is in the asset list, every product has its archive, and every picture decodes.

#include <gtest/gtest.h>
#include <simdjson.h>
#include <zip.h>

#include <functional>
#include <map>
#include <set>

#include "app/vistel_control.h"
#include "content/vistel_config.h"
#include "content/vistel_data_list.h"
#include "content/vistel_strings.h"
#include "i18n/vistel_language.h"
#include "pack/packer.h"
#include "platform/json/json_reader.h"
#include "platform/media/image_decode.h"
#include "support/log_capture.h"
#include "support/served_demo.h"

namespace vistel::test {
namespace {

using simdjson::dom::element;

const std::vector<std::string>& kProducts = kDemoProducts;

// Calls `visit` for every member of every object below `e`, with its name.
void EachMember(element e, const std::function<void(std::string_view, element)>& visit) {
    // Depth first, a member before its contents: {"a":{"b":1}} visits a, then b. Containers are
    // visited too, so visitors must accept values that are not strings. Array elements have no
    // name and are only searched for objects.
    if (e.is_object()) {
        for (auto [key, value] : e.get_object()) {
            visit(key, value);
            EachMember(value, visit);
        }
    } else if (e.is_array()) {
        for (auto value : e.get_array()) EachMember(value, visit);
    }
}

// A null or a number gives "", so the callers' empty checks reject those as well. A member that is
// missing altogether does not get this far: converting simdjson's failed result to an element
// throws.
std::string Text(element e) { return e.is_string() ? std::string(std::string_view(e.get_string())) : ""; }

// Packs the catalogue afresh for each test into folders of its own, so a test may read both the
// source tree and the served tree without depending on another test.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT inside PackDemo returns only from PackDemo. The wrapper ends SetUp too,
        // before it reads a list that was not written.
        ASSERT_NO_FATAL_FAILURE(PackDemo(src.path(), out.path(), &result));
        const std::string listText = ReadFile(out / "2/AR_media_uploads.json");
        auto read = ReadJsonInto(listText, list);
        ASSERT_TRUE(read) << read.error();
    }

    // A document of the served tree, parsed (kept alive for the test).
    element Doc(const std::string& path) {
        // Elements point into the document their parser owns, and a parser's next load invalidates
        // the earlier one. Hence one parser for each document, held by pointer so that it keeps
        // its address when the vector grows.
        docs.emplace_back(std::make_unique<simdjson::dom::parser>());
        element e;
        const auto err = docs.back()->load(out / ("2/" + path)).get(e);
        EXPECT_EQ(err, simdjson::SUCCESS) << path;
        return e;
    }
    // Paths relative to the served 2/ folder: the two shared files first, then two for each
    // product, such as vistel.lamp/config_vistel.lamp.json. With 14 products that makes 30. The
    // lookup test merges in this order.
    std::vector<std::string> ConfigDocuments() const {
        std::vector<std::string> paths = {"config_vistel.json", "strings.json"};
        for (const auto& p : kProducts) {
            paths.push_back(p + "/config_" + p + ".json");
            paths.push_back(p + "/strings_" + p + ".json");
        }
        return paths;
    }

    TempDir src, out;
    pack::PackResult result;
    VistelDataList list;
    std::vector<std::unique_ptr<simdjson::dom::parser>> docs;
};

TEST_F(DemoTest, PacksWithoutWarningsIntoWhatTheApplicationFetchesAtStart) {
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    EXPECT_EQ(result.archives, kProducts.size());
    // Every configuration and strings file is in the start-up batch, and every product's
    // own files belong to its folder batch.
    for (const auto& path : ConfigDocuments()) {
        const std::string name = fs::path(path).filename().string();
        // The lookup takes the bare file name, without its folder. Comparing the path afterwards
        // shows that the entry found is the one from the expected folder.
        auto file = list.GetDataFile(name);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(std::string_view(file->path), path);
        EXPECT_TRUE(file->IsStartConfigFile()) << path;
    }
    for (const auto& file : list.assets) {
        // Files at the root and shared images belong to no product. For the rest, the part before
        // the first slash must be a product's name, so a stray folder in the catalogue fails here.
        if (file->path.find('/') == std::string::npos || file->path.starts_with("images/")) continue;
        const std::string folder(file->path.substr(0, file->path.find('/')));
        EXPECT_NE(std::find(kProducts.begin(), kProducts.end(), folder), kProducts.end()) << file->path;
        EXPECT_TRUE(file->InFolder(folder));
    }
}

TEST_F(DemoTest, ConfigurationOffersAGridWorthDraggingAndPromotions) {
    element config = Doc("config_vistel.json");
    EXPECT_EQ(Text(config["version"]), "4.1.2");
    std::vector<std::string> languages, products;
    for (auto l : config["languages"].get_array()) languages.push_back(Text(l));
    for (auto p : config["products"].get_array()) products.push_back(Text(p));
    EXPECT_EQ(languages, (std::vector<std::string>{"DE", "EN", "ES", "PL"}));
    // Vectors compare in order, so the configuration must list the products in the same order as
    // kDemoProducts.
    EXPECT_EQ(products, kProducts);

    std::map<int64_t, int> tilesByType;
    std::set<std::string> gridScenes;
    std::map<size_t, int> columnsBySize;
    for (auto column : config["grid"]["columns"].get_array()) {
        // Counts columns by their number of tiles: a column of two panels adds one to
        // columnsBySize[2].
        ++columnsBySize[column["panels"].get_array().size()];
        for (auto panel : column["panels"].get_array()) {
            EXPECT_FALSE(Text(panel["thumbnail"]).empty()) << "every tile has its picture";
            const int64_t type = panel["type"].get_int64();
            ++tilesByType[type];
            // A tile of type 2 keeps its scene under "mde", one of type 0 under "product". A
            // comparison, type 1, has no single scene, so it is checked for a name and at least
            // two entries, then left out of gridScenes.
            const char* record = type == 2 ? "mde" : "product";
            if (type == 1) {
                EXPECT_FALSE(Text(panel["compareName"]).empty());
                EXPECT_GT(panel["compares"].get_array().size(), 1u);
                continue;
            }
            const std::string scene = Text(panel[record]["scene"]);
            gridScenes.insert(scene);
            EXPECT_GE(panel[record]["bundleVersionAndroid"].get_int64().value(), 1) << scene;
            // The archive the application asks for: the scene name with "." as "_".
            EXPECT_TRUE(fs::exists(out / ("2/assetbundles/Android/" + ArchiveName(scene)))) << scene;
        }
    }
    // Nine columns of one to three tiles: products, comparisons and two experiences.
    EXPECT_EQ(columnsBySize, (std::map<size_t, int>{{1, 2}, {2, 6}, {3, 1}}));
    // The two tallies must agree: 2*1 + 6*2 + 1*3 = 17 tiles, and 12 + 3 + 2 = 17. The 14 tiles
    // that are not comparisons must cover all 14 products, so each product appears exactly once.
    // Adding a tile means changing both maps.
    EXPECT_EQ(tilesByType, (std::map<int64_t, int>{{0, 12}, {1, 3}, {2, 2}}));
    EXPECT_EQ(gridScenes, std::set<std::string>(kProducts.begin(), kProducts.end()));

    // The start panel names a promo set that must exist, and its promos may only lead to products
    // that have a tile on the grid.
    const std::string start = Text(config["startPromoPanel"]);
    bool found = false;
    for (auto set : config["promos"].get_array()) {
        if (Text(set["name"]) != start) continue;
        found = true;
        for (auto promo : set["promos"].get_array()) EXPECT_TRUE(gridScenes.count(Text(promo["product"])));
    }
    EXPECT_TRUE(found) << start;
}

TEST_F(DemoTest, EveryStringHasFourLanguagesAndEveryReferenceResolves) {
    std::map<std::string, std::string> defined;  // key -> the file that defines it
    // These keys must be defined even if no document refers to them. Some keys are whole
    // sentences.
    std::set<std::string> referencedKeys = {"app.usernameheadline", "app.usernameerror", "app.switchmarkermode",
                                            "Press to opt out.", "Press to opt in."};
    std::set<std::string> referencedFiles, galleries, usedGalleries;
    // References are recognised by member name alone, at any depth, so a new kind of reference has
    // to be added here to be checked. An empty text counts as no reference. Galleries count as
    // used only when a scene names them.
    auto collect = [&](element doc, bool scene) {
        EachMember(doc, [&](std::string_view name, element value) {
            const std::string text = Text(value);
            if (text.empty()) return;
            if (name == "headlineKey" || name == "bodyKey" || name == "textKey" || name == "buttonTextKey" ||
                name == "legalKey" || name == "defaultMediaBodyKey") {
                referencedKeys.insert(text);
            } else if (name == "thumbnail" || name == "icon" || name == "filename" || name == "iconFilename") {
                referencedFiles.insert(text);
            } else if (name == "mediaGallery" && scene) {
                usedGalleries.insert(text);
            }
        });
    };
    for (const auto& path : ConfigDocuments()) {
        element doc = Doc(path);
        collect(doc, false);
        element strings;
        // get reports a missing member as an error code instead of throwing, so a document without
        // strings is accepted.
        if (doc["strings"].get(strings) == simdjson::SUCCESS) {
            for (auto s : strings.get_array()) {
                const std::string key = Text(s["key"]);
                for (const char* lang : {"value", "valueEN", "valueES", "valuePL"}) {
                    EXPECT_FALSE(Text(s[lang]).empty()) << path << ": " << key << " has no " << lang;
                }
                // emplace keeps the first entry, so on a duplicate it->second still names the file
                // that defined the key first. Keys must be unique across all documents because
                // they end up in one merged list.
                auto [it, fresh] = defined.emplace(key, path);
                EXPECT_TRUE(fresh) << key << " is defined in " << it->second << " and again in " << path;
            }
        }
        element list;
        if (doc["galleries"].get(list) == simdjson::SUCCESS) {
            for (auto g : list.get_array()) galleries.insert(Text(g["name"]));
        }
    }
    // Scenes are read from the source tree. A parser local to the loop is enough, since collect
    // copies the texts it keeps.
    for (const auto& p : kProducts) {
        simdjson::dom::parser parser;
        element scene;
        ASSERT_EQ(parser.load(src / ("scenes/" + p + "/scenes/" + p + ".scene")).get(scene), simdjson::SUCCESS);
        collect(scene, true);
    }

    // Checked only after everything is collected, so a document may refer to a string or gallery
    // that a later one defines.
    for (const auto& key : referencedKeys) EXPECT_TRUE(defined.count(key)) << "no string for " << key;
    for (const auto& file : referencedFiles) EXPECT_TRUE(list.GetDataFile(file)) << file << " is not served";
    for (const auto& g : usedGalleries) EXPECT_TRUE(galleries.count(g)) << "no gallery " << g;
}

TEST_F(DemoTest, EveryPictureDecodesAndArchivesOpenWithTheirSceneFirst) {
    size_t pictures = 0;
    for (const auto& file : list.assets) {
        if (!file->filename.ends_with(".png") && !file->filename.ends_with(".jpg")) continue;
        const std::string bytes = ReadFile(out / ("2/" + std::string(file->path)));
        auto image = DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        EXPECT_TRUE(image) << file->path << ": " << image.error();
        ++pictures;
    }
    // Without this, a catalogue with no pictures would pass.
    EXPECT_NE(pictures, 0u);

    for (const auto& p : kProducts) {
        const std::string archive = ArchiveName(p);
        int err = 0;
        // ZIP_CHECKCONS makes libzip run stricter consistency checks while opening, so a malformed
        // archive gives null here.
        zip_t* za = zip_open((out / ("2/assetbundles/Android/" + archive)).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        ASSERT_NE(za, nullptr) << archive;
        std::string firstScene;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            const std::string name = zip_get_name(za, zip_uint64_t(i), 0);
            // Takes the first entry below scenes/ in archive order; entries elsewhere may come
            // before it.
            if (firstScene.empty() && name.starts_with("scenes/")) firstScene = name;
            if (!name.ends_with(".png") && !name.ends_with(".jpg")) continue;
            zip_stat_t st;
            zip_stat_index(za, zip_uint64_t(i), 0, &st);
            // The buffer has the uncompressed size the archive states, and the read must fill it
            // exactly; a short read or an error of -1 fails.
            std::string bytes(st.size, '\0');
            zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(zip_fread(f, bytes.data(), bytes.size()), zip_int64_t(bytes.size()));
            zip_fclose(f);
            EXPECT_TRUE(DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) << name;
        }
        zip_discard(za);
        EXPECT_EQ(firstScene, "scenes/" + p + ".scene");
    }
}

// Read and merged the way the application does it (the main configuration, then
// strings.json, then each product's configuration and strings files), every lookup the
// screens make finds its entry, in every language, without a word in the log.
TEST_F(DemoTest, TheApplicationsLookupsFindEverythingInEveryLanguage) {
    VistelConfig config;
    auto read = ReadJsonInto(ReadFile(out / "2/config_vistel.json"), config);
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(config.strings);
    // Gathered from each file before merging, so an entry lost in the merge still has its key
    // looked up.
    std::vector<std::string> keys;
    for (const auto& str : *config.strings) keys.push_back(str.key);
    // A file's lists go at the end of the configuration's lists.
    auto merge = [](auto& into, const auto& from) {
        // An absent list adds nothing, and an absent target is created empty before the append.
        // The lambda is generic because the lists differ in type.
        if (!from) return;
        if (!into) into.emplace();
        into->insert(into->end(), from->begin(), from->end());
    };
    for (const auto& path : ConfigDocuments()) {
        // Already read into config; merging it again would double its entries.
        if (path == "config_vistel.json") continue;
        VistelStrings file;
        auto part = ReadJsonInto(ReadFile(out / ("2/" + path)), file);
        ASSERT_TRUE(part) << path << ": " << part.error();
        if (file.strings) {
            for (const auto& str : *file.strings) keys.push_back(str.key);
        }
        merge(config.strings, file.strings);
        merge(config.galleries, file.galleries);
        merge(config.specs, file.specs);
        merge(config.claims, file.claims);
        merge(config.catalogs, file.catalogs);
    }

    // Installed after the parsing, so only messages from the lookups count.
    auto logs = LogCapture::Install();
    for (const char* language : {"DE", "EN", "ES", "PL"}) {
        // The language is shared static state that GetString reads, so it must be set before each
        // round of lookups.
        VistelLanguage::SetLanguageDirect(language);
        EXPECT_TRUE(config.ValidLanguage(language));
        for (const auto& key : keys) EXPECT_FALSE(config.GetString(key, "").empty()) << language << " " << key;
    }
    EXPECT_TRUE(logs->Lines().empty()) << logs->Texts().front();
    logs->Uninstall();
    VistelLanguage::ResetStatics();

    for (const auto& p : kProducts) {
        const VistelScene* scene = config.VistelSceneByID(p, 1);
        ASSERT_NE(scene, nullptr) << p;
        EXPECT_EQ(scene->bundleVersionAndroid, 1u);
    }
    // Every product's radius lies inside the range the lookup starts from.
    EXPECT_EQ(VistelControl::MinRadius, 0.0f);  // the comparison tile's empty product
    EXPECT_EQ(VistelControl::MaxRadius, 1.5f);
    // The radii, like the language above, are static and would otherwise carry over into later
    // tests.
    VistelControl::ResetStatics();

    const auto* start = config.GetPromoPanel(config.startPromoPanel);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->promos.size(), 2u);
    for (const char* gallery : {"speaker.overview", "speaker.design", "lamp.overview", "home.evening"}) {
        const auto* g = config.GetMediaGallery(gallery);
        ASSERT_NE(g, nullptr) << gallery;
        EXPECT_FALSE(g->slides.empty());
    }
    EXPECT_NE(config.GetSpecs("speaker.sound"), nullptr);
    EXPECT_NE(config.GetClaims("lamp.claims"), nullptr);
    EXPECT_NE(config.GetCatalog("speaker.colours"), nullptr);
}

TEST(DemoMediaTest, SameBytesAndStampsOnEveryRun) {
    TempDir a, b;
    ASSERT_EQ(RunProgram({Program("vistel-demo-media"), a.path()}).exitCode, 0);
    ASSERT_EQ(RunProgram({Program("vistel-demo-media"), b.path()}).exitCode, 0);
    // Comparing whole trees catches extra and missing files as well as changed bytes. Stamps are
    // compared separately because the pack writes them into the asset list as updated_at.
    const auto tree = ReadTree(a.path());
    EXPECT_FALSE(tree.empty());
    EXPECT_EQ(ReadTree(b.path()), tree);
    for (const auto& [path, bytes] : tree) {
        EXPECT_EQ(fs::last_write_time(a / path), fs::last_write_time(b / path)) << path;
    }
}

}  // namespace
}  // namespace vistel::test
