/*
 * Runs the showcase scene headlessly for a fixed number of frames, has the player save a
 * screenshot, and judges the result by its pixels. The live scene tells where to look: the camera
 * projects the sphere's position, and the widgets' corners give their rectangles. Picture then
 * reads the saved colours at those screen points. The run must finish before the screenshot is
 * loaded, and the player stays in scope because the checks still search its objects.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Player.h"
#include "PlayerOptions.h"
#include "ShowcaseScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A picture file's pixels, read back for checks (origin bottom-left, y up, as screen points).
class Picture {
public:
    // A file that can't be loaded leaves rgba_ null, which ok() reports. Converting to RGBA32
    // fixes four bytes per pixel, which the 32-bit read in At() depends on.
    explicit Picture(const std::string& path) {
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            rgba_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Picture() {
        if (rgba_) SDL_FreeSurface(rgba_);
    }
    bool ok() const { return rgba_ != nullptr; }
    // Needs ok() to be true, as do height() and At().
    int width() const { return rgba_->w; }
    int height() const { return rgba_->h; }
    // Flips y, since the surface stores its top row first: in a 960 high picture screen y 0 reads
    // row 959. Fractions are cut off and nothing is clamped, so the point must lie inside the
    // picture.
    SDL_Color At(Vector2 screen) const {
        const int x = static_cast<int>(screen.x), y = rgba_->h - 1 - static_cast<int>(screen.y);
        // Rows are stepped by pitch in bytes, as a surface row may be padded beyond its pixels.
        const auto* row = static_cast<const Uint8*>(rgba_->pixels) + y * rgba_->pitch;
        SDL_Color c;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], rgba_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }

private:
    SDL_Surface* rgba_ = nullptr;
};

// The screen rectangle of an overlay element: its corners are screen pixels.
struct ScreenRect {
    Vector2 min, max;
    // Takes opposite corners 0 and 2 as min and max; the object must have a RectTransform.
    explicit ScreenRect(const SceneObject& o) {
        Vector3 c[4];
        o.GetComponent<RectTransform>()->GetWorldCorners(c);
        min = c[0].xy();
        max = c[2].xy();
    }
    // Maps fractions to a point: with x from 100 to 300, u 0.1 gives 120.
    Vector2 At(float u, float v) const { return {min.x + (max.x - min.x) * u, min.y + (max.y - min.y) * v}; }
};

// Finds only objects with a RectTransform, and gives null when none has the name.
SceneObject* Named(const char* name) {
    for (auto* r : FindObjectsOfType<RectTransform>())
        if (r->gameObject().name() == name) return &r->gameObject();
    return nullptr;
}

} // namespace

TEST(ShowcaseScene, AHeadlessRunScreenshotsItsWorldShapesAndWidgets) {
    CaptureLog log;
    const fs::path dir = fs::temp_directory_path() / ("kelo-showcase-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    player::PlayerOptions o;
    o.headless = true;
    o.frames = 60;
    o.dataDir = dir.string();
    o.screenshot = (dir / "shot.png").string();
    player::Player p(o, [](Runtime& rt) {
        scenes::RegisterShowcaseScene(rt);
        rt.RegisterScene(0, "Showcase", scenes::BuildShowcaseScene);
    });
    ASSERT_EQ(p.Run(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the badge picture and the font are found";

    const Picture shot(o.screenshot);
    ASSERT_TRUE(shot.ok());
    // The size is pinned because screen points are used as pixel positions without scaling.
    ASSERT_EQ(shot.width(), 540);
    ASSERT_EQ(shot.height(), 960);

    // The sphere, yellow, where the camera sees it.
    Renderer* sphere = nullptr;
    for (auto* r : FindObjectsOfType<Renderer>())
        if (r->shape() == MeshShape::Sphere) sphere = r;
    ASSERT_NE(sphere, nullptr);
    const Vector3 s = Camera::main()->WorldToScreenPoint(sphere->transform().position());
    const SDL_Color yellow = shot.At(s.xy());
    // Bounds rather than exact values leave room for shading.
    EXPECT_GT(yellow.r, 150);
    EXPECT_GT(yellow.g, 110);
    EXPECT_LT(yellow.b, 60);

    // The orange button beside its caption, and white title text.
    const SDL_Color button = shot.At(ScreenRect(*Named("Button")).At(0.1f, 0.5f));
    EXPECT_GT(button.r, 200);
    EXPECT_LT(button.b, 80);
    const ScreenRect title(*Named("Title"));
    // Glyphs cover only part of the rectangle, so white pixels are counted instead of sampling one
    // point.
    int white = 0;
    for (float y = title.min.y; y < title.max.y; y += 1)
        for (float x = title.min.x; x < title.max.x; x += 1) {
            const SDL_Color c = shot.At({x, y});
            if (c.r > 230 && c.g > 230 && c.b > 230) white++;
        }
    EXPECT_GT(white, 200);
    // The badge's green leaf.
    const ScreenRect badge(*Named("Badge"));
    int green = 0;
    for (float y = badge.min.y; y < badge.max.y; y += 1)
        for (float x = badge.min.x; x < badge.max.x; x += 1) {
            const SDL_Color c = shot.At({x, y});
            if (c.g > 150 && c.r < 90 && c.b < 110) green++;
        }
    EXPECT_GT(green, 300);
    fs::remove_all(dir);
}
