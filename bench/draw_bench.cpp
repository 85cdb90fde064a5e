// Offscreen drawing at 1080x1920 of 300 world renderers (every mesh shape, turned, overlapping) and 40
// canvas widgets (rounded and solid rectangles, pictures, text). Reports milliseconds per frame against
// the 16.7 ms a 60 Hz display allows, and heap calls per steady frame (operator new, and every malloc-level
// call whoever makes it).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fmt/format.h>

#include "AllocCounter.h"
#include "ShowcaseScene.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;

// CPU time of the whole process (every thread), in milliseconds: with the band threads, the work a
// frame takes beside the wall time it takes.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

constexpr int kWidth = 1080, kHeight = 1920;
constexpr double kBudgetMs = 1000.0 / 60.0;

void BuildWorld() {
    auto* camObj = CreateObject("Main Camera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetTaggedMain(true);
    cam->SetOrthographicSize(5);
    const MeshShape shapes[] = {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Quad,
                                MeshShape::Leaf};
    // 15 columns by 20 rows over the whole view (5.6 by 10 units), each shape a little larger than its
    // cell so neighbours overlap and the depth sort has work to do.
    for (int i = 0; i < 300; i++) {
        const int col = i % 15, row = i / 15;
        auto* o = CreateObject("Shape");
        o->transform().SetPosition({-2.6f + 0.37f * static_cast<float>(col),
                                    -4.75f + 0.5f * static_cast<float>(row),
                                    static_cast<float>(i % 7) * 0.1f});
        o->transform().SetEulerAngles(
            {-25.0f + static_cast<float>(i % 5) * 10, static_cast<float>(i * 17 % 360), 0});
        auto* r = o->AddComponent<Renderer>(shapes[i % 5], Vector3{0.45f, 0.45f, 0.45f});
        r->SetSharedMaterial(Material::Create("Shape", {0.3f + 0.1f * static_cast<float>(i % 7),
                                                        0.2f + 0.1f * static_cast<float>(i % 5), 0.6f, 1}));
    }
}

SceneObject* Element(Transform& parent, Vector2 corner, Vector2 size) {
    auto* o = CreateObject("Widget", &parent);
    auto* rt = RectTransform::Of(*o);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(corner);
    return o;
}

// 40 graphics: 10 rounded buttons with 10 captions, 10 solid panels, 5 pictures and 5 more labels.
// Returns the label that a counter rewrites.
Text* BuildCanvas() {
    auto* canvasObj = CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    Transform& canvas = canvasObj->transform();
    const auto sprite = Sprite::Load(AssetPath("sprites/showcase_badge.png"));
    for (int i = 0; i < 10; i++) {
        auto* panel =
            Element(canvas, {40.0f + static_cast<float>(i % 2) * 520, 100.0f + static_cast<float>(i) * 170},
                    {480, 140});
        panel->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.1f, 0.6f});
    }
    for (int i = 0; i < 10; i++) {
        auto* button =
            Element(canvas, {60.0f + static_cast<float>(i % 2) * 520, 110.0f + static_cast<float>(i) * 170},
                    {440, 120});
        auto* image = button->AddComponent<Image>();
        image->SetShape(ImageShape::RoundedRectangle);
        image->SetCornerRadius(40);
        image->SetColor({0.95f, 0.5f, 0.15f, 1});
        auto* caption = Element(button->transform(), {0, 0}, {440, 120})->AddComponent<Text>();
        caption->SetText(fmt::format("Button {}", i + 1));
        caption->SetFontSize(48);
        caption->SetColor({1, 1, 1, 1});
    }
    for (int i = 0; i < 5; i++)
        Element(canvas, {60.0f + static_cast<float>(i) * 200, 1780}, {120, 120})
            ->AddComponent<Image>()
            ->SetSprite(sprite);
    Text* counter = nullptr;
    for (int i = 0; i < 5; i++) {
        auto* label =
            Element(canvas, {40, 1500.0f + static_cast<float>(i) * 50}, {1000, 50})->AddComponent<Text>();
        label->SetText(fmt::format("Level {} of 41: sort the leaves into their buckets", i + 1));
        label->SetFontSize(36);
        label->SetAlignment(TextAnchor::MiddleLeft);
        counter = label;
    }
    return counter;
}

enum Content { kFull, kWorldOnly, kCanvasOnly };

// Range 0: what is in the scene; range 1: 1 to rewrite one label every frame (a running score);
// range 2: the picture's width (1080, or 540 for the player's default 540x960 window); range 3: the
// threads helping fill the meshes' bands (-1: the drawer's default).
void BM_DrawFrame(benchmark::State& state) {
    Log::SetTerminalEnabled(false);
    const auto content = static_cast<Content>(state.range(0));
    const bool changingText = state.range(1) != 0;
    const int width = static_cast<int>(state.range(2)), height = width * kHeight / kWidth;
    Runtime rt;
    Input::SetScreenSize(width, height);
    Drawer drawer(width, height);
    drawer.SetKeepUnchanged(false); // every frame drawn in full: this measures the drawing
    if (state.range(3) >= 0) drawer.SetBandThreads(static_cast<int>(state.range(3)));
    if (content != kCanvasOnly) BuildWorld();
    Text* counter = content != kWorldOnly ? BuildCanvas() : nullptr;
    rt.StepFrames(2);
    std::string score;
    // Caches and buffers reach their size (every digit's glyph is rendered once).
    for (int i = 0; i < 100; i++) {
        if (changingText && counter) {
            score = fmt::format("Score {}", 9000 + i);
            counter->SetText(score);
        }
        drawer.Draw();
    }

    long frames = 0;
    bench::HeapUse use;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        if (changingText && counter) {
            score = fmt::format("Score {}", 9100 + frames % 900);
            counter->SetText(score);
        }
        use.Measure([&] { drawer.Draw(); });
        frames++;
    }
    use.Report(state, frames);
    state.counters["all_threads_cpu_ms"] =
        frames ? (ProcessCpuMs() - cpuBefore) / static_cast<double>(frames) : 0.0;
    state.counters["renderers"] = drawer.stats().renderers;
    state.counters["triangles"] = drawer.stats().triangles;
    state.counters["graphics"] = drawer.stats().graphics;
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["band_threads"] = drawer.bandThreads();
    state.SetLabel(fmt::format("{}x{} {}{}", width, height,
                               content == kFull        ? "world+canvas"
                               : content == kWorldOnly ? "world only"
                                                       : "canvas only",
                               changingText ? ", a label changing every frame" : ""));
}
BENCHMARK(BM_DrawFrame)
    ->Args({kFull, 0, kWidth, -1})
    ->Args({kFull, 0, kWidth, 0})
    ->Args({kFull, 1, kWidth, -1})
    ->Args({kWorldOnly, 0, kWidth, -1})
    ->Args({kCanvasOnly, 0, kWidth, -1})
    ->Args({kFull, 0, kWidth / 2, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The showcase scene (every mesh shape, particles, each kind of widget, translucent shapes) at
// 1080x1920, its frames stepped and drawn; heap calls are counted in the drawing only. Its corner label
// shows the frame count, so one line of text is new every frame.
void BM_ShowcaseFrame(benchmark::State& state) {
    Log::SetTerminalEnabled(false);
    Runtime rt;
    Input::SetScreenSize(kWidth, kHeight);
    Drawer drawer(kWidth, kHeight);
    drawer.SetKeepUnchanged(false);
    scenes::RegisterShowcaseScene(rt);
    rt.LoadSceneNow(scenes::kShowcaseScene);
    rt.StepFrames(30);
    for (int i = 0; i < 100; i++) { // every digit of the frame count rendered once
        rt.Step();
        drawer.Draw();
    }
    long frames = 0;
    bench::HeapUse use;
    for (auto _ : state) {
        rt.Step();
        use.Measure([&] { drawer.Draw(); });
        frames++;
    }
    use.Report(state, frames);
    state.counters["triangles"] = drawer.stats().triangles;
    state.counters["graphics"] = drawer.stats().graphics;
}
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
