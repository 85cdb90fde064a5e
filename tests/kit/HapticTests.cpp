/*
 * Plays haptics on a runtime whose clock moves only when stepped, then compares the recorded
 * presets with the expected ones. The role functions play directly, while Vibrate maps a type to a
 * preset and, unless told otherwise, first checks the time since the last call that passed. That
 * time belongs to the state the calls share, so steps between calls decide whether they play. The
 * vibration setting stands above both paths and silences them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Static/KeloHaptic.h"
#include "engine/core/Runtime.h"
#include "engine/services/Haptics.h"
#include "support/RuntimeFixture.h"

using engine::HapticPreset;
using testing_support::RuntimeTest;

namespace {

class HapticTest : public RuntimeTest {
protected:
    // Past the rate check's first window (the last time starts at 0).
    HapticTest() { rt->Step(0.5); }
    // Reduces the record to its presets in playing order, so that a whole sequence can be compared
    // with one vector.
    static std::vector<HapticPreset> Played() {
        std::vector<HapticPreset> out;
        for (const auto& r : engine::Haptics::Played())
            out.push_back(r.preset);
        return out;
    }
};

struct RoleRow {
    const char* name;
    void (*call)();
    HapticPreset preset;
};

// Several roles share a preset, for example Selection, so the name is needed to tell which row
// failed.
const RoleRow kRoles[] = {
    {"Selection", KeloHaptic::Selection, HapticPreset::Selection},
    {"ButtonClickFail", KeloHaptic::ButtonClickFail, HapticPreset::Failure},
    {"OnLeafCollect", KeloHaptic::OnLeafCollect, HapticPreset::Selection},
    {"OnContainerComplete", KeloHaptic::OnContainerComplete, HapticPreset::Selection},
    {"Success", KeloHaptic::Success, HapticPreset::Success},
    {"Failure", KeloHaptic::Failure, HapticPreset::Failure},
    {"Warning", KeloHaptic::Warning, HapticPreset::Warning},
    {"Light", KeloHaptic::Light, HapticPreset::LightImpact},
    {"Medium", KeloHaptic::Medium, HapticPreset::MediumImpact},
    {"Heavy", KeloHaptic::Heavy, HapticPreset::HeavyImpact},
    {"Rigid", KeloHaptic::Rigid, HapticPreset::RigidImpact},
    {"Soft", KeloHaptic::Soft, HapticPreset::SoftImpact},
};

} // namespace

TEST_F(HapticTest, EachRolePlaysItsPresetEveryTimeWithoutARateLimit) {
    for (const RoleRow& row : kRoles) {
        SCOPED_TRACE(row.name);
        // Without this the plays of earlier rows would still be in the record and the comparison
        // would fail from the second row on.
        engine::Haptics::ClearRecord();
        row.call();
        row.call(); // same frame: no rate limit
        EXPECT_EQ(Played(), (std::vector<HapticPreset>{row.preset, row.preset}));
    }
    // Twenty-four role plays later the last time is still 0, so they cannot block a following
    // Vibrate.
    EXPECT_EQ(KeloHaptic::lastExecutedTime(), 0.0f);
}

TEST_F(HapticTest, VibrateMapsEachTypeToItsPreset) {
    const struct {
        HapticType type;
        HapticPreset preset;
    } rows[] = {
        {HapticType::Default, HapticPreset::Selection}, {HapticType::Light, HapticPreset::LightImpact},
        {HapticType::Soft, HapticPreset::SoftImpact},   {HapticType::Rigid, HapticPreset::RigidImpact},
        {HapticType::Success, HapticPreset::Success},   {HapticType::Fail, HapticPreset::Failure},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        engine::Haptics::ClearRecord();
        // These calls are rate checked, so the clock has to move on between rows, or only the
        // first would play.
        rt->Step(0.1);
        KeloHaptic::Vibrate(row.type);
        EXPECT_EQ(Played(), std::vector<HapticPreset>{row.preset});
    }
    engine::Haptics::ClearRecord();
    rt->Step(0.1);
    // 42 is none of the types in the table and plays nothing. The step before it rules out the
    // rate check as the reason.
    KeloHaptic::Vibrate(static_cast<HapticType>(42));
    EXPECT_TRUE(Played().empty());
}

TEST_F(HapticTest, TheRateCheckUsesUnscaledTimeAndOnlyPassingCallsMoveTheLastTime) {
    KeloHaptic::Vibrate(HapticType::Light); // at 0.5 s
    const float first = KeloHaptic::lastExecutedTime();
    EXPECT_FLOAT_EQ(first, 0.5f);

    rt->Step(0.01);
    KeloHaptic::Vibrate(HapticType::Light); // 0.01 s later: nothing
    EXPECT_EQ(KeloHaptic::lastExecutedTime(), first);
    KeloHaptic::Vibrate(HapticType::Light, false); // unchecked: plays, the last time stays
    EXPECT_EQ(KeloHaptic::lastExecutedTime(), first);
    // Counts the first call and the unchecked one; the refused call leaves no record.
    EXPECT_EQ(engine::Haptics::Count(HapticPreset::LightImpact), 2);

    // Game time stands still; unscaled time goes on and opens the window.
    engine::Time::SetTimeScale(0);
    rt->Step(0.19);
    KeloHaptic::Vibrate(HapticType::Light); // 0.2 s after the first
    EXPECT_EQ(engine::Haptics::Count(HapticPreset::LightImpact), 3);
    // The clock reads 0.5 + 0.01 + 0.19 seconds, and this passing call stores it as the new last
    // time.
    EXPECT_FLOAT_EQ(KeloHaptic::lastExecutedTime(), 0.7f);
}

TEST_F(HapticTest, TheFirstWindowStartsAtTimeZero) {
    // The static calls now use this newer runtime with its own clock at 0. The fixture's, already
    // at 0.5 s, would have let the call at 0.03 s through.
    auto fresh = std::make_unique<engine::Runtime>();
    fresh->Step(0.03);
    KeloHaptic::Vibrate(HapticType::Light);
    EXPECT_TRUE(engine::Haptics::Played().empty());
    // At 0.06 s the call passes. The refused one did not move the last time, so the wait still
    // counts from zero.
    fresh->Step(0.03);
    KeloHaptic::Vibrate(HapticType::Light);
    EXPECT_EQ(engine::Haptics::Count(HapticPreset::LightImpact), 1);
}

TEST_F(HapticTest, MultiFailIsThreeLightImpacts25MsApartOnRealTime) {
    engine::Time::SetTimeScale(0); // the pauses do not follow game time
    const double start = rt->time().realtimeSinceStartup;
    KeloHaptic::Vibrate(HapticType::MultiFail);
    EXPECT_FLOAT_EQ(KeloHaptic::lastExecutedTime(), 0.5f);
    // Refused, as MultiFail has just set the last time to this same moment; otherwise a fourth
    // impact would be recorded.
    KeloHaptic::Vibrate(HapticType::Light); // the rate check applied to the MultiFail call
    // Forty steps of 5 ms cover 0.2 s, well past the third impact at 0.05 s, and every fifth step
    // falls on a multiple of 25 ms.
    for (int i = 0; i < 40; i++)
        rt->Step(0.005);

    const auto& played = engine::Haptics::Played();
    ASSERT_EQ(played.size(), 3u);
    for (size_t i = 0; i < played.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(played[i].preset, HapticPreset::LightImpact);
        EXPECT_NEAR(played[i].realtime - start, 0.025 * static_cast<double>(i), 1e-6);
    }
    // The later impacts of the series leave the last time where the starting call put it.
    EXPECT_FLOAT_EQ(KeloHaptic::lastExecutedTime(), 0.5f);
}

TEST_F(HapticTest, TheVibrationSettingSilencesEverythingAtOnce) {
    SaveController::SetHaptic(false);
    for (const RoleRow& row : kRoles)
        row.call();
    KeloHaptic::Vibrate(HapticType::Light);
    KeloHaptic::Vibrate(HapticType::Light, false);
    KeloHaptic::Vibrate(HapticType::MultiFail);
    KeloHaptic::Multi(HapticType::Soft, 3, 10).Forget();
    // Gives delayed impacts time to come due; MultiFail's would be at 0.025 and 0.05 s.
    rt->StepSeconds(0.2);
    EXPECT_TRUE(engine::Haptics::Played().empty());
    // A silenced Vibrate does not store its time either, so it cannot hold back the first call
    // after switching on.
    EXPECT_EQ(KeloHaptic::lastExecutedTime(), 0.0f);

    // Switched off between the impacts of a MultiFail: the rest play nothing.
    SaveController::SetHaptic(true);
    KeloHaptic::Vibrate(HapticType::MultiFail);
    // Now the impacts at 0 and 0.025 s have played and the third is pending. The setting is
    // consulted for each impact, not just at the start, so that one stays silent.
    rt->Step(0.025);
    EXPECT_EQ(engine::Haptics::Count(HapticPreset::LightImpact), 2);
    SaveController::SetHaptic(false);
    rt->StepSeconds(0.1);
    EXPECT_EQ(engine::Haptics::Count(HapticPreset::LightImpact), 2);
}
