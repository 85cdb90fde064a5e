// A frame that keeps the last picture must look exactly as one drawn in full: whole headless runs
// (a level played to its win, the showcase, the kit sample scene) drawn every frame by two drawers,
// one keeping unchanged pictures and one drawing everything, compared pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "KitSampleScene.h"
#include "Player.h"
#include "PlayerOptions.h"
#include "Scenes.h"
#include "ShowcaseScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Drawer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;

bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; y++)
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

// Draws each frame with both drawers at the end of its draw phase and compares them.
struct TwinDrawers final : engine::FrameSystem {
    engine::Drawer keeping{kWidth, kHeight};
    engine::Drawer full{kWidth, kHeight};
    int frames = 0, kept = 0, drawn = 0, firstMismatch = -1;
    TwinDrawers() { full.SetKeepUnchanged(false); }
    void Tick(engine::Phase) override {
        keeping.Draw();
        full.Draw();
        frames++;
        (keeping.stats().kept ? kept : drawn)++;
        if (firstMismatch < 0 && !SamePixels(keeping.surface(), full.surface())) firstMismatch = frames;
    }
};

class KeptFrames : public ::testing::Test {
protected:
    KeptFrames() : dir(fs::temp_directory_path() / ("kelo-kept-" + std::to_string(getpid()))) {
        fs::create_directories(dir);
    }
    ~KeptFrames() override { fs::remove_all(dir); }

    // A headless run of `frames` frames from `scene` (level index `level` for the game), with the
    // pointer script `script`, drawn by the twin drawers.
    void Run(int scene, int level, const std::string& script, int frames, bool dev) {
        const fs::path scriptFile = dir / "script.txt";
        std::ofstream(scriptFile) << script;
        player::PlayerOptions o;
        o.headless = true;
        o.frames = frames;
        o.width = kWidth;
        o.height = kHeight;
        o.dataDir = dir.string();
        o.level = level;
        o.scene = scene;
        o.seed = 1;
        o.dev = dev;
        o.script = scriptFile.string();
        player::Player p(o, [this](engine::Runtime& rt) {
            RegisterScenes(rt);
            twins = std::make_unique<TwinDrawers>();
            rt.AddSystem(engine::Phase::Draw, twins.get());
        });
        EXPECT_EQ(p.Run(), 0);
        if (p.runtime()) p.runtime()->RemoveSystem(twins.get());
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    engine::CaptureLog log;
    fs::path dir;
    std::unique_ptr<TwinDrawers> twins;
};

// Each run draws changes (jumps, spins, fades, particles, counters) and, where the scene rests, keeps
// pictures (a board or a panel at rest); every kept frame equals the frame drawn in full.
TEST_F(KeptFrames, KeptPicturesEqualFullDrawsThroughWholeRuns) {
    struct Case {
        const char* name;
        int scene, level;
        std::string script;
        int frames;
        bool rests; // some frames change nothing (the showcase's frame counter changes every one)
        bool dev = false;
    };
    const std::string win1 = Slurp(fs::path(KELO_TEST_SCRIPTS) / "win1.txt") + "at 8 tap-object Continue\n";
    const Case cases[] = {
        {"level 1 played to its win", 0, 0, win1, 720, true},
        // The frame counter and the log console change the picture without a setter the drawer sees.
        {"level 1 played to its win in developer mode", 0, 0, win1, 720, true, true},
        {"the showcase", scenes::kShowcaseScene, -1,
         "at 0.5 tap-object Button\nat 1.5 tap-object Toggle\nat 2.5 tap-object Button\n", 300, false},
        {"the kit sample scene", scenes::kKitSampleScene, -1,
         "at 0.5 tap-object Tap To Start\nat 2 key r\nat 3 tap-object Sheet Load\nat 4 tap-object Continue\n",
         360, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.ExpectErrors(); // the kit sample's spreadsheet demo reports its missing column
        Run(c.scene, c.level, c.script, c.frames, c.dev);
        ASSERT_TRUE(twins);
        EXPECT_EQ(twins->frames, c.frames);
        EXPECT_EQ(twins->firstMismatch, -1) << "the kept picture differs from the full draw at this frame";
        if (c.rests) {
            EXPECT_GT(twins->kept, 0);
        }
        EXPECT_GT(twins->drawn, 1);
        std::printf("%s: %d frames kept, %d drawn\n", c.name, twins->kept, twins->drawn);
    }
}

// The switch: with keeping off every frame is drawn; a resized picture is drawn again even when the
// scene is still.
TEST_F(KeptFrames, KeepingOffDrawsEveryFrameAndAResizeDrawsAgain) {
    engine::Runtime rt;
    engine::Drawer drawer(64, 64);
    drawer.Draw();
    drawer.Draw();
    EXPECT_TRUE(drawer.stats().kept);
    drawer.SetKeepUnchanged(false);
    drawer.Draw();
    EXPECT_FALSE(drawer.stats().kept);
    drawer.SetKeepUnchanged(true);
    drawer.Draw();
    EXPECT_TRUE(drawer.stats().kept);
    drawer.Resize(32, 32);
    drawer.Draw();
    EXPECT_FALSE(drawer.stats().kept);
}

} // namespace
