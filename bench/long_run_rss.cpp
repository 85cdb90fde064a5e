// A day of game time in one headless runtime: the game scene on the manual clock (1/60 s a frame,
// faster than real time), a front box tapped every quarter second wherever a line takes it, and the
// scene loaded again (a shipped level drawn from a fixed seed) whenever a level has ended or no tap
// was taken for 20 seconds (a lost board waits for a play-on nobody buys). Prints the
// resident memory and the stand-ins' record counts at 1 h, 6 h and 24 h of game time (and every
// hour with --every-hour), with the heap in use and the scene's object count: with the recorders as
// rings and every list kept to its live entries, the memory stays flat.
//   long_run_rss [--hours H]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"

namespace {

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool TapFrontBox() {
    TaskManager* rules = TaskManager::Instance();
    StageManager* stages = StageManager::Instance();
    if (!rules || !stages || rules->BoundStage() < 0) return false;
    ContainerController* boxes = stages->GetContainerController(rules->BoundStage());
    ConnectorController* connector = stages->GetConnectorController(rules->BoundStage());
    if (!boxes || !connector) return false;
    for (auto& line : boxes->lines)
        if (line && line->gameObject().activeSelf())
            if (ContainerObject* front = line->containerObjects[0].Get();
                front && line->CanClick(front) && connector->HasSpot(static_cast<bool>(front->couple))) {
                front->Click();
                return true;
            }
    return false;
}

} // namespace

// What the heap holds in use, the big blocks it maps apart included (a list that only grows shows
// here before the resident figure settles).
size_t HeapKiB() {
    const struct mallinfo2 info = mallinfo2();
    return (info.uordblks + info.hblkhd) / 1024;
}

int main(int argc, char** argv) {
    double hours = 24;
    bool everyHour = false;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--hours") && i + 1 < argc)
            hours = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--every-hour"))
            everyHour = true;
    }
    engine::Log::SetTerminalEnabled(false);
    engine::RuntimeOptions options;
    options.seed = 7;
    engine::Runtime rt(std::move(options));
    RegisterScenes(rt);
    const int levelCount = 40;
    auto start = [&](int level) {
        SaveController::SetLevel(level);
        SaveController::SetLevelTotal(level + 1);
        rt.LoadSceneNow(scenes::kGameScene);
    };
    start(0);

    const long framesPerHour = 3600L * 60;
    const long total = static_cast<long>(hours * static_cast<double>(framesPerHour));
    long stopped = 0, levels = 1, lastTap = 0;
    std::printf("%8s %12s %12s %8s %10s %10s %10s %8s\n", "hours", "rss_kib", "heap_kib", "objects",
                "haptics", "analytics", "sounds", "levels");
    for (long frame = 1; frame <= total; frame++) {
        if (frame % 15 == 0 && TapFrontBox()) lastTap = frame;
        rt.Step();
        stopped = LevelManager::IsPlaying() ? 0 : stopped + 1;
        if (stopped > 120 || frame - lastTap > 20 * 60) {
            lastTap = frame;
            start(static_cast<int>(engine::Random::Range(0, levelCount)));
            stopped = 0;
            levels++;
        }
        if (frame % framesPerHour == 0 || frame == total) {
            const double h = static_cast<double>(frame) / static_cast<double>(framesPerHour);
            const long whole = frame / framesPerHour;
            const bool mark =
                frame % framesPerHour == 0 && (everyHour || whole == 1 || whole == 6 || whole == 24);
            if (mark || frame == total)
                std::printf("%8.2f %12ld %12zu %8zu %10zu %10zu %10zu %8ld\n", h, ResidentKiB(), HeapKiB(),
                            rt.objectCount(), engine::Haptics::Played().size(),
                            engine::Analytics::Calls().size(), engine::Audio::Recorded().size(), levels);
            std::fflush(stdout);
        }
    }
    return 0;
}
