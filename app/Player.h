#pragma once
// The player program: one frame function, run by a window loop (SDL2 window, real clock, paced at
// the target frame rate) or headless (manual clock with a fixed step, as fast as it goes).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayerOptions.h"
#include "Scenes.h"
#include "engine/core/Runtime.h"

struct SDL_Window;
union SDL_Event;

namespace engine {
class FileLogSink;
class LogSink;
class PointerScriptPlayer;
} // namespace engine

namespace player {

using SceneRegistration = std::function<void(engine::Runtime&)>;

class Player {
public:
    explicit Player(PlayerOptions options, SceneRegistration registerScenes = RegisterScenes);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Sets up, loads build index 0 and runs frames until --frames ran, the window closed, the game
    // quit or a stop signal came; then writes the screenshot and the state file, quits the runtime
    // (notices, store written) and closes the events and log files. The exit code: 0, or 1 when
    // the run could not start or one of those files could not be written whole.
    int Run();
    // One frame: the window's events (window mode), the runtime's frame, then showing it.
    void Frame();

    // The run's runtime, kept until the player goes (null before Run or when it could not start).
    engine::Runtime* runtime() const { return runtime_.get(); }
    int framesRun() const { return framesRun_; }

private:
    bool Start();
    bool CloseOutputFiles();
    bool OpenWindow();
    void PollWindow();
    void Handle(const SDL_Event& e);
    void Pace();
    void Shutdown();

    PlayerOptions options_;
    SceneRegistration registerScenes_;
    std::unique_ptr<engine::FileLogSink> logSink_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<const engine::PointerScriptPlayer> script_;
    SDL_Window* window_ = nullptr;
    bool started_ = false;
    bool sdlStarted_ = false;
    bool eventsOpen_ = false;
    bool closeRequested_ = false;
    bool hasFocus_ = true;
    bool minimised_ = false;
    long long touchFinger_ = -1; // the finger that drives the pointer
    int framesRun_ = 0;
    double nextFrameAt_ = 0; // pacing deadline, seconds on the steady clock
};

// The program's entry: parses the command line (bad options: usage on stderr, exit code 2) and runs.
int Main(int argc, char** argv);

} // namespace player
