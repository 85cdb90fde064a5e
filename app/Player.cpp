#include "Player.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include "GameProbe.h"
#include "GameSceneDev.h"
#include "PlayerDrawing.h"
#include "Scripts/General/Save/SaveController.h"
#include "engine/audio/Audio.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/PointerScript.h"
#include "engine/services/Events.h"
#include "engine/store/KeyValueStore.h"

namespace player {
namespace {

constexpr int kDefaultFrameRate = 60;

// The handler does nothing but set this flag, as little else is allowed inside a signal handler;
// Run reads it between frames.
volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) {
    g_stopSignal = 1;
}

// A headless run ends cleanly on Ctrl-C or a kill: the store is written and the notices run.
// (A window run gets these as SDL's quit event.)
class StopSignals {
public:
    StopSignals() {
        // Cleared so that a signal from an earlier run does not end this one at once.
        g_stopSignal = 0;
        oldInt_ = std::signal(SIGINT, OnStopSignal);
        oldTerm_ = std::signal(SIGTERM, OnStopSignal);
    }
    ~StopSignals() {
        std::signal(SIGINT, oldInt_);
        std::signal(SIGTERM, oldTerm_);
    }

private:
    void (*oldInt_)(int);
    void (*oldTerm_)(int);
};

// The steady clock does not jump when the system time is changed. Its zero point is arbitrary, so
// only differences between two readings mean anything.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// SDL gives window pixels from the top-left; the pointer counts from the bottom-left, y up.
engine::Vector2 ToPointer(int x, int y) {
    // The - 1 keeps both edges on pixels: at height 960, y 0 becomes 959 and y 959 becomes 0.
    const int h = engine::Input::screenHeight();
    return {static_cast<float>(x), static_cast<float>(h - 1 - y)};
}

// SDL gives finger positions as fractions of the window. At 540 x 960, (0.5, 0.25) becomes (269.5,
// 959 - 239.75 = 719.25). The inner max keeps a zero-sized window from giving a negative range.
engine::Vector2 FingerToPointer(float nx, float ny) {
    const float w = static_cast<float>(std::max(engine::Input::screenWidth() - 1, 0));
    const float h = static_cast<float>(std::max(engine::Input::screenHeight() - 1, 0));
    return {std::clamp(nx, 0.0f, 1.0f) * w, h - std::clamp(ny, 0.0f, 1.0f) * h};
}

} // namespace

Player::Player(PlayerOptions options, SceneRegistration registerScenes)
    : options_(std::move(options)), registerScenes_(std::move(registerScenes)) {}

Player::~Player() {
    Shutdown();
}

bool Player::Start() {
    if (!options_.log.empty()) {
        logSink_ = std::make_unique<engine::FileLogSink>(options_.log);
        if (!logSink_->ok()) {
            engine::Log::Error("Player: cannot write the log file " + options_.log);
            logSink_.reset();
            return false;
        }
    }
    if (!options_.assets.empty()) engine::SetAssetRoot(options_.assets);

    engine::RuntimeOptions ro;
    ro.manualClock = options_.headless || options_.fixedDtGiven;
    ro.fixedDelta = static_cast<float>(options_.fixedDt);
    ro.store = engine::MakeFileStore(options_.dataDir.empty() ? engine::DefaultStorePath()
                                                              : options_.dataDir + "/prefs.kv");
    // Without --seed every run draws differently; with it a run repeats exactly.
    ro.seed =
        options_.seed ? *options_.seed : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    runtime_ = std::make_unique<engine::Runtime>(std::move(ro));
    scenes::SetDeveloperMode(options_.dev);
    // As the debug menu's level jump: the stored index and the shown number move together.
    if (options_.level >= 0) {
        SaveController::SetLevel(options_.level);
        SaveController::SetLevelTotal(options_.level + 1);
    }
    engine::Input::SetScreenSize(options_.width, options_.height);
    // The stand-ins' events file belongs to the runtime, so it opens once the runtime is there.
    if (!options_.events.empty()) {
        if (!engine::Events::OpenFile(options_.events)) return false;
        eventsOpen_ = true;
    }

    if (options_.headless) {
        if (!options_.screenshot.empty()) AttachOffscreenDrawer(options_.width, options_.height);
    } else if (!OpenWindow()) {
        return false;
    }

    if (!options_.script.empty()) {
        engine::FileRead file = engine::ReadWholeFile(options_.script);
        if (!file) {
            engine::Log::Error("Cannot read the pointer script " + options_.script + ": " + file.why);
            return false;
        }
        std::string& text = *file.text;
        // The commands that name board pieces are played beside the pixel events.
        scenes::PlayGameCommands(scenes::TakeGameCommands(text, options_.script));
        script_ = engine::PlayPointerScript(engine::ParsePointerScript(text, options_.script));
    }

    if (registerScenes_) registerScenes_(*runtime_);
    if (runtime_->sceneCount() == 0) {
        engine::Log::Error("Player: no scenes are registered");
        return false;
    }
    if (!runtime_->HasScene(options_.scene)) {
        engine::Log::Error("Player: no scene has the build index " + std::to_string(options_.scene));
        return false;
    }
    runtime_->LoadSceneNow(options_.scene);
    return true;
}

bool Player::OpenWindow() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::Log::Error(std::string("Player: cannot start the window system: ") + SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    // The picture is drawn in software and copied to the window surface: without this SDL would load
    // an OpenGL stack just to show that surface. SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still wins over a hint set here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow("Kelo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        engine::Log::Error(std::string("Player: cannot open the window: ") + SDL_GetError());
        return false;
    }
    int w = options_.width, h = options_.height;
    SDL_GetWindowSize(window_, &w, &h);
    engine::Input::SetScreenSize(w, h);
    engine::Audio::OpenDevice(); // in the background; without a device, sounds are recorded silently
    AttachWindowDrawer(window_);
    nextFrameAt_ = SteadySeconds();
    return true;
}

int Player::Run() {
    if (started_) return 1; // one run per player
    started_ = true;
    if (!Start()) {
        engine::Log::Error("Player: the run could not start");
        return 1;
    }
    std::optional<StopSignals> signals;
    if (options_.headless) signals.emplace();
    while (options_.frames < 0 || framesRun_ < options_.frames) {
        if (closeRequested_ || runtime_->quitting() || g_stopSignal) break;
        Frame();
        // No wait for a next frame that will not come: the last one ends the run at once.
        if (window_ && (options_.frames < 0 || framesRun_ < options_.frames)) Pace();
    }
    int code = 0;
    if (!options_.screenshot.empty() && !WriteScreenshot(options_.screenshot)) code = 1;
    if (!options_.state.empty() && !scenes::WriteGameState(options_.state)) code = 1;
    runtime_->Quit();
    if (!CloseOutputFiles()) code = 1;
    return code;
}

// After the quit notices, which may still write to both.
bool Player::CloseOutputFiles() {
    bool ok = true;
    if (eventsOpen_) {
        eventsOpen_ = false;
        if (!engine::Events::Close()) {
            engine::Log::Error("Player: the events file " + options_.events + " is not written whole");
            ok = false;
        }
    }
    if (logSink_) {
        const bool written = logSink_->Close();
        logSink_.reset();
        if (!written) {
            engine::Log::Error("Player: the log file " + options_.log + " is not written whole");
            ok = false;
        }
    }
    return ok;
}

void Player::Frame() {
    // Events are read before the step, so the input that has arrived counts in this frame, and the
    // picture is shown after it.
    if (window_) PollWindow();
    runtime_->Step();
    framesRun_++;
    if (window_) PresentFrame();
}

void Player::Pace() {
    const int target = engine::Time::targetFrameRate();
    const double period = 1.0 / (target > 0 ? target : kDefaultFrameRate);
    // The deadline moves by a whole period instead of being set from the present time, so a sleep
    // that runs 1 ms over is taken off the next wait and the rate does not drift.
    nextFrameAt_ += period;
    const double now = SteadySeconds();
    // Far behind (a stall, a breakpoint): start counting again rather than racing to catch up.
    if (nextFrameAt_ < now - period) nextFrameAt_ = now;
    // At 60 frames a second the period is about 16.7 ms: a deadline missed by 10 ms is kept and
    // this sleep skipped, while one missed by 20 ms has just been reset to now.
    if (nextFrameAt_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
}

void Player::PollWindow() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Handle(e);
}

void Player::Handle(const SDL_Event& e) {
    namespace Input = engine::Input;
    switch (e.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Input::SetScreenSize(e.window.data1, e.window.data2);
            PresentFrameAgain();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            PresentFrameAgain(); // a kept picture is shown again where the window was covered
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            const bool focus = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (focus != hasFocus_) {
                hasFocus_ = focus;
                runtime_->NotifyFocus(focus);
            }
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!minimised_) {
                minimised_ = true;
                runtime_->NotifyPause(true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (minimised_) {
                minimised_ = false;
                runtime_->NotifyPause(false);
            }
            break;
        default:
            break;
        }
        break;
    // Touches also arrive as mouse events from SDL; those are skipped, the finger events count.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            Input::FeedPointerDown(ToPointer(e.button.x, e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            Input::FeedPointerUp(ToPointer(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) Input::FeedPointerMove(ToPointer(e.motion.x, e.motion.y));
        break;
    case SDL_FINGERDOWN:
        if (touchFinger_ < 0) {
            touchFinger_ = e.tfinger.fingerId;
            Input::FeedPointerDown(FingerToPointer(e.tfinger.x, e.tfinger.y));
        }
        break;
    case SDL_FINGERMOTION:
        if (e.tfinger.fingerId == touchFinger_)
            Input::FeedPointerMove(FingerToPointer(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERUP:
        if (e.tfinger.fingerId == touchFinger_) {
            touchFinger_ = -1;
            Input::FeedPointerUp(FingerToPointer(e.tfinger.x, e.tfinger.y));
        }
        break;
    case SDL_KEYDOWN:
        if (!e.key.repeat) {
            std::string name = SDL_GetKeyName(e.key.keysym.sym);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (!name.empty()) Input::FeedKeyDown(name.c_str());
        }
        break;
    default:
        break;
    }
}

void Player::Shutdown() {
    // The order matters: the drawer goes while its window and runtime still exist, the runtime
    // before SDL closes, and the log last so that it outlives the other steps. The checks and
    // flags let this run after a start that stopped halfway.
    DetachDrawer();
    script_.reset();
    if (eventsOpen_) {
        engine::Events::Close();
        eventsOpen_ = false;
    }
    runtime_.reset(); // writes the store and closes the sound device
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
    logSink_.reset();
}

int Main(int argc, char** argv) {
    const std::string program = argc > 0 && argv[0] ? argv[0] : "kelo-game";
    // Skips the program name: argc 3 gives two arguments, and argc 0 gives an empty list.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 0));
    PlayerOptions options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), error.c_str(), Usage(program).c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n", Usage(program).c_str());
        return 0;
    }
    Player player(std::move(options));
    return player.Run();
}

} // namespace player
