#pragma once
// Runs the real game headless on the manual clock, from the boot scene, and reads its board into
// the plain model. Taps go through the pointer at the screen point of the front box, as a
// player's would.
#include <memory>
#include <string>
#include <vector>

#include "BoardModel.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

class ContainerObject;

namespace autoplay {

class GameDriver {
public:
    // Starts the game from level index `level` with the runtime's random source at `seed`.
    GameDriver(int level, uint64_t seed);
    ~GameDriver();

    engine::Runtime& runtime() { return *runtime_; }
    void Step(int frames = 1);
    double gameTime() const;

    // The level is being played, nothing moves or fills, and no box line or bucket is moving.
    bool BoardStill() const;
    // Steps until the board has been still for a few frames in a row, or the level has ended, or
    // `maxFrames` ran out; true when the board is at rest and play goes on.
    bool WaitForRest(int maxFrames);
    // The level ended ("won", "lost") or not ("not yet"), from this run's analytics.
    std::string LevelEnd() const;
    int BoundStage() const;
    // Stage builds so far (a restart builds stage 0 again).
    int StageBuilds() const;

    // The bound stage as the model sees it; the queues' unseen boxes come from the level record,
    // after the boxes that have left each line.
    Board ReadBoard() const;
    // Taps the front box of box line `line` and steps until it has left its line (true) or
    // `maxFrames` ran out (false).
    bool TapBox(int line, int maxFrames = 40);

    // Error lines logged since the start.
    int ErrorLines() const;

private:
    struct ErrorCounter;
    void SyncStage();

    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<ErrorCounter> errors_;
    // Boxes that have left each box line of the current stage build.
    std::vector<int> leftLine_;
    int seenBuilds_ = 0;
};

} // namespace autoplay
