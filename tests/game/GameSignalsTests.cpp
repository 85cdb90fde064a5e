/*
 * Checks the signal records by themselves and then on their way through the bus. The first test
 * compares each record's key with a written-out name and looks for duplicates. The second reads
 * the default fields, fires with nobody listening, and then registers one listener for three kinds
 * of signal to see that values and order arrive unchanged.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Signals/Data Signals/OnGoldChangedSignal.h"
#include "Scripts/Signals/Data Signals/OnSettingsChangedSignal.h"
#include "Scripts/Signals/Level Signals/OnContainerAddedToConnectorSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelRestartSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelStartSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "Scripts/Signals/Level Signals/OnTopLineMovedSignal.h"
#include "support/RuntimeFixture.h"

using testing_support::RuntimeTest;

namespace {

// Writes all three kinds into one list, so the order between different signals can be checked and
// not just the order within one.
struct Ear {
    std::vector<std::string> heard;
    void Init(const OnLevelInitSignal& s) { heard.push_back("init " + std::to_string(s.StageIndex)); }
    void Start(const OnLevelStartSignal& s) { heard.push_back("start " + std::to_string(s.Stage)); }
    void End(const OnLevelEndSignal& s) { heard.push_back(s.IsWin ? "won" : "lost"); }
};

class GameSignalsTest : public RuntimeTest {};

} // namespace

// The bus keys listeners by these names: two records sharing one would share their listeners.
TEST_F(GameSignalsTest, EveryRecordIsKeyedByItsOwnName) {
    // The names are spelled out as literals, so a record that carries another one's name fails on
    // its own row.
    const std::vector<std::pair<std::string_view, std::string_view>> rows = {
        {OnLevelInitSignal::kTypeName, "OnLevelInitSignal"},
        {OnLevelStartSignal::kTypeName, "OnLevelStartSignal"},
        {OnNextStageSignal::kTypeName, "OnNextStageSignal"},
        {OnLevelEndSignal::kTypeName, "OnLevelEndSignal"},
        {OnContainerAddedToConnectorSignal::kTypeName, "OnContainerAddedToConnectorSignal"},
        {OnTopLineMovedSignal::kTypeName, "OnTopLineMovedSignal"},
        {OnGoldChangedSignal::kTypeName, "OnGoldChangedSignal"},
        {OnSettingsChangedSignal::kTypeName, "OnSettingsChangedSignal"},
        {OnLevelRestartSignal::kTypeName, "OnLevelRestartSignal"},
    };
    std::set<std::string_view> names;
    for (const auto& [name, expected] : rows) {
        EXPECT_EQ(name, expected);
        names.insert(name);
    }
    // A set drops duplicates, so two records with one name would leave it smaller than the table.
    EXPECT_EQ(names.size(), rows.size());
}

TEST_F(GameSignalsTest, FreshRecordsCarryNothingAndFieldsReachTheListenersInOrder) {
    // Const objects without an initialiser compile only if the record sets up its own fields, so
    // the zeros and nulls below come from the records.
    const OnLevelInitSignal init;
    const OnNextStageSignal next;
    const OnContainerAddedToConnectorSignal added;
    EXPECT_EQ(init.StageIndex, 0);
    EXPECT_EQ(init.LevelData, nullptr);
    EXPECT_EQ(init.StageData, nullptr);
    EXPECT_EQ(next.StageIndex, 0);
    EXPECT_EQ(next.LevelData, nullptr);
    EXPECT_EQ(next.StageData, nullptr);
    EXPECT_FALSE(added.ContainerObject);
    EXPECT_FALSE(OnLevelEndSignal{}.IsWin);
    EXPECT_EQ(OnGoldChangedSignal{}.Gold, 0.0f);
    EXPECT_EQ(OnLevelStartSignal{}.Level, 0);
    EXPECT_EQ(OnLevelStartSignal{}.Stage, 0);
    EXPECT_EQ(OnLevelRestartSignal{}.Level, 0);

    // Fired with no listener: nothing happens.
    KSignalBus::Fire(OnLevelEndSignal{true});
    KSignalBus::Fire(OnTopLineMovedSignal{});

    Ear ear;
    KSignalBus::AddListener<OnLevelInitSignal>(&ear, &Ear::Init);
    KSignalBus::AddListener<OnLevelStartSignal>(&ear, &Ear::Start);
    KSignalBus::AddListener<OnLevelEndSignal>(&ear, &Ear::End);
    LevelData::StageData stage;
    OnLevelInitSignal built;
    built.StageIndex = 1;
    // The record holds only a pointer, so `stage` has to outlive the Fire call.
    built.StageData = &stage;
    KSignalBus::Fire(built);
    OnLevelStartSignal started;
    started.Stage = 1;
    KSignalBus::Fire(started);
    KSignalBus::Fire(OnLevelEndSignal{false});
    // Stage 1 differs from the default 0, so a field lost on the way would show in the text.
    EXPECT_EQ(ear.heard, (std::vector<std::string>{"init 1", "start 1", "lost"}));
}
