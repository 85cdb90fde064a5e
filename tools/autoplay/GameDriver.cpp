/*
 * Steps the game frame by frame, recognises when it is at rest, and translates its live objects
 * and level record into a Board. For planned play the cycle is WaitForRest, ReadBoard, TapBox.
 * They share leftLine_: TapBox counts the boxes that leave each line, ReadBoard uses the counts to
 * find the records still to come, and WaitForRest clears them through SyncStage after a new stage
 * build. A box that leaves by another route than TapBox is not counted and would shift the queues
 * that ReadBoard builds.
 */
#include "GameDriver.h"

#include <map>

#include "GameProbe.h"
#include "Scenes.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"

namespace autoplay {

// Registers itself as a log sink for exactly its own lifetime. The driver holds it by pointer, so
// the address given to the log stays the same.
struct GameDriver::ErrorCounter : engine::LogSink {
    ErrorCounter() { engine::Log::AddSink(this); }
    ~ErrorCounter() override { engine::Log::RemoveSink(this); }
    void Write(const engine::LogEntry& entry) override {
        if (entry.level == engine::LogLevel::Error || entry.level == engine::LogLevel::Exception ||
            entry.level == engine::LogLevel::Assert)
            count++;
    }
    size_t count = 0;
};

namespace {

// Frames in a row that must be still before the board counts as at rest; one restless frame starts
// the count again.
constexpr int kStillFrames = 6;

// The scene's singletons, found once per scene (a search walks every object; this runs each frame).
template <class T> T* Find() {
    // There is one cache per type, shared by all drivers in the process. A cached object that is
    // gone or inactive triggers a new search, and while nothing is found every call searches
    // again.
    static engine::Ref<T> cached;
    if (T* live = cached.Get(); live && live->gameObject().activeInHierarchy()) return live;
    cached = engine::Runtime::Current().FindObjectOfType<T>(false);
    return cached.Get();
}

// Colours outside 1..8 are dropped, which keeps the index inside the array. The list {3, 3, 5}
// gives 2 at index 3 and 1 at index 5.
Bucket Counts(const std::vector<int>& colors) {
    Bucket b{};
    for (int c : colors)
        if (c > 0 && c < kColors) b[static_cast<size_t>(c)]++;
    return b;
}

Box FromLive(const ContainerObject& box) {
    Box b{box.assignedColor, box.LeafCount(), Box::Couple::None};
    if (const ContainerCouple* couple = box.couple.Get())
        b.couple = couple->isLeft ? Box::Couple::Left : Box::Couple::Right;
    return b;
}

} // namespace

// The error counter is created before the runtime, so errors during start-up are counted too. The
// level goes into the save before scene 0 loads, so the scene's start code finds it there.
GameDriver::GameDriver(int level, uint64_t seed) : errors_(std::make_unique<ErrorCounter>()) {
    engine::RuntimeOptions options;
    options.seed = seed;
    runtime_ = std::make_unique<engine::Runtime>(std::move(options));
    engine::Input::SetScreenSize(540, 960);
    SaveController::SetLevel(level);
    SaveController::SetLevelTotal(level + 1);
    RegisterScenes(*runtime_);
    runtime_->LoadSceneNow(0);
}

// The runtime is shut down here, while the counter still exists. Left to member destruction,
// errors_ would go first, being declared last, and errors logged during shutdown would be missed.
GameDriver::~GameDriver() {
    if (runtime_) runtime_->Quit();
    runtime_.reset();
}

int GameDriver::ErrorLines() const {
    return static_cast<int>(errors_->count);
}

void GameDriver::Step(int frames) {
    runtime_->StepFrames(frames);
}

double GameDriver::gameTime() const {
    return runtime_->time().time;
}

std::string GameDriver::LevelEnd() const {
    return scenes::LevelEnd();
}

int GameDriver::BoundStage() const {
    const TaskManager* rules = Find<TaskManager>();
    return rules ? rules->BoundStage() : -1;
}

// Counts the game-started calls in the analytics record. SyncStage watches this number rather than
// the stage index, because a restart of stage 0 leaves the index unchanged.
int GameDriver::StageBuilds() const {
    int builds = 0;
    for (const auto& call : engine::Analytics::Calls())
        if (call.kind == engine::AnalyticsCall::Kind::GameStarted) builds++;
    return builds;
}

// Needs a bound stage and the rules' CanEnd() before it looks at the lines. Inactive lines are
// skipped, and a controller that is absent does not count as movement.
bool GameDriver::BoardStill() const {
    if (!LevelManager::IsPlaying()) return false;
    const TaskManager* rules = Find<TaskManager>();
    if (!rules || rules->BoundStage() < 0 || !rules->CanEnd()) return false;
    if (const ContainerController* bottom = rules->GetBottomController())
        for (const auto& line : bottom->lines)
            if (line && line->gameObject().activeSelf() && line->AnyAnimating()) return false;
    if (const BucketController* top = rules->GetTopController())
        for (const auto& line : top->bucketLines) {
            if (!line || !line->gameObject().activeSelf()) continue;
            if (line->alreadyRemovingObject()) return false;
            for (const auto& bucket : line->bucketObjects)
                if (bucket && (bucket->IsMoving() || bucket->_isTasking || bucket->_waitingTaskCount > 0))
                    return false;
        }
    return true;
}

// The first frame has no earlier camera position and never counts as still. If everything is
// already at rest, the count reaches 6 at f = 6, after six steps, so maxFrames must be at least 7
// for a true result.
bool GameDriver::WaitForRest(int maxFrames) {
    int still = 0;
    engine::Vector3 lastCamera{};
    for (int f = 0; f < maxFrames; f++) {
        // Both tests are needed: play can be stopped without a result yet, and then the wait goes
        // on.
        if (!LevelManager::IsPlaying() && LevelEnd() != "not yet") return false;
        // The camera too: a tap's point is found through it, and it glides to a new stage's table.
        const engine::Camera* camera = engine::Camera::main();
        const engine::Vector3 cameraAt = camera ? camera->transform().position() : engine::Vector3{};
        const bool cameraStill = f > 0 && (cameraAt - lastCamera).magnitude() < 1e-5f;
        lastCamera = cameraAt;
        still = BoardStill() && cameraStill ? still + 1 : 0;
        if (still >= kStillFrames) {
            // Must happen before returning, so that the counts of departed boxes belong to the
            // stage the caller reads next.
            SyncStage();
            return true;
        }
        Step();
    }
    return false;
}

void GameDriver::SyncStage() {
    const int builds = StageBuilds();
    if (builds != seenBuilds_) {
        seenBuilds_ = builds;
        leftLine_.clear();
    }
}

// Returns an empty board when no stage is bound or its record is out of range. Such a board passes
// Won(), so a caller cannot tell it from a cleared one by that alone. Inactive lines still add an
// empty queue, which keeps the model's line numbers equal to those TapBox takes.
Board GameDriver::ReadBoard() const {
    Board board;
    const TaskManager* rules = Find<TaskManager>();
    const LevelManager* level = Find<LevelManager>();
    if (!rules || !level || rules->BoundStage() < 0) return board;
    const auto& stages = level->CurrentLevelData().stages;
    if (rules->BoundStage() >= static_cast<int>(stages.size())) return board;
    const LevelData::StageData& record = stages[static_cast<size_t>(rules->BoundStage())];

    if (const BucketController* top = rules->GetTopController())
        for (size_t i = 0; i < top->bucketLines.size(); i++) {
            std::vector<Bucket> queue;
            const BucketLine* line = top->bucketLines[i].Get();
            if (line && line->gameObject().activeSelf()) {
                for (const auto& bucket : line->bucketObjects) {
                    if (!bucket) continue;
                    std::vector<int> colors;
                    for (const auto& leaf : bucket->Leaves)
                        if (leaf) colors.push_back(leaf->Color());
                    queue.push_back(Counts(colors));
                }
                // Live buckets come first, then the records from spawnIndex on: with spawnIndex 3
                // and 5 records, records 3 and 4 are added as buckets still to come.
                if (i < record.bottleLines.size())
                    for (size_t r = static_cast<size_t>(line->spawnIndex());
                         r < record.bottleLines[i].Datas.size(); r++)
                        queue.push_back(Counts(record.bottleLines[i].Datas[r].Colors));
            }
            board.bucketLines.push_back(std::move(queue));
        }

    if (const ContainerController* bottom = rules->GetBottomController())
        for (size_t i = 0; i < bottom->lines.size(); i++) {
            std::vector<Box> queue;
            const ContainerLine* line = bottom->lines[i].Get();
            if (line && line->gameObject().activeSelf()) {
                int shown = 0;
                for (const auto& box : line->containerObjects)
                    if (box) {
                        queue.push_back(FromLive(*box));
                        shown++;
                    }
                if (i < record.boxLines.size()) {
                    const auto& datas = record.boxLines[i].Datas;
                    const int left = i < leftLine_.size() ? leftLine_[i] : 0;
                    // Records that have left or are on show are skipped. With 2 boxes gone, 3
                    // shown and 8 records, the queue gets the 3 live boxes and then records 5 to
                    // 7.
                    for (size_t r = static_cast<size_t>(left + shown); r < datas.size(); r++) {
                        // The last colour entry gives the box its colour and the number of entries
                        // its leaves, so a record must hold at least one entry.
                        Box b{datas[r].Colors.back(), static_cast<int>(datas[r].Colors.size()),
                              Box::Couple::None};
                        if (datas[r].isCouple)
                            b.couple = Box::Couple::Left;
                        else if (i > 0 && r < record.boxLines[i - 1].Datas.size() &&
                                 record.boxLines[i - 1].Datas[r].isCouple)
                            b.couple = Box::Couple::Right;
                        queue.push_back(b);
                    }
                }
            }
            board.boxLines.push_back(std::move(queue));
        }

    if (const ConnectorController* connector = rules->GetConnector()) {
        // The first half met gets a new id, stored under itself; the second finds it by looking up
        // its partner. nextPair ends above the ids in use, so a later Board::Tap cannot reuse one.
        std::map<const ContainerObject*, int> pairs;
        for (const auto& slot : connector->objects) {
            const ContainerObject* box = slot.Get();
            if (!box) continue;
            SlotBox s{FromLive(*box), -1};
            if (const ContainerCouple* couple = box->couple.Get()) {
                const ContainerObject* partner = couple->otherObject.Get();
                auto it = pairs.find(partner);
                if (it != pairs.end()) {
                    s.pair = it->second;
                } else {
                    s.pair = board.nextPair++;
                    pairs[box] = s.pair;
                }
            }
            board.connector.push_back(s);
        }
    }
    board.slots = level->IsLastConnectorBought() ? 5 : 4;
    return board;
}

bool GameDriver::TapBox(int line, int maxFrames) {
    const TaskManager* rules = Find<TaskManager>();
    const ContainerController* bottom = rules ? rules->GetBottomController() : nullptr;
    if (!bottom || line < 0 || line >= static_cast<int>(bottom->lines.size())) return false;
    // References to the line and box are kept from before the tap, so the loop below can notice
    // either of them disappearing.
    const engine::Ref<ContainerLine> boxLine = bottom->lines[static_cast<size_t>(line)];
    const engine::Ref<ContainerObject> front = boxLine->containerObjects[0];
    if (!front) return false;
    // Read before the tap, since the box may be gone by the time the counts are updated.
    const bool couple = static_cast<bool>(front->couple);
    if (!scenes::TapFrontBox(line)) return false;
    for (int f = 0; f < maxFrames; f++) {
        Step();
        if (!boxLine || !front || boxLine->IndexOf(front.Get()) < 0) {
            // Grows the counts to one per line, new ones at 0; after SyncStage the vector is
            // empty.
            if (leftLine_.size() < bottom->lines.size()) leftLine_.resize(bottom->lines.size(), 0);
            leftLine_[static_cast<size_t>(line)]++;
            // One tap takes both halves, so the next line loses a box too. This relies on `line`
            // being the left half's line, which is the one Board::Taps lists.
            if (couple && line + 1 < static_cast<int>(leftLine_.size()))
                leftLine_[static_cast<size_t>(line + 1)]++;
            return true;
        }
    }
    // The tap was made but the box stayed for maxFrames, so no departure is counted.
    return false;
}

} // namespace autoplay
