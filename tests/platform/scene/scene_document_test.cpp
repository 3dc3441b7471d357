// Scene documents: values through the declared fields, round trip, all-or-nothing
// failures, unknown types and fields, templates, lifecycle order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/media/image_decode.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/file_asset_source.h"
#include "platform/scene/platform_components.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/scene/scene_document.h"
#include "platform/store/files.h"
#include "scene_test_components.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Takes the directory from VISTEL_SOURCE_DIR, or the working directory when that is unset. A
// failed read is recorded as a test failure but does not stop the test: the caller gets an empty
// string and must cope with it. The error text is fetched only on failure, because gtest evaluates
// streamed messages only when the check fails.
std::string Fixture(const std::string& name) {
    const char* dir = std::getenv("VISTEL_SOURCE_DIR");
    auto text = Files::ReadAll(std::string(dir ? dir : ".") + "/tests/platform/scene/data/" + name);
    EXPECT_TRUE(text) << text.error();
    return text ? *text : std::string();
}

// The constructor registers the test components and empties the callback log, so a test sees just
// the calls it caused. The destructor resets the registry, which lets the next test start by
// registering again instead of inheriting these entries.
class SceneDocumentTest : public EngineTest {
protected:
    SceneDocumentTest() {
        RegisterTestComponents();
        Calls().clear();
    }
    ~SceneDocumentTest() override { ComponentRegistry::ResetStatics(); }

    // A failed read counts as a test failure and yields an empty list, not an abort. Callers that
    // index the result therefore check its size first with an ASSERT.
    std::vector<Object*> ReadOk(std::string_view text) {
        auto r = SceneDocument::Read(text);
        EXPECT_TRUE(r) << r.error();
        return r ? *r : std::vector<Object*>();
    }
};

// The probe on the root refers to ids 3 and 4, which come later in the text, in the child. A
// reader that resolved references in one pass from the top would not find them yet. The child and
// its recorder are also switched off, so the references must hold for inactive targets too.
TEST_F(SceneDocumentTest, EveryFieldKindLandsInItsMember) {
    auto roots = ReadOk(R"({
      "version": 1,
      "objects": [
        { "name": "Root", "id": 1,
          "transform": { "fields": { "localPosition": [1, 2, 3], "localScale": [2, 2, 2] } },
          "components": [
            { "type": "Probe", "id": 2, "fields": {
                "flag": true, "count": -7, "big": 4000000000, "huge": 9007199254740993,
                "speed": 0.25, "precise": 0.1, "text": "Grüße",
                "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
                "rotation": [0, 0, 2, 0], "tint": [1, 0.5, 0],
                "curve": [[0, 0], [1, 2, 0.5, -0.5]],
                "mode": 2,
                "target": { "$ref": 3 }, "recorder": { "$ref": 3 }, "other": { "$ref": 2 },
                "numbers": [1, 2.5],
                "rows": [ { "label": "a", "owner": { "$ref": 4 } }, { "weight": 3 } ],
                "maybe": [5, 6],
                "single": { "label": "one" } } }
          ],
          "children": [
            { "name": "Child", "id": 3, "active": false,
              "components": [ { "type": "Recorder", "id": 4, "enabled": false } ] }
          ] }
      ]
    })");
    ASSERT_EQ(roots.size(), 1u);
    Object* root = roots[0];
    EXPECT_EQ(root->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(root->transform().localScale(), Vec3(2, 2, 2));
    auto* p = root->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    Object* child = root->children()[0].get();
    auto* rec = child->GetComponent<Recorder>();
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    // 4000000000 is above the largest int32 value, 2147483647, so it survives only if the number
    // is taken as unsigned 32-bit or wider.
    EXPECT_EQ(p->big, 4000000000u);
    // This is 2^53 + 1, the first positive whole number a double cannot hold. Had the value passed
    // through a double on its way in, it would have come out as 9007199254740992.
    EXPECT_EQ(p->huge, 9007199254740993);
    EXPECT_EQ(p->speed, 0.25f);
    // Compared with the double 0.1, not 0.1f: the two differ, so a detour through single precision
    // would fail here. The speed above is 0.25, which both types hold exactly.
    EXPECT_EQ(p->precise, 0.1);
    EXPECT_EQ(p->text, "Grüße");
    EXPECT_EQ(p->v2, Vec2(1, 2));
    EXPECT_EQ(p->v3, Vec3(1, 2, 3));
    EXPECT_EQ(p->v4, Vec4(1, 2, 3, 4));
    // The document gives [0, 0, 2, 0], a quaternion of length 2; dividing by the length leaves z =
    // 1 and w = 0.
    EXPECT_EQ(p->rotation, Quat(0, 0, 0, 1));  // [x, y, z, w], normalised; glm takes w first
    // The document lists three numbers for the tint, and the missing fourth, the alpha, becomes 1.
    EXPECT_EQ(p->tint, (Color{1, 0.5f, 0, 1}));
    // A key may be written with two numbers or with four. The short key [0, 0] gets zeros for the
    // last two, while the long one keeps its 0.5 and -0.5.
    EXPECT_EQ(p->curve.keys(), (std::vector<Curve::Key>{{0, 0, 0, 0}, {1, 2, 0.5f, -0.5f}}));
    // Enums are stored by number: 2 is the third enumerator, counting from 0. Reordering Mode
    // would change what existing documents mean.
    EXPECT_EQ(p->mode, Mode::Fast);
    EXPECT_EQ(p->target.get(), child);
    EXPECT_EQ(p->recorder.get(), rec);  // an object stands for its component of the field's type
    EXPECT_EQ(p->other.get(), p);
    EXPECT_EQ(p->numbers, (std::vector<float>{1, 2.5f}));
    // The two rows fill different members, the first the label and owner and the second the
    // weight, so a list element may leave out fields just as a component may.
    ASSERT_EQ(p->rows.size(), 2u);
    EXPECT_EQ(p->rows[0].label, "a");
    EXPECT_EQ(p->rows[0].owner.get(), rec);
    EXPECT_EQ(p->rows[1].weight, 3);
    EXPECT_EQ(p->maybe, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(p->single.label, "one");
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(rec->enabled());
    EXPECT_EQ(child->name(), "Child");
}

// The comparison is of the whole text, so the fixture has to be in exactly the form the writer
// produces, including field order, number format and spacing. A change to the writer's output
// needs the same change in roundtrip.scene.
TEST_F(SceneDocumentTest, WrittenDocumentReadsAndWritesBackUnchanged) {
    std::string doc = Fixture("roundtrip.scene");
    auto roots = ReadOk(doc);
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(SceneDocument::Write(roots), doc);
}

// Starts from live objects instead of text, so the writer has to give out the ids that the
// references need. The first text is then read and written again, and the two texts must agree.
TEST_F(SceneDocumentTest, ObjectsMadeInCodeSurviveWriteAndRead) {
    Object* a = Object::Create("A");
    a->transform().SetLocalRotation(math::Euler({0, 90, 0}));
    Object* b = Object::Create("B", a);
    b->SetActive(false);
    auto* p = a->AddComponent<Probe>();
    auto* r = b->AddComponent<Recorder>();
    r->tag = "rec";
    // 0.1f has no exact decimal or binary match with 0.1, so the written digits must be enough to
    // bring back the same float. The check after reading compares for equality, without a
    // tolerance.
    p->speed = 0.1f;
    p->target = b;
    p->recorder = r;
    p->rows = {Row{"x", 2, r}};
    p->maybe = std::vector<int32_t>{};
    p->curve = Curve::EaseInOut();
    std::string first = SceneDocument::Write({a});
    // The originals go before the text is read back. The references checked below therefore have
    // to lead to the newly read objects, not to the ones the text was written from.
    DestroyImmediate(a);

    auto again = ReadOk(first);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(SceneDocument::Write(again), first);
    auto* p2 = again[0]->GetComponent<Probe>();
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->speed, 0.1f);
    EXPECT_EQ(p2->target.get(), again[0]->children()[0].get());
    EXPECT_EQ(p2->recorder.get(), again[0]->children()[0]->GetComponent<Recorder>());
    EXPECT_EQ(p2->rows[0].owner.get(), p2->recorder.get());
    EXPECT_TRUE(p2->maybe.has_value());  // present and empty is not absent
    EXPECT_TRUE(p2->maybe->empty());
    EXPECT_EQ(p2->curve, Curve::EaseInOut());
    EXPECT_FALSE(again[0]->children()[0]->activeSelf());
    // Only what differs from the defaults is written.
    EXPECT_THAT(first, Not(HasSubstr("\"count\"")));
    EXPECT_THAT(first, Not(HasSubstr("\"localScale\"")));
}

// Real files are laid out under a temporary folder at the relative paths that platform.scene uses
// for its assets. The folder names, file names and the mesh name have to stay in step with that
// fixture, or the read fails before anything is compared.
TEST_F(SceneDocumentTest, EngineTypesAndDocumentAssetsRoundTrip) {
    RegisterPlatformComponents();
    TempDir files;
    // Two by two pixels at four bytes each make the 16 bytes; the width of 2 is checked again once
    // the sprite has loaded.
    DecodedImage img{2, 2, std::vector<uint8_t>(16, 200)};
    auto png = EncodePng(img);
    ASSERT_TRUE(png);
    ASSERT_TRUE(Files::MakeDirs(files.path + "/textures"));
    ASSERT_TRUE(Files::MakeDirs(files.path + "/meshes"));
    ASSERT_TRUE(Files::WriteAtomic(files.path + "/textures/logo.png", std::string(png->begin(), png->end())));
    ASSERT_TRUE(Files::WriteAtomic(files.path + "/meshes/chair.glb", TriangleGlb("Chair")));
    FolderAssetSource assets(files.path);
    std::string doc = Fixture("platform.scene");
    SceneDocument::ReadOptions o;
    o.assets = &assets;
    auto roots = SceneDocument::Read(doc, o);
    ASSERT_TRUE(roots) << roots.error();
    EXPECT_EQ(SceneDocument::Write(*roots), doc);

    Object* logo = (*roots)[0]->children()[0].get();
    // transform() gives the base type, so the cast tells whether the document really made a
    // RectTransform for this object. The ASSERT after it guards the use of the pointer.
    auto* rect = dynamic_cast<RectTransform*>(&logo->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta(), Vec2(200, 100));
    auto* image = logo->GetComponent<Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->texture->width(), 2);
    auto* renderer = (*roots)[1]->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    EXPECT_EQ(renderer->sharedMaterials[0]->color(), (Color{0.8f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(renderer->sharedMaterials[0]->mainTexture(), image->sprite->texture);  // one file, one texture
    EXPECT_EQ((*roots)[1]->GetComponent<MeshFilter>()->sharedMesh->triangleCount(), 1);
}

// A sprite defined in the document: its frame from "border", over the whole texture; a
// frame that cannot be drawn, or a sprite without a texture, fails the document.
TEST_F(SceneDocumentTest, SpriteAssetsCarryTheirFrameAndRefuseFramesThatDoNotFit) {
    RegisterPlatformComponents();
    TempDir files;
    // The size matters here: border values are measured against 10 pixels across and 8 pixels
    // down. At four bytes a pixel the buffer holds 320 bytes.
    DecodedImage img{10, 8, std::vector<uint8_t>(10 * 8 * 4, 255)};
    auto png = EncodePng(img);
    ASSERT_TRUE(png);
    ASSERT_TRUE(Files::WriteAtomic(files.path + "/round.png", std::string(png->begin(), png->end())));
    FolderAssetSource assets(files.path);
    SceneDocument::ReadOptions o;
    o.assets = &assets;
    // Wraps a piece of field text into a complete document, so the cases below differ only in the
    // sprite's fields. The image reaches the sprite through "#round", the form for an asset
    // defined in the same document, and its own type 1 is the value checked as Sliced.
    auto doc = [](const std::string& fields) {
        return R"({"version": 1, "assets": {"round": {"type": "Sprite", "fields": {)" + fields +
               R"(}}}, "objects": [{"name": "Button", "components": [
                 {"type": "Image", "fields": {"sprite": {"$asset": "#round"}, "type": 1}}]}]})";
    };

    // This frame fits: 4 + 5 = 9 of the 10 pixels across, and 3 + 2 = 5 of the 8 pixels down. The
    // first and third numbers share the width, the second and fourth the height.
    auto roots = SceneDocument::Read(doc(R"("texture": {"$asset": "round.png"}, "border": [4, 3, 5, 2])"), o);
    ASSERT_TRUE(roots) << roots.error();
    auto* image = (*roots)[0]->GetComponent<Image>();
    ASSERT_TRUE(image && image->sprite);
    EXPECT_EQ(image->type, Image::Type::Sliced);
    EXPECT_EQ(image->sprite->border, Vec4(4, 3, 5, 2));
    // The document gives no rectangle and no pixelsPerUnit. The width and height then come from
    // the texture, and pixelsPerUnit falls back to 100.
    EXPECT_EQ(image->sprite->w, 10);
    EXPECT_EQ(image->sprite->h, 8);
    EXPECT_EQ(image->sprite->pixelsPerUnit, 100);
    const std::string written = SceneDocument::Write(*roots);
    EXPECT_THAT(written, HasSubstr("\"type\": \"Sprite\""));
    // The written text still names the texture by its file, so reading it back needs the same
    // asset source in the options.
    auto again = SceneDocument::Read(written, o);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ((*again)[0]->GetComponent<Image>()->sprite->border, Vec4(4, 3, 5, 2));

    // Holds the field text for one refused sprite and a piece of the expected message. Being
    // local, the name hides the test component header's Row inside this test.
    struct Row {
        const char* fields;
        const char* error;
    } const rows[] = {
        {R"("border": [1, 1, 1, 1])", "assets.round (Sprite): a sprite needs a texture"},
        {R"("texture": {"$asset": "round.png"}, "border": [-1, 0, 0, 0])", "border values must be numbers of at least 0"},
        {R"("texture": {"$asset": "round.png"}, "border": [5, 0, 6, 0])",
         "border 5, 0, 6, 0 is larger than the texture (10 x 8 pixels)"},
        {R"("texture": {"$asset": "round.png"}, "border": [0, 4, 0, 4.5])", "is larger than the texture"},
        {R"("texture": {"$asset": "round.png"}, "border": [0, 1e39, 0, 0])", "out of single-precision range"},
        {R"("texture": {"$asset": "round.png"}, "border": [1, 1, 1])", "field 'border': expected [x, y, z, w]"},
        {R"("texture": {"$asset": "round.png"}, "pixelsPerUnit": 0)", "pixelsPerUnit must be a positive number"},
    };
    // The sums decide the two size cases: 5 + 6 = 11 is more than the width of 10, and 4 + 4.5 =
    // 8.5 is more than the height of 8, so fractions count. The value 1e39 is beyond the largest
    // float, about 3.4e38, and is refused for its range before it could become an infinity.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fields);
        auto bad = SceneDocument::Read(doc(r.fields), o);
        ASSERT_FALSE(bad);
        EXPECT_THAT(bad.error(), HasSubstr(r.error));
    }
}

// The label becomes part of the gtest name, so it must be unique in the table and made of letters,
// digits and underscores. The error is matched as a substring, which lets a case check just the
// telling part of a message.
struct BadCase {
    const char* label;
    const char* doc;
    const char* error;
};

// A Recorder at the front of each document proves that nothing woke and nothing stayed.
#define HEAD R"({"version": 1, "objects": [{"name": "First", "components": [{"type": "Recorder"}]}, )"

// HEAD leaves the object list open after a comma, and the compiler joins it to the literal that
// follows. A case that uses it must therefore supply the next object and close with "]}". Because
// HEAD fills objects[0], the faulty entry is objects[1] in the messages. The first cases do
// without HEAD since they fail on the document's outer shape.
const BadCase kBadCases[] = {
    {"not_json", R"({"version": 1, "objects": [)", "not valid JSON"},
    {"root_not_object", R"([1, 2])", "not a JSON object"},
    {"no_version", R"({"objects": []})", "missing version"},
    {"future_version", R"({"version": 2, "objects": []})", "version 2 is not supported"},
    {"objects_not_list", R"({"version": 1, "objects": {}})", "objects: expected a list"},
    {"name_not_text", HEAD R"({"name": 3}]})", "objects[1].name: expected a text"},
    {"active_not_bool", HEAD R"({"name": "x", "active": "no"}]})", "objects[1].active: expected true or false"},
    {"components_not_list", HEAD R"({"components": {}}]})", "objects[1].components: expected a list"},
    {"component_without_type", HEAD R"({"components": [{"fields": {}}]}]})", "objects[1].components[0]: missing type"},
    {"duplicate_id", HEAD R"({"id": 5}, {"id": 5}]})", "id 5 is already used by objects[1]"},
    {"dangling_ref", HEAD R"({"components": [{"type": "Probe", "fields": {"target": {"$ref": 9}}}]}]})",
     "objects[1].components[0] (Probe) field 'target': dangling reference to id 9"},
    {"ref_not_number", HEAD R"({"components": [{"type": "Probe", "fields": {"target": {"$ref": "a"}}}]}]})",
     "a reference is {\"$ref\": id}"},
    {"nested_dangling_ref",
     HEAD R"({"components": [{"type": "Probe", "fields": {"rows": [{}, {"owner": {"$ref": 4}}]}}]}]})",
     "field 'rows[1].owner': dangling reference to id 4"},
    {"text_for_number", HEAD R"({"components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]})",
     "objects[1].components[0] (Probe) field 'speed': expected a number"},
    {"short_vector", HEAD R"({"components": [{"type": "Probe", "fields": {"v3": [1, 2]}}]}]})",
     "field 'v3': expected [x, y, z]"},
    {"int_out_of_range", HEAD R"({"components": [{"type": "Probe", "fields": {"count": 5000000000}}]}]})",
     "field 'count': expected a whole number in range"},
    {"negative_unsigned", HEAD R"({"components": [{"type": "Probe", "fields": {"big": -1}}]}]})",
     "field 'big': expected a whole number in range"},
    {"ref_wrong_type",
     HEAD R"({"components": [{"type": "Recorder", "id": 2}, {"type": "Probe", "fields": {"other": {"$ref": 2}}}]}]})",
     "field 'other': reference of the wrong type"},
    {"late_error_deep_in_tree",
     HEAD R"({"name": "A", "children": [{"name": "B", "children": [{"components": [
       {"type": "Recorder"}, {"type": "Probe", "fields": {"rows": [{"weight": "heavy"}]}}]}]}]}]})",
     "field 'rows[0].weight': expected a number"},
    {"transform_not_a_transform", HEAD R"({"transform": {"type": "Probe"}}]})", "'Probe' is not a transform"},
    {"transform_among_components", HEAD R"({"components": [{"type": "Transform"}]}]})",
     "belongs in the object's \"transform\""},
    {"unsafe_asset_path", HEAD R"({"components": [{"type": "Probe", "fields": {"texture": {"$asset": "../x.png"}}}]}]})",
     "asset path '../x.png' refused"},
    {"undefined_document_asset",
     HEAD R"({"components": [{"type": "Probe", "fields": {"texture": {"$asset": "#nope"}}}]}]})",
     "asset '#nope' is not defined"},
    {"file_asset_without_files",
     HEAD R"({"components": [{"type": "Probe", "fields": {"texture": {"$asset": "a.png"}}}]}]})",
     "has no files to read assets from"},
    // Written back, an infinity would be null, which no float field reads.
    {"vector_beyond_single_precision", HEAD R"({"transform": {"fields": {"localPosition": [1e39, 0, 0]}}}]})",
     "field 'localPosition': number out of single-precision range"},
    {"float_beyond_single_precision", HEAD R"({"components": [{"type": "Probe", "fields": {"speed": -4e38}}]}]})",
     "field 'speed': number out of single-precision range"},
};

// gtest finds this function by argument-dependent lookup, so it has to live in the same namespace
// as BadCase. Failure output then shows the label instead of the raw bytes of three pointers.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

// Inherits the registration and log clearing of SceneDocumentTest and adds the case as a
// parameter, so a bad document is read under the same conditions as a good one.
class SceneDocumentBadTest : public SceneDocumentTest, public ::testing::WithParamInterface<BadCase> {};

// The state is compared twice, right after the failed read and again after a frame. The second
// look would catch callbacks or objects that had merely been put off until the next step.
// Streaming Calls().front() is fine because it is evaluated only when the log is not empty.
TEST_P(SceneDocumentBadTest, FailsAsAWholeAndCreatesNothing) {
    int before = ObjectCount();
    auto r = SceneDocument::Read(GetParam().doc);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error(), HasSubstr(GetParam().error));
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_TRUE(Calls().empty()) << Calls().front();
    Step();
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_TRUE(Calls().empty());
}

// ValuesIn copies the table, and the lambda turns the label into the suffix of the test name, so a
// single case can be picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Cases, SceneDocumentBadTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Each round opens one object and one list and later closes both, which makes 10000 levels, plus
// two for the document itself. The brackets balance, so it is the depth and not the syntax that
// gets the text refused. The refusal must come as an ordinary error, without exhausting the stack.
TEST_F(SceneDocumentTest, ADocumentNestedBeyondReasonFailsCleanly) {
    std::string deep = R"({"version": 1, "objects": [)";
    for (int i = 0; i < 5000; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 5000; ++i) deep += "]}";
    deep += "]}";
    auto r = SceneDocument::Read(deep);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error(), HasSubstr("not valid JSON"));
    EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(SceneDocumentTest, UnknownTypesAndFieldsAreLoggedAndSkipped) {
    auto roots = ReadOk(R"({"version": 1, "objects": [{"name": "A", "components": [
        {"type": "NoSuchThing", "id": 7, "fields": {"x": 1}},
        {"type": "Probe", "fields": {"speed": 2, "colour": [1, 0, 0], "other": {"$ref": 7}}}
      ]}], "extra": true})");
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_EQ(roots[0]->components().size(), 2u);  // the transform and the probe
    auto* p = roots[0]->GetComponent<Probe>();
    EXPECT_EQ(p->speed, 2);
    // Id 7 belongs to the component that was skipped. The reference to it becomes null instead of
    // failing the document as a dangling one, so an id on an unknown type still counts as defined.
    EXPECT_EQ(p->other.get(), nullptr);
    EXPECT_TRUE(logs->HasSubstring("unknown component type 'NoSuchThing' skipped"));
    // The index is the position in the document's list, where the skipped component still takes
    // place 0. It is not the position among the object's live components.
    EXPECT_TRUE(logs->HasSubstring("objects[0].components[1] (Probe): unknown field 'colour' skipped"));
    EXPECT_TRUE(logs->HasSubstring("unknown key 'extra' ignored"));
}

// A "fields" object holds field names, even one that looks like a reference or an asset:
// such a name is an unknown field, not a value to follow.
TEST_F(SceneDocumentTest, AMarkerInPlaceOfTheFieldsObjectIsAnUnknownField) {
    RegisterPlatformComponents();
    // In the second row id 1 exists in the document, so the reference would resolve if it were
    // followed. The warning shows that the name was treated as a field even then. The last row
    // makes the same check on an asset's fields instead of a component's.
    const struct {
        const char* label;
        const char* doc;
        const char* warning;
    } rows[] = {
        {"asset marker on a transform", R"({"version":1,"objects":[{"transform":{"fields":{"$asset":""}}}]})",
         "objects[0].transform (Transform): unknown field '$asset' skipped"},
        {"reference marker with a valid id",
         R"({"version":1,"objects":[{"id":1,"components":[{"type":"Probe","fields":{"$ref":1}}]}]})",
         "objects[0].components[0] (Probe): unknown field '$ref' skipped"},
        {"reference marker with a text", R"({"version":1,"objects":[{"transform":{"fields":{"$ref":"x"}}}]})",
         "unknown field '$ref' skipped"},
        {"marker among the assets",
         R"({"version":1,"assets":{"m":{"type":"Material","fields":{"$asset":""}}},"objects":[{"name":"A"}]})",
         "assets.m (Material): unknown field '$asset' skipped"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto roots = ReadOk(row.doc);
        EXPECT_EQ(roots.size(), 1u);
        EXPECT_TRUE(logs->HasSubstring(row.warning));
        // Removes this row's objects so that the next document starts without them.
        for (Object* o : roots) DestroyImmediate(o);
    }
}

TEST_F(SceneDocumentTest, WakesTheWholeTreeOnlyOnceItIsBuilt) {
    auto roots = ReadOk(R"({"version": 1, "objects": [
        {"name": "A", "components": [{"type": "Recorder", "fields": {"target": {"$ref": 2}}}],
         "children": [{"name": "A1", "components": [{"type": "Recorder"}]},
                      {"name": "Off", "active": false, "components": [{"type": "Recorder"}]}]},
        {"name": "B", "id": 2, "components": [{"type": "Recorder", "enabled": false}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    // Awake and OnEnable run object by object, parent before child. The recorder in B is disabled,
    // so it gets Awake without OnEnable; the one under the inactive "Off" gets neither. No Start
    // appears, because no frame has been stepped yet.
    EXPECT_THAT(Calls(), ElementsAre("A:Awake", "A:OnEnable", "A1:Awake", "A1:OnEnable", "B:Awake"));
    // A wakes before B, yet it can already read B's name through its reference. That holds only if
    // objects, fields and references are complete before the first Awake.
    EXPECT_EQ(roots[0]->GetComponent<Recorder>()->targetNameAtAwake, "B");
}

// The template sits under an inactive parent, so it stays asleep while the scene runs. Its probe
// points at a child object and at a recorder on that child, which are the references a copy has to
// redirect to its own child.
TEST_F(SceneDocumentTest, TemplatesAreCopiedWithTheirInnerReferences) {
    auto roots = ReadOk(R"({"version": 1, "objects": [
        {"name": "Templates", "active": false, "children": [
          {"name": "Row", "id": 10, "components": [
            {"type": "Probe", "fields": {"target": {"$ref": 11}, "recorder": {"$ref": 12}}}],
           "children": [{"name": "Label", "id": 11, "components": [{"type": "Recorder", "id": 12}]}]}]},
        {"name": "List", "components": [{"type": "Spawner", "fields": {"prefab": {"$ref": 10}, "copies": 2}}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_TRUE(Calls().empty());  // the template never woke
    // The spawner makes its copies in Start, which this frame triggers.
    Step();
    auto* spawner = roots[1]->GetComponent<Spawner>();
    ASSERT_EQ(spawner->made.size(), 2u);
    Object* templ = roots[0]->children()[0].get();
    for (auto& copy : spawner->made) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->parent(), roots[1]);
        auto* p = copy->GetComponent<Probe>();
        Object* label = copy->children()[0].get();
        EXPECT_EQ(p->target.get(), label);
        EXPECT_EQ(p->recorder.get(), label->GetComponent<Recorder>());
    }
    EXPECT_NE(spawner->made[0].get(), spawner->made[1].get());
    // The template must still point at its own label after the copying, so redirecting the
    // references may not touch the source.
    EXPECT_EQ(templ->GetComponent<Probe>()->target.get(), templ->children()[0].get());
    // Each copy wakes as it is made, so the first label has its Awake and OnEnable before the
    // second one exists. The two Start calls follow once both copies are awake, within the same
    // frame.
    EXPECT_THAT(Calls(), ElementsAre("Label:Awake", "Label:OnEnable", "Label:Awake", "Label:OnEnable", "Label:Start",
                                     "Label:Start"));
}

// The probe ends up pointing at the parent it was read under. That parent is not among the roots
// being written, so no id in the text could stand for it; the writer drops the reference and logs
// that it did.
TEST_F(SceneDocumentTest, ReadsUnderAParentAndDropsReferencesOutsideWhenWriting) {
    Object* holder = Object::Create("Holder");
    SceneDocument::ReadOptions opts;
    opts.parent = holder;
    auto roots = SceneDocument::Read(R"({"version": 1, "objects": [{"name": "In", "components": [{"type": "Probe"}]}]})",
                                     opts);
    ASSERT_TRUE(roots) << roots.error();
    EXPECT_EQ((*roots)[0]->parent(), holder);
    (*roots)[0]->GetComponent<Probe>()->target = holder;
    std::string text = SceneDocument::Write(*roots);
    EXPECT_THAT(text, Not(HasSubstr("target")));  // null is the default: nothing to write
    EXPECT_TRUE(logs->HasSubstring("refers outside the written objects; written as null"));
}

}  // namespace
}  // namespace vistel::test
