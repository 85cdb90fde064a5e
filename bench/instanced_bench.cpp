// One frame (step and offscreen picture at 540x960) of 1000 copies of two meshes, drawn one by one
// through their renderers or as the instanced drawer's batches (one entry per mesh). Compare the two
// runs of one repetition for the ratio. The software raster costs the same either way, so a second
// case puts every copy beside the picture: what is left is the per-copy work that batching saves.
#include <benchmark/benchmark.h>

#include <string>

#include "Assets/KGPU Instancing/Scripts/KGPUController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

constexpr int kWidth = 540, kHeight = 960, kCopies = 1000;

void BuildWorld(float shift) {
    auto* camObj = CreateObject("Main Camera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetTaggedMain(true);
    cam->SetOrthographicSize(5);
    const auto boxes = Material::Create("boxes", {0.8f, 0.4f, 0.2f, 1});
    const auto balls = Material::Create("balls", {0.2f, 0.5f, 0.9f, 1});
    for (int i = 0; i < kCopies; i++) {
        const int col = i % 25, row = i / 25;
        auto* o = CreateObject("Copy");
        o->transform().SetPosition({shift - 2.7f + 0.225f * static_cast<float>(col),
                                    -4.8f + 0.245f * static_cast<float>(row),
                                    static_cast<float>(i % 9) * 0.1f});
        o->transform().SetEulerAngles(
            {-20.0f + static_cast<float>(i % 5) * 10, static_cast<float>(i * 13 % 360), 0});
        const bool box = i % 2 == 0;
        auto* r =
            o->AddComponent<Renderer>(box ? MeshShape::Box : MeshShape::Sphere, Vector3{0.25f, 0.25f, 0.25f});
        r->SetSharedMaterial(box ? boxes : balls);
    }
}

// Range 0: 1 for the instanced drawer, 0 for the renderers one by one; range 1: 1 to put the copies
// beside the picture.
void BM_Copies(benchmark::State& state) {
    Log::SetTerminalEnabled(false);
    const bool instanced = state.range(0) != 0;
    const bool beside = state.range(1) != 0;
    Runtime rt;
    Input::SetScreenSize(kWidth, kHeight);
    Drawer drawer(kWidth, kHeight);
    BuildWorld(beside ? 20.0f : 0.0f);
    if (instanced) {
        auto* o = CreateObject("KGPU");
        o->SetActive(false);
        auto* c = o->AddComponent<KGPUController>();
        c->findOnCreate = true;
        c->meshDataList() = {KGPUData({MeshShape::Box, {0.25f, 0.25f, 0.25f}}, nullptr),
                             KGPUData({MeshShape::Sphere, {0.25f, 0.25f, 0.25f}}, nullptr)};
        o->SetActive(true);
    }
    for (int i = 0; i < 5; i++) { // buffers reach their size
        rt.Step();
        drawer.Draw();
    }
    for (auto _ : state) {
        rt.Step();
        drawer.Draw();
    }
    state.counters["shapes_drawn"] = drawer.stats().renderers;
    state.SetLabel(std::string(instanced ? "instanced batches" : "renderers one by one") +
                   (beside ? ", beside the picture" : ""));
}
BENCHMARK(BM_Copies)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
