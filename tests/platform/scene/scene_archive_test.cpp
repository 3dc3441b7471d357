// Scene archives: what is refused, what a good one lists, a product scene loaded from
// one that runs and leaves nothing behind, and meshes from glTF binary files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

#include "archive_fixture.h"
#include "platform/core/scene.h"
#include "platform/render/mesh.h"
#include "platform/scene/gltf_meshes.h"
#include "platform/scene/scene_archive.h"
#include "scene_test_components.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Scene archives are built as real zip files in a temporary folder, some of them then damaged byte
// by byte, and given to SceneArchive to verify, open, read and release. The fixture supplies one
// small product scene with a mesh and an image; the loading tests register its archive, load the
// scene by name, step the engine and look at the objects, the shared assets and the log of
// component calls. Two tables drive parameterized tests, one for archives that must be refused and
// one for assets that must make a whole scene fail. The last tests skip archives and decode glTF
// bytes directly.
std::string Png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(size_t(w * h * 4));
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// The two Probes name the same mesh file, once with "#Body" and once without a fragment, and the
// texture and sprite fields share one image, so a load can show that assets are shared. The
// bad-asset table cuts its search strings out of this text, so editing a path here means editing
// that table too.
constexpr const char* kProduct = R"({"version": 1, "objects": [
    {"name": "Product", "components": [
        {"type": "Spinner", "fields": {"degreesPerSecond": 90}},
        {"type": "Probe", "fields": {"mesh": {"$asset": "meshes/body.glb#Body"},
                                     "texture": {"$asset": "textures/skin.png"},
                                     "sprite": {"$asset": "textures/skin.png"}}}],
     "children": [{"name": "Part", "components": [
        {"type": "Recorder", "fields": {"tag": "part"}},
        {"type": "Probe", "fields": {"mesh": {"$asset": "meshes/body.glb"}}}]}]}]})";

class SceneArchiveTest : public EngineTest {
protected:
    // The call log is shared state that outlives a test, so it is emptied before the test body
    // runs; otherwise the exact call lists compared later would include calls from earlier tests.
    SceneArchiveTest() {
        RegisterTestComponents();
        Calls().clear();
    }
    ~SceneArchiveTest() override { ComponentRegistry::ResetStatics(); }

public:  // used by the table of bad archives
    // A failed write marks the test as failed but still returns the path, as EXPECT does not stop
    // the function. Writing under a name already used replaces that file, so a test that needs two
    // archives at once passes distinct names.
    std::string Make(const std::vector<ZipEntry>& entries, const std::string& name = "a.zip") {
        std::string path = dir.path + "/" + name;
        EXPECT_TRUE(WriteZip(path, entries));
        return path;
    }
    // Writes the bytes as they are, for files that are not valid zips or were changed after
    // zipping.
    std::string Bytes(const std::string& bytes, const std::string& name) {
        std::string path = dir.path + "/" + name;
        EXPECT_TRUE(Files::WriteAtomic(path, bytes));
        return path;
    }
    // The order matters: BadAssetTest changes entry 0 as the scene document and entry 2 as the
    // image.
    std::vector<ZipEntry> Product() {
        return {{"scenes/prod.demo.scene", kProduct},
                {"meshes/body.glb", TriangleGlb("Body"), true},
                {"textures/skin.png", Png(4, 2, 200, 10, 10), true}};
    }

    // As a member, the folder outlives the locals of the test body, so archives opened there are
    // gone before it is removed.
    TempDir dir;
};

// Two of the six entries count as scenes: the bare "scenes/" folder, a file one folder deeper and
// a .scene file outside "scenes/" are all left out. Names drop the folder and the last extension,
// so "scenes/prod.demo.scene" gives "prod.demo" with its inner dot kept.
TEST_F(SceneArchiveTest, ListsItsScenesInEntryOrder) {
    std::string path = Make({{"scenes/", ""},
                             {"scenes/prod.demo.scene", kProduct},
                             {"textures/a.png", "x"},
                             {"scenes/second.scene", kProduct},
                             {"scenes/deeper/not.scene", "{}"},
                             {"notes.scene", "{}"}});
    auto verified = SceneArchive::Verify(path);
    ASSERT_TRUE(verified) << verified.error();
    EXPECT_THAT(*verified, ElementsAre("scenes/prod.demo.scene", "scenes/second.scene"));
    auto a = SceneArchive::Open(path);
    ASSERT_TRUE(a) << a.error();
    EXPECT_THAT((*a)->ScenePaths(), ElementsAre("scenes/prod.demo.scene", "scenes/second.scene"));
    EXPECT_THAT((*a)->SceneNames(), ElementsAre("prod.demo", "second"));
    auto text = (*a)->ReadEntry("textures/a.png");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "x");
    EXPECT_FALSE((*a)->ReadEntry("textures/b.png"));
}

// The archive is made by a function taking the running fixture, because the table is built before
// any test has a temporary folder. The error is a part of the expected message, not the whole of
// it.
struct BadArchive {
    const char* label;
    std::function<std::string(SceneArchiveTest&)> make;
    const char* error;
};

// Sets the unpacked size that the one entry of a zip declares, in its local header and in
// the central directory alike.
std::string DeclareSize(std::string zip, uint32_t size) {
    // Writes the size low byte first, as zip headers store it: 100 becomes 64 00 00 00 in hex.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + size_t(i)] = char((size >> (8 * i)) & 0xff);
    };
    // The unpacked size sits 22 bytes into a local header and 24 bytes into a central one. The
    // search stops at the first signature of each kind, which is why the zip may hold just one
    // entry.
    put(zip.find(std::string("PK\x03\x04", 4)) + 22);
    put(zip.find(std::string("PK\x01\x02", 4)) + 24);
    return zip;
}

class BadArchiveTest : public SceneArchiveTest, public ::testing::WithParamInterface<BadArchive> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then show the label instead of raw bytes.
void PrintTo(const BadArchive& b, std::ostream* os) { *os << b.label; }

const BadArchive kBadArchives[] = {
    {"not_a_zip", [](SceneArchiveTest& t) { return t.Bytes("this is not a zip file at all", "x.zip"); },
     "not a readable zip archive"},
    {"empty_file", [](SceneArchiveTest& t) { return t.Bytes("", "x.zip"); }, "not a readable zip archive"},
    {"no_scenes", [](SceneArchiveTest& t) { return t.Make({{"textures/a.png", "x"}, {"a.scene", "{}"}}); },
     "no scenes/<name>.scene entry"},
    {"absolute_entry",
     [](SceneArchiveTest& t) { return t.Make({{"scenes/a.scene", "{}"}, {"/etc/passwd", "x"}}); },
     "unsafe entry name '/etc/passwd' (absolute path)"},
    {"dot_dot_entry",
     [](SceneArchiveTest& t) { return t.Make({{"scenes/a.scene", "{}"}, {"textures/../../x.png", "x"}}); },
     "(\"..\" segment)"},
    {"backslash_entry",
     [](SceneArchiveTest& t) { return t.Make({{"scenes/a.scene", "{}"}, {"textures\\x.png", "x"}}); },
     "(backslash)"},
    {"drive_entry", [](SceneArchiveTest& t) { return t.Make({{"scenes/a.scene", "{}"}, {"C:/x.png", "x"}}); },
     "(drive letter)"},
    {"duplicate_entry",
     [](SceneArchiveTest& t) {
         // libzip will not add the same name twice, so the zip is written with two names of 14
         // characters and one is patched into the other. Equal lengths keep the offsets in the
         // headers valid.
         std::string zip = ZipBytes(t.dir.path, {{"scenes/a.scene", "{}", true}, {"scenes/b.scene", "{}", true}});
         return t.Bytes(Patch(zip, "scenes/b.scene", "scenes/a.scene"), "x.zip");
     },
     "(File already exists)"},  // libzip's own check comes first
    {"symlink_entry",
     [](SceneArchiveTest& t) {
         return t.Make({{"scenes/a.scene", "{}"}, {"textures/x.png", "/etc/passwd", true, true}});
     },
     "is a symbolic link"},
    {"damaged_data",
     [](SceneArchiveTest& t) {
         // Stored without compression so that the text can be found in the zip bytes. Changing one
         // letter keeps the length but no longer matches the recorded CRC.
         std::string zip = ZipBytes(t.dir.path, {{"scenes/a.scene", "{\"version\": 1, \"objects\": []}", true}});
         return t.Bytes(Patch(zip, "\"objects\"", "\"objectz\""), "x.zip");
     },
     "is damaged"},
    {"cut_short",
     [](SceneArchiveTest& t) {
         // A zip's directory is at its end, so keeping the first half loses it.
         std::string zip = ZipBytes(t.dir.path, t.Product());
         return t.Bytes(zip.substr(0, zip.size() / 2), "x.zip");
     },
     "not a readable zip archive"},
    // 33 MiB of blanks deflate to some 33 KiB: refused by its declared size, before inflating.
    {"scene_beyond_its_limit",
     [](SceneArchiveTest& t) { return t.Make({{"scenes/a.scene", std::string(33 << 20, ' ')}}); },
     "entry 'scenes/a.scene' would unpack to more than 32 MiB"},
    {"mesh_beyond_its_limit",
     [](SceneArchiveTest& t) {
         // One byte over the limit: (256 << 20) + 1 is 268,435,457.
         return t.Make({{"scenes/a.scene", "{}"}, {"meshes/m.glb", std::string((256 << 20) + 1, '\0')}});
     },
     "entry 'meshes/m.glb' would unpack to more than 256 MiB"},
    // Declared as 100 bytes, the entry inflates to 8 MiB: reading stops past the 100th byte.
    {"size_understated",
     [](SceneArchiveTest& t) {
         return t.Bytes(DeclareSize(ZipBytes(t.dir.path, {{"scenes/a.scene", std::string(8 << 20, ' ')}}), 100),
                        "x.zip");
     },
     "entry 'scenes/a.scene' is damaged (longer than announced)"},
};

// Verify is used rather than Open because some rows, such as damaged_data, have good names and a
// good directory and fail just when the contents are read.
TEST_P(BadArchiveTest, IsRefused) {
    std::string path = GetParam().make(*this);
    auto verified = SceneArchive::Verify(path);
    ASSERT_FALSE(verified);
    EXPECT_THAT(verified.error(), HasSubstr(GetParam().error));
}

// Labels become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadArchiveTest, ::testing::ValuesIn(kBadArchives),
                         [](const auto& info) { return std::string(info.param.label); });

// The same damage that Verify refuses passes Open here, so a caller that skips Verify must handle
// a failing ReadEntry.
TEST_F(SceneArchiveTest, OpeningChecksNamesButNotContents) {
    std::string zip = ZipBytes(dir.path, {{"scenes/a.scene", "{\"version\": 1, \"objects\": []}", true}});
    auto damaged = SceneArchive::Open(Bytes(Patch(zip, "\"objects\"", "\"objectz\""), "d.zip"));
    ASSERT_TRUE(damaged) << damaged.error();
    auto read = (*damaged)->ReadEntry("scenes/a.scene");  // the damage shows when the entry is read
    ASSERT_FALSE(read);
    EXPECT_THAT(read.error(), HasSubstr("is damaged"));
    auto unsafe = SceneArchive::Open(Make({{"scenes/a.scene", "{}"}, {"../up.png", "x"}}, "u.zip"));
    ASSERT_FALSE(unsafe);
    EXPECT_THAT(unsafe.error(), HasSubstr("unsafe entry name"));
}

TEST_F(SceneArchiveTest, ProductSceneLoadsAdditivelyRunsAndUnloadsLeavingNothing) {
    // Made before the load so that its scene can be compared with the active one afterwards: an
    // additive load must not change which scene is active.
    Object* main = Object::Create("Main");
    auto opened = SceneArchive::Open(Make(Product()));
    ASSERT_TRUE(opened) << opened.error();
    std::shared_ptr<SceneArchive> archive = *opened;
    archive->Register();
    // Counted after Main exists and the archive is registered, so the later comparison covers what
    // the load itself created.
    int before = ObjectCount();

    auto op = SceneManager::LoadSceneAsync("prod.demo", LoadSceneMode::Additive);
    Step();
    ASSERT_TRUE(op->isDone());
    ASSERT_EQ(op->error(), "") << op->error();
    Object* product = Find("Product");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->scene()->name(), "prod.demo");
    EXPECT_TRUE(archive->Built(*product->scene()));
    EXPECT_EQ(main->scene(), SceneManager::GetActiveScene());
    auto* probe = product->GetComponent<Probe>();
    ASSERT_TRUE(probe->mesh);
    EXPECT_EQ(probe->mesh->vertexCount(), 3);
    ASSERT_TRUE(probe->texture);
    EXPECT_EQ(probe->texture->width(), 4);
    EXPECT_NEAR(probe->texture->GetPixel(0, 0).r, 200 / 255.0, 1e-6);
    EXPECT_NEAR(probe->texture->GetPixel(3, 1).g, 10 / 255.0, 1e-6);
    ASSERT_TRUE(probe->sprite);
    EXPECT_EQ(probe->sprite->texture, probe->texture);  // one file, one shared texture
    // The file holds one mesh, so the path without a fragment and the one with "#Body" must give
    // the same object.
    EXPECT_EQ(product->children()[0]->GetComponent<Probe>()->mesh, probe->mesh);
    Steps(3);
    // The step that finished the load already ran one frame, and three more follow: 1 + 3 = 4.
    EXPECT_EQ(product->GetComponent<Spinner>()->frames, 4);
    EXPECT_NEAR(product->transform().localEulerAngles().y, 45, 1e-3);  // 4 frames × 0.125 s × 90°/s

    // Weak pointers watch the assets without keeping them alive. They are taken before the unload,
    // since the probe is destroyed with its scene.
    std::weak_ptr<Mesh> mesh = probe->mesh;
    std::weak_ptr<Texture2D> texture = probe->texture;
    auto un = SceneManager::UnloadSceneAsync("prod.demo");
    Step();
    ASSERT_TRUE(un->isDone());
    EXPECT_EQ(un->error(), "");
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(Spinner::s_alive, 0);
    EXPECT_THAT(Calls(), ElementsAre("part:Awake", "part:OnEnable", "part:Start", "part:OnDisable", "part:OnDestroy"));
    EXPECT_FALSE(mesh.expired());  // the archive still caches what it read
    // The mesh counts once although two Probes used it.
    EXPECT_EQ(archive->FreeUnused(), 3u);  // mesh, texture and sprite
    EXPECT_TRUE(mesh.expired());
    EXPECT_TRUE(texture.expired());
    archive->Release(false);
    EXPECT_FALSE(SceneManager::CanLoad("prod.demo"));
}

TEST_F(SceneArchiveTest, ReleasingWithObjectsDestroysWhatItsScenesHold) {
    auto opened = SceneArchive::Open(Make(Product()));
    ASSERT_TRUE(opened) << opened.error();
    (*opened)->Register();
    SceneManager::LoadSceneAsync("prod.demo", LoadSceneMode::Additive);
    Step();
    ASSERT_NE(Find("Product"), nullptr);
    // Looked up while still under Product, because the path changes once it is moved.
    Object* moved = Find("Product/Part");
    Object* elsewhere = Object::Create("Elsewhere");
    moved->transform().SetParent(&elsewhere->transform());  // now in another scene: not the archive's to destroy
    (*opened)->Release(true);
    EXPECT_TRUE((*opened)->released());
    // Destruction is checked after a step, so the test does not require it to be complete when
    // Release returns.
    Step();
    EXPECT_EQ(Find("Product"), nullptr);
    EXPECT_NE(Find("Elsewhere/Part"), nullptr);
    EXPECT_FALSE(SceneManager::CanLoad("prod.demo"));
    // After release even an entry that exists can no longer be read.
    EXPECT_FALSE((*opened)->ReadEntry("scenes/prod.demo.scene"));
}

// The replacement touches the first match in the document. An empty `from` leaves the document
// alone and damages the image instead.
struct BadAsset {
    const char* label;
    const char* from;  // a part of the product document
    const char* to;    // what it becomes
    const char* error;
};

void PrintTo(const BadAsset& b, std::ostream* os) { *os << b.label; }

class BadAssetTest : public SceneArchiveTest, public ::testing::WithParamInterface<BadAsset> {};

const BadAsset kBadAssets[] = {
    {"missing_file", "textures/skin.png", "textures/gone.png",  // the first use: the texture field
     "field 'texture': asset 'textures/gone.png': no entry 'textures/gone.png' in the archive"},
    {"image_in_a_mesh_field", "meshes/body.glb#Body", "textures/skin.png",
     "field 'mesh': asset 'textures/skin.png' does not fit this field"},
    {"unknown_mesh_name", "meshes/body.glb#Body", "meshes/body.glb#Lid", "the file has no mesh of that name"},
    {"unknown_mesh_number", "meshes/body.glb#Body", "meshes/body.glb#4", "the file has no mesh of that number"},
    {"unknown_kind", "meshes/body.glb#Body", "scenes/prod.demo.scene", "no reader for files of this kind"},
    {"damaged_image", "", "", "field 'texture': asset 'textures/skin.png':"},
};

TEST_P(BadAssetTest, FailsTheSceneAsAWhole) {
    auto entries = Product();
    std::string doc = entries[0].bytes;
    if (*GetParam().from) {
        // Stops the test if the product document no longer contains the text; replacing at npos
        // would throw.
        ASSERT_NE(doc.find(GetParam().from), std::string::npos);
        doc.replace(doc.find(GetParam().from), std::strlen(GetParam().from), GetParam().to);
    } else {
        entries[2].bytes = "not a png";
    }
    entries[0].bytes = doc;
    auto opened = SceneArchive::Open(Make(entries));
    ASSERT_TRUE(opened) << opened.error();
    (*opened)->Register();
    auto op = SceneManager::LoadSceneAsync("prod.demo", LoadSceneMode::Additive);
    Step();
    ASSERT_TRUE(op->isDone());
    EXPECT_THAT(op->error(), HasSubstr(GetParam().error));
    // Nothing half-built may remain: no scene, no object, no living Spinner and no logged
    // component call, not even from the Part, whose own asset is good in the mesh rows.
    EXPECT_EQ(SceneManager::GetSceneByName("prod.demo"), nullptr);
    EXPECT_EQ(Find("Product"), nullptr);
    EXPECT_EQ(Spinner::s_alive, 0);
    EXPECT_TRUE(Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadAssetTest, ::testing::ValuesIn(kBadAssets),
                         [](const auto& info) { return std::string(info.param.label); });

// The x axis is negated, so (1,0,0) becomes (-1,0,0), and v becomes 1 - v, so uv (0,0) becomes
// (0,1). Mirroring one axis turns triangles inside out, hence the order 0,1,2 becomes 0,2,1. With
// a = (0,0,0), b = (0,1,0) and c = (-1,0,0), the cross product is (0,0,1), the side the normals
// face.
TEST(GltfMeshesTest, ConvertsToTheEngineAxesKeepingTheFrontSide) {
    auto meshes = GltfMeshes::Decode(TriangleGlb("Tri"));
    ASSERT_TRUE(meshes) << meshes.error();
    ASSERT_EQ(meshes->size(), 1u);
    EXPECT_EQ((*meshes)[0].name, "Tri");
    const Mesh& m = *(*meshes)[0].mesh;
    EXPECT_EQ(m.vertices, (std::vector<Vec3>{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(m.uv, (std::vector<Vec2>{{0, 1}, {1, 1}, {0, 0}}));
    EXPECT_EQ(m.triangles, (std::vector<uint32_t>{0, 2, 1}));
    // The front (where the normals point) is where cross(b - a, c - a) points.
    Vec3 a = m.vertices[m.triangles[0]], b = m.vertices[m.triangles[1]], c = m.vertices[m.triangles[2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[0]), 0);
}

TEST(GltfMeshesTest, BadFilesFailCleanly) {
    std::string good = TriangleGlb();
    EXPECT_FALSE(GltfMeshes::Decode("not glTF"));
    EXPECT_FALSE(GltfMeshes::Decode(good.substr(0, good.size() - 10)));  // cut short
    // An index past the last vertex.
    std::string bad = good;
    // The binary chunk ends with four 16-bit values, three indices and one pad, which makes 8
    // bytes. Setting the low byte of the first turns index 0 into 9, while the mesh has vertices 0
    // to 2.
    size_t at = bad.size() - 8;  // the first index in the padded binary chunk
    bad[at] = char(9);
    auto r = GltfMeshes::Decode(bad);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error(), HasSubstr("an index past the last vertex"));
    // A buffer that names a file outside is never opened.
    auto external = GltfMeshes::Decode(TriangleGlb("Tri", "/etc/hostname"));
    ASSERT_FALSE(external);
    EXPECT_THAT(external.error(), HasSubstr("/etc/hostname"));
}

}  // namespace
}  // namespace vistel::test
