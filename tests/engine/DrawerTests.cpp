/*
 * Builds small scenes, draws them into memory and reads pixels back to check shapes, shading,
 * blending, canvas layout, text and saved pictures. The fixtures build on each other: a world with
 * a camera, then a canvas on a square screen, then a fixed busy scene compared by hash. A test
 * changes the scene, draws it directly or through an attached frame, and only then reads, because
 * reads see the last picture drawn. Other tests drive the triangle filler, the row blenders and
 * the text line store directly, with geometry, SDL or SDL2_ttf as the yardstick.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/BandWorkers.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawText.h"
#include "engine/render/Drawer.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/render/Raster.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Pure blue shares no channel with the red and green shapes, so blue in a pixel of such a shape
// can only have come through from behind it.
const Color kBackground{0.0f, 0.0f, 1.0f, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

// Compares red, green and blue and ignores alpha. The default tolerance lets each channel be two
// 8-bit steps off (2/255) but not three, which absorbs rounding without hiding a wrong colour.
bool Near(Color a, Color b, float tolerance = 2.5f / 255.0f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

std::string Show(Color c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return buf;
}

// Pure red after shading: some red, no green or blue.
bool IsShadedRed(Color c) {
    // Red only has to pass 0.35 because shading darkens a face by an amount that depends on its
    // direction. The 0.02 limit on the other channels is about 5 of 255, so even a slight mix with
    // the blue background fails.
    return c.r > 0.35f && c.g < 0.02f && c.b < 0.02f;
}

// A 270x480 screen (9:16, so the canvas scale is 0.25) drawn offscreen at the same size, with a main
// camera at z = -10 looking along +z over a 10-unit-high view (48 pixels per unit).
class DrawerTest : public RuntimeTest {
protected:
    // At 48 pixels per unit the 270 pixels show 5.625 world units, so x runs from about -2.81 to
    // 2.81 and y from -5 to 5 with the camera at its starting place.
    static constexpr int kWidth = 270, kHeight = 480;

    DrawerTest() {
        // The screen size and the picture size are set separately, and the pixel helpers below
        // rely on the two being equal. A test that changes one must change the other or convert
        // the coordinates itself.
        Input::SetScreenSize(kWidth, kHeight);
        drawer = std::make_unique<Drawer>(kWidth, kHeight);
        auto* camObj = Make("Main Camera");
        camObj->transform().SetPosition({0, 0, -10});
        camera = camObj->AddComponent<Camera>();
        camera->SetTaggedMain(true);
        camera->SetOrthographicSize(5);
        camera->SetBackgroundColor(kBackground);
    }

    Renderer* Shape(const char* name, MeshShape shape, Vector3 position, Color color,
                    Vector3 size = {1, 1, 1}) {
        // Each call makes a new object with a material created for it, so a test can recolour or
        // dissolve one shape by itself. `size` goes to the mesh and is separate from the
        // transform's scale; the two multiply.
        SceneObject* o = Make(name);
        o->transform().SetPosition(position);
        auto* r = o->AddComponent<Renderer>(shape, size);
        r->SetSharedMaterial(Material::Create(name, color));
        return r;
    }

    // The pixel under a screen point (origin bottom-left, y up), from the last frame.
    Color PixelAt(Vector2 screen) const {
        // Flips y, since picture rows count down from the top: in a 480-high picture y = 479.5
        // reads row 0 and y = 0.5 reads row 479. Flooring, unlike a plain cast, sends -0.5 to -1
        // and so outside the picture instead of onto its first column. Whole numbers work too, but
        // y = 0 gives row 480, one past the last.
        return drawer->ReadPixel(
            static_cast<int>(std::floor(screen.x)),
            static_cast<int>(std::floor(static_cast<float>(drawer->height()) - screen.y)));
    }
    Color PixelAtWorld(Vector3 world) const {
        // Projects with the camera as it stands now, not as it stood when the picture was drawn.
        // Moving the camera between drawing and reading would sample the wrong pixel.
        const Vector3 s = camera->WorldToScreenPoint(world);
        return PixelAt({s.x, s.y});
    }
    void Draw() { drawer->Draw(); }

    // Held by pointer so that a test can destroy or replace the drawer before the runtime goes.
    // `camera` is a plain pointer to a component that its scene object holds.
    std::unique_ptr<Drawer> drawer;
    Camera* camera = nullptr;
};

// ---------------------------------------------------------------- world

TEST_F(DrawerTest, MeshesAppearWhereTheCameraProjectsThem) {
    struct Case {
        const char* what;
        Vector3 cameraPosition;
        Vector3 cameraEuler;
        MeshShape shape;
        Vector3 shapePosition;
        Vector3 shapeEuler;
    };
    // Each row varies the camera or the shape so that projection, rotation and mesh are tried
    // apart. For the box at (1.5, 3, 0) the centre lands at x = 135 + 72 = 207 and y = 240 + 144 =
    // 384 from the bottom. The quad turned by 180 degrees must still show, so flat shapes are
    // drawn from both sides.
    const Case cases[] = {
        {"box in front", {0, 0, -10}, {0, 0, 0}, MeshShape::Box, {0, 0, 0}, {0, 0, 0}},
        {"box up and right", {0, 0, -10}, {0, 0, 0}, MeshShape::Box, {1.5f, 3, 0}, {0, 0, 0}},
        {"camera moved", {2, -1, -10}, {0, 0, 0}, MeshShape::Box, {2.5f, 0, 3}, {0, 0, 0}},
        {"camera rolled", {0, 0, -10}, {0, 0, 30}, MeshShape::Box, {1, 2, 0}, {0, 0, 0}},
        {"camera looking down", {0, 10, 0}, {90, 0, 0}, MeshShape::Box, {-1, 0, 2}, {0, 0, 0}},
        {"turned cylinder", {0, 0, -10}, {0, 0, 0}, MeshShape::Cylinder, {-1, -2, 0}, {30, 0, 20}},
        {"sphere", {0, 0, -10}, {0, 0, 0}, MeshShape::Sphere, {1, -3, 0}, {0, 0, 0}},
        {"quad", {0, 0, -10}, {0, 0, 0}, MeshShape::Quad, {-1.5f, 1, 0}, {0, 0, 0}},
        {"quad seen from behind", {0, 0, -10}, {0, 0, 0}, MeshShape::Quad, {-1.5f, 1, 0}, {0, 180, 0}},
        {"leaf", {0, 0, -10}, {0, 0, 0}, MeshShape::Leaf, {0.5f, 0.5f, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->transform().SetPosition(c.cameraPosition);
        camera->transform().SetEulerAngles(c.cameraEuler);
        Renderer* r = Shape(c.what, c.shape, c.shapePosition, kRed);
        r->transform().SetEulerAngles(c.shapeEuler);
        Draw();
        EXPECT_TRUE(IsShadedRed(PixelAtWorld(c.shapePosition))) << Show(PixelAtWorld(c.shapePosition));
        // Steps 1.2 units (57.6 pixels) sideways, past the shape's edge, and towards the middle so
        // that the sample stays in the picture. A shape at x = 207 is checked at 149.4. The step
        // follows the camera's own right, which keeps it horizontal on screen when the camera is
        // rolled.
        const float towardsMiddle = camera->WorldToScreenPoint(c.shapePosition).x > kWidth / 2 ? -1.2f : 1.2f;
        EXPECT_TRUE(
            Near(PixelAtWorld(c.shapePosition + camera->transform().right() * towardsMiddle), kBackground))
            << "nothing beside it";
        // A count of one also shows that the shapes of earlier cases, switched off at the end of
        // each round, are left out.
        EXPECT_EQ(drawer->stats().renderers, 1);
        r->gameObject().SetActive(false);
    }
}

TEST_F(DrawerTest, ScaleAndSizeStretchTheMeshOnScreen) {
    Renderer* r = Shape("Wide", MeshShape::Box, {0, 0, 0}, kRed, {2, 0.5f, 1});
    r->transform().SetLocalScale({1.5f, 1, 1}); // 3 units wide, half a unit high
    Draw();
    // The half extents are 2 * 1.5 / 2 = 1.5 across and 0.5 / 2 = 0.25 up. The samples at 1.4 and
    // 0.2 fall just inside and those at 1.6 and 0.35 just outside, so a lost or doubled factor
    // moves an edge past one of them.
    EXPECT_TRUE(IsShadedRed(PixelAtWorld({1.4f, 0, 0})));
    EXPECT_TRUE(IsShadedRed(PixelAtWorld({-1.4f, 0.2f, 0})));
    EXPECT_TRUE(Near(PixelAtWorld({1.6f, 0, 0}), kBackground));
    EXPECT_TRUE(Near(PixelAtWorld({0, 0.35f, 0}), kBackground));
}

TEST_F(DrawerTest, NearerTrianglesCoverFartherOnesWhateverTheCreationOrder) {
    for (const bool nearFirst : {false, true}) {
        SCOPED_TRACE(nearFirst ? "near one made first" : "far one made first");
        // The camera looks along +z from -10, so z = -1 is nearer than z = 1. The view is
        // orthographic, so depth does not shift the boxes on screen: the near one covers x -0.5 to
        // 0.5 and the far one 0 to 1.
        auto makeNear = [&] { return Shape("Near", MeshShape::Box, {0, 0, -1}, kGreen); };
        auto makeFar = [&] { return Shape("Far", MeshShape::Box, {0.5f, 0, 1}, kRed); };
        Renderer* a = nearFirst ? makeNear() : makeFar();
        Renderer* b = nearFirst ? makeFar() : makeNear();
        Draw();
        // x = 0.25 lies in the strip from 0 to 0.5 that both boxes cover, while 0.85 below belongs
        // to the far box alone.
        const Color overlap = PixelAtWorld({0.25f, 0, 0});
        EXPECT_GT(overlap.g, 0.35f) << Show(overlap);
        EXPECT_LT(overlap.r, 0.02f) << Show(overlap);
        EXPECT_TRUE(IsShadedRed(PixelAtWorld({0.85f, 0, 0}))) << "the far box shows beside the near one";
        a->gameObject().SetActive(false);
        b->gameObject().SetActive(false);
    }
}

TEST_F(DrawerTest, FlatShadingGivesEachFaceOfATurnedBoxItsOwnShadeOfTheMaterialColour) {
    Renderer* r = Shape("Box", MeshShape::Box, {0, 0, 0}, {0.8f, 0.4f, 0.2f, 1}, {3, 3, 3});
    r->transform().SetEulerAngles({-30, 30, 0}); // the top and two sides face the camera
    Draw();
    const Quaternion rot = r->transform().rotation();
    std::vector<Color> faces;
    // The six face normals of the unturned box. Turned by the box's rotation, a normal with
    // negative z points at the camera, and 1.5 along it, half the box's size of 3, is the middle
    // of that face, well away from its edges.
    for (const Vector3 n : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0),
                            Vector3(0, 0, 1), Vector3(0, 0, -1)}) {
        if ((rot * n).z > -0.2f) continue; // turned away or nearly edge-on
        const Color c = PixelAtWorld(rot * (n * 1.5f));
        // Shading must scale all channels alike, so the ratios of the material survive it: 0.4 /
        // 0.8 = 0.5 for green and 0.2 / 0.8 = 0.25 for blue, whatever the brightness.
        EXPECT_NEAR(c.g / c.r, 0.5f, 0.03f) << Show(c);
        EXPECT_NEAR(c.b / c.r, 0.25f, 0.03f) << Show(c);
        for (const Color& other : faces)
            EXPECT_GT(std::fabs(c.r - other.r), 0.04f) << Show(c) << " vs " << Show(other);
        faces.push_back(c);
    }
    // Without this count the loop could pass by skipping faces, since it checks only those that
    // face the camera.
    EXPECT_EQ(faces.size(), 3u);
}

TEST_F(DrawerTest, HiddenRenderersDrawNothing) {
    struct Case {
        const char* what;
        std::function<void(Renderer&)> hide;
    };
    // Each way of hiding is applied to a box that has just been seen on screen. The dissolve value
    // is tried at its end, 1, and beyond it at 3, so an overshoot must not bring the mesh back.
    // The camera stands at z = -10, which puts z = -20 behind it.
    const Case cases[] = {
        {"inactive object", [](Renderer& r) { r.gameObject().SetActive(false); }},
        {"inactive parent",
         [this](Renderer& r) {
             SceneObject* parent = Make("Parent");
             r.transform().SetParent(&parent->transform());
             parent->SetActive(false);
         }},
        {"disabled renderer", [](Renderer& r) { r.SetEnabled(false); }},
        {"fully dissolved", [](Renderer& r) { r.material()->SetFloat("_DissolveValue", 1.0f); }},
        {"dissolved past the end", [](Renderer& r) { r.material()->SetFloat("_DissolveValue", 3.0f); }},
        {"transparent colour",
         [](Renderer& r) {
             r.material()->SetColor(Color{1, 0, 0, 0});
         }},
        {"no material", [](Renderer& r) { r.SetSharedMaterials({}); }},
        {"behind the camera",
         [](Renderer& r) {
             r.transform().SetPosition({0, 0, -20});
         }},
        {"beyond the far plane",
         [](Renderer& r) {
             r.transform().SetPosition({0, 0, 2000});
         }},
        {"zero size",
         [](Renderer& r) {
             r.SetMesh(MeshShape::Box, {0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer* r = Shape(c.what, MeshShape::Box, {0, 0, 0}, kRed);
        // Drawing before hiding proves that the box would be visible, so the blank pixel
        // afterwards is the work of `hide` and not of a scene that never showed anything.
        Draw();
        ASSERT_TRUE(IsShadedRed(PixelAtWorld({0, 0, 0}))) << "drawn before it is hidden";
        c.hide(*r);
        Draw();
        EXPECT_TRUE(Near(PixelAtWorld({0, 0, 0}), kBackground)) << Show(PixelAtWorld({0, 0, 0}));
        // Zero triangles is stricter than a blank pixel: the hidden mesh must be dropped before it
        // counts as drawn, not merely end up unseen.
        EXPECT_EQ(drawer->stats().triangles, 0);
        // The box is switched off and destroyed and a frame is run before the next case makes its
        // own, so changes such as a missing material or a new parent do not carry over.
        r->gameObject().SetActive(false);
        runtime().Destroy(&r->gameObject());
        Frames(1);
    }
}

TEST_F(DrawerTest, DissolveFadesTheMeshTowardsTheBackground) {
    Renderer* r = Shape("Box", MeshShape::Box, {0, 0, 0}, kRed);
    // Starts above any channel value, so the first comparison passes and each later step must be
    // darker in red than the one before.
    float previousRed = 2;
    for (const float dissolve : {0.0f, 0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(dissolve);
        r->material()->SetFloat("_DissolveValue", dissolve);
        Draw();
        const Color c = PixelAtWorld({0, 0, 0});
        EXPECT_LT(c.r, previousRed) << Show(c);
        EXPECT_GT(c.r, 0.05f) << "still partly there";
        // The box has no blue of its own, so blue in the pixel measures how much background comes
        // through. At dissolve 0 none is expected, hence the condition.
        if (dissolve > 0) {
            EXPECT_GT(c.b, 0.1f) << "the background shows through";
        }
        previousRed = c.r;
    }
}

TEST_F(DrawerTest, OpaqueAndTranslucentTrianglesKeepTheirDepthOrder) {
    struct Case {
        const char* what;
        float nearAlpha, farAlpha;
        bool nearShowsAlone; // the near box's colour covers the far one's completely
    };
    // In the first case the translucent box lies behind an opaque one and must not be laid over it
    // just because blending usually comes last. In the other two the near box lets half of what
    // lies behind it through, so red must survive under the green.
    const Case cases[] = {
        {"opaque over translucent", 1.0f, 0.5f, true},
        {"translucent over opaque", 0.5f, 1.0f, false},
        {"translucent over translucent", 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer* farBox = Shape("Far", MeshShape::Box, {0.5f, 0, 1}, {1, 0, 0, c.farAlpha});
        Renderer* nearBox = Shape("Near", MeshShape::Box, {0, 0, -1}, {0, 1, 0, c.nearAlpha});
        Draw();
        const Color overlap = PixelAtWorld({0.25f, 0, 0});
        EXPECT_GT(overlap.g, 0.15f) << Show(overlap);
        if (c.nearShowsAlone)
            EXPECT_LT(overlap.r, 0.02f) << Show(overlap);
        else
            EXPECT_GT(overlap.r, 0.1f) << "the far box shows through: " << Show(overlap);
        farBox->gameObject().SetActive(false);
        nearBox->gameObject().SetActive(false);
    }
}

// A solid outline on the screen (origin bottom-left, y up): corners in either winding.
using Outline = std::vector<Vector2>;

// How far a point lies inside a convex outline: the least distance to its edges, negative outside.
float DepthInside(const Outline& outline, Vector2 q) {
    // The shoelace sum, twice the signed area. Its sign tells the winding, and the edge distances
    // below are turned round by it so that inside is positive for either one. The outline must be
    // convex with no two neighbouring corners equal, since each edge length is a divisor.
    float area = 0;
    for (size_t i = 0; i < outline.size(); i++) {
        const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    float depth = 1e30f;
    for (size_t i = 0; i < outline.size(); i++) {
        const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const Vector2 e = b - a;
        // The cross product divided by the edge length is the signed distance to the edge's line.
        // For the square (0,0), (10,0), (10,10), (0,10) the point (3,5) gives 5, 7, 5 and 3, so
        // the depth is 3; the point (12,5) gives -2 from the right edge.
        const float d = (e.x * (q.y - a.y) - e.y * (q.x - a.x)) / e.magnitude();
        depth = std::min(depth, area > 0 ? d : -d);
    }
    return depth;
}

TEST_F(DrawerTest, MeshesLeaveNoCrackBetweenTheirTrianglesAndClipAtThePictureEdges) {
    // Pixels whose centres lie more than `inset` pixels inside the outline and that show `colour`.
    const auto countInside = [&](const Outline& outline, float inset, Color colour) {
        int count = 0;
        for (int y = 0; y < drawer->height(); y++)
            for (int x = 0; x < drawer->width(); x++) {
                // ReadPixel counts rows from the top while the outline has y up, so row 0 of a
                // 480-high picture has its centre at 479.5. The centre decides whether a pixel
                // counts, not its corner.
                const Vector2 centre{static_cast<float>(x) + 0.5f,
                                     static_cast<float>(drawer->height() - y) - 0.5f};
                // The colour comparison is exact, so a pixel blended even slightly along a seam is
                // not counted as fill.
                if (DepthInside(outline, centre) > inset && drawer->ReadPixel(x, y) == colour) count++;
            }
        return count;
    };
    const auto screen = [&](Vector3 world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return Vector2{s.x, s.y};
    };

    // Quads of two triangles, their shared diagonal at many slopes: inside, one flat colour and no
    // background at all.
    for (const float roll : {0.0f, 7.0f, 30.0f, 45.0f, 63.4f, 100.0f}) {
        SCOPED_TRACE(roll);
        // The odd position puts the middle 6.24 pixels right of and 10.08 below the picture's
        // middle, so the edges do not fall neatly on pixel borders. The quad is 144 by 96 pixels.
        Renderer* quad = Shape("Quad", MeshShape::Quad, {0.13f, -0.21f, 0}, kRed, {3, 2, 1});
        quad->transform().SetEulerAngles({0, 0, roll});
        Draw();
        const Quaternion q = quad->transform().rotation();
        Outline outline;
        // The corners are half the size of 3 by 2 about the middle, turned as the quad is and
        // moved to its place before they are projected.
        for (const Vector2 c : {Vector2(-1.5f, -1), Vector2(1.5f, -1), Vector2(1.5f, 1), Vector2(-1.5f, 1)})
            outline.push_back(screen(Vector3(0.13f, -0.21f, 0) + q * Vector3(c.x, c.y, 0)));
        // The middle of the quad lies on the diagonal that its two triangles share, so the
        // reference colour is itself taken from the seam.
        const Color fill = PixelAtWorld({0.13f, -0.21f, 0});
        ASSERT_TRUE(IsShadedRed(fill)) << Show(fill);
        // An inset of one pixel leaves out the border, where the outline worked out here and the
        // filler may disagree by a rounding.
        EXPECT_EQ(countInside(outline, 1.0f, kBackground), 0) << "cracks";
        int inside = 0;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (DepthInside(outline, {static_cast<float>(x) + 0.5f,
                                          static_cast<float>(kHeight - y) - 0.5f}) > 1.0f)
                    inside++;
        EXPECT_EQ(countInside(outline, 1.0f, fill), inside) << "one colour all over";
        // An inset of -1 also takes in pixels up to one outside the outline, and -1e9 takes in the
        // whole picture. Equal counts mean that the fill colour appears nowhere further out.
        EXPECT_EQ(countInside(outline, -1.0f, fill), countInside(outline, -1e9f, fill)) << "nothing outside";
        quad->gameObject().SetActive(false);
    }

    // A sphere's many facets, shaded apart: the background shows nowhere inside its outline.
    {
        Renderer* ball = Shape("Ball", MeshShape::Sphere, {-0.4f, 0.7f, 0}, kRed, {4, 4, 4});
        ball->transform().SetEulerAngles({20, 35, 10});
        Draw();
        Outline disc;
        for (int i = 0; i < 64; i++) {
            // A 64-sided ring of radius 1.8, below half the ball's size of 4, so it stays within
            // the flat facets' silhouette and no further inset is needed. The facets differ in
            // shade, so only the background colour is looked for.
            const float a = static_cast<float>(i) * 2 * kPi / 64;
            disc.push_back(screen({-0.4f + 1.8f * std::cos(a), 0.7f + 1.8f * std::sin(a), 0}));
        }
        EXPECT_EQ(countInside(disc, 0.0f, kBackground), 0) << "cracks between the facets";
        ball->gameObject().SetActive(false);
    }

    // Shapes reaching past the picture's edges are cut at them, even ones far larger than the picture.
    // Ones too far out for the direct fill go to the renderer, which leaves such sizes out: no crash.
    struct Clip {
        const char* what;
        Vector3 position;
        Vector3 size;
        Vector2 corner; // a picture corner it covers (pixel)
        bool shows = true;
    };
    // The first two quads are centred almost on a picture corner: (-2.8, 5) projects to x = 0.6, y
    // = 480. The 400-unit quad is 19200 pixels wide. In the last row half of 1e5 units is 2.4
    // million pixels from the middle, so only survival and the renderer count are checked.
    const Clip clips[] = {
        {"over the top-left corner", {-2.8f, 5, 0}, {1, 1, 1}, {0, 0}},
        {"over the bottom-right corner", {2.8f, -5, 0}, {1, 1, 1}, {kWidth - 1, kHeight - 1}},
        {"far larger than the picture", {0, 0, 0}, {400, 400, 400}, {kWidth - 1, 0}},
        {"beyond the direct fill's reach", {0, 0, 0}, {1e5f, 1e5f, 1}, {0, kHeight - 1}, false},
    };
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.what);
        Renderer* r = Shape(c.what, MeshShape::Quad, c.position, kRed, c.size);
        Draw();
        EXPECT_EQ(drawer->stats().renderers, 1);
        if (c.shows) {
            EXPECT_TRUE(
                IsShadedRed(drawer->ReadPixel(static_cast<int>(c.corner.x), static_cast<int>(c.corner.y))))
                << Show(drawer->ReadPixel(static_cast<int>(c.corner.x), static_cast<int>(c.corner.y)));
        }
        r->gameObject().SetActive(false);
    }
}

// The filler on its own, into rows with untouchable margins around them.
class DrawerFlatFillTest : public ::testing::Test {
protected:
    // A row of cells is 64 + 2 * 8 = 80 wide, so writes that stray up to eight cells out of the
    // picture land in the margin and can be counted.
    static constexpr int kW = 64, kH = 48, kMargin = 8, kStride = kW + 2 * kMargin;

    // Zero means that a cell was not written, so tests must fill with a colour other than zero.
    struct Buffer {
        std::vector<uint32_t> cells =
            std::vector<uint32_t>(static_cast<size_t>(kStride * (kH + 2 * kMargin)), 0);
        // Points at picture cell (0, 0), which is 8 * 80 + 8 = 648 cells into the buffer, with a
        // row step of 320 bytes. The filler is told only the 64 by 48 inside and knows nothing of
        // the margin. The rows borrow the buffer's memory and must not outlive it.
        PixelRows rows() { return {cells.data() + kMargin * kStride + kMargin, kStride * 4, kW, kH}; }
        uint32_t at(int x, int y) const {
            return cells[static_cast<size_t>((y + kMargin) * kStride + x + kMargin)];
        }
        // Cells outside the rows that were written.
        int marginsTouched() const {
            int n = 0;
            for (int y = -kMargin; y < kH + kMargin; y++)
                for (int x = -kMargin; x < kW + kMargin; x++)
                    if ((x < 0 || y < 0 || x >= kW || y >= kH) && at(x, y) != 0) n++;
            return n;
        }
    };

    // Outlines here are in picture pixels (y down); DepthInside takes either winding.
    static float Depth(const std::array<SDL_FPoint, 4>& quad, int x, int y) {
        Outline o;
        for (const SDL_FPoint& p : quad)
            o.push_back({p.x, p.y});
        return DepthInside(o, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    }
};

TEST_F(DrawerFlatFillTest, TrianglesSharingAnEdgeCoverEveryPixelCentreBetweenThemExactlyOnce) {
    struct Case {
        const char* what;
        std::array<SDL_FPoint, 4> quad; // split along its first-to-third corner diagonal
    };
    // In the first case the diagonal passes exactly through the centres of pixels (10,10) to
    // (30,30), so the filler has to give each of them to one triangle and not to both or neither.
    // The others try slopes, winding, thin shapes and corners outside the rows.
    const Case cases[] = {
        {"diagonal through pixel centres",
         {{{10.5f, 10.5f}, {30.5f, 10.5f}, {30.5f, 30.5f}, {10.5f, 30.5f}}}},
        {"corners on pixel corners", {{{8, 8}, {40, 8}, {40, 40}, {8, 40}}}},
        {"turned, in fractions", {{{20.3f, 2.7f}, {50.9f, 15.2f}, {38.1f, 44.6f}, {7.4f, 31.9f}}}},
        {"the other winding", {{{7.4f, 31.9f}, {38.1f, 44.6f}, {50.9f, 15.2f}, {20.3f, 2.7f}}}},
        {"a sliver", {{{5, 20.2f}, {60, 20.7f}, {60, 21.9f}, {5, 21.4f}}}},
        {"steep", {{{30.1f, 1}, {31.7f, 1.2f}, {33.2f, 46.5f}, {31.6f, 46.1f}}}},
        {"past every edge of the rows", {{{-30, -20}, {90, -5}, {80, 70}, {-10, 60}}}},
        {"corners far out", {{{-4e5f, -3e5f}, {5e5f, -1e5f}, {3e5f, 6e5f}, {-2e5f, 4e5f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SDL_FPoint first[3] = {c.quad[0], c.quad[1], c.quad[2]};
        // Both triangles have the corners 0 and 2, but the first walks that edge from 2 to 0 and
        // the second from 0 to 2. The rule for centres exactly on an edge has to give opposite
        // answers for the two directions.
        const SDL_FPoint second[3] = {c.quad[0], c.quad[2], c.quad[3]};
        // Two buffers, because in a shared one the second fill would hide a pixel that the first
        // had already taken.
        Buffer a, b;
        FillFlatTriangle(a.rows(), first, 0xff0000ffu);
        FillFlatTriangle(b.rows(), second, 0xff00ff00u);
        EXPECT_EQ(a.marginsTouched() + b.marginsTouched(), 0);
        int twice = 0, missed = 0, astray = 0;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const bool inA = a.at(x, y) != 0, inB = b.at(x, y) != 0;
                if (inA && inB) twice++;
                const float depth = Depth(c.quad, x, y);
                // Centres within 0.01 pixel of the outer edge may go either way, as rounding
                // decides them. The overlap count above has no such slack. A centre on the shared
                // diagonal is deep inside the quad, so leaving it empty counts as a crack.
                if (depth > 0.01f && !inA && !inB) missed++;
                if (depth < -0.01f && (inA || inB)) astray++;
            }
        EXPECT_EQ(twice, 0) << "pixels filled by both";
        EXPECT_EQ(missed, 0) << "cracks";
        EXPECT_EQ(astray, 0) << "pixels outside the quad";
    }
}

TEST_F(DrawerFlatFillTest, CornersOutOfReachAndDegenerateTrianglesFillNothing) {
    const float nan = std::nanf("");
    // A NaN corner makes every ordered comparison false, so a check for being too far out would
    // not stop it by itself. The last triangle spans y 10.6 to 11.4, between the centres of row 10
    // at 10.5 and row 11 at 11.5.
    const SDL_FPoint cases[][3] = {
        {{1, 1}, {3e6f, 2}, {2, 40}}, // beyond reach: the caller must draw it another way
        {{nan, 1}, {30, 2}, {2, 40}},
        {{1, 1}, {20, 20}, {40, 40}}, // a line
        {{5, 5}, {5, 5}, {5, 5}},
        {{10.2f, 10.6f}, {40.2f, 10.6f}, {20, 11.4f}}, // between two rows' centres
    };
    for (const auto& p : cases) {
        Buffer buffer;
        FillFlatTriangle(buffer.rows(), p, 0xffffffffu);
        int written = 0;
        // Looks through the margins as well, so a stray write outside the picture also fails.
        for (uint32_t cell : buffer.cells)
            if (cell != 0) written++;
        EXPECT_EQ(written, 0) << p[0].x << "," << p[0].y << " " << p[1].x << "," << p[1].y;
    }
    const SDL_FPoint far[3] = {{1, 1}, {3e6f, 2}, {2, 40}};
    // One corner out of reach is enough to refuse the whole triangle. A caller can ask this first
    // and choose another way to draw, as the fill itself simply leaves the rows untouched.
    EXPECT_FALSE(RasterFits(far));
    const SDL_FPoint nearBy[3] = {{-1e5f, 1}, {3e5f, 2}, {2, 4e5f}};
    EXPECT_TRUE(RasterFits(nearBy));
}

// The drawer's own copy of a picture with per-pixel alpha gives exactly SDL's blended copy, plain or
// faded, for every alpha and widths that leave a tail after whole groups of four.
TEST(DrawerOwnCopy, LaysPixelsOverThePictureExactlyAsSdlsBlendedCopy) {
    // 263 is 65 groups of four and three pixels over, so the tail is exercised in every row. The
    // 256 rows give one row for each alpha value.
    constexpr int kW = 263, kH = 256;
    for (const int fade : {255, 254, 200, 128, 1}) {
        SCOPED_TRACE(fade);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(source && bySdl);
        std::vector<uint32_t> ours(static_cast<size_t>(kW * kH));
        uint32_t seed = 12345;
        // A small generator with fixed constants and a fixed start: the multiplication wraps at 32
        // bits, and each fade sees the same pixels, so a failure can be repeated.
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int y = 0; y < kH; y++) {
            auto* s = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(source->pixels) + y * source->pitch);
            auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bySdl->pixels) + y * bySdl->pitch);
            for (int x = 0; x < kW; x++) {
                // Row y has alpha y in its first half (every alpha once); the rest is random, mostly
                // clear or solid in runs as text is.
                uint32_t alpha = x < kW / 2 ? static_cast<uint32_t>(y) : (next() >> 24);
                // Every third block of eight columns in the right half is made uniform: columns
                // 144 to 151 (block 18, even) are solid and 168 to 175 (block 21, odd) clear. This
                // reaches any shortcut for groups that are wholly solid or wholly clear.
                if (x >= kW / 2 && (x / 8) % 3 == 0) alpha = (x / 8) % 2 ? 0 : 255;
                s[x] = alpha << 24 | (next() & 0xFFFFFFu);
                // Both destinations start from the same opaque pixel, so a difference afterwards
                // can only come from the blending.
                d[x] = ours[static_cast<size_t>(y * kW + x)] = 0xFF000000u | (next() & 0xFFFFFFu);
            }
        }
        // The alpha mod multiplies the source's own alpha, which is the fade that the faded row
        // function has to reproduce. At 255 it changes nothing, and the plain row function is
        // compared instead.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(source, static_cast<Uint8>(fade));
        ASSERT_EQ(SDL_BlitSurface(source, nullptr, bySdl, nullptr), 0);
        int different = 0;
        for (int y = 0; y < kH; y++) {
            uint32_t* row = ours.data() + y * kW;
            const auto* s =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(source->pixels) + y * source->pitch);
            if (fade == 255)
                BlendSourceRow(row, s, kW);
            else
                BlendSourceRowFaded(row, s, kW, static_cast<uint8_t>(fade));
            const auto* d =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(bySdl->pixels) + y * bySdl->pitch);
            for (int x = 0; x < kW; x++)
                if (row[x] != d[x]) different++;
        }
        EXPECT_EQ(different, 0);
        SDL_FreeSurface(source);
        SDL_FreeSurface(bySdl);
    }
}

TEST_F(DrawerTest, ParticlesShowAtTheirPlacesWhileTheBurstLives) {
    SceneObject* o = Make("Burst");
    o->transform().SetPosition({0, 1, 0});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->startColor = kGreen;
    ps->startSize = 0.3f;
    ps->startSpeed = 2.0f;
    ps->burstCount = 12;
    ps->startLifetime = 1.0f;
    Frames(20);
    Draw();
    // Positions are read after the draw with no frame in between, so they are the ones that were
    // drawn. The returned count must equal the burst, or the loop below would check entries that
    // were not filled in.
    std::vector<ParticleView> live(12);
    ASSERT_EQ(ps->GetParticles(live), 12u);
    EXPECT_EQ(drawer->stats().particles, 12);
    for (const ParticleView& p : live) {
        const Color c = PixelAtWorld(p.position);
        EXPECT_GT(c.g, 0.3f) << Show(c);
        EXPECT_LT(c.r, 0.02f) << Show(c);
    }
    EXPECT_TRUE(Near(PixelAtWorld({0, 1, 0}), kBackground)) << "they have flown out of the middle";
    // These frames take the burst past its lifetime of one second, and the drawer must then count
    // no particles at all.
    Frames(60);
    Draw();
    EXPECT_EQ(drawer->stats().particles, 0);
}

// ---------------------------------------------------------------- canvas

// A square 480x480 screen: the canvas covers it at scale 0.25 (1920x1920 canvas units); the tests
// place their elements in the 1080x1920 column of the reference in its middle, 270x480 pixels from
// x = 105 to 375, with nothing drawn left and right of it.
class DrawerCanvasTest : public DrawerTest {
protected:
    DrawerCanvasTest() {
        // The base fixture has already set up 270 by 480. The screen and the picture are changed
        // together here so that the pixel helpers stay valid.
        Input::SetScreenSize(480, 480);
        drawer->Resize(480, 480);
        canvasObject = Make("Canvas");
        canvasObject->AddComponent<Canvas>();
    }

    // An element of `size` canvas units with its bottom-left corner at `corner` (canvas units from the
    // column's bottom-left corner, or from its parent's).
    SceneObject* Element(const char* name, Vector2 corner, Vector2 size, Transform* parent = nullptr) {
        SceneObject* o = Make(name, parent ? parent : &canvasObject->transform());
        RectTransform* rt = RectTransform::Of(*o);
        // A top-level element hangs from the middle of the canvas's bottom edge. The canvas is
        // 1920 units wide, so a corner at x = 0 lies at 960 - 540 = 420 units, which is pixel 105.
        // A child hangs from its parent's bottom-left corner, and no shift is needed.
        const Vector2 anchor = parent ? Vector2{0, 0} : Vector2{0.5f, 0};
        // Both anchors are the same point, so the size delta is the element's whole size and not
        // an addition to a stretched one.
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(parent ? corner : corner - Vector2{540, 0});
        return o;
    }
    Image* Solid(const char* name, Vector2 corner, Vector2 size, Color color, Transform* parent = nullptr) {
        auto* image = Element(name, corner, size, parent)->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // Pixels of the last frame inside a screen rectangle that differ from the background.
    std::vector<Vector2> InkIn(float x0, float y0, float x1, float y1) const {
        // Samples pixel centres, so 105 to 375 gives 270 columns. The wide tolerance of 0.1 leaves
        // out the faintest edge pixels of smoothed text.
        std::vector<Vector2> ink;
        for (float y = y0 + 0.5f; y < y1; y += 1)
            for (float x = x0 + 0.5f; x < x1; x += 1)
                if (!Near(PixelAt({x, y}), kBackground, 0.1f)) ink.push_back({x, y});
        return ink;
    }

    SceneObject* canvasObject = nullptr;
};

TEST_F(DrawerCanvasTest, ImagesSitAtTheirAnchoredPlaceInTheirExactColour) {
    // Green at 0.5 falls between two byte values (127.5), and the tolerance of `Near` accepts
    // either.
    const Color orange{1, 0.5f, 0, 1};
    Solid("Corner", {0, 0}, {200, 200}, orange);         // screen x 105..155, y 0..50
    Solid("Top right", {880, 1720}, {200, 200}, kGreen); // screen x 325..375, y 430..480
    Draw();
    EXPECT_TRUE(Near(PixelAt({106, 1}), orange)) << Show(PixelAt({106, 1}));
    EXPECT_TRUE(Near(PixelAt({154, 49}), orange));
    EXPECT_TRUE(Near(PixelAt({103, 10}), kBackground)) << "left of the column";
    EXPECT_TRUE(Near(PixelAt({157, 10}), kBackground));
    EXPECT_TRUE(Near(PixelAt({374, 479}), kGreen));
    EXPECT_TRUE(Near(PixelAt({377, 470}), kBackground)) << "right of the column";
    EXPECT_EQ(drawer->stats().graphics, 2);
}

TEST_F(DrawerCanvasTest, CanvasGroupsFadeTheirSubtreeAndLaterSiblingsDrawOnTop) {
    SceneObject* group = Element("Group", {0, 0}, {1080, 1920});
    auto* cg = group->AddComponent<CanvasGroup>();
    cg->SetAlpha(0.5f);
    Solid("Red", {0, 0}, {400, 400}, kRed, &group->transform());
    Solid("Green", {200, 0}, {400, 400}, kGreen);
    Draw();
    // Half red over the blue background gives (0.5, 0, 0.5). The red square covers x 105 to 205
    // and the green one 155 to 255, so 110 sees red alone and 170 lies under both.
    EXPECT_TRUE(Near(PixelAt({110, 50}), {0.5f, 0, 0.5f, 1}, 0.01f)) << Show(PixelAt({110, 50}));
    EXPECT_TRUE(Near(PixelAt({170, 50}), kGreen)) << "the later sibling covers the faded one";
    cg->SetAlpha(0);
    Draw();
    EXPECT_TRUE(Near(PixelAt({110, 50}), kBackground));
    // Full alpha is restored before the subtree is switched off, so that only the inactive state
    // can explain the blank pixel.
    cg->SetAlpha(1);
    group->SetActive(false);
    Draw();
    EXPECT_TRUE(Near(PixelAt({110, 50}), kBackground)) << "an inactive subtree draws nothing";
    group->SetActive(true);
    group->transform().GetChild(0)->gameObject().GetComponent<Image>()->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(PixelAt({110, 50}), kBackground)) << "a disabled graphic draws nothing";
}

TEST_F(DrawerCanvasTest, RoundedRectanglesLeaveTheirCornersOpen) {
    auto* image = Solid("Pill", {0, 0}, {400, 400}, kRed); // 100x100 pixels
    image->SetShape(ImageShape::RoundedRectangle);
    // The bottom-left arc is centred at (135, 30). The point (115, 10) is 28.3 pixels from it and
    // so inside the radius of 30, while (106, 1) is 41 away and stays open.
    image->SetCornerRadius(120); // 30 pixels
    Draw();
    EXPECT_TRUE(Near(PixelAt({155, 50}), kRed)) << "middle";
    EXPECT_TRUE(Near(PixelAt({106, 50}), kRed)) << "middle of the left edge";
    EXPECT_TRUE(Near(PixelAt({106, 1}), kBackground)) << "bottom-left corner";
    EXPECT_TRUE(Near(PixelAt({204, 99}), kBackground)) << "top-right corner";
    EXPECT_TRUE(Near(PixelAt({115, 10}), kRed)) << "inside the corner's arc";
}

TEST_F(DrawerCanvasTest, SpritesAreStretchedUprightAndTinted) {
    const std::string path = testing::TempDir() + "drawer_sprite_test.png";
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(picture, nullptr);
    // Top row red | green, bottom row white | transparent.
    auto* px = static_cast<Uint32*>(picture->pixels);
    // The pitch is in bytes and may include padding, so the second row is found through it and not
    // through the picture's width.
    const int stride = picture->pitch / 4;
    px[0] = SDL_MapRGBA(picture->format, 255, 0, 0, 255);
    px[1] = SDL_MapRGBA(picture->format, 0, 255, 0, 255);
    px[stride] = SDL_MapRGBA(picture->format, 255, 255, 255, 255);
    px[stride + 1] = SDL_MapRGBA(picture->format, 0, 0, 0, 0);
    ASSERT_EQ(IMG_SavePNG(picture, path.c_str()), 0);
    SDL_FreeSurface(picture);

    auto* image = Solid("Picture", {0, 0}, {400, 400}, {1, 1, 1, 1}); // x 105..205, y 0..100
    // Each of the four source pixels becomes a block of 50 by 50: the left ones cover x 105 to 155
    // and the top ones y 50 to 100. The file's top row must come out at the higher y, or the
    // picture is upside down.
    image->SetSprite(Sprite::Load(path));
    Draw();
    EXPECT_TRUE(Near(PixelAt({120, 80}), kRed)) << Show(PixelAt({120, 80}));
    EXPECT_TRUE(Near(PixelAt({190, 80}), kGreen));
    EXPECT_TRUE(Near(PixelAt({120, 20}), {1, 1, 1, 1}));
    EXPECT_TRUE(Near(PixelAt({190, 20}), kBackground)) << "transparent pixels let the background through";
    image->SetColor({0, 1, 1, 1});
    Draw();
    // The tint multiplies channel by channel: white times (0, 1, 1) is cyan, and red times the
    // same has nothing left and turns black.
    EXPECT_TRUE(Near(PixelAt({120, 20}), {0, 1, 1, 1})) << "white tinted by the colour";
    EXPECT_TRUE(Near(PixelAt({120, 80}), {0, 0, 0, 1})) << "red tinted by cyan";
}

TEST_F(DrawerCanvasTest, MissingPictureShowsThePlainShape) {
    // Opened before the sprite is loaded, so the warning is caught whether loading or drawing
    // gives it. Two draws with one warning mean that a missing picture is not reported again each
    // frame.
    CaptureLog capture;
    auto* image = Solid("Picture", {0, 0}, {400, 400}, kRed);
    image->SetSprite(Sprite::Load(testing::TempDir() + "no_such_drawer_picture.png"));
    Draw();
    Draw();
    EXPECT_TRUE(Near(PixelAt({150, 50}), kRed));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

TEST_F(DrawerCanvasTest, TextIsDrawnInsideItsRectangleByItsAlignment) {
    struct Case {
        TextAnchor anchor;
        int column; // 0 left, 1 centre, 2 right
        int row;    // 0 upper, 1 middle, 2 lower
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},  {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2},
        {TextAnchor::MiddleLeft, 0, 1}, {TextAnchor::UpperRight, 2, 0},   {TextAnchor::LowerCenter, 1, 2},
    };
    // A 960x640 rectangle at canvas (60, 640): screen x 120..360, y 160..320.
    auto* text = Element("Label", {60, 640}, {960, 640})->AddComponent<Text>();
    text->SetText("Kelo");
    text->SetFontSize(120); // 30 pixels
    text->SetColor({1, 1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        text->SetAlignment(c.anchor);
        Draw();
        // The whole screen is searched, not just the label's rectangle, so that ink spilling
        // outside it is found by the check below.
        const std::vector<Vector2> ink = InkIn(0, 0, 480, 480);
        // Also keeps the averages below from dividing by zero when nothing was drawn.
        ASSERT_GT(ink.size(), 50u);
        float sx = 0, sy = 0;
        for (const Vector2& p : ink) {
            EXPECT_TRUE(p.x > 120 && p.x < 360 && p.y > 160 && p.y < 320) << p.x << ", " << p.y;
            sx += p.x;
            sy += p.y;
        }
        // The average ink position as a fraction of the 240 by 160 rectangle. Screen y runs up, so
        // it is taken from the top edge at 320 to make 0 the top: an average at (240, 240) gives
        // 0.5 and 0.5.
        const float cx = (sx / static_cast<float>(ink.size()) - 120) / 240; // 0..1 across
        const float cy = (320 - sy / static_cast<float>(ink.size())) / 160; // 0..1 down
        // The expected values are the middles of the three thirds, 1/6, 3/6 and 5/6. The tolerance
        // of about a sixth accepts text anywhere in the right third, since the exact place depends
        // on the shapes of the letters.
        EXPECT_NEAR(cx, (c.column * 2 + 1) / 6.0f, 0.17f);
        EXPECT_NEAR(cy, (c.row * 2 + 1) / 6.0f, 0.17f);
    }
    text->SetText("");
    Draw();
    EXPECT_TRUE(InkIn(0, 0, 480, 480).empty()) << "an empty label draws nothing";
}

TEST_F(DrawerCanvasTest, TextTakesItsColourAndGroupAlphaAndMeasuresWithTheFont) {
    auto* text = Element("Label", {0, 0}, {1080, 400})->AddComponent<Text>();
    text->SetText("MMMM");
    text->SetFontSize(160);
    text->SetColor(kRed);
    Draw();
    // Smoothed letter edges mix with the background, so single pixels vary. The strongest red is
    // found inside a stroke, where the text fully covers the pixel, and shows the real colour and
    // alpha.
    float brightest = 0;
    for (const Vector2& p : InkIn(105, 0, 375, 100)) {
        const Color c = PixelAt(p);
        EXPECT_LT(c.g, 0.02f) << Show(c);
        brightest = std::max(brightest, c.r);
    }
    EXPECT_GT(brightest, 0.95f);
    // The group sits on the label's own object, so a group fades the graphic beside it as well as
    // those below it.
    text->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Draw();
    brightest = 0;
    for (const Vector2& p : InkIn(105, 0, 375, 100))
        brightest = std::max(brightest, PixelAt(p).r);
    EXPECT_NEAR(brightest, 0.5f, 0.03f);

    // The drawer measures with its font: wide letters take more room than narrow ones.
    const Vector2 wide = Text::Measure("WWWW", 40), narrow = Text::Measure("iiii", 40);
    EXPECT_GT(wide.x, narrow.x * 2);
    // A second line must add nearly a full line of height. The factor is below 2 to leave room for
    // line spacing that differs from the height of a single line.
    EXPECT_GT(Text::Measure("a\nb", 40).y, Text::Measure("a", 40).y * 1.8f);
}

// Labels the immediate-mode way, from a per-frame step.
struct LabelSample : Component {
    KELO_TYPE(LabelSample)
    void Update() override {
        // The label is asked for again in every update and belongs to that frame only; there is no
        // object in the scene that keeps it.
        GUIStyle style;
        style.fontSize = 30;
        style.textColor = {1, 1, 0, 1};
        GUI::Label({120, 20, 200, 40}, "Hello", style); // top-left origin, y down
    }
};

TEST_F(DrawerCanvasTest, ImmediateLabelsDrawOverTheCanvasesFromTheTopLeft) {
    Solid("Backdrop", {0, 0}, {1080, 1920}, kRed);
    Make("Sample")->AddComponent<LabelSample>();
    // The drawer is attached and a whole frame run, in place of a direct draw, because the label
    // is issued during the update and has to reach the draw of the same frame.
    drawer->Attach(runtime());
    Frames(1);
    EXPECT_EQ(drawer->stats().labels, 1);
    // Yellow text: the screen rectangle x 120..320, y (from the top) 20..60, i.e. 420..460 from the bottom.
    int yellow = 0, overCanvas = 0;
    for (float y = 0.5f; y < 480; y += 1)
        for (float x = 0.5f; x < 480; x += 1) {
            // The red backdrop and the blue background have no green, so green of a half or more
            // picks out the yellow letters alone.
            if (PixelAt({x, y}).g < 0.5f) continue;
            yellow++;
            if (x > 105) overCanvas++;
            EXPECT_TRUE(x >= 120 && x <= 320 && y >= 420 && y <= 460) << x << ", " << y;
        }
    EXPECT_GT(yellow, 30);
    EXPECT_GT(overCanvas, 10) << "over the canvas's backdrop";
}

// ---------------------------------------------------------------- pictures, frames, modes

TEST_F(DrawerTest, ScreenshotsAreWrittenAsPngsOfThePictureSize) {
    // Announces the error that the last save, into a folder that does not exist, is going to log.
    // The capture beside it counts that the error comes exactly once.
    log.ExpectError("Drawer: cannot write the picture");
    CaptureLog capture;
    Shape("Box", MeshShape::Box, {0, 0, 0}, kRed);
    Draw();
    const std::string path = testing::TempDir() + "drawer_screenshot_test.png";
    // A file left by an earlier run would otherwise let the test pass without anything being
    // written.
    std::remove(path.c_str());
    ASSERT_TRUE(drawer->SavePNG(path));
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, kWidth);
    EXPECT_EQ(back->h, kHeight);
    // The loader chooses a pixel format to suit the file, so the picture is converted to a known
    // 4-byte one before it is indexed.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    Uint8 r, g, b, a;
    const auto* px = static_cast<const Uint32*>(rgba->pixels);
    // Reads the pixel in the middle, row 240 and column 135, where the box is. The limit of 90 is
    // the shaded red threshold of 0.35 in bytes.
    SDL_GetRGBA(px[(kHeight / 2) * (rgba->pitch / 4) + kWidth / 2], rgba->format, &r, &g, &b, &a);
    EXPECT_GT(r, 90);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(a, 255);
    SDL_GetRGBA(px[0], rgba->format, &r, &g, &b, &a);
    EXPECT_EQ(b, 255) << "the camera's background";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(back);

    EXPECT_FALSE(drawer->SavePNG(testing::TempDir() + "no/such/folder/shot.png"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST_F(DrawerTest, AnAttachedDrawerDrawsEachFrameAndEitherSideMayGoFirst) {
    Renderer* r = Shape("Box", MeshShape::Box, {0, 0, 0}, kRed);
    drawer->Attach(runtime());
    Frames(1);
    EXPECT_TRUE(IsShadedRed(PixelAtWorld({0, 0, 0})));
    r->gameObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(Near(PixelAtWorld({0, 0, 0}), kBackground)) << "the frame's draw phase drew again";

    // The picture keeps what was last drawn. The box is switched on again, so a pixel that still
    // shows the background proves that the frame no longer drew.
    drawer->Detach();
    r->gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(Near(PixelAtWorld({0, 0, 0}), kBackground)) << "detached: no more drawing";

    drawer->Attach(runtime());
    // Destroyed while still attached, so the drawer has to take its hook out of the runtime
    // itself, or the next frames would call into freed memory.
    drawer.reset(); // the drawer goes first: the runtime's frames go on without it
    Frames(2);

    drawer = std::make_unique<Drawer>(kWidth, kHeight);
    drawer->Attach(runtime());
    // `rt` is the fixture's runtime. Once it is gone, detaching has nothing left to unhook and
    // must still be harmless. The code after this line does not touch `camera` or `r`, whose
    // objects lived in the runtime's scene.
    rt.reset(); // the runtime goes first: the drawer outlives it, unhooked
    drawer->Detach();
    drawer.reset();
}

TEST_F(DrawerTest, WithoutACameraThePictureIsBlackUnderTheCanvas) {
    Shape("Box", MeshShape::Box, {0, 0, 0}, kRed);
    camera->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(PixelAt({135, 240}), {0, 0, 0, 1}));
    EXPECT_EQ(drawer->stats().triangles, 0);
}

TEST_F(DrawerTest, APictureOfAnotherSizeStretchesTheScreenToIt) {
    Shape("Box", MeshShape::Box, {2, 3, 0}, kRed);
    drawer->Resize(kWidth * 2, kHeight * 2);
    Draw();
    // The screen stays 270 by 480 while the picture is 540 by 960. The box projects to (231, 384),
    // which is pixel (462, 192), so the usual helpers, which assume equal sizes, cannot be used
    // here.
    const Vector3 s = camera->WorldToScreenPoint({2, 3, 0});
    EXPECT_TRUE(
        IsShadedRed(drawer->ReadPixel(static_cast<int>(s.x * 2), static_cast<int>((kHeight - s.y) * 2))));
    EXPECT_EQ(drawer->ReadPixel(-1, 0).a, 0.0f) << "outside the picture";
}

// The window shows exactly the offscreen picture. Needs SDL's dummy video driver (no display).
TEST_F(DrawerTest, WindowModeShowsTheSamePicture) {
    const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable. The driver has to be chosen before the video part starts, since SDL reads the
    // variable then.
    const std::string saved = oldDriver ? oldDriver : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (oldDriver) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
        GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
    }
    SDL_Window* window = SDL_CreateWindow("drawer test", 0, 0, kWidth, kHeight, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    Shape("Box", MeshShape::Box, {0.5f, 1, 0}, kRed)->transform().SetEulerAngles({20, 30, 0});
    {
        // Lives in its own block so that it is destroyed before its window is.
        Drawer windowed(window);
        ASSERT_TRUE(windowed.ok());
        EXPECT_EQ(windowed.width(), kWidth);
        windowed.Draw();
        windowed.Present();
        Draw();
        SDL_Surface* ws = SDL_GetWindowSurface(window);
        ASSERT_NE(ws, nullptr);
        // A converted copy, to be freed here. The window surface itself belongs to SDL and the
        // offscreen one to the drawer, so neither is freed by the test. Alpha is masked out of the
        // comparison, as it has no meaning in a window.
        SDL_Surface* shown = SDL_ConvertSurfaceFormat(ws, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* offscreen = drawer->surface();
        ASSERT_NE(shown, nullptr);
        int different = 0;
        for (int y = 0; y < kHeight; y++) {
            const auto* a =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shown->pixels) + y * shown->pitch);
            const auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(offscreen->pixels) +
                                                            y * offscreen->pitch);
            for (int x = 0; x < kWidth; x++)
                if ((a[x] & 0xffffffu) != (b[x] & 0xffffffu)) different++;
        }
        EXPECT_EQ(different, 0);
        SDL_FreeSurface(shown);

        // A kept frame presents nothing: what is in the window stays until asked to show it again.
        const auto corner = [&] {
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ws->pixels))[0] & 0xffffffu;
        };
        // Blackens the window behind the drawer's back. The corner shows the blue background in
        // the real picture, so it tells at once whether the picture was copied again.
        SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
        windowed.Draw();
        EXPECT_TRUE(windowed.stats().kept);
        windowed.Present();
        EXPECT_EQ(corner(), 0u) << "the kept picture was copied again";
        windowed.PresentAgain();
        windowed.Present();
        EXPECT_NE(corner(), 0u) << "the picture is shown again when asked";
        SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
        // A real change in the scene must end the keeping without a call to PresentAgain. The
        // expected green is mapped through the window's own format before it is compared.
        camera->SetBackgroundColor(kGreen);
        windowed.Draw();
        windowed.Present();
        EXPECT_EQ(corner(), SDL_MapRGB(ws->format, 0, 255, 0) & 0xffffffu) << "a changed frame is shown";
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (oldDriver)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

} // namespace

// ---------------------------------------------------------------- the picture as a whole

// A busy scene of opaque meshes (every shape, turned, overlapping, some cut by the picture's edges) under
// a canvas of translucent panels, rounded buttons, captions and pictures. Its picture is compared with
// the one the drawer made before its fills and world pass were rewritten: a change of any pixel fails.
class DrawerReferenceTest : public DrawerCanvasTest {
protected:
    DrawerReferenceTest() {
        // Goes back from the square screen to 270 by 480, where the canvas is exactly the 1080 by
        // 1920 column and elements start at the left edge of the picture.
        Input::SetScreenSize(kWidth, kHeight);
        drawer->Resize(kWidth, kHeight);
        const MeshShape shapes[] = {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Quad,
                                    MeshShape::Leaf};
        // Ten columns by twelve rows, with everything worked out from `i` so that each run builds
        // the same scene. Centres run from -3.0 to 2.4 and from -5.4 to 4.5, so the outer shapes
        // are cut by the edges. Meshes of 0.8 at steps of 0.6 overlap, and seven depths decide
        // which one shows.
        for (int i = 0; i < 120; i++) {
            const int col = i % 10, row = i / 10;
            Renderer* r = Shape(
                "Shape", shapes[i % 5],
                {-3.0f + 0.6f * static_cast<float>(col), -5.4f + 0.9f * static_cast<float>(row),
                 static_cast<float>(i % 7) * 0.1f},
                {0.3f + 0.1f * static_cast<float>(i % 7), 0.2f + 0.1f * static_cast<float>(i % 5), 0.6f, 1},
                {0.8f, 0.8f, 0.8f});
            r->transform().SetEulerAngles({-25.0f + static_cast<float>(i % 5) * 10,
                                           static_cast<float>(i * 17 % 360), static_cast<float>(i % 3) * 15});
        }
        const auto sprite = Sprite::Load(std::string(KELO_SOURCE_ASSETS) + "/sprites/showcase_badge.png");
        // Panels alternate between x = 40 and 560 and climb by 400 units, and the corner radius
        // grows from 40 to 70, so each rounded button has a different arc. The panels' alpha of
        // 0.6 makes the meshes under them part of the result.
        for (int i = 0; i < 4; i++) {
            const float x = 40.0f + static_cast<float>(i % 2) * 520, y = 100.0f + static_cast<float>(i) * 400;
            Solid("Panel", {x, y}, {480, 300}, {0.1f, 0.1f, 0.1f, 0.6f});
            Image* button = Solid("Button", {x + 20, y + 20}, {440, 200}, {0.95f, 0.5f, 0.15f, 1});
            button->SetShape(ImageShape::RoundedRectangle);
            button->SetCornerRadius(40 + 10.0f * static_cast<float>(i));
            auto* caption =
                Element("Caption", {0, 0}, {440, 200}, &button->transform())->AddComponent<Text>();
            caption->SetText("Button " + std::to_string(i + 1));
            caption->SetFontSize(64);
            caption->SetColor({1, 1, 1, 1});
            Solid("Badge", {60.0f + static_cast<float>(i) * 240, 1700}, {180, 180}, {1, 1, 1, 1})
                ->SetSprite(sprite);
        }
        Solid("Bar", {-100, 1850}, {1300, 40}, {0.2f, 0.8f, 0.3f, 1}); // cut by both sides
    }

    // FNV-1a over the picture's colour bytes, row by row.
    uint64_t PictureHash() const {
        // Alpha is masked off and the three colour bytes go in from the lowest up. Each step needs
        // the result of the one before, so the order of rows and bytes is part of the value. Rows
        // are found by pitch, which keeps padding out of it.
        const SDL_Surface* s = drawer->surface();
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < s->h; y++) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; x++) {
                const Uint32 p = row[x] & 0xffffffu;
                for (int k = 0; k < 3; k++)
                    h = (h ^ ((p >> (8 * k)) & 0xffu)) * 1099511628211ull;
            }
        }
        return h;
    }
};

TEST_F(DrawerReferenceTest, TheBusySceneDrawsTheReferencePictureFrameAfterFrame) {
    // Tied to the exact scene built in the constructor: a change to a position, colour, text or
    // asset there gives another value, and so does a changed rule for rounding or for pixels on an
    // edge.
    constexpr uint64_t kReference = 12155064906536027268ull;
    for (int helpers : {0, 1, 3}) {
        SCOPED_TRACE(helpers);
        // The number of helpers may only change how the work is divided. A band border that filled
        // a row twice or left one out would change the hash.
        drawer->SetBandThreads(helpers);
        EXPECT_EQ(drawer->bandThreads(), helpers);
        Draw();
        EXPECT_EQ(PictureHash(), kReference) << "the same picture with any number of band threads";
    }
    drawer->SetBandThreads(BandWorkers::DefaultHelpers());
    Draw();
    const uint64_t first = PictureHash();
    // The picture is saved only when it differs, so that it can be looked at, since the hash does
    // not say where the change is.
    if (first != kReference) drawer->SavePNG(testing::TempDir() + "drawer_reference_actual.png");
    EXPECT_EQ(first, kReference) << "picture written to " << testing::TempDir()
                                 << "drawer_reference_actual.png";
    EXPECT_GT(drawer->stats().triangles, 1000);
    Draw();
    EXPECT_EQ(PictureHash(), first) << "a steady frame draws the same picture again";
}

// ---------------------------------------------------------------- kept pictures

// One change at a time to a scene of every kind of thing the drawer draws: each must be drawn (not
// kept) and match a drawer that draws every frame in full; a frame with no change keeps the picture.
TEST_F(DrawerCanvasTest, EachKindOfChangeIsDrawnAndAFrameWithoutOneKeepsThePicture) {
    Drawer full(480, 480);
    // This drawer sees the same scene but draws every frame in full, which makes it the measure
    // for the one that may keep its picture.
    full.SetKeepUnchanged(false);
    Renderer* box = Shape("Box", MeshShape::Box, {0, 0, 0}, kRed);
    SceneObject* burstObj = Make("Burst");
    auto* burst = burstObj->AddComponent<ParticleSystem>();
    burst->startColor = kGreen;
    burst->startSize = 0.3f;
    burst->startSpeed = 0.5f;
    burst->burstCount = 4;
    // Long enough for the particles to live through all the cases, so that stepping a frame moves
    // them. Neither drawer is attached, so running frames does not draw.
    burst->startLifetime = 100.0f;
    Image* panel = Solid("Panel", {100, 100}, {300, 200}, {1, 1, 0, 1});
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    auto* text = Element("Label", {0, 1400}, {1080, 300})->AddComponent<Text>();
    text->SetText("12");
    text->SetFontSize(120);
    Frames(3);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The changes add up and are not undone, so their order matters: the box is hidden after its
    // mesh and material have been changed, and the label after its text, size and alignment.
    // Earlier hiding would leave the later changes with nothing to show.
    const Case cases[] = {
        {"a renderer moved",
         [&] {
             box->transform().SetPosition({0.5f, 0, 0});
         }},
        {"a renderer turned",
         [&] {
             box->transform().SetEulerAngles({10, 20, 0});
         }},
        {"a renderer scaled",
         [&] {
             box->transform().SetLocalScale({1.2f, 1, 1});
         }},
        {"a mesh changed", [&] { box->SetMesh(MeshShape::Sphere); }},
        {"a material coloured", [&] { box->sharedMaterial()->SetColor(kGreen); }},
        {"a material dissolved", [&] { box->sharedMaterial()->SetFloat("_DissolveValue", 0.5f); }},
        {"a renderer hidden", [&] { box->SetEnabled(false); }},
        {"the particles stepped", [&] { Frames(1); }},
        {"the camera moved",
         [&] {
             camera->transform().SetPosition({0.3f, 0, -10});
         }},
        {"the camera zoomed", [&] { camera->SetOrthographicSize(4); }},
        {"the background", [&] { camera->SetBackgroundColor(kGreen); }},
        {"an image coloured",
         [&] {
             panel->SetColor({1, 0, 1, 1});
         }},
        {"an element moved",
         [&] {
             panel->rectTransform()->SetAnchoredPosition({120, 100});
         }},
        {"a group faded", [&] { group->SetAlpha(0.5f); }},
        {"a rounded corner",
         [&] {
             panel->SetShape(ImageShape::RoundedRectangle);
             panel->SetCornerRadius(40);
         }},
        {"a text rewritten", [&] { text->SetText("13"); }},
        {"a text resized", [&] { text->SetFontSize(100); }},
        {"a text aligned", [&] { text->SetAlignment(TextAnchor::UpperLeft); }},
        {"a graphic hidden", [&] { text->SetEnabled(false); }},
        {"the screen resized", [&] { Input::SetScreenSize(400, 480); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first draw brings the picture up to date, and the second must then find nothing new.
        // Without that check, a drawer that never keeps a picture would pass every case.
        Draw();
        Draw();
        ASSERT_TRUE(drawer->stats().kept) << "nothing changed";
        c.change();
        Draw();
        full.Draw();
        EXPECT_FALSE(drawer->stats().kept);
        const SDL_Surface *a = drawer->surface(), *b = full.surface();
        bool same = true;
        // Stops at the first row that differs. It compares the visible bytes of each row, alpha
        // included, and leaves out the padding.
        for (int y = 0; y < a->h && same; y++)
            same = std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                               static_cast<const uint8_t*>(b->pixels) + y * b->pitch,
                               static_cast<size_t>(a->w) * 4) == 0;
        EXPECT_TRUE(same);
    }
}

// Upright pictures are sampled straight from one converted copy at any size: the pixels are those of
// a copy first stretched by SDL's scaled blit, then tinted and laid over the picture by its alpha.
TEST_F(DrawerCanvasTest, ScaledPicturesMatchACopyStretchedBySdlAtEverySize) {
    const std::string path = testing::TempDir() + "drawer_scaled_sprite_test.png";
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 13, 7, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(picture, nullptr);
    uint32_t seed = 12345;
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++) {
            seed = seed * 1664525u + 1013904223u;
            // Splits the pixels into about a third clear, a third solid and a third with an alpha
            // of their own, so that each path of the blending is met even in a picture of 13 by 7.
            const uint8_t alpha = (seed >> 8) % 3 == 0 ? 0 : (seed >> 8) % 3 == 1 ? 255 : seed >> 24;
            reinterpret_cast<Uint32*>(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch)[x] =
                SDL_MapRGBA(picture->format, seed >> 16, seed >> 20, seed >> 12, alpha);
        }
    ASSERT_EQ(IMG_SavePNG(picture, path.c_str()), 0);
    SDL_FreeSurface(picture);
    const auto sprite = Sprite::Load(path);
    SDL_Surface* source = SDL_ConvertSurfaceFormat(sprite->surface(), SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(source, nullptr);
    // With blending off, the scaled blit copies alpha along with the colour. With it on, the
    // pixels would be mixed into the empty target and the alpha needed later would be lost.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);

    Draw();
    // A copy of the picture before the image exists. It has to be a copy, because the drawer's
    // surface is drawn over in each case.
    SDL_Surface* background = SDL_ConvertSurfaceFormat(drawer->surface(), SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(background, nullptr);
    auto* image = Solid("Picture", {0, 0}, {4, 4}, {1, 1, 1, 1});
    image->SetSprite(sprite);
    struct Case {
        int x, y, w, h; // in picture pixels: canvas units are four of them, from x = 105
        Color color;
    };
    // Covers a single pixel, the picture's own size, shrinking, exact doubling and uneven
    // stretching, with and without tint and fade. The sixth row reaches past the left edge (-150)
    // and the last past the top (400 + 113 is more than 480).
    const Case cases[] = {
        {0, 0, 1, 1, {1, 1, 1, 1}},
        {10, 20, 13, 7, {1, 1, 1, 1}},
        {10, 20, 5, 3, {1, 1, 1, 1}},
        {30, 40, 26, 14, {1, 1, 1, 1}},
        {30, 40, 40, 100, {0.2f, 1, 0.6f, 1}},
        {20, 200, 100, 37, {1, 1, 1, 0.5f}},
        {-150, 100, 200, 61, {0.5f, 0.8f, 1, 0.7f}},
        {200, 400, 77, 113, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Anchored on the column's middle, as `Element` places a top-level element.
        image->rectTransform()->SetAnchoredPosition(
            {static_cast<float>(c.x * 4) - 540, static_cast<float>(c.y * 4)});
        image->rectTransform()->SetSizeDelta({static_cast<float>(c.w * 4), static_cast<float>(c.h * 4)});
        image->SetColor(c.color);
        Draw();
        // The picture as SDL stretches it, tinted, over the background.
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(scaled, nullptr);
        ASSERT_EQ(SDL_BlitScaled(source, nullptr, scaled, nullptr), 0);
        // Rounds to the nearest byte, halves upward for these positive values: 0.5 becomes 128,
        // 0.6 becomes 153 and 0.2 becomes 51.
        const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
        const uint32_t tr = byte(c.color.r), tg = byte(c.color.g), tb = byte(c.color.b);
        const auto alpha = static_cast<uint8_t>(byte(c.color.a));
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(background, SDL_PIXELFORMAT_ARGB8888, 0);
        // Turns the lower-left place with y up into the upper-left pixel with y down. For the
        // second case it is column 105 + 10 = 115 and row 480 - 20 - 7 = 453.
        const int left = 105 + c.x, top = 480 - c.y - c.h;
        for (int y = 0; y < c.h; y++) {
            if (top + y < 0 || top + y >= 480) continue;
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(scaled->pixels) + y * scaled->pitch);
            for (int x = 0; x < c.w; x++) {
                const uint32_t p = row[x];
                // Multiplies each colour byte by the tint and divides by 255 with the fraction
                // dropped, and leaves alpha alone: 201 with a tint of 51 gives 40. The drawer must
                // round in the same way to match exactly.
                row[x] = (p & 0xFF000000u) | ((((p >> 16) & 0xFF) * tr / 255) << 16) |
                         ((((p >> 8) & 0xFF) * tg / 255) << 8) | ((p & 0xFF) * tb / 255);
            }
            // Cuts the row to the picture. At x = -150 the left edge is -45, so the first 45
            // pixels are skipped and 155 of the 200 are laid down.
            const int from = std::max(0, -left), to = std::min(c.w, 480 - left);
            if (to <= from) continue;
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(expected->pixels) +
                                                    (top + y) * expected->pitch) +
                        left + from;
            // The expected picture is built with the drawer's own row functions, so this test
            // leans on the separate one that holds them equal to SDL's blending. What it adds is
            // the sampling, tinting and clipping.
            if (alpha == 255)
                BlendSourceRow(out, row + from, to - from);
            else
                BlendSourceRowFaded(out, row + from, to - from, alpha);
        }
        int differing = 0;
        for (int y = 0; y < 480; y++)
            differing += std::memcmp(static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch,
                                     static_cast<const uint8_t*>(drawer->surface()->pixels) +
                                         y * drawer->surface()->pitch,
                                     480 * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows differ";
        SDL_FreeSurface(expected);
        SDL_FreeSurface(scaled);
    }
    SDL_FreeSurface(background);
    SDL_FreeSurface(source);
}

// Lines put together from glyphs rendered once are the lines SDL2_ttf renders whole, pixel for pixel
// (where anything shows: the colour under alpha 0 is never seen), at every size and colour, measured
// as SDL2_ttf measures them, and a
// text that changes every frame reuses the buffers of lines no longer drawn.
TEST(DrawerTextLines, LinesFromGlyphsEqualLinesRenderedWholeAndChangingTextReusesBuffers) {
    FontSet fonts(Drawer::FontPath());
    ASSERT_NE(fonts.Get(20), nullptr);
    TextLines lines;
    // Chosen for what can go wrong when glyphs are joined: kerned pairs, letters that reach past
    // their own box, characters of several bytes, bytes that are not valid UTF-8, and a line with
    // no ink at all.
    const char* texts[] = {"12,345",  "Level 07",         "Tap To Start", "AVAWAY To Wo",     "jjj fij",
                           "Taps: 0", "Not enough coins", "Café ½ € ñ",   "x\xff\xfey (bad)", "   "};
    const uint32_t colours[] = {0xFFFFFF, 0xFFC864, 0x123456};
    uint64_t frame = 1;
    for (const int size : {9, 12, 24, 36, 50, 84, 120})
        for (const char* text : texts)
            for (const uint32_t rgb : colours) {
                SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
                // The frame number rises with each call, so each line counts as drawn in a frame
                // of its own and earlier buffers may be taken over. The returned line is therefore
                // used before the next call.
                TextLines::Line* line = lines.Get(fonts, text, size, rgb, frame++);
                SDL_Surface* raw =
                    TTF_RenderUTF8_Blended(fonts.Get(size), text,
                                           {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                            static_cast<Uint8>(rgb), 255});
                ASSERT_NE(raw, nullptr);
                SDL_Surface* whole = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(raw);
                ASSERT_NE(line, nullptr);
                int measuredWidth = 0, measuredHeight = 0;
                ASSERT_EQ(TTF_SizeUTF8(fonts.Get(size), text, &measuredWidth, &measuredHeight), 0);
                EXPECT_EQ(fonts.Measure(text, size).x, static_cast<float>(measuredWidth))
                    << "measured as drawn";
                ASSERT_EQ(line->width, whole->w);
                ASSERT_EQ(line->height, whole->h);
                int differing = 0;
                for (int y = 0; y < whole->h; y++)
                    for (int x = 0; x < whole->w; x++) {
                        const uint32_t a = reinterpret_cast<const uint32_t*>(
                                           static_cast<const uint8_t*>(whole->pixels) + y * whole->pitch)[x],
                                       b = line->pixels[static_cast<size_t>(y * line->width + x)];
                        // Alpha must agree in every pixel, the colour only where alpha is above
                        // zero.
                        if ((a >> 24) != (b >> 24) || ((a >> 24) != 0 && a != b)) differing++;
                    }
                EXPECT_EQ(differing, 0);
                SDL_FreeSurface(whole);
            }
    // An empty text has no line at all, unlike the text of spaces above, which gives one with a
    // size.
    EXPECT_EQ(lines.Get(fonts, "", 20, 0xFFFFFF, frame), nullptr);

    // A count running for 200 frames keeps a handful of lines, not one a frame.
    TextLines counting;
    // The text differs on each pass, from 1000 up to 8363, and the frame number moves on by one. A
    // store that kept every text would end with 200 lines; this one must reuse the buffers of
    // those no longer drawn.
    for (int i = 0; i < 200; i++)
        ASSERT_NE(
            counting.Get(fonts, std::to_string(1000 + i * 37), 40, 0xFFFFFF, 1000 + static_cast<uint64_t>(i)),
            nullptr);
    EXPECT_LE(counting.size(), 3u);
}
