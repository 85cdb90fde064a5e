/*
 * Checks the key lines of a pointer script, from parsing to the input a component sees. Malformed
 * lines are dropped with a warning that names source and line, and the remaining events are played
 * back while KeyWatch records the frames in which "r" went down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/PointerScript.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Counts the frames in which the key went down.
class KeyWatch : public Component {
    KELO_TYPE(KeyWatch)
public:
    std::vector<int> downFrames;

protected:
    void Update() override {
        if (Input::GetKeyDown("r")) downFrames.push_back(Time::frameCount());
    }
};

class PointerScriptKeyTest : public RuntimeTest {};

} // namespace

TEST_F(PointerScriptKeyTest, AKeyLineIsAKeyPressInTheFrameItsTimeIsReached) {
    const auto events =
        ParsePointerScript("at 0.5 key r\nat 1 key\nat 1 key r s\nat 1 tap 5 6\n", "keys.txt");
    // The key line with no name and the one with two names are skipped; the first key and the tap
    // remain.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PointerScriptEvent::Kind::Key);
    EXPECT_EQ(events[0].key, "r");
    EXPECT_EQ(events[0].line, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "keys.txt:2: skipped"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "keys.txt:3: skipped"));

    auto* watch = Make("Watch")->AddComponent<KeyWatch>();
    // Frame 45 reaches the 0.75 s event, so 60 frames are enough to finish the script.
    auto player = PlayPointerScript(ParsePointerScript("at 0.5 key r\nat 0.75 key x\n"));
    Frames(60);
    // 1/60 s frames: the 30th is the first at 0.5 s; the other key is not "r".
    ASSERT_EQ(watch->downFrames.size(), 1u);
    EXPECT_EQ(watch->downFrames[0], 30);
    EXPECT_TRUE(player->finished());
}
