#include "engine/render/Drawer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/BandWorkers.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawText.h"
#include "engine/render/InstancedBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Particles.h"
#include "engine/render/Raster.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"

namespace engine {
namespace {

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The dissolve value fades the whole mesh: its alpha is multiplied by 1 - value (clamped to 0..1),
// so 0 shows the surface as it is and 1 draws nothing. A fade reads the same on every shape whatever
// its triangle count, where an eroding pattern would break a 12-triangle box into a few big holes.
constexpr const char* kDissolveValue = "_DissolveValue";

// One light, fixed in the world: from above, a little from the left and from the side of a camera
// that looks along +z. Faces get the ambient part plus the diffuse part by how squarely they face it.
constexpr Vector3 kTowardsLight{-0.35f, 0.75f, -0.55f};
constexpr float kAmbient = 0.45f;
constexpr float kDiffuse = 0.55f;

// Immediate-mode labels that ask for no size, in screen pixels.
constexpr int kDefaultLabelSize = 24;
// A picture no frame has drawn for this many frames is let go.
constexpr uint64_t kSpriteKeepFrames = 120;
// Scaled copies are sampled into rows of this many pixels before they are laid over the picture.
constexpr int kSampleRun = 256;
// Rows of the picture drawn together by the world pass: 64 rows of 1080 pixels (276 KB) stay in the
// cache while every triangle crossing them is filled.
constexpr int kBandRows = 64;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// 0xRRGGBB, the form the drawer's own fills and blends take a colour in.
uint32_t PackRgb(Uint8 r, Uint8 g, Uint8 b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

SDL_Color ToSdl(Color c, float alpha) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(alpha)};
}

// A rotation and scale as three columns.
struct Mat3 {
    Vector3 c0, c1, c2;
    Vector3 operator*(Vector3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
};

Mat3 RotationMatrix(Quaternion q) {
    return {q * Vector3(1, 0, 0), q * Vector3(0, 1, 0), q * Vector3(0, 0, 1)};
}

// The reciprocal that keeps a zero scale finite: a flattened shape's normals then point along the
// flattened axis, as its surviving faces do.
float SafeInverse(float s) {
    constexpr float tiny = 1e-6f;
    if (std::fabs(s) < tiny) return s < 0 ? -1.0f / tiny : 1.0f / tiny;
    return 1.0f / s;
}

// Orders floats as unsigned integers (negative ones included).
uint32_t SortableBits(float f) {
    const uint32_t b = std::bit_cast<uint32_t>(f);
    return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

// Screen pixels (origin bottom-left, y up, at the input's screen size) to picture pixels (origin
// top-left, y down).
struct ScreenMap {
    float kx = 1, ky = 1, height = 1;
    SDL_FPoint operator()(Vector2 s) const { return {s.x * kx, height - s.y * ky}; }
};

// A rectangle on the picture: its top-left corner and unit vectors along its top and left edges.
struct Frame {
    SDL_FPoint topLeft{};
    Vector2 ux{1, 0}, uy{0, 1};
    float width = 0, height = 0;

    static Frame FromCorners(SDL_FPoint bl, SDL_FPoint tl, SDL_FPoint tr) {
        Frame f;
        f.topLeft = tl;
        const Vector2 across{tr.x - tl.x, tr.y - tl.y}, down{bl.x - tl.x, bl.y - tl.y};
        f.width = across.magnitude();
        f.height = down.magnitude();
        if (f.width > 1e-4f) f.ux = across / f.width;
        if (f.height > 1e-4f) f.uy = down / f.height;
        return f;
    }
    // Upright, unmirrored: drawn with plain rectangles and copies.
    bool upright() const {
        return std::fabs(ux.y) < 1e-3f && std::fabs(uy.x) < 1e-3f && ux.x > 0 && uy.y > 0;
    }
    // Edges along the picture's axes, in any orientation: fills can use rectangles.
    bool axisAligned() const {
        return (std::fabs(ux.y) < 1e-3f && std::fabs(uy.x) < 1e-3f) ||
               (std::fabs(ux.x) < 1e-3f && std::fabs(uy.y) < 1e-3f);
    }
    SDL_FPoint At(float u, float v) const {
        return {topLeft.x + ux.x * u + uy.x * v, topLeft.y + ux.y * u + uy.y * v};
    }
    SDL_FRect Bounds() const {
        const SDL_FPoint p[4] = {At(0, 0), At(width, 0), At(width, height), At(0, height)};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const SDL_FPoint& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    float angleDegrees() const { return std::atan2(ux.y, ux.x) * kRad2Deg; }
    bool mirrored() const { return ux.x * uy.y - ux.y * uy.x < 0; }
};

} // namespace

// ---------------------------------------------------------------- the draw-phase hook

// Per-runtime: ticks the attached drawer in the draw phase. Either side going unhooks the other.
struct DrawHook final : FrameSystem {
    DrawHook() = default;
    DrawHook(const DrawHook&) = delete;
    DrawHook& operator=(const DrawHook&) = delete;
    ~DrawHook() override;
    void Tick(Phase) override;

    Runtime* runtime = nullptr;
    Drawer::Impl* drawer = nullptr;
};

// ---------------------------------------------------------------- the drawer's state

struct Drawer::Impl {
    // A picture the drawer draws: its pixels once converted to 0xAARRGGBB, which upright copies of any
    // size and tint sample straight into the picture, and a texture of it for turned copies (tinted by
    // texture mods), made when one is first needed.
    struct SpritePicture {
        std::weak_ptr<Sprite> sprite; // keeps the sprite's address from being reused while listed
        const Sprite* key;
        SDL_Surface* pixels;  // the converted picture
        SDL_Texture* texture; // null until a turned copy needs it
        uint64_t lastUse;
        bool noTexture; // the texture could not be made (logged once): turned copies show the shape
    };
    // One step of the picture that the drawer does itself, queued so that a run of them is done band
    // by band on the band threads (and the world's bands with them).
    struct PictureOp {
        enum Kind : uint8_t { kFill, kBlend, kFillTriangle, kBlendTriangle, kCopy, kScaledCopy } kind;
        uint8_t alpha;             // blends and copies
        uint32_t color;            // fills: the pixel; blends: 0xRRGGBB; scaled copies: the tint, 0xRRGGBB
        int top, bottom;           // the rows it touches, within the picture
        SDL_Rect rect;             // fills, blends and copies: within the picture
        SDL_Point from;            // copies: the source pixel at the rectangle's corner; scaled copies: the
                                   // rectangle's corner within the whole scaled picture
        SDL_Point scaled;          // scaled copies: the whole scaled picture's size
        RasterTriangle tri;        // triangles
        const SDL_Surface* source; // scaled copies
        const uint32_t* pixels;    // copies: the source's pixels, `pitch` of them a row
        int pitch;
    };
    // The main camera's view for one frame: camera space is x right, y up, z along the view.
    struct View {
        Vector3 position;
        Quaternion inverseRotation;
        Vector3 towardsLight; // in camera space
        float cx, cy, px, py; // picture centre and picture pixels per world unit
        float nearClip, farClip;
        SDL_FPoint Project(Vector3 cam) const { return {cx + cam.x * px, cy - cam.y * py}; }
    };

    Drawer* owner = nullptr;
    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    int width = 1, height = 1;
    bool failed = false;
    bool windowWarned = false;

    std::shared_ptr<FontSet> fonts;
    TextLines lines;
    std::vector<SpritePicture> sprites;
    uint64_t frame = 0;
    DrawHook* hook = nullptr;
    DrawStats stats;

    // Reused frame after frame, so a steady frame allocates nothing.
    struct Painted {
        RasterTriangle tri;
        uint32_t rgb; // 0xRRGGBB
        uint8_t alpha;
    };
    // The world's visible renderers this frame, in creation order, ready to turn into triangles.
    struct WorldShape {
        Mat3 m, nm; // corners and normals to camera space
        Vector3 centre;
        Color color;
        Uint8 alpha;
        MeshShape shape;
    };
    std::vector<WorldShape> shapes;
    // Shapes are turned into triangles in chunks, on the band threads too: each chunk keeps its own.
    struct alignas(64) Chunk { // a cache line of its own: chunks are filled on different threads
        std::vector<Painted> painted;
        // Per band of the picture, the triangles crossing it: depth << 32 | chunk << kChunkShift | index.
        std::vector<std::vector<uint64_t>> bands;
        std::vector<SDL_FPoint> outline;
        int triangles = 0, renderers = 0;
    };
    static constexpr int kChunks = 8, kChunkShift = 28;
    Chunk chunks[kChunks];
    std::vector<std::vector<uint64_t>> bandKeys; // per band: every chunk's, sorted far to near
    uint32_t background = 0;                     // this frame's clear colour, 0xRRGGBB
    std::unique_ptr<BandWorkers> workers = std::make_unique<BandWorkers>(BandWorkers::DefaultHelpers());
    std::vector<PictureOp> ops;
    bool clearPending = false, worldPending = false;
    std::vector<ParticleView> particles;
    // This frame's particle squares, in drawing order.
    struct ParticleSquare {
        SDL_Rect rect;
        SDL_Color color;
    };
    std::vector<ParticleSquare> squares;
    // The draw list written down as words: a frame whose list equals the last drawn one keeps the
    // picture. Compared whole, not hashed, so two different frames never pass for one.
    std::vector<uint32_t> record, lastRecord;
    bool keepUnchanged = true;
    bool pictureValid = false; // the target holds the picture of lastRecord
    bool presentPending = true;
    const SDL_Surface* presentedTo = nullptr; // the window surface last presented to
    std::vector<SDL_Rect> rects;
    std::vector<UiDrawItem> ui;
    std::vector<SDL_FPoint> outline;

    ~Impl() {
        if (hook) hook->drawer = nullptr;
        FreeTarget();
    }

    static void FreeSprite(SpritePicture& s) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        SDL_FreeSurface(s.pixels);
    }
    bool MakeTarget(int w, int h);
    void FreeTarget();
    void InstallMeasure();
    bool FollowWindow();

    ScreenMap screenMap() const {
        const float sw = static_cast<float>(std::max(Input::screenWidth(), 1));
        const float sh = static_cast<float>(std::max(Input::screenHeight(), 1));
        return {static_cast<float>(width) / sw, static_cast<float>(height) / sh, static_cast<float>(height)};
    }

    // The picture's rows, written straight: the drawer's own surface is never run-length encoded, so it
    // needs no lock.
    PixelRows pixelRows() const { return {target->pixels, target->pitch, target->w, target->h}; }
    uint32_t* RowAt(int y) const {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                           static_cast<ptrdiff_t>(y) * target->pitch);
    }

    void DrawFrame();
    bool MakeView(const Camera& cam, View& view) const;
    void CollectShapes(const View& view);
    void CollectParticles(const View& view);
    void WriteRecord(bool hasView, const View& view);
    void DrawWorld();
    void MakeTriangles(const View& view, int chunk);
    void DrawParticles();
    void DrawCanvases();
    void DrawLabels();

    void FillRects(const SDL_Rect* r, int count, SDL_Color c);
    void Copy(const uint32_t* pixels, int w, int h, int x, int y, uint8_t alpha);
    void FlushPicture();
    void RunOp(const PictureOp& op, int from, int to) const;
    void FillFrame(const Frame& f, SDL_Color c);
    void FillRounded(const Frame& f, float radius, SDL_Color c);
    void FillPolygon(SDL_Color c);
    void DrawSprite(const Frame& f, const std::shared_ptr<Sprite>& sprite, SDL_Color c);
    void DrawText(const Frame& f, std::string_view text, int pixelSize, TextAnchor anchor, SDL_Color c);
    SpritePicture* PictureOf(const std::shared_ptr<Sprite>& sprite);
    void ScaledCopy(const SDL_Surface* source, const SDL_Rect& to, uint32_t rgb, uint8_t alpha);
    void Trim();
};

DrawHook::~DrawHook() {
    if (drawer) drawer->hook = nullptr;
    if (runtime) runtime->RemoveSystem(this);
}

void DrawHook::Tick(Phase) {
    if (drawer) drawer->owner->Draw();
}

// ---------------------------------------------------------------- set-up

bool Drawer::Impl::MakeTarget(int w, int h) {
    FreeTarget();
    width = std::max(w, 1);
    height = std::max(h, 1);
    target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (target) renderer = SDL_CreateSoftwareRenderer(target);
    if (!target || !renderer) {
        Log::Error(std::string("Drawer: cannot make a ") + std::to_string(width) + "x" +
                   std::to_string(height) + " picture: " + SDL_GetError());
        FreeTarget();
        failed = true;
        return false;
    }
    failed = false;
    return true;
}

void Drawer::Impl::FreeTarget() {
    pictureValid = false;
    presentPending = true;
    // Textures belong to the renderer: they go first.
    lines.Clear();
    for (SpritePicture& s : sprites)
        FreeSprite(s);
    sprites.clear();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    renderer = nullptr;
    target = nullptr;
}

void Drawer::Impl::InstallMeasure() {
    if (!Runtime::CurrentOrNull() || !fonts->usable()) return;
    // The hook owns the fonts, so layouts can measure text after the drawer is gone.
    Text::SetMeasureHook(
        [f = fonts](std::string_view text, int fontSize) { return f->Measure(text, fontSize); });
}

// Window mode: the picture takes the window surface's size (a resize makes a new picture, which
// drops the cached textures once).
bool Drawer::Impl::FollowWindow() {
    int w = 0, h = 0;
    if (SDL_Surface* ws = SDL_GetWindowSurface(window)) {
        w = ws->w;
        h = ws->h;
    } else {
        SDL_GetWindowSize(window, &w, &h);
    }
    if (w < 1 || h < 1) return target != nullptr; // minimised: keep the last picture
    if (target && w == width && h == height) return true;
    return MakeTarget(w, h);
}

namespace {
bool DrawEveryFrameAsked() {
    const char* v = std::getenv("KELO_DRAW_EVERY_FRAME");
    return v && v[0] != '\0' && std::strcmp(v, "0") != 0;
}
} // namespace

Drawer::Drawer(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->keepUnchanged = !DrawEveryFrameAsked();
    impl_->fonts = std::make_shared<FontSet>(FontPath());
    impl_->MakeTarget(width, height);
    impl_->InstallMeasure();
}

Drawer::Drawer(SDL_Window* window) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->keepUnchanged = !DrawEveryFrameAsked();
    impl_->window = window;
    impl_->fonts = std::make_shared<FontSet>(FontPath());
    if (!window) {
        Log::Error("Drawer: no window to draw in");
        impl_->failed = true;
    } else {
        impl_->FollowWindow();
    }
    impl_->InstallMeasure();
}

Drawer::~Drawer() = default;

bool Drawer::ok() const {
    return !impl_->failed && impl_->renderer;
}

std::string Drawer::FontPath() {
    std::string shipped = AssetPath("fonts/DejaVuSans.ttf");
    std::error_code ec;
    return std::filesystem::exists(shipped, ec) ? shipped : std::string(kSystemFont);
}

void Drawer::Attach(Runtime& runtime) {
    Detach();
    DrawHook& hook = runtime.State<DrawHook>();
    if (hook.drawer) hook.drawer->hook = nullptr; // one drawer per runtime: the newer one wins
    hook.drawer = impl_.get();
    if (!hook.runtime) {
        hook.runtime = &runtime;
        runtime.AddSystem(Phase::Draw, &hook);
    }
    impl_->hook = &hook;
    if (Runtime::CurrentOrNull() == &runtime) impl_->InstallMeasure();
}

void Drawer::Detach() {
    if (impl_->hook) impl_->hook->drawer = nullptr;
    impl_->hook = nullptr;
}

int Drawer::width() const {
    return impl_->width;
}
int Drawer::height() const {
    return impl_->height;
}

void Drawer::Resize(int width, int height) {
    if (impl_->window) return;
    if (impl_->target && std::max(width, 1) == impl_->width && std::max(height, 1) == impl_->height) return;
    impl_->MakeTarget(width, height);
}

SDL_Surface* Drawer::surface() const {
    return impl_->target;
}

void Drawer::SetBandThreads(int helpers) {
    helpers = std::max(helpers, 0);
    if (helpers != impl_->workers->helpers()) impl_->workers = std::make_unique<BandWorkers>(helpers);
}

int Drawer::bandThreads() const {
    return impl_->workers->helpers();
}

const DrawStats& Drawer::stats() const {
    return impl_->stats;
}

Color Drawer::ReadPixel(int x, int y) const {
    const SDL_Surface* s = impl_->target;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool Drawer::SavePNG(const std::string& path) const {
    if (!impl_->target) {
        Log::Error("Drawer: there is no picture to write to " + path);
        return false;
    }
    if (IMG_SavePNG(impl_->target, path.c_str()) != 0) {
        Log::Error("Drawer: cannot write the picture " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

void Drawer::SetKeepUnchanged(bool on) {
    impl_->keepUnchanged = on;
}

bool Drawer::keepsUnchanged() const {
    return impl_->keepUnchanged;
}

void Drawer::PresentAgain() {
    impl_->presentPending = true;
}

void Drawer::Present() {
    Impl& d = *impl_;
    if (!d.window || !d.target) return;
    SDL_Surface* ws = SDL_GetWindowSurface(d.window);
    if (!ws) {
        if (!d.windowWarned) Log::Warning(std::string("Drawer: the window shows nothing: ") + SDL_GetError());
        d.windowWarned = true;
        return;
    }
    // The window already shows this picture: a new window surface (after a resize) needs it again.
    if (!d.presentPending && ws == d.presentedTo) return;
    d.presentPending = false;
    d.presentedTo = ws;
    SDL_SetSurfaceBlendMode(d.target, SDL_BLENDMODE_NONE);
    if (ws->w == d.target->w && ws->h == d.target->h)
        SDL_BlitSurface(d.target, nullptr, ws, nullptr);
    else
        SDL_BlitScaled(d.target, nullptr, ws, nullptr); // the window changed since the frame was drawn
    SDL_UpdateWindowSurface(d.window);
}

void Drawer::Draw() {
    Impl& d = *impl_;
    if (d.window && !d.FollowWindow()) return;
    if (!d.renderer) return;
    d.DrawFrame();
}

// ---------------------------------------------------------------- one frame

void Drawer::Impl::DrawFrame() {
    const Camera* cam = Camera::main();
    const Color bg = cam ? cam->backgroundColor() : Color{0, 0, 0, 1};
    background = PackRgb(ToByte(bg.r), ToByte(bg.g), ToByte(bg.b));
    View view;
    const bool hasView = cam && MakeView(*cam, view);
    shapes.clear();
    squares.clear();
    if (hasView) {
        CollectShapes(view);
        CollectParticles(view);
    }
    CollectUiDrawList(ui);
    WriteRecord(hasView, view);
    if (keepUnchanged && pictureValid && record == lastRecord) {
        stats.kept = true;
        return;
    }
    record.swap(lastRecord);
    pictureValid = true;
    presentPending = true;

    frame++;
    stats = {};
    // The clear and the world wait in the queue with the canvases' own steps, so that the bands are
    // drawn through while in the cache.
    clearPending = true;
    if (hasView) {
        auto makeTriangles = [&](int chunk) { MakeTriangles(view, chunk); };
        workers->Run(kChunks, makeTriangles);
        DrawWorld();
        DrawParticles();
    }
    DrawCanvases();
    DrawLabels();
    FlushPicture();
    SDL_RenderFlush(renderer);
    Trim();
}

bool Drawer::Impl::MakeView(const Camera& cam, View& view) const {
    const float size = cam.viewHalfHeight();
    if (size == 0) return false; // no view at all
    const ScreenMap map = screenMap();
    const float screenHeight = static_cast<float>(std::max(Input::screenHeight(), 1));
    // As the camera maps the world to the screen: screen height over the view's height, per unit.
    const float perUnit = screenHeight / (2.0f * size);
    const Transform& t = cam.transform();
    view.position = t.position();
    view.inverseRotation = t.rotation().Inverse();
    view.towardsLight = view.inverseRotation * kTowardsLight.normalized();
    view.cx = static_cast<float>(width) * 0.5f;
    view.cy = static_cast<float>(height) * 0.5f;
    view.px = perUnit * map.kx;
    view.py = perUnit * map.ky;
    view.nearClip = cam.nearClipPlane();
    view.farClip = cam.farClipPlane();
    return true;
}

// Everything this frame draws from, as words, in drawing order; pointers stand for pictures, which
// never change once read.
void Drawer::Impl::WriteRecord(bool hasView, const View& view) {
    record.clear();
    const auto word = [&](uint32_t w) { record.push_back(w); };
    const auto real = [&](float f) { record.push_back(std::bit_cast<uint32_t>(f)); };
    const auto pointer = [&](const void* p) {
        const auto bits = reinterpret_cast<uintptr_t>(p);
        word(static_cast<uint32_t>(bits));
        word(static_cast<uint32_t>(static_cast<uint64_t>(bits) >> 32));
    };
    const auto vec = [&](Vector3 v) {
        real(v.x);
        real(v.y);
        real(v.z);
    };
    const auto color = [&](Color c) {
        real(c.r);
        real(c.g);
        real(c.b);
        real(c.a);
    };
    const auto text = [&](std::string_view t) {
        word(static_cast<uint32_t>(t.size()));
        for (size_t i = 0; i < t.size(); i += 4) {
            uint32_t w = 0;
            std::memcpy(&w, t.data() + i, std::min<size_t>(4, t.size() - i));
            word(w);
        }
    };
    word(static_cast<uint32_t>(width));
    word(static_cast<uint32_t>(height));
    word(static_cast<uint32_t>(Input::screenWidth()));
    word(static_cast<uint32_t>(Input::screenHeight()));
    word(background);
    word(hasView ? 1u : 0u);
    if (hasView) {
        vec(view.position);
        real(view.inverseRotation.x);
        real(view.inverseRotation.y);
        real(view.inverseRotation.z);
        real(view.inverseRotation.w);
        vec(view.towardsLight);
        for (const float f : {view.cx, view.cy, view.px, view.py, view.nearClip, view.farClip})
            real(f);
    }
    word(static_cast<uint32_t>(shapes.size()));
    for (const WorldShape& w : shapes) {
        for (const Mat3* m : {&w.m, &w.nm}) {
            vec(m->c0);
            vec(m->c1);
            vec(m->c2);
        }
        vec(w.centre);
        color(w.color);
        word(static_cast<uint32_t>(w.alpha) << 8 | static_cast<uint32_t>(w.shape));
    }
    word(static_cast<uint32_t>(squares.size()));
    for (const ParticleSquare& q : squares) {
        for (const int v : {q.rect.x, q.rect.y, q.rect.w, q.rect.h})
            word(static_cast<uint32_t>(v));
        word(PackRgb(q.color.r, q.color.g, q.color.b) | static_cast<uint32_t>(q.color.a) << 24);
    }
    word(static_cast<uint32_t>(ui.size()));
    for (const UiDrawItem& item : ui) {
        for (const Vector2& c : item.corners) {
            real(c.x);
            real(c.y);
        }
        color(item.graphic->color());
        real(item.groupAlpha);
        real(item.pixelsPerUnit);
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            word(1);
            const RectTransform* rt = image->rectTransform();
            word(rt && rt->rect().width > 0 && rt->rect().height > 0 ? 1u : 0u);
            const Sprite* sprite = image->sprite().get();
            pointer(sprite);
            pointer(sprite ? sprite->surface() : nullptr);
            text(sprite ? std::string_view(sprite->path()) : std::string_view());
            word(static_cast<uint32_t>(image->shape()));
            real(image->cornerRadius());
        } else if (const auto* t = dynamic_cast<const Text*>(item.graphic)) {
            word(2);
            word(static_cast<uint32_t>(t->fontSize()));
            word(static_cast<uint32_t>(t->alignment()));
            text(t->text());
        } else {
            word(0);
        }
    }
    const std::span<const GuiLabel> labels = GUI::labels();
    word(static_cast<uint32_t>(labels.size()));
    for (const GuiLabel& label : labels) {
        for (const float f : {label.rect.x, label.rect.y, label.rect.width, label.rect.height})
            real(f);
        word(static_cast<uint32_t>(label.style.fontSize));
        color(label.style.textColor);
        word(static_cast<uint32_t>(label.style.alignment));
        text(label.text);
    }
}

void Drawer::Impl::CollectShapes(const View& view) {
    // One shape with one material at one pose: a renderer, or one copy of an instanced batch.
    const auto addShape = [&](MeshShape shape, Vector3 size, const Material& material,
                              const WorldPose& pose) {
        const Color color = material.color();
        const float dissolve = std::clamp(material.GetFloat(kDissolveValue), 0.0f, 1.0f);
        const Uint8 alpha = ToByte(std::clamp(color.a, 0.0f, 1.0f) * (1.0f - dissolve));
        if (alpha == 0) return;

        const Vector3 s = Vector3::Scale(size, pose.scale);
        const Vector3 centre = view.inverseRotation * (pose.position - view.position);
        // Whole renderers off the picture or outside the clip range are skipped at once.
        const float radius = 0.5f * s.magnitude();
        if (centre.z + radius < view.nearClip || centre.z - radius > view.farClip) return;
        const SDL_FPoint c = view.Project(centre);
        const float rx = radius * std::fabs(view.px), ry = radius * std::fabs(view.py);
        if (c.x + rx < 0 || c.x - rx > static_cast<float>(width) || c.y + ry < 0 ||
            c.y - ry > static_cast<float>(height))
            return;

        const Mat3 rot = RotationMatrix(view.inverseRotation * pose.rotation);
        // Normals go through the inverse scale, so a stretched shape keeps its faces' true slopes.
        shapes.push_back({{rot.c0 * s.x, rot.c1 * s.y, rot.c2 * s.z},
                          {rot.c0 * SafeInverse(s.x), rot.c1 * SafeInverse(s.y), rot.c2 * SafeInverse(s.z)},
                          centre,
                          color,
                          alpha,
                          shape});
    };
    for (const Renderer* r : Renderer::All()) {
        if (!r->isVisible()) continue;
        const MaterialPtr& material = r->sharedMaterial();
        if (!material) continue; // nothing to colour it with
        addShape(r->shape(), r->size(), *material, r->worldPose());
    }
    ForEachInstancedDraw([&](const MeshId& mesh, const Material& material, std::span<const WorldPose> poses) {
        for (const WorldPose& pose : poses)
            addShape(mesh.shape, mesh.size, material, pose);
    });
}

void Drawer::Impl::DrawWorld() {
    // Painter's order, filled by our own filler (translucent ones blended), band by band down the
    // picture (FlushPicture sorts and draws them): each band is cleared and takes every triangle crossing
    // it while its rows stay in the cache, where one pass over the whole picture would miss it on nearly
    // every span.
    int triangles = 0;
    for (const Chunk& c : chunks) {
        triangles += c.triangles;
        stats.renderers += c.renderers;
    }
    worldPending = true;
    stats.triangles = triangles;
}

namespace {

// The part of a triangle within the filler's reach, as a convex outline (empty when none is), cut in
// double precision so the edges that reach the picture keep their slopes.
void CutToReach(const SDL_FPoint (&p)[3], std::vector<SDL_FPoint>& outline) {
    outline.clear();
    for (const SDL_FPoint& q : p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
    struct P {
        double x, y;
    };
    P poly[8], next[8];
    int n = 3;
    for (int i = 0; i < 3; i++)
        poly[i] = {p[i].x, p[i].y};
    constexpr double reach = kRasterReach;
    // Each side of the square in turn: x <= reach, -x <= reach, y <= reach, -y <= reach.
    for (int side = 0; side < 4 && n > 0; side++) {
        const auto value = [side](const P& q) {
            const double v = side < 2 ? q.x : q.y;
            return (side % 2 == 0 ? v : -v) - reach;
        };
        int m = 0;
        for (int i = 0; i < n; i++) {
            const P& a = poly[i];
            const P& c = poly[(i + 1) % n];
            const double va = value(a), vc = value(c);
            if (va <= 0) next[m++] = a;
            if ((va <= 0) != (vc <= 0)) {
                const double s = va / (va - vc);
                next[m++] = {a.x + (c.x - a.x) * s, a.y + (c.y - a.y) * s};
            }
        }
        n = m;
        std::copy(next, next + n, poly);
    }
    for (int i = 0; i < n; i++)
        outline.push_back({static_cast<float>(poly[i].x), static_cast<float>(poly[i].y)});
}

} // namespace

// One chunk of the frame's shapes as triangles prepared for the filler, each under its depth key. Runs
// on any band thread: it reads the shapes and the view and writes only its own chunk.
void Drawer::Impl::MakeTriangles(const View& view, int chunk) {
    Chunk& out = chunks[chunk];
    out.painted.clear();
    const size_t bandCount = static_cast<size_t>((height + kBandRows - 1) / kBandRows);
    if (out.bands.size() < bandCount) out.bands.resize(bandCount);
    for (std::vector<uint64_t>& keys : out.bands)
        keys.clear();
    out.triangles = 0;
    out.renderers = 0;
    const size_t first = shapes.size() * static_cast<size_t>(chunk) / kChunks;
    const size_t last = shapes.size() * static_cast<size_t>(chunk + 1) / kChunks;
    const uint64_t chunkBits = static_cast<uint64_t>(chunk) << kChunkShift;
    for (size_t i = first; i < last; i++) {
        const WorldShape& shape = shapes[i];
        const bool flat = IsFlatShape(shape.shape);
        const int before = out.triangles;
        for (const MeshTriangle& t : UnitMesh(shape.shape)) {
            Vector3 n = shape.nm * t.normal;
            if (n.z > 0) {
                if (!flat) continue; // faces away from the camera
                n = -n;              // a flat shape's back
            }
            const Vector3 a = shape.centre + shape.m * t.a, b = shape.centre + shape.m * t.b,
                          cc = shape.centre + shape.m * t.c;
            const float depth = (a.z + b.z + cc.z) * (1.0f / 3.0f);
            if (depth < view.nearClip || depth > view.farClip) continue;
            const SDL_FPoint p[3] = {view.Project(a), view.Project(b), view.Project(cc)};
            const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
            if (std::fabs(area) < 1e-4f) continue; // edge-on or collapsed: nothing to fill
            n = n.normalized();
            const float light = kAmbient + kDiffuse * std::max(0.0f, Vector3::Dot(n, view.towardsLight));
            const Color& color = shape.color;
            const uint32_t rgb =
                PackRgb(ToByte(color.r * light), ToByte(color.g * light), ToByte(color.b * light));
            // Far first; equal depths keep the renderers' order (chunks are in creation order).
            const uint64_t depthKey = static_cast<uint64_t>(~SortableBits(depth)) << 32 | chunkBits;
            out.triangles++;
            RasterTriangle prepared;
            const auto add = [&] {
                const uint64_t key = depthKey | out.painted.size();
                for (int band = prepared.top / kBandRows; band <= (prepared.bottom - 1) / kBandRows; band++)
                    out.bands[static_cast<size_t>(band)].push_back(key);
                out.painted.push_back({prepared, rgb, shape.alpha});
            };
            if (RasterFits(p)) {
                if (PrepareTriangle(p, height, prepared)) add();
                continue;
            }
            // Corners too far out for the filler: the part near the picture, as a fan it takes.
            CutToReach(p, out.outline);
            for (size_t k = 1; k + 1 < out.outline.size(); k++) {
                const SDL_FPoint part[3] = {out.outline[0], out.outline[k], out.outline[k + 1]};
                if (PrepareTriangle(part, height, prepared)) add();
            }
        }
        if (out.triangles > before) out.renderers++;
    }
}

// Particles are drawn over every mesh (there is no depth buffer to hide them behind one): small
// squares of their world size, in the systems' order.
void Drawer::Impl::CollectParticles(const View& view) {
    for (const ParticleSystem* ps : ParticleSystem::All()) {
        if (!ps->isVisible()) continue;
        const int n = ps->particleCount();
        if (n <= 0) continue;
        if (particles.size() < static_cast<size_t>(n)) particles.resize(static_cast<size_t>(n));
        const size_t count =
            ps->GetParticles(std::span<ParticleView>(particles.data(), static_cast<size_t>(n)));
        for (size_t i = 0; i < count; i++) {
            const ParticleView& p = particles[i];
            const SDL_Color col = ToSdl(p.color, p.color.a);
            if (col.a == 0) continue;
            const Vector3 local = view.inverseRotation * (p.position - view.position);
            if (local.z < view.nearClip || local.z > view.farClip) continue;
            const SDL_FPoint c = view.Project(local);
            const int w = std::max(1, static_cast<int>(std::lround(std::fabs(p.size * view.px))));
            const int h = std::max(1, static_cast<int>(std::lround(std::fabs(p.size * view.py))));
            squares.push_back({{static_cast<int>(std::lround(c.x - static_cast<float>(w) * 0.5f)),
                                static_cast<int>(std::lround(c.y - static_cast<float>(h) * 0.5f)), w, h},
                               col});
        }
    }
}

void Drawer::Impl::DrawParticles() {
    for (const ParticleSquare& s : squares)
        FillRects(&s.rect, 1, s.color);
    stats.particles = static_cast<int>(squares.size());
}

// ---------------------------------------------------------------- the canvases

void Drawer::Impl::DrawCanvases() {
    const ScreenMap map = screenMap();
    for (const UiDrawItem& item : ui) {
        const Color color = item.graphic->color();
        const SDL_Color col = ToSdl(color, std::clamp(color.a, 0.0f, 1.0f) * item.groupAlpha);
        if (col.a == 0) continue;
        const Frame f = Frame::FromCorners(map(item.corners[0]), map(item.corners[1]), map(item.corners[2]));
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            const RectTransform* rt = image->rectTransform();
            if (!rt || rt->rect().width <= 0 || rt->rect().height <= 0) continue;
            const std::shared_ptr<Sprite>& sprite = image->sprite();
            // A picture that cannot be read shows as the plain shape in the image's colour.
            if (sprite && sprite->surface())
                DrawSprite(f, sprite, col);
            else if (image->shape() == ImageShape::RoundedRectangle)
                FillRounded(f, image->cornerRadius() * item.pixelsPerUnit * map.ky, col);
            else
                FillFrame(f, col);
            stats.graphics++;
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            if (text->text().empty()) continue;
            const int size = static_cast<int>(
                std::lround(static_cast<float>(text->fontSize()) * item.pixelsPerUnit * map.ky));
            if (size < 1) continue;
            DrawText(f, text->text(), size, text->alignment(), col);
            stats.graphics++;
        }
    }
}

void Drawer::Impl::DrawLabels() {
    const ScreenMap map = screenMap();
    for (const GuiLabel& label : GUI::labels()) {
        if (label.text.empty()) continue;
        const SDL_Color col = ToSdl(label.style.textColor, label.style.textColor.a);
        if (col.a == 0) continue;
        Frame f;
        f.topLeft = {label.rect.x * map.kx, label.rect.y * map.ky};
        f.width = label.rect.width * map.kx;
        f.height = label.rect.height * map.ky;
        const int pixels = label.style.fontSize > 0 ? label.style.fontSize : kDefaultLabelSize;
        const int size = static_cast<int>(std::lround(static_cast<float>(pixels) * map.ky));
        if (size < 1) continue;
        DrawText(f, label.text, size, label.style.alignment, col);
        stats.labels++;
    }
}

// Upright rectangles are filled (or blended) by the drawer itself: the software renderer's blended fill
// costs several nanoseconds a pixel (a dimmed full-screen backdrop would take most of a frame), and its
// opaque one copies long lists on the heap and writes with streaming stores that push the picture out
// of the cache.
void Drawer::Impl::FillRects(const SDL_Rect* r, int count, SDL_Color c) {
    if (count <= 0 || c.a == 0) return;
    const uint32_t rgb = PackRgb(c.r, c.g, c.b);
    for (int i = 0; i < count; i++) {
        const int x0 = std::max(r[i].x, 0), x1 = std::min(r[i].x + r[i].w, width);
        const int y0 = std::max(r[i].y, 0), y1 = std::min(r[i].y + r[i].h, height);
        if (x1 <= x0 || y1 <= y0) continue;
        PictureOp op{};
        op.kind = c.a == 255 ? PictureOp::kFill : PictureOp::kBlend;
        op.alpha = c.a;
        op.color = c.a == 255 ? 0xFF000000u | rgb : rgb;
        op.top = y0;
        op.bottom = y1;
        op.rect = {x0, y0, x1 - x0, y1 - y0};
        ops.push_back(op);
    }
}

// A picture laid over the picture by its own alpha (faded to `alpha`), its top-left corner at (x, y).
void Drawer::Impl::Copy(const uint32_t* pixels, int w, int h, int x, int y, uint8_t alpha) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, width);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, height);
    if (x1 <= x0 || y1 <= y0) return;
    PictureOp op{};
    op.kind = PictureOp::kCopy;
    op.alpha = alpha;
    op.top = y0;
    op.bottom = y1;
    op.rect = {x0, y0, x1 - x0, y1 - y0};
    op.from = {x0 - x, y0 - y};
    op.pixels = pixels;
    op.pitch = w;
    ops.push_back(op);
}

void Drawer::Impl::RunOp(const PictureOp& op, int from, int to) const {
    const int y0 = std::max(op.top, from), y1 = std::min(op.bottom, to);
    if (y0 >= y1) return;
    switch (op.kind) {
    case PictureOp::kFill:
        for (int y = y0; y < y1; y++)
            FillRow(RowAt(y) + op.rect.x, op.rect.w, op.color);
        break;
    case PictureOp::kBlend:
        for (int y = y0; y < y1; y++)
            BlendRow(RowAt(y) + op.rect.x, op.rect.w, op.color, op.alpha);
        break;
    case PictureOp::kFillTriangle:
        FillTriangleRows(pixelRows(), op.tri, y0, y1, op.color);
        break;
    case PictureOp::kBlendTriangle:
        BlendTriangleRows(pixelRows(), op.tri, y0, y1, op.color, op.alpha);
        break;
    case PictureOp::kScaledCopy: {
        // Nearest pixels in 16.16 steps from half a step in, as SDL's scaled blit takes them.
        const SDL_Surface* src = op.source;
        const auto incx =
            static_cast<uint32_t>((static_cast<uint64_t>(src->w) << 16) / static_cast<uint64_t>(op.scaled.x));
        const auto incy =
            static_cast<uint32_t>((static_cast<uint64_t>(src->h) << 16) / static_cast<uint64_t>(op.scaled.y));
        const uint32_t tr = op.color >> 16, tg = (op.color >> 8) & 0xFF, tb = op.color & 0xFF;
        const bool tinted = op.color != 0xFFFFFFu;
        uint32_t run[kSampleRun];
        for (int y = y0; y < y1; y++) {
            const uint32_t posy = incy / 2 + incy * static_cast<uint32_t>(y - op.rect.y + op.from.y);
            const auto* srcRow = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(src->pixels) + static_cast<ptrdiff_t>(posy >> 16) * src->pitch);
            for (int x = 0; x < op.rect.w; x += kSampleRun) {
                const int n = std::min(kSampleRun, op.rect.w - x);
                uint32_t posx = incx / 2 + incx * static_cast<uint32_t>(x + op.from.x);
                for (int i = 0; i < n; i++, posx += incx) {
                    const uint32_t p = srcRow[posx >> 16];
                    run[i] = tinted ? (p & 0xFF000000u) | ((((p >> 16) & 0xFF) * tr / 255) << 16) |
                                          ((((p >> 8) & 0xFF) * tg / 255) << 8) | ((p & 0xFF) * tb / 255)
                                    : p;
                }
                uint32_t* row = RowAt(y) + op.rect.x + x;
                if (op.alpha == 255)
                    BlendSourceRow(row, run, n);
                else
                    BlendSourceRowFaded(row, run, n, op.alpha);
            }
        }
        break;
    }
    case PictureOp::kCopy:
        for (int y = y0; y < y1; y++) {
            const uint32_t* src = op.pixels + static_cast<ptrdiff_t>(y - op.rect.y + op.from.y) * op.pitch;
            if (op.alpha == 255)
                BlendSourceRow(RowAt(y) + op.rect.x, src + op.from.x, op.rect.w);
            else
                BlendSourceRowFaded(RowAt(y) + op.rect.x, src + op.from.x, op.rect.w, op.alpha);
        }
        break;
    }
}

// Does what is queued for the picture (its clear, the world's bands, the queued steps), band by band
// on the band threads, after whatever the renderer has queued before.
void Drawer::Impl::FlushPicture() {
    if (!clearPending && !worldPending && ops.empty()) return;
    SDL_RenderFlush(renderer);
    const PixelRows rows = pixelRows();
    const uint32_t clearPixel = 0xFF000000u | background;
    auto band = [&](int b) {
        const int from = b * kBandRows, to = std::min(from + kBandRows, height);
        if (clearPending)
            for (int y = from; y < to; y++)
                FillRow(RowAt(y), width, clearPixel);
        if (worldPending) {
            // Keys are unique, so sorting them orders by depth and keeps the renderers' order on ties.
            std::vector<uint64_t>& keys = bandKeys[static_cast<size_t>(b)];
            keys.clear();
            for (const Chunk& c : chunks)
                keys.insert(keys.end(), c.bands[static_cast<size_t>(b)].begin(),
                            c.bands[static_cast<size_t>(b)].end());
            std::sort(keys.begin(), keys.end());
            for (const uint64_t key : keys) {
                const Painted& p =
                    chunks[(key >> kChunkShift) & 0xfu].painted[key & ((1u << kChunkShift) - 1)];
                if (p.alpha == 255)
                    FillTriangleRows(rows, p.tri, from, to, 0xFF000000u | p.rgb);
                else
                    BlendTriangleRows(rows, p.tri, from, to, p.rgb, p.alpha);
            }
        }
        for (const PictureOp& op : ops)
            RunOp(op, from, to);
    };
    const int bandCount = (height + kBandRows - 1) / kBandRows;
    if (bandKeys.size() < static_cast<size_t>(bandCount)) bandKeys.resize(static_cast<size_t>(bandCount));
    workers->Run(bandCount, band);
    clearPending = worldPending = false;
    ops.clear();
}

void Drawer::Impl::FillFrame(const Frame& f, SDL_Color c) {
    if (f.axisAligned()) {
        const SDL_FRect b = f.Bounds();
        const int x0 = static_cast<int>(std::lround(b.x)), x1 = static_cast<int>(std::lround(b.x + b.w));
        const int y0 = static_cast<int>(std::lround(b.y)), y1 = static_cast<int>(std::lround(b.y + b.h));
        const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        if (r.w > 0 && r.h > 0) FillRects(&r, 1, c);
        return;
    }
    outline.clear();
    outline.push_back(f.At(0, 0));
    outline.push_back(f.At(f.width, 0));
    outline.push_back(f.At(f.width, f.height));
    outline.push_back(f.At(0, f.height));
    FillPolygon(c);
}

// Upright rounded rectangles are filled as whole-pixel rows, which never overlap, so a translucent
// one blends evenly; turned ones become a polygon.
void Drawer::Impl::FillRounded(const Frame& f, float radius, SDL_Color c) {
    radius = std::min({radius, f.width * 0.5f, f.height * 0.5f});
    if (radius < 0.5f) {
        FillFrame(f, c);
        return;
    }
    if (f.axisAligned()) {
        const SDL_FRect b = f.Bounds();
        const int x0 = static_cast<int>(std::lround(b.x)), x1 = static_cast<int>(std::lround(b.x + b.w));
        const int y0 = static_cast<int>(std::lround(b.y)), y1 = static_cast<int>(std::lround(b.y + b.h));
        const int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0) return;
        const float r = std::min({radius, static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f});
        const int rows = std::min(static_cast<int>(std::ceil(r)), h / 2);
        rects.clear();
        for (int i = 0; i < rows; i++) {
            const float dy = std::max(0.0f, r - (static_cast<float>(i) + 0.5f));
            const float dx = std::sqrt(std::max(0.0f, r * r - dy * dy));
            const int inset = static_cast<int>(std::lround(r - dx));
            if (w - 2 * inset <= 0) continue;
            rects.push_back({x0 + inset, y0 + i, w - 2 * inset, 1});
            rects.push_back({x0 + inset, y1 - 1 - i, w - 2 * inset, 1});
        }
        if (h - 2 * rows > 0) rects.push_back({x0, y0 + rows, w, h - 2 * rows});
        FillRects(rects.data(), static_cast<int>(rects.size()), c);
        return;
    }
    constexpr int arcSteps = 8;
    const float cornerU[4] = {f.width - radius, f.width - radius, radius, radius};
    const float cornerV[4] = {radius, f.height - radius, f.height - radius, radius};
    const float startAngle[4] = {-90, 0, 90, 180}; // top-right, bottom-right, bottom-left, top-left
    outline.clear();
    for (int k = 0; k < 4; k++)
        for (int i = 0; i <= arcSteps; i++) {
            const float a = (startAngle[k] + 90.0f * static_cast<float>(i) / arcSteps) * kDeg2Rad;
            outline.push_back(f.At(cornerU[k] + radius * std::cos(a), cornerV[k] + radius * std::sin(a)));
        }
    FillPolygon(c);
}

// Fills the convex outline as a fan; its triangles share edges without overlapping, so a translucent
// one blends evenly.
void Drawer::Impl::FillPolygon(SDL_Color c) {
    if (outline.size() < 3) return;
    const uint32_t rgb = PackRgb(c.r, c.g, c.b);
    for (size_t i = 1; i + 1 < outline.size(); i++) {
        const SDL_FPoint p[3] = {outline[0], outline[i], outline[i + 1]};
        PictureOp op{};
        if (!PrepareTriangle(p, height, op.tri)) continue;
        op.kind = c.a == 255 ? PictureOp::kFillTriangle : PictureOp::kBlendTriangle;
        op.alpha = c.a;
        op.color = c.a == 255 ? 0xFF000000u | rgb : rgb;
        op.top = op.tri.top;
        op.bottom = op.tri.bottom;
        ops.push_back(op);
    }
}

Drawer::Impl::SpritePicture* Drawer::Impl::PictureOf(const std::shared_ptr<Sprite>& sprite) {
    for (SpritePicture& s : sprites)
        if (s.key == sprite.get() && !s.sprite.expired()) {
            s.lastUse = frame;
            return &s;
        }
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(sprite->surface(), SDL_PIXELFORMAT_ARGB8888, 0);
    if (!pixels) {
        Log::Warning("Drawer: cannot use the picture " + sprite->path() + ": " + SDL_GetError());
        return nullptr;
    }
    sprites.push_back({sprite, sprite.get(), pixels, nullptr, frame, false});
    return &sprites.back();
}

// The picture stretched over `to` (nearest pixel, as SDL's scaled blit picks them), tinted by `rgb`
// and laid over the picture by its own alpha, faded to `alpha`: the same pixels as a copy scaled and
// tinted beforehand, without making one for every size.
void Drawer::Impl::ScaledCopy(const SDL_Surface* source, const SDL_Rect& to, uint32_t rgb, uint8_t alpha) {
    const int x0 = std::max(to.x, 0), x1 = std::min(to.x + to.w, width);
    const int y0 = std::max(to.y, 0), y1 = std::min(to.y + to.h, height);
    if (x1 <= x0 || y1 <= y0 || source->w <= 0 || source->h <= 0) return;
    PictureOp op{};
    op.kind = PictureOp::kScaledCopy;
    op.alpha = alpha;
    op.color = rgb;
    op.top = y0;
    op.bottom = y1;
    op.rect = {x0, y0, x1 - x0, y1 - y0};
    op.from = {x0 - to.x, y0 - to.y};
    op.scaled = {to.w, to.h};
    op.source = source;
    ops.push_back(op);
}

void Drawer::Impl::DrawSprite(const Frame& f, const std::shared_ptr<Sprite>& sprite, SDL_Color c) {
    SpritePicture* picture = PictureOf(sprite);
    if (!picture) {
        FillFrame(f, c);
        return;
    }
    if (f.upright()) {
        const int x0 = static_cast<int>(std::lround(f.topLeft.x)),
                  y0 = static_cast<int>(std::lround(f.topLeft.y));
        const int w = static_cast<int>(std::lround(f.topLeft.x + f.width)) - x0;
        const int h = static_cast<int>(std::lround(f.topLeft.y + f.height)) - y0;
        if (w <= 0 || h <= 0) return;
        ScaledCopy(picture->pixels, {x0, y0, w, h}, PackRgb(c.r, c.g, c.b), c.a);
        return;
    }
    if (!picture->texture && !picture->noTexture) {
        picture->texture = SDL_CreateTextureFromSurface(renderer, sprite->surface());
        if (!picture->texture) {
            Log::Warning("Drawer: cannot turn the picture " + sprite->path() + ": " + SDL_GetError());
            picture->noTexture = true;
        }
    }
    SDL_Texture* tex = picture->texture;
    if (!tex) {
        FillFrame(f, c);
        return;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    FlushPicture();
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    const SDL_FPoint centre = f.At(f.width * 0.5f, f.height * 0.5f);
    const SDL_FRect dst{centre.x - f.width * 0.5f, centre.y - f.height * 0.5f, f.width, f.height};
    SDL_RenderCopyExF(renderer, tex, nullptr, &dst, f.angleDegrees(), nullptr,
                      f.mirrored() ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void Drawer::Impl::DrawText(const Frame& f, std::string_view text, int pixelSize, TextAnchor anchor,
                            SDL_Color c) {
    const uint32_t rgb = PackRgb(c.r, c.g, c.b);
    int lineCount = 1;
    for (char ch : text)
        if (ch == '\n') lineCount++;
    const float skip = static_cast<float>(fonts->LineSkip(pixelSize));
    const float lineHeight = static_cast<float>(fonts->LineHeight(pixelSize));
    if (lineHeight <= 0) return; // no font
    const float blockHeight = static_cast<float>(lineCount - 1) * skip + lineHeight;
    const int column = static_cast<int>(anchor) % 3; // left, centre, right
    const int row = static_cast<int>(anchor) / 3;    // upper, middle, lower
    const float top = row == 0 ? 0.0f : row == 1 ? (f.height - blockHeight) * 0.5f : f.height - blockHeight;

    size_t start = 0;
    for (int i = 0; i < lineCount; i++) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        start = end + 1;
        TextLines::Line* line = lines.Get(*fonts, part, pixelSize, rgb, frame);
        if (!line) continue;
        const float lw = static_cast<float>(line->width), lh = static_cast<float>(line->height);
        const float left = column == 0 ? 0.0f : column == 1 ? (f.width - lw) * 0.5f : f.width - lw;
        const float v = top + static_cast<float>(i) * skip;
        if (f.upright()) {
            // Whole pixels: the line is copied as it was rendered, crisp and unscaled.
            const float x = std::round(f.topLeft.x + left), y = std::round(f.topLeft.y + v);
            if (std::fabs(x) < kRasterReach && std::fabs(y) < kRasterReach) {
                Copy(line->pixels.data(), line->width, line->height, static_cast<int>(x), static_cast<int>(y),
                     c.a);
                continue;
            }
            SDL_Texture* texture = TextLines::Texture(renderer, *line);
            if (!texture) continue;
            FlushPicture();
            SDL_SetTextureAlphaMod(texture, c.a);
            const SDL_FRect dst{x, y, lw, lh};
            SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        } else {
            SDL_Texture* texture = TextLines::Texture(renderer, *line);
            if (!texture) continue;
            FlushPicture();
            SDL_SetTextureAlphaMod(texture, c.a);
            const SDL_FPoint centre = f.At(left + lw * 0.5f, v + lh * 0.5f);
            const SDL_FRect dst{centre.x - lw * 0.5f, centre.y - lh * 0.5f, lw, lh};
            SDL_RenderCopyExF(renderer, texture, nullptr, &dst, f.angleDegrees(), nullptr,
                              f.mirrored() ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        }
    }
}

void Drawer::Impl::Trim() {
    lines.Trim(frame);
    for (size_t i = 0; i < sprites.size();) {
        if (sprites[i].sprite.expired() || frame - sprites[i].lastUse > kSpriteKeepFrames) {
            FreeSprite(sprites[i]);
            sprites[i] = std::move(sprites.back());
            sprites.pop_back();
        } else {
            i++;
        }
    }
}

} // namespace engine
