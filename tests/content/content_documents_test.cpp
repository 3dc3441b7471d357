// The content documents read into their records and written back: field names and
// widths, defaults of missing fields, absent versus empty lists, members of the wrong
// type, and the asset list's files.

#include <gtest/gtest.h>

#include <limits>

#include "content/vistel_asset_bundle_info_list.h"
#include "content/vistel_config.h"
#include "content/vistel_data_list.h"
#include "content/vistel_strings.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"
#include "support/log_capture.h"

namespace vistel {
namespace {

// A configuration that uses every record, with a few members the records do not
// declare (they are ignored) and several fields left out (they take their defaults).
const char* kConfig = R"({
  "version": "4.1.2", "firstrunkey": "run7", "updateurl": "https://store.example/app",
  "products": ["p1", "p2"], "preload": ["x"], "languages": ["DE", "EN"],
  "unknownTopLevel": {"deep": [1, 2, {"x": null}]},
  "strings": [{"key": "k", "value": "W\u00f6rter", "valueEN": "Words", "comment": "ignored"}],
  "galleries": [{"name": "gal", "slides": [{"mediaIsVideo": true, "filename": "v.mp4", "headlineKey": "h"}, {}]}],
  "specs": [{"name": "sp", "specs": [
      {"template": 2, "icon": "i.png", "bodyKey": "b", "mediaLink": 3, "infoLink": 2,
       "position": {"x": 0.25, "y": 0.75}, "screendata": [{"lines": [{"template": 1, "text": "t", "bodyKey": ""}]}]},
      {"bodyKey": "defaults"}]}],
  "catalogs": [{"name": "cat", "excludes": [{"modelId": 1, "materialId": 2, "colorId": 3}],
                "languageExcludes": [{"language": "PL", "excludes": [{"modelId": 4}]}]}],
  "claims": [{"name": "cl", "claims": [{"textKey": "c1"}, {"textKey": "c2"}]}],
  "grid": {"columns": [{"panels": [
      {"type": 0, "thumbnail": "t.png", "product": {"name": "Prod", "scene": "prod.demo", "bundleVersionAndroid": 4294967295,
       "bundleVersionIos": 2, "baseRadius": 0.35, "familly": "Line"}},
      {"type": 1, "compareName": "cmp", "compares": [{"lines": [{"icon": "c.png"}]}], "languageExcludes": ["ES"]},
      {"type": 2, "mde": {"scene": "mde1", "baseRadius": 1.5}}
  ], "languageExcludes": []}]},
  "promos": [{"name": "start", "promos": [{"headlineKey": "ph", "product": "prod.demo", "feature": 2}]}],
  "startPromoPanel": "start"
})";

TEST(ContentDocuments, ConfigurationFieldsAndDefaults) {
    auto r = ReadJson<VistelConfig>(kConfig);
    // Stops here with the reader's message, since the record below exists only when the reading
    // succeeded.
    ASSERT_TRUE(r) << r.error();
    const VistelConfig& c = *r;
    EXPECT_EQ(c.version, "4.1.2");
    EXPECT_EQ(c.firstrunkey, "run7");
    EXPECT_EQ(c.products, (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(c.languages, (std::vector<std::string>{"DE", "EN"}));
    EXPECT_EQ(c.startPromoPanel, "start");

    ASSERT_TRUE(c.strings);
    EXPECT_EQ(c.strings->at(0).value, "W\xC3\xB6rter");
    EXPECT_EQ(c.strings->at(0).valuePL, "");

    auto& slides = c.galleries->at(0).slides;
    // The second slide is an empty object. It still counts as an entry, with every field at its
    // default, so positions in the list match the document.
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_TRUE(slides[0].mediaIsVideo);
    EXPECT_FALSE(slides[0].mediaIsLandscape);
    EXPECT_EQ(slides[1].filename, "");

    auto& specs = c.specs->at(0).specs;
    // The document calls this member "template", a reserved word in C++, so the field has another
    // name and the mapping between the two must be kept in both directions.
    EXPECT_EQ(specs[0].templateIndex, 2);
    EXPECT_EQ(specs[0].mediaLink, 3);
    EXPECT_EQ(specs[0].position, Vec2(0.25f, 0.75f));
    EXPECT_EQ(specs[0].screendata.at(0).lines.at(0).templateIndex, 1);
    EXPECT_EQ(specs[0].screendata.at(0).lines.at(0).text, "t");
    // Left out: the declared defaults, not zero.
    EXPECT_EQ(specs[1].mediaLink, -1);
    EXPECT_EQ(specs[1].infoLink, -1);
    EXPECT_EQ(specs[1].templateIndex, 0);
    EXPECT_EQ(specs[1].position, Vec2(0, 0));
    EXPECT_TRUE(specs[1].screendata.empty());

    auto& catalog = c.catalogs->at(0);
    // All three numbers must agree: 1, 2, 3 matches and 1, 2, 4 does not.
    EXPECT_TRUE(catalog.excludes.at(0).Matches(1, 2, 3));
    EXPECT_FALSE(catalog.excludes.at(0).Matches(1, 2, 4));
    EXPECT_EQ(catalog.languageExcludes.at(0).language, "PL");
    // Only the model was given in this exclusion. The other two numbers stay 0 and are compared as
    // 0; they do not act as wildcards in this match.
    EXPECT_TRUE(catalog.languageExcludes.at(0).excludes.at(0).Matches(4, 0, 0));

    EXPECT_EQ(c.claims->at(0).claims.at(1).textKey, "c2");

    ASSERT_TRUE(c.grid);
    auto& panels = c.grid->columns.at(0).panels;
    // The panels are read by index below, so a shorter list must end the test here.
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].type, VistelUIGridPanelType::Product);
    EXPECT_EQ(panels[0].product.familly, "Line");
    // The largest unsigned 32-bit number, which a signed field could not hold.
    EXPECT_EQ(panels[0].product.bundleVersionAndroid, std::numeric_limits<uint32_t>::max());
    // The two platform versions differ in the document, 4294967295 and 2, so this shows that
    // bundleVersion() picks the Android one here.
    EXPECT_EQ(panels[0].product.bundleVersion(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(panels[0].product.bundleVersionIos, 2u);
    EXPECT_EQ(panels[0].product.baseRadius, 0.35f);
    EXPECT_EQ(panels[1].type, VistelUIGridPanelType::Compare);
    EXPECT_EQ(panels[1].compares.at(0).lines.at(0).icon, "c.png");
    EXPECT_EQ(panels[1].languageExcludes, std::vector<std::string>{"ES"});
    // A Compare tile's product record is empty.
    EXPECT_EQ(panels[1].product.scene, "");
    EXPECT_EQ(panels[1].product.baseRadius, 0);
    EXPECT_EQ(panels[2].type, VistelUIGridPanelType::MDE);
    // Scene() of an MDE panel gives its mde record and not its product record, which is empty for
    // this tile.
    EXPECT_EQ(panels[2].Scene().scene, "mde1");

    auto& promo = c.promos->at(0).promos.at(0);
    EXPECT_EQ(promo.infoLink, -1);
    EXPECT_EQ(promo.feature, 2);
    // The parts are the info link, the product with its feature after a colon, and the headline
    // key. The -1 is the default of a link that the document leaves out.
    EXPECT_EQ(promo.ToString(), "VistelPromoPanel -1 prod.demo:2 txt:ph");
}

TEST(ContentDocuments, AbsentListsAreToldApartFromEmptyOnes) {
    // This record does not declare "grid", so that member is ignored on reading and missing from
    // the text written below.
    auto s = ReadJson<VistelStrings>(R"({"strings":[],"claims":[{"name":"c"}],"grid":{"columns":[]}})");
    ASSERT_TRUE(s) << s.error();
    ASSERT_TRUE(s->strings.has_value());
    EXPECT_TRUE(s->strings->empty());
    EXPECT_TRUE(s->claims.has_value());
    EXPECT_FALSE(s->galleries.has_value());
    EXPECT_FALSE(s->specs.has_value());
    EXPECT_FALSE(s->catalogs.has_value());

    // Written back, an absent list stays absent and an empty one stays empty.
    EXPECT_EQ(WriteJson(*s, false), R"({"strings":[],"claims":[{"name":"c","claims":[]}]})");

    // A null counts as absent, for a single record as well as for a list.
    auto c = ReadJson<VistelConfig>(R"({"grid":null,"promos":null})");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->grid.has_value());
    EXPECT_FALSE(c->promos.has_value());
}

// Only text that is not JSON, or a root that is not an object, fails a document; a member
// of the wrong type keeps its default, is named in one warning, and the rest is read.
TEST(ContentDocuments, AWrongTypedMemberKeepsItsDefaultAndTheRestIsRead) {
    // Each document puts "firstrunkey" after the refused member, so its value can arrive only if
    // the reader went on past the error.
    struct Case {
        const char* doc;
        const char* warning;  // the refused member and why
    };
    // The warning names the full path from the root, with list positions counted from zero: the
    // second entry of "strings" gives strings[1].key. Texts that look like numbers are refused for
    // number fields, and 1 is refused for a truth value.
    const Case config[] = {
        {R"({"version":4.1,"firstrunkey":"k"})", "field 'version': expected a text"},
        {R"({"products":"p1","firstrunkey":"k"})", "field 'products': expected an array"},
        {R"({"grid":[],"firstrunkey":"k"})", "field 'grid': expected an object"},
        {R"({"strings":[{"key":"a"},{"key":7}],"firstrunkey":"k"})", "field 'strings[1].key': expected a text"},
        {R"({"specs":[{"specs":[{"mediaLink":"3"}]}],"firstrunkey":"k"})",
         "field 'specs[0].specs[0].mediaLink': expected a whole number from -2147483648 to 2147483647"},
        {R"({"specs":[{"specs":[{"position":[1]}]}],"firstrunkey":"k"})", "field 'specs[0].specs[0].position': expected {\"x\", \"y\"} or [x, y]"},
        {R"({"grid":{"columns":[{"panels":[{"type":"MDE"}]}]},"firstrunkey":"k"})",
         "field 'grid.columns[0].panels[0].type': expected a whole number from -2147483648 to 2147483647"},
        {R"({"grid":{"columns":[{"panels":[{"product":{"bundleVersionAndroid":-1}}]}]},"firstrunkey":"k"})",
         "field 'grid.columns[0].panels[0].product.bundleVersionAndroid': expected a whole number from 0 to 4294967295"},
        {R"({"galleries":[{"slides":[{"mediaIsVideo":1}]}],"firstrunkey":"k"})", "field 'galleries[0].slides[0].mediaIsVideo': expected true or false"},
    };
    for (auto& c : config) {
        SCOPED_TRACE(c.doc);
        // A new capture for each case, so that the warnings of one document are not counted for
        // the next.
        auto logs = test::LogCapture::Install(false);
        auto r = ReadJson<VistelConfig>(c.doc);
        const auto warnings = logs->Texts(LogType::Warning);
        // Taken down before the checks, because a failed ASSERT leaves the test at once and would
        // otherwise skip this.
        logs->Uninstall();
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->firstrunkey, "k") << "read past the refused member";
        EXPECT_EQ(warnings, std::vector<std::string>{"ReadJson: " + std::string(c.warning) + "; it keeps its default"});
    }
    // An asset list entry with a wrong-typed member is still listed, with that field's default.
    auto logs = test::LogCapture::Install(false);
    // The second entry is refused in four ways: 4294967296 is one above the largest 32-bit number,
    // a number stands for a text, -5 is negative and 1.5 is not whole. Its file name and slug are
    // still read.
    auto list = ReadJson<VistelDataList>(R"({"assets":[
        {"filename":"a.png","size":1},
        {"filename":"b.png","size":4294967296,"mime_type":5,"checksum":-5,"updated_at":1.5,"slug":"b"},
        {"filename":["c"],"size":3}]})");
    const auto warnings = logs->Texts(LogType::Warning);
    logs->Uninstall();
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->assets.size(), 3u);
    EXPECT_EQ(list->assets[1]->filename, "b.png");
    EXPECT_EQ(list->assets[1]->slug, "b");
    // Cutting 4294967296 to 32 bits would also give 0, so the value alone cannot show that the
    // number was refused; the warning below does.
    EXPECT_EQ(list->assets[1]->size, 0u);
    EXPECT_EQ(list->assets[1]->checksum, 0u);
    EXPECT_EQ(list->assets[2]->filename, "");
    EXPECT_EQ(list->assets[2]->size, 3u);
    // The warnings come in the order of the members in the document: checksum before updated_at,
    // although the record declares them the other way round.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "ReadJson: field 'assets[1].size': expected a whole number from 0 to 4294967295; it keeps its default",
                            "ReadJson: field 'assets[1].mime_type': expected a text; it keeps its default",
                            "ReadJson: field 'assets[1].checksum': expected a whole number from 0 to 4294967295; it keeps its default",
                            "ReadJson: field 'assets[1].updated_at': expected a whole number from 0 to 4294967295; it keeps its default",
                            "ReadJson: field 'assets[2].filename': expected a text; it keeps its default",
                        }));

    EXPECT_EQ(ReadJson<VistelConfig>("[]").error(), "the document's root is not an object");
    EXPECT_EQ(ReadJson<VistelDataList>(R"("assets")").error(), "the document's root is not an object");
    // In turn: no text at all, an object that is never closed, a list closed by the wrong bracket,
    // and a complete object with one brace too many. The last shows that text after the root also
    // fails the document.
    for (const char* broken : {"", "{", R"({"assets":[{"size":1}})", R"({"version":"4.1.2"}})"}) {
        EXPECT_FALSE(ReadJson<VistelConfig>(broken)) << broken;
        EXPECT_FALSE(ReadJson<VistelDataList>(broken)) << broken;
    }
}

TEST(ContentDocuments, ConfigurationRoundTrip) {
    auto first = ReadJson<VistelConfig>(kConfig);
    ASSERT_TRUE(first) << first.error();
    // The comparison starts from the first written text and not from the source document, because
    // undeclared members are dropped on reading and left-out fields are written with their
    // defaults.
    std::string compact = WriteJson(*first, false);
    std::string indented = WriteJson(*first, true);
    auto fromCompact = ReadJson<VistelConfig>(compact);
    auto fromIndented = ReadJson<VistelConfig>(indented);
    ASSERT_TRUE(fromCompact) << fromCompact.error();
    ASSERT_TRUE(fromIndented) << fromIndented.error();
    // Written again, both give the same text: nothing was lost or changed on the way.
    EXPECT_EQ(WriteJson(*fromCompact, false), compact);
    EXPECT_EQ(WriteJson(*fromIndented, false), compact);
    // Reading the compact text and writing it indented gives the same result as the direct way, so
    // the layout carries no information.
    EXPECT_EQ(WriteJson(*fromCompact, true), indented);
    // Declaration order, with the names the documents use.
    EXPECT_EQ(compact.rfind(R"({"version":"4.1.2","firstrunkey":"run7","updateurl":)", 0), 0u) << compact;
    EXPECT_NE(compact.find(R"("template":2,"icon":"i.png","bodyKey":"b","mediaLink":3,)"), std::string::npos);
    EXPECT_NE(compact.find(R"("position":{"x":0.25,"y":0.75})"), std::string::npos);
    // The nearest float to 0.35 is about 0.34999999, so the writer must give the short form that
    // reads back to the same float, not all its digits.
    EXPECT_NE(compact.find(R"("baseRadius":0.35,"familly":"Line")"), std::string::npos);
    EXPECT_NE(compact.find(R"("bundleVersionAndroid":4294967295)"), std::string::npos);
}

TEST(ContentDocuments, AssetListFiles) {
    // The "id" member is not declared in the record. It is ignored here and is therefore missing
    // from the text written at the end of the test.
    auto r = ReadJson<VistelDataList>(R"({"assets":[
        {"filename":"config_vistel.json","slug":"cfg","path":"config_vistel.json","size":120,
         "updated_at":1700000000,"mime_type":"application/json","checksum":4294967295,"id":99},
        {"filename":"a.png","path":"prod/a.png"},
        {"filename":"a.png","path":"other/a.png"}
    ]})");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->assets.size(), 3u);
    auto cfg = r->GetDataFile("config_vistel.json");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->slug, "cfg");
    EXPECT_EQ(cfg->size, 120u);
    EXPECT_EQ(cfg->updated_at, 1700000000u);
    EXPECT_EQ(cfg->mime_type, "application/json");
    EXPECT_EQ(cfg->checksum, 4294967295u);
    // Two assets share this file name and differ only in their path; the first one in the list is
    // returned, as the same shared record and not as a copy.
    EXPECT_EQ(r->GetDataFile("a.png"), r->assets[1]);
    // The name has to match in upper and lower case, and an empty name finds nothing. Both give a
    // null pointer, which a caller has to check before using the record.
    EXPECT_EQ(r->GetDataFile("A.png"), nullptr);
    EXPECT_EQ(r->GetDataFile(""), nullptr);
    EXPECT_EQ(WriteJson(*r->assets[0], false),
              R"({"filename":"config_vistel.json","slug":"cfg","path":"config_vistel.json","size":120,)"
              R"("updated_at":1700000000,"mime_type":"application/json","checksum":4294967295})");
}

// A list's records live in one arena: a record that someone still holds keeps its texts,
// and the rest of its list, after the list was read again or destroyed.
TEST(ContentDocuments, ARecordOutlivesItsListWhileItIsHeld) {
    // Builds one asset as compact JSON with its members in declaration order. The same text can
    // therefore serve as input here and as the expected output of the list made by hand below.
    auto entry = [](const std::string& name) {
        return R"({"filename":")" + name + R"(","slug":"slug-of-)" + name + R"(","path":"products/a/gallery/)" + name +
               R"(","size":1,"updated_at":2,"mime_type":"application/json","checksum":3})";
    };
    // A text this long does not fit inside a string object and needs memory of its own. That is
    // the case in which a held record would lose its text if the list's memory went too early.
    const std::string longName = "a_name_longer_than_any_text_kept_inside_the_string_itself.json";
    const std::string first = R"({"assets":[)" + entry("one.png") + "," + entry(longName) + "]}";
    auto list = std::make_unique<VistelDataList>();
    ASSERT_TRUE(ReadJsonInto(first, *list));
    // This pointer keeps the whole arena alive, not only its own record. The weak pointer to the
    // other record adds no hold of its own and only shows when the arena is gone.
    std::shared_ptr<VistelDataFile> kept = list->assets[1];
    std::weak_ptr<VistelDataFile> other = list->assets[0];

    // Read again: fresh records; the held one and its list-mate stay as they were.
    ASSERT_TRUE(ReadJsonInto(R"({"assets":[)" + entry("two.png") + "]}", *list));
    ASSERT_EQ(list->assets.size(), 1u);
    EXPECT_EQ(list->assets[0]->filename, "two.png");
    // The held record still occupies its address, so a different pointer proves that a new record
    // was made and the old one was not overwritten.
    EXPECT_NE(list->assets[0], kept);
    // Now only the held pointer is left. The texts below must be readable with no list in
    // existence.
    list.reset();
    EXPECT_EQ(std::string_view(kept->filename), longName);
    EXPECT_EQ(std::string_view(kept->path), "products/a/gallery/" + longName);
    EXPECT_EQ(kept->PrefChecksumKey(), "checksumslug-of-" + longName);
    EXPECT_FALSE(other.expired()) << "records of one list go together";
    // The last holder lets go, and the list-mate disappears with it. Holding on to one small
    // record for long therefore keeps the memory of its entire list.
    kept.reset();
    EXPECT_TRUE(other.expired());

    // Made by hand, a list writes the document it reads.
    VistelDataList made;
    for (const std::string& name : {std::string("one.png"), longName}) {
        // Add puts an empty record into the list and returns a reference to it, so the fields are
        // filled in place and need no second step to store them.
        VistelDataFile& f = made.Add();
        f.filename = name;
        f.slug = "slug-of-" + name;
        f.path = "products/a/gallery/" + name;
        f.size = 1;
        f.updated_at = 2;
        f.mime_type = "application/json";
        f.checksum = 3;
    }
    EXPECT_EQ(WriteJson(made, false), first);
}

// Depth is the number of segments between slashes, the file name included: "prod/a.png" gives 2.
// An empty path still counts as one segment, and a double slash adds an empty one, so "a//b.json"
// gives 3.
TEST(ContentDocuments, FolderDepthAndStartConfigurationFiles) {
    struct Case {
        const char* path;
        const char* filename;
        int depth;
        const char* folder;  // a segment the file is in
        bool startConfig;
    };
    // The start files in this table are .json names at depth 1 or 2; the same config_prod.json one
    // folder deeper is not one. The row with an empty path shows that the name is taken from the
    // filename field and not from the path.
    const Case cases[] = {
        {"config_vistel.json", "config_vistel.json", 1, "config_vistel.json", true},
        {"prod/config_prod.json", "config_prod.json", 2, "prod", true},
        {"prod/media/config_prod.json", "config_prod.json", 3, "media", false},
        {"prod/media/a.json.png", "a.json.png", 3, "prod", false},
        {"prod/a.png", "a.png", 2, "prod", false},
        {"", "strings.json", 1, "", true},
        {"a//b.json", "b.json", 3, "", false},
    };
    for (auto& c : cases) {
        VistelDataFile f;
        f.path = c.path;
        f.filename = c.filename;
        EXPECT_EQ(f.GetFolderDepth(), c.depth) << c.path;
        // The file's own name counts as a segment too, as in the first row, and an empty name is
        // found where the path has an empty segment.
        EXPECT_TRUE(f.InFolder(c.folder)) << c.path;
        EXPECT_EQ(f.IsStartConfigFile(), c.startConfig) << c.path;
    }
    VistelDataFile f;
    f.path = "products/prod/gallery/x.jpg";
    EXPECT_TRUE(f.InFolder("prod"));
    // A folder must match one whole segment exactly. Part of a name, another case or two segments
    // joined by a slash do not match, and the empty name fails here because this path has no empty
    // segment.
    EXPECT_FALSE(f.InFolder("pro"));
    EXPECT_FALSE(f.InFolder("Prod"));
    EXPECT_FALSE(f.InFolder("products/prod"));
    EXPECT_FALSE(f.InFolder(""));
}

TEST(ContentDocuments, SpecLinks) {
    struct Case {
        int32_t infoLink;
        bool info, legal;
    };
    // Only 2 opens the info screen, while 1 and 3 open the legal screen, and no value in the table
    // opens both. The default -1 and also 0 open neither, so a spec without a link stays inert.
    const Case cases[] = {{-1, false, false}, {0, false, false}, {1, false, true}, {2, true, false}, {3, false, true}};
    for (auto& c : cases) {
        VistelSpec s;
        s.infoLink = c.infoLink;
        EXPECT_EQ(s.OpensInfoScreen(), c.info) << c.infoLink;
        EXPECT_EQ(s.OpensLegalScreen(), c.legal) << c.infoLink;
    }
}

TEST(ContentDocuments, SceneArchiveVersionsInCompactForm) {
    VistelAssetBundleInfoList list;
    list.bundles.push_back({"prod.demo", 3});
    // The largest version must survive writing and reading; as a signed number it would come back
    // negative.
    list.bundles.push_back({"mde", 4294967295u});
    std::string text = WriteJson(list, false);
    EXPECT_EQ(text, R"({"bundles":[{"name":"prod.demo","bundleVersion":3},{"name":"mde","bundleVersion":4294967295}]})");
    auto back = ReadJson<VistelAssetBundleInfoList>(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->bundles.size(), 2u);
    EXPECT_EQ(back->bundles[1].bundleVersion, 4294967295u);
    // A document without the list is valid and gives an empty one, so a caller need not treat it
    // as an error.
    EXPECT_TRUE(ReadJson<VistelAssetBundleInfoList>("{}")->bundles.empty());
}

}  // namespace
}  // namespace vistel
