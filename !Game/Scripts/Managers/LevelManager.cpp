/*
 * Runs a level from its stored index to its end, leaving the board itself to the listeners of the
 * signals it fires. Start leads through a one-frame wait to CreateLevel, which prepares the
 * palette, fires OnLevelInitSignal and opens play in LevelStarted. TaskManager reports results to
 * LevelEnded, which either advances currentStage_ and fires OnNextStageSignal, or ends the level
 * and fires OnLevelEndSignal. Restarts clear the table, return to stage 0 and enter CreateLevel
 * again. Results and restarts count only while the isPlaying flag is set.
 */
#include "Scripts/Managers/LevelManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "Assets/SheetConnector/SheetLoader.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Signals/Data Signals/OnGoldChangedSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelStartSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "Scripts/Static/Extensions/ListExtensions.h"
#include "Scripts/Static/KeloHaptic.h"
#include "Scripts/Static/SDKEventHandler.h"
#include "engine/core/Log.h"

namespace {

// Mostly set together; Restart drops isPlaying alone while it waits for the board, and canClick
// follows once the table is cleared.
struct PlayFlags {
    bool canClick = false;
    bool isPlaying = false;
};
PlayFlags& Flags() {
    return engine::RuntimeState<PlayFlags>();
}

// In looped play this level index is skipped.
constexpr int kSkippedLoopLevel = 31;

// The board is at rest; a scene without a rule engine has nothing that could be moving.
bool BoardAtRest() {
    TaskManager* rules = TaskManager::Instance();
    return !rules || rules->CanEnd();
}

void ClearStageTable(int stageIndex) {
    if (StageManager* stages = StageManager::Instance()) stages->ClearStage(stageIndex);
}

} // namespace

bool LevelManager::CanClick() {
    return Flags().canClick;
}
void LevelManager::SetCanClick(bool value) {
    Flags().canClick = value;
}
bool LevelManager::IsPlaying() {
    return Flags().isPlaying;
}
void LevelManager::SetIsPlaying(bool value) {
    Flags().isPlaying = value;
}

// With 50 levels, a stored 50 and LoopLevel 11 this gives index 10; a LoopLevel of 0 would give -1
// and is clamped to 0. For an empty list the 0 is no valid index, so callers test for emptiness
// first.
int LevelManager::ClampedLevelIndex() const {
    const int count = levelParams ? static_cast<int>(levelParams->levels.size()) : 0;
    const int stored = SaveController::Level();
    if (count == 0) return 0;
    if (stored < 0) return 0;
    if (stored >= count) {
        const int loop = gameParams ? gameParams->LoopLevel : 1;
        return std::clamp(loop - 1, 0, count - 1);
    }
    return stored;
}

// An absent or empty level list leaves the stored index alone, so progress is not overwritten when
// there is nothing to clamp against.
void LevelManager::ClampStoredLevel() const {
    if (!levelParams || levelParams->levels.empty()) return;
    const int stored = SaveController::Level();
    const int clamped = ClampedLevelIndex();
    if (stored == clamped) return;
    // Stored back, so every later reader of the stored index (labels, tutorial) sees a real level.
    engine::Log::Warning("LevelManager: stored level " + std::to_string(stored) + " is outside the " +
                         std::to_string(levelParams->levels.size()) + " levels; playing level index " +
                         std::to_string(clamped));
    SaveController::SetLevel(clamped);
}

// The reference points into the asset's list, so it must not be kept across a wait in which a
// sheet load can replace the levels. Without levels a shared default record is returned.
const LevelData& LevelManager::CurrentLevelData() const {
    static const LevelData kEmpty;
    if (!levelParams || levelParams->levels.empty()) return kEmpty;
    return levelParams->levels[static_cast<size_t>(ClampedLevelIndex())];
}

// With levelColors {2, 5, 7} the palette has three entries in shuffled order: id 3 gives slot 2
// and so the third entry, while id 4 gives entry 3, which is past the end and is logged.
const ColorData* LevelManager::PaletteEntry(int colorId) const {
    const int slot = colorId - 1;
    if (slot >= 0 && slot < static_cast<int>(colorIndexes.size())) {
        const int entry = colorIndexes[static_cast<size_t>(slot)];
        if (entry >= 0 && entry < static_cast<int>(colorData.size()))
            return &colorData[static_cast<size_t>(entry)];
    }
    engine::Log::Error("LevelManager: colour id " + std::to_string(colorId) +
                       " is outside the stage palette of " + std::to_string(colorData.size()) + " colours");
    return nullptr;
}

namespace {
const engine::MaterialPtr& MaterialOf(const std::vector<engine::MaterialPtr>& list, const LevelManager& lm,
                                      int colorId) {
    static const engine::MaterialPtr kNone;
    const ColorData* entry = lm.PaletteEntry(colorId);
    if (!entry) return kNone;
    // The materials are stored in palette order, so the entry's offset within colorData is also
    // its material's index. This holds only for a pointer into colorData itself.
    const size_t index = static_cast<size_t>(entry - lm.colorData.data());
    return index < list.size() ? list[index] : kNone;
}
} // namespace

// The reference points into the stage's material list and is invalid after the next BuildPalette.
const engine::MaterialPtr& LevelManager::LeafMaterial(int colorId) const {
    return MaterialOf(leafMaterials_, *this, colorId);
}
const engine::MaterialPtr& LevelManager::PotMaterial(int colorId) const {
    return MaterialOf(potMaterials_, *this, colorId);
}

// The values in levelColors are positions in the item asset's colour list, from 0. The loop runs
// over the items, so a value listed twice adds one entry and a value past the list adds none.
void LevelManager::BuildPalette(const std::vector<int>& levelColors) {
    colorIndexes = {0, 1, 2, 3, 4, 5, 6, 7};
    colorData.clear();
    if (itemParams) {
        const auto& items = itemParams->colorData;
        for (size_t i = 0; i < items.size(); i++)
            if (std::find(levelColors.begin(), levelColors.end(), static_cast<int>(i)) != levelColors.end())
                colorData.push_back(items[i]);
    }
    // Shuffled before the materials are made, so that both material lists share the palette's
    // final order.
    Kelo::ListExtensions::KeShuffle(colorData);
    leafMaterials_.clear();
    potMaterials_.clear();
    for (const ColorData& c : colorData) {
        leafMaterials_.push_back(engine::Material::Create("Leaf " + std::to_string(c.id), c.leaf));
        potMaterials_.push_back(engine::Material::Create("Pot " + std::to_string(c.id), c.pot));
    }
}

// The palette and the clearing come before the one-frame wait, the init signal and the start of
// play after it. If the stage is missing on either side of the wait, it returns without
// LevelStarted and play stays closed.
engine::Task<> LevelManager::CreateLevel() {
    const engine::Ref<LevelManager> self(this);
    ClampStoredLevel();
    const int stageIndex = currentStage_;
    std::vector<int> paletteColors;
    {
        // Scoped so that this reference ends before the wait; only the copied colours are carried
        // across, to be compared with the record found afterwards.
        const LevelData& level = CurrentLevelData();
        if (stageIndex < 0 || stageIndex >= static_cast<int>(level.stages.size())) {
            engine::Log::Error("LevelManager: the level has no stage " + std::to_string(stageIndex));
            co_return;
        }
        paletteColors = level.stages[static_cast<size_t>(stageIndex)].levelColors;
        BuildPalette(paletteColors);
    }
    // A later stage clears the table just left: building stage 2 clears table 1. Stage 0 has none
    // before it and clears its own.
    ClearStageTable(stageIndex == 0 ? 0 : stageIndex - 1);

    co_await engine::Tasks::NextFrame(engine::GetCancellationTokenOnDestroy(*this));
    if (!self) co_return;

    // Read again: a sheet load may have replaced the levels meanwhile.
    const LevelData& level = CurrentLevelData();
    if (stageIndex >= static_cast<int>(level.stages.size())) {
        engine::Log::Error("LevelManager: the level has no stage " + std::to_string(stageIndex));
        co_return;
    }
    OnLevelInitSignal init;
    init.StageIndex = stageIndex;
    init.StageData = &level.stages[static_cast<size_t>(stageIndex)];
    // The palette belongs to the record whose board is built: one replaced in the wait (a sheet load,
    // or another level list) would put its colour ids outside a palette made for the old one.
    if (init.StageData->levelColors != paletteColors) BuildPalette(init.StageData->levelColors);
    KSignalBus::Fire(init);
    if (!self) co_return;
    // The board is built: what its play makes comes from room taken now.
    engine::Runtime::Current().KeepRoom();
    LevelStarted();

    // Counted on the level's first stage, whichever stage is being built, so the decoration stays
    // the same through the level.
    const size_t lines = level.stages.front().bottleLines.size();
    auto show = [this](size_t shown) {
        for (size_t i = 0; i < tables.size() && i < 3; i++)
            if (engine::SceneObject* t = tables[i].Get()) t->SetActive(i == shown);
    };
    if (lines >= 2 && lines <= 4) show(lines - 2);
    if (engine::SceneObject* stand = standAndGames.Get()) stand->SetActive(false);
}

// The flags are set after the start signal, so its listeners run while play is still closed.
void LevelManager::LevelStarted() {
    SDKEventHandler::Start(SaveController::LevelTotal());
    OnLevelStartSignal start;
    start.Stage = currentStage_;
    KSignalBus::Fire(start);
    SetCanClick(true);
    SetIsPlaying(true);
    KeloHaptic::Selection();
}

// Expects currentStage_ to be advanced already. It only announces the stage; play stays closed
// until CreateLevel has run for it.
void LevelManager::NextStage() {
    const LevelData& level = CurrentLevelData();
    OnNextStageSignal next;
    next.StageIndex = currentStage_;
    if (currentStage_ >= 0 && currentStage_ < static_cast<int>(level.stages.size()))
        next.StageData = &level.stages[static_cast<size_t>(currentStage_)];
    KSignalBus::Fire(next);
    KeloHaptic::Selection();
}

void LevelManager::LevelEnded(bool won) {
    // A second result for the same board stops here, so a level is not booked twice.
    if (!IsPlaying()) return;
    SetCanClick(false);
    SetIsPlaying(false);
    const int stageCount = static_cast<int>(CurrentLevelData().stages.size());
    // With three stages, wins at index 0 and 1 go on to the next stage and a win at index 2 ends
    // the level.
    if (won && currentStage_ < stageCount - 1) {
        SoundManagerExtensions::PlaySound(stage, 1, 0);
        currentStage_++;
        NextStage();
        return;
    }
    if (won) {
        isLastConnectorBought_ = false;
        SoundManagerExtensions::PlaySound(win, 1, 0);
        currentStage_ = 0;
        const bool wasLoop = SaveController::IsLoop();
        // The skip comes before the end check, so a skip past the last level still wraps. In
        // looped play a stored 30 goes to 32; on the first pass index 31 is played. With 50 levels
        // and LoopLevel 11, winning index 49 stores 10 and sets the loop flag.
        int next = SaveController::Level() + 1;
        SaveController::SetLevelTotal(SaveController::LevelTotal() + 1);
        if (wasLoop && next == kSkippedLoopLevel) next++;
        const int count = levelParams ? static_cast<int>(levelParams->levels.size()) : 0;
        if (next >= count) {
            next = (gameParams ? gameParams->LoopLevel : 1) - 1;
            SaveController::SetIsLoop(true);
        }
        SaveController::SetLevel(next);
        KeloHaptic::Success();
        SDKEventHandler::Win(SaveController::LevelTotal());
    } else {
        // The stage index and the bought slot stay: a play-on resumes this very board, and the lose
        // panel's continue reloads the scene, which starts both afresh.
        SDKEventHandler::Lose(SaveController::LevelTotal(), currentStage_);
        SoundManagerExtensions::PlaySound(lose, 1, 0);
        KeloHaptic::Failure();
    }
    OnLevelEndSignal end;
    end.IsWin = won;
    KSignalBus::Fire(end);
}

// Reopens play after a loss; without it LevelEnded and the rule passes would return at once.
void LevelManager::PlayOn() {
    SetCanClick(true);
    SetIsPlaying(true);
}

engine::Task<> LevelManager::Restart() {
    if (!IsPlaying()) co_return;
    // Stops new rule passes and turns away a second Restart, while moves already under way run out
    // in the loop below.
    SetIsPlaying(false);
    const engine::Ref<LevelManager> self(this);
    const auto token = engine::GetCancellationTokenOnDestroy(*this);
    while (!BoardAtRest()) {
        co_await engine::Tasks::NextFrame(token);
        if (!self) co_return;
    }
    ClearToFirstStage();
    KeloHaptic::Success();
    RebuildFirstStage();
}

// Unlike Restart it does not wait for the board: it does nothing unless the board is at rest. Play
// stays closed during the load, so a second call returns.
engine::Task<> LevelManager::CheatRestart() {
    if (!IsPlaying() || !BoardAtRest()) co_return;
    const engine::Ref<LevelManager> self(this);
    ClearToFirstStage();
    SetIsPlaying(false);
    KeloHaptic::Success();

    // Whatever happens to the sheet load, stage 0 is built again from the level asset as it stands.
    if (SheetLoader* loader = engine::FindObjectOfType<SheetLoader>()) {
        try {
            co_await loader->Load();
        } catch (const engine::OperationCanceledException&) {
            if (!self) co_return;
            engine::Log::Warning("LevelManager: the level sheet load was cancelled; keeping the levels");
        } catch (const std::exception& e) {
            if (!self) co_return;
            engine::Log::Error(std::string("LevelManager: the level sheet load failed: ") + e.what() +
                               "; keeping the levels");
        }
        if (!self) co_return;
    } else {
        engine::Log::Warning("LevelManager: no SheetLoader in the scene; keeping the levels");
    }
    RebuildFirstStage();
}

void LevelManager::ClearToFirstStage() {
    isLastConnectorBought_ = false;
    // Cleared before the index is reset: CreateLevel clears only table 0 for stage 0, so pieces on
    // a later table would stay there.
    ClearStageTable(currentStage_);
    currentStage_ = 0;
    SetCanClick(false);
}

// CreateLevel waits a frame before it starts play, so the loss and restart events go out ahead of
// the new start event.
void LevelManager::RebuildFirstStage() {
    CreateLevel().Forget();
    SDKEventHandler::Lose(SaveController::LevelTotal(), 0);
    SDKEventHandler::Restart(SaveController::LevelTotal());
}

void LevelManager::NextStageCheat() {
    if (BoardAtRest()) LevelEnded(true);
}

void LevelManager::CheatEndLevel() {
    if (!BoardAtRest()) return;
    // Index 2 is the last stage a sheet may define, so LevelEnded takes its final branch even when
    // earlier stages were not played.
    currentStage_ = 2;
    LevelEnded(true);
}

void LevelManager::AddGold(int amount) {
    SaveController::SetMoney(SaveController::Money() + amount);
    KSignalBus::Fire(OnGoldChangedSignal{});
}

void LevelManager::Awake() {
    MonoSingleton<LevelManager>::Awake();
    // Listeners must register after this, as TaskManager does in its Start; one added earlier
    // would be dropped.
    KSignalBus::RemoveAllListeners();
    SetCanClick(false);
    SetIsPlaying(false);
}

void LevelManager::Start() {
    ClampStoredLevel();
    StartRoutine().Forget();
}

engine::Task<> LevelManager::StartRoutine() {
    const engine::Ref<LevelManager> self(this);
    // The wait lets the other components' Start methods add their listeners before the first init
    // signal.
    co_await engine::Tasks::NextFrame(engine::GetCancellationTokenOnDestroy(*this));
    if (!self) co_return;
    CreateLevel().Forget();
}
