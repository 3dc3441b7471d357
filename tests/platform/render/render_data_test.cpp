// Render data without a graphics API: bounds, materials and their per-renderer
// copies, the main camera, screen rays, and field declarations.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/object.h"
#include "platform/input/screen.h"
#include "platform/render/bounds.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/media/texture.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

using test::EngineTest;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(BoundsTest, EncapsulateGrowsFromAPointAndKeepsIt) {
    Bounds b;  // zero size at the origin counts as the origin
    b.Encapsulate(Vec3(2, -1, 0));
    ExpectNear(b.min(), {0, -1, 0});
    ExpectNear(b.max(), {2, 0, 0});
    // The second box spans -1..1, -1..1 and 4..6, because the constructor takes the full size and
    // not the half size. Joined with the first box it reaches from (-1, -1, 0) to (2, 1, 6).
    b.Encapsulate(Bounds(Vec3(0, 0, 5), Vec3(2, 2, 2)));
    ExpectNear(b.min(), {-1, -1, 0});
    ExpectNear(b.max(), {2, 1, 6});
    // The text gives half sizes: the box is 3, 2 and 6 across, so the extents read 1.5, 1 and 3.
    EXPECT_EQ(b.ToString(), "Center: (0.50, 0.00, 3.00), Extents: (1.50, 1.00, 3.00)");
}

TEST(BoundsTest, TransformedHoldsEveryRotatedCorner) {
    // The box lies off the origin, so the matrix moves its centre as well as its corners. The
    // matrix scales first, then turns, then shifts.
    Bounds unit(Vec3(1, 0, 0), Vec3(1, 1, 1));
    Mat4 m = glm::translate(Mat4(1), Vec3(0, 3, 0)) * glm::mat4_cast(math::Euler({0, 45, 0})) *
             glm::scale(Mat4(1), Vec3(2, 1, 1));
    Bounds t = unit.Transformed(m);
    Bounds expected;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of `i` choose the sign on each axis: i = 5 (binary 101) is the corner
        // at +x, -y, +z.
        Vec3 corner = unit.center + unit.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Vec3 p = Vec3(m * Vec4(corner, 1));
        // The first corner has to replace the default box. A default Bounds counts as the point at
        // the origin, and encapsulating into it would stretch the expected box to (0, 0, 0).
        if (first) expected = Bounds(p, Vec3(0)), first = false;
        else expected.Encapsulate(p);
    }
    ExpectNear(t.min(), expected.min());
    ExpectNear(t.max(), expected.max());
}

TEST(MaterialTest, PropertiesExistWhenBuiltInOrSet) {
    auto m = Material::Create(Color::Red());
    struct Row {
        const char* name;
        bool has;
    } rows[] = {{"_Color", true}, {"_MainTex", true}, {"_EmissionColor", true}, {"_EmissionMap", true},
                {"_TintColor", false}, {"_BumpFade", false}, {"_BumpMapB", false}};
    for (auto& r : rows) EXPECT_EQ(m->HasProperty(r.name), r.has) << r.name;

    // These getters run before any setter, so they show the fallbacks for a property the material
    // lacks: black for a colour, (1, 1) for a texture scale.
    EXPECT_EQ(m->GetColor("_TintColor"), Color::Black());
    EXPECT_EQ(m->GetTextureScale("_BumpMapB"), Vec2(1, 1));
    m->SetColor("_TintColor", {1, 1, 1, 0.5f});
    m->SetFloat("_BumpFade", 0.25f);
    // Setting an offset alone, without a texture, is enough to make the texture property exist.
    m->SetTextureOffset("_BumpMapB", {0, 0.5f});
    EXPECT_TRUE(m->HasProperty("_TintColor"));
    EXPECT_TRUE(m->HasProperty("_BumpFade"));
    EXPECT_TRUE(m->HasProperty("_BumpMapB"));
    EXPECT_EQ(m->GetFloat("_BumpFade"), 0.25f);
    EXPECT_EQ(m->GetTextureOffset("_BumpMapB"), Vec2(0, 0.5f));
    // Both ways of reading the main colour must agree, and setting the tint must have left it
    // untouched.
    EXPECT_EQ(m->color(), Color::Red());
    EXPECT_EQ(m->GetColor("_Color"), Color::Red());
}

class RenderDataTest : public EngineTest {
protected:
    // The screen size is shared by all tests in the process, and one test below sets it to 800 x
    // 400. Resetting it before each test keeps the results independent of their order.
    RenderDataTest() { Screen::ResetStatics(); }

    MeshRenderer* MakeCube(const char* name, std::shared_ptr<Material> mat, Object* parent = nullptr) {
        Object* o = Object::Create(name, parent);
        o->AddComponent<MeshFilter>()->sharedMesh = Mesh::Cube(1);
        auto r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(mat));
        return r;
    }
};

TEST_F(RenderDataTest, OwnMaterialIsCopiedOnceAndLeavesOthersAlone) {
    auto shared = Material::Create(Color::White(), "Paint");
    auto a = MakeCube("A", shared);
    auto b = MakeCube("B", shared);

    // Asking for the material is what makes the copy. The other renderer never asks, so further
    // down it still reports no material of its own and keeps showing the shared one.
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(own->name, "Paint (Instance)");
    EXPECT_EQ(a->material(), own) << "a second call must return the same copy";
    EXPECT_TRUE(a->HasOwnMaterial());
    EXPECT_FALSE(b->HasOwnMaterial());

    // The change goes to the copy alone: neither the shared material nor the renderer that still
    // uses it may turn red.
    own->SetColor(Color::Red());
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::White());

    // A new shared material in the slot ends the copy: the next call copies that one.
    a->SetSharedMaterial(Material::Create(Color::Black(), "Ink"));
    EXPECT_FALSE(a->HasOwnMaterial());
    EXPECT_EQ(a->material()->name, "Ink (Instance)");

    // Every slot gets its copy; an empty slot is left out.
    b->sharedMaterials = {shared, nullptr, shared};
    auto all = b->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0], all[1]) << "two slots with one shared material get two copies";
    // A renderer that was given no material has nothing to copy and returns null.
    EXPECT_EQ(Object::Create("Empty")->AddComponent<MeshRenderer>()->material(), nullptr);
}

TEST_F(RenderDataTest, WorldBoundsFollowTheHierarchy) {
    Object* root = Object::Create("Root");
    root->transform().SetLocalPosition({0, 1, 0});
    root->transform().SetLocalScale({2, 2, 2});
    auto r = MakeCube("Cube", Material::Create(), root);
    r->transform()->SetLocalPosition({1, 0, 0});
    r->transform()->SetLocalEulerAngles({0, 0, 45});
    Bounds b = r->bounds();
    const float half = std::sqrt(2.0f);  // a unit cube turned 45° is √2 wide, ×2 scale, /2
    // The root doubles the child's offset and then adds its own: (1, 0, 0) becomes (2, 1, 0). The
    // turn is about z, so the edge along z only doubles, from 1 to 2, which is an extent of 1.
    ExpectNear(b.center, {2, 1, 0});
    ExpectNear(b.extents, {half, half, 1});

    auto line = Object::Create("Line", root)->AddComponent<LineRenderer>();
    line->useWorldSpace = false;
    line->startWidth = line->endWidth = 0.5f;
    std::vector<Vec3> pts{{0, 0, 0}, {1, 0, 0}};
    line->SetPositions(pts);
    // With local points the root's scale applies to the positions but not to the width. The ends
    // land at (0, 1, 0) and (2, 1, 0), and each side grows by half of 0.5, so x runs from -0.25 to
    // 2.25.
    Bounds lb = line->bounds();
    ExpectNear(lb.min(), {-0.25f, 0.75f, -0.25f});
    ExpectNear(lb.max(), {2.25f, 1.25f, 0.25f});
}

TEST_F(RenderDataTest, MainCameraIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto untagged = Object::Create("Untagged")->AddComponent<Camera>();
    untagged->mainCamera = false;
    EXPECT_EQ(Camera::main(), nullptr);

    auto first = Object::Create("First")->AddComponent<Camera>();
    auto second = Object::Create("Second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);
    // With the second object switched off, the re-enabled first camera is the only candidate left.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    Destroy(first->gameObject());
    // The flush carries out the pending destruction, so the next query no longer meets the first
    // camera.
    engine.FlushDestroys();
    EXPECT_EQ(Camera::main(), nullptr) << "the second camera's object is still off";
    second->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), second);

    second->depth = 5;
    untagged->depth = -1;
    // The list does not look at `mainCamera`: the untagged camera is in it, ahead of the other
    // because of its lower depth. The destroyed camera is not.
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], untagged);
    EXPECT_EQ(all[1], second);
}

TEST_F(RenderDataTest, ScreenRaysAndPointsAgree) {
    Screen::SetSize(800, 400);
    auto cam = Object::Create("Cam")->AddComponent<Camera>();
    cam->fieldOfView = 90;
    cam->transform()->SetPosition({1, 2, 3});
    cam->transform()->SetEulerAngles({0, 90, 0});  // looking along +x
    EXPECT_EQ(cam->pixelWidth(), 800);
    EXPECT_EQ(cam->pixelHeight(), 400);

    Ray centre = cam->ScreenPointToRay({400, 200});
    ExpectNear(centre.direction, {1, 0, 0});
    // The ray starts 0.3 in front of the camera along its view direction, not at the camera's own
    // position.
    ExpectNear(centre.origin, {1 + 0.3f, 2, 3});

    // 90° vertical: the top edge is 45° up; the right edge (aspect 2) is atan(2) to the right.
    Ray top = cam->ScreenPointToRay({400, 400});
    ExpectNear(top.direction, glm::normalize(Vec3(1, 1, 0)));
    Ray right = cam->ScreenPointToRay({800, 200});
    ExpectNear(right.direction, glm::normalize(Vec3(1, 0, -2)), 1e-3f);  // +x forward, right is −z

    Vec3 world{7, 3, 1};
    Vec3 screen = cam->WorldToScreenPoint(world);
    // z is the depth along the view axis, 7 - 1 = 6. The point lies 2 to the right and 1 up, so
    // with half extents of 2 and 1 per unit of depth it lands a sixth of the way from the centre
    // to each edge, near (466.7, 233.3).
    EXPECT_NEAR(screen.z, 6, 1e-4);
    ExpectNear(cam->ScreenToWorldPoint(screen), world, 1e-3f);
    EXPECT_GT(screen.x, 400) << "−z lies to the right of a camera looking along +x";
    EXPECT_GT(screen.y, 200);

    // A target size of its own takes the place of the 800 x 400 screen, for the aspect as well.
    cam->SetTargetSize(100, 100);
    EXPECT_EQ(cam->pixelWidth(), 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 1);
}

TEST_F(RenderDataTest, InstantiateCopiesEveryDeclaredField) {
    Object* src = Object::Create("Rig");
    auto cam = src->AddComponent<Camera>();
    cam->fieldOfView = 35;
    cam->nearClipPlane = 0.05f;
    cam->farClipPlane = 80;
    cam->clearFlags = Camera::ClearFlags::Depth;
    cam->backgroundColor = Color::Red();
    cam->backgroundTexture = Texture2D::Create(2, 2);
    cam->depth = 3;
    cam->mainCamera = false;
    cam->depthNormals = true;
    auto light = src->AddComponent<Light>();
    light->type = Light::Type::Point;
    light->color = Color::Red();
    light->intensity = 2;
    light->range = 4;
    auto mesh = Mesh::Sphere();
    src->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto mat = Material::Create(Color::Red());
    auto line = src->AddComponent<LineRenderer>();
    line->SetSharedMaterial(mat);
    line->sortingOrder = 2;
    line->useWorldSpace = false;
    line->loop = true;
    line->startWidth = 0.3f;
    line->endWidth = 0.4f;
    line->startColor = Color::Black();
    line->endColor = Color::Red();
    std::vector<Vec3> pts{{1, 2, 3}, {4, 5, 6}};
    line->SetPositions(pts);

    Object* copy = Instantiate(src);
    auto c = copy->GetComponent<Camera>();
    EXPECT_EQ(c->fieldOfView, 35);
    EXPECT_EQ(c->nearClipPlane, 0.05f);
    EXPECT_EQ(c->farClipPlane, 80);
    EXPECT_EQ(c->clearFlags, Camera::ClearFlags::Depth);
    EXPECT_EQ(c->backgroundColor, Color::Red());
    EXPECT_EQ(c->backgroundTexture, cam->backgroundTexture);
    EXPECT_EQ(c->depth, 3);
    EXPECT_FALSE(c->mainCamera);
    EXPECT_TRUE(c->depthNormals);
    auto l = copy->GetComponent<Light>();
    EXPECT_EQ(l->type, Light::Type::Point);
    EXPECT_EQ(l->color, Color::Red());
    EXPECT_EQ(l->intensity, 2);
    EXPECT_EQ(l->range, 4);
    // Compared by identity: the copy refers to the same mesh and does not get a duplicate.
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh, mesh);
    auto cl = copy->GetComponent<LineRenderer>();
    EXPECT_EQ(cl->sharedMaterial(), mat) << "a copy shares the material until it asks for its own";
    EXPECT_EQ(cl->sortingOrder, 2);
    EXPECT_FALSE(cl->useWorldSpace);
    EXPECT_TRUE(cl->loop);
    EXPECT_EQ(cl->startWidth, 0.3f);
    EXPECT_EQ(cl->endWidth, 0.4f);
    EXPECT_EQ(cl->startColor, Color::Black());
    EXPECT_EQ(cl->endColor, Color::Red());
    EXPECT_EQ(cl->positions(), pts);
    // The source and its copy both count, so the copied light has been registered as enabled too.
    EXPECT_EQ(Light::enabledLights().size(), 2u);
}

TEST(MeshTest, ShapesFaceTheirNormalsAndIndexTheirVertices) {
    for (auto mesh : {Mesh::Cube(2), Mesh::Sphere(1, 12, 8), Mesh::Quad(), Mesh::Plane(4, 3)}) {
        SCOPED_TRACE(mesh->name);
        // This must stop the test on failure, because the loop uses the indices to read vertices
        // and normals unchecked.
        ASSERT_TRUE(mesh->IsValid());
        for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
            uint32_t a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
            Vec3 face = glm::cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]);
            // The cross product points to the side the winding faces, and a positive dot product
            // means the normals agree with it. A triangle without area gives 0 and fails as well.
            EXPECT_GT(glm::dot(face, mesh->normals[a] + mesh->normals[b] + mesh->normals[c]), 0) << "triangle " << i / 3;
        }
    }
    auto quad = Mesh::Quad();
    EXPECT_EQ(quad->normals[0], Vec3(0, 0, -1));
    ExpectNear(Mesh::Sphere(1.5f)->bounds().extents, {1.5f, 1.5f, 1.5f});

    // Normals recomputed from the winding point the same way as the built-in ones.
    auto cube = Mesh::Cube();
    // A copy is needed here, since RecalculateNormals overwrites the mesh's own normals.
    auto built = cube->normals;
    cube->RecalculateNormals();
    for (size_t i = 0; i < built.size(); ++i) ExpectNear(cube->normals[i], built[i]);

    // One extra index leaves a count that is not a multiple of three. Two more complete the
    // triangle, so the second check rests on 999 alone.
    cube->triangles.push_back(999);
    EXPECT_FALSE(cube->IsValid());
    cube->triangles.insert(cube->triangles.end(), {0, 999});
    EXPECT_FALSE(cube->IsValid()) << "an index past the vertices";
}

}  // namespace
}  // namespace vistel
