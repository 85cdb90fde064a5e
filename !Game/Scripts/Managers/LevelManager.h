#pragma once
// Runs one level of the game scene: builds each stage from the level record, starts and stops play,
// advances won stages, ends the level with its progress bookkeeping, and restarts it.
#include <vector>

#include "Scripts/General/MonoSingleton.h"
#include "Scripts/Level Assets/ColorData.h"
#include "Scripts/Level Assets/GameParams.h"
#include "Scripts/Level Assets/ItemParams.h"
#include "Scripts/Level Assets/LevelData.h"
#include "Scripts/Level Assets/LevelParams.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/tasks/Task.h"

class LevelManager : public MonoSingleton<LevelManager> {
    KELO_TYPE(LevelManager)

public:
    // Play flags of the level; they live in the runtime so every run starts clear.
    static bool CanClick();
    static void SetCanClick(bool value);
    static bool IsPlaying();
    static void SetIsPlaying(bool value);

    engine::Ref<LevelParams> levelParams;
    engine::Ref<GameParams> gameParams;
    engine::Ref<ItemParams> itemParams;

    // The palette of the stage being played (shuffled item colours) and the id-to-entry map.
    std::vector<ColorData> colorData;
    std::vector<int> colorIndexes;

    bool IsLastConnectorBought() const { return isLastConnectorBought_; }
    void SetIsLastConnectorBought(bool value) { isLastConnectorBought_ = value; }
    int CurrentStage() const { return currentStage_; }
    void SetCurrentStage(int value) { currentStage_ = value; }

    engine::AudioClipPtr win;
    engine::AudioClipPtr lose;
    engine::AudioClipPtr stage;

    // The decoration shown for a stage 0 of 2, 3 and 4 bucket lines, and the stand hidden at builds.
    std::vector<engine::Ref<engine::SceneObject>> tables;
    engine::Ref<engine::SceneObject> standAndGames;

    // levelParams.levels[stored Level], the stored index clamped into the list first.
    const LevelData& CurrentLevelData() const;

    // The palette entry of colour id c (1-based): colorData[colorIndexes[c - 1]]; nullptr (logged)
    // for an id outside the stage palette.
    const ColorData* PaletteEntry(int colorId) const;
    // Shared materials of the stage palette (one per entry, made at the stage build); nullptr when
    // the id is outside the palette.
    const engine::MaterialPtr& LeafMaterial(int colorId) const;
    const engine::MaterialPtr& PotMaterial(int colorId) const;

    // The stage palette of these item colour ids (shuffled) and its materials, as a stage build
    // makes it before its board.
    void BuildPalette(const std::vector<int>& levelColors);
    engine::Task<> CreateLevel();
    void LevelStarted();
    void NextStage();
    void LevelEnded(bool win);
    void PlayOn();
    engine::Task<> Restart();
    engine::Task<> CheatRestart();
    void NextStageCheat();
    void CheatEndLevel();
    static void AddGold(int amount);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task<> StartRoutine();
    // The stored level index inside the level list: past the end as the win path wraps
    // (LoopLevel - 1), below 0 as 0.
    int ClampedLevelIndex() const;
    // Writes the clamped index back (logged) when the stored one is outside the list.
    void ClampStoredLevel() const;
    // The two halves every restart shares: drop the board back to stage 0, then build it afresh.
    void ClearToFirstStage();
    void RebuildFirstStage();

    bool isLastConnectorBought_ = false;
    int currentStage_ = 0;
    std::vector<engine::MaterialPtr> leafMaterials_;
    std::vector<engine::MaterialPtr> potMaterials_;
};
