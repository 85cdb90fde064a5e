/*
 * Checks that a component with a list of screens initialises them after it starts, in list order
 * and inactive ones included, and that an empty slot is logged without stopping the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/UI/KUIInitialization.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

namespace {

std::vector<std::string> g_calls;

struct Recorder : KUIObject {
    KELO_TYPE(Recorder)
    engine::Task<> Initialize(bool isFirstInitialize) override {
        g_calls.push_back(name() + (isFirstInitialize ? ":first" : ":again"));
        return engine::Task<>::CompletedTask();
    }
};

class KUIInitializationTest : public testing_support::RuntimeTest {};

} // namespace

TEST_F(KUIInitializationTest, StartInitialisesTheListedScreensOnceInListOrderAndReportsAnEmptySlot) {
    log.ExpectError("KUIInitialization: screen 1 is not set.");
    g_calls.clear();
    rt->BeginBatch();
    auto* win = Make("Win")->AddComponent<Recorder>();
    auto* lose = Make("Lose")->AddComponent<Recorder>();
    lose->gameObject().SetActive(false); // inactive screens are initialised too
    auto* init = Make("UI")->AddComponent<KUIInitialization>();
    // Reverse of the creation order, so following creation order would fail; the null at index 1
    // has a screen behind it.
    init->KUIObjects = {lose, nullptr, win};
    rt->EndBatch();
    EXPECT_TRUE(g_calls.empty()) << "not at creation";

    // Running more than one frame would reveal a repeated initialisation.
    Frames(3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Lose:first", "Win:first"}));
    EXPECT_EQ(log.Lines(engine::LogLevel::Error),
              std::vector<std::string>{"KUIInitialization: screen 1 is not set."});
}
