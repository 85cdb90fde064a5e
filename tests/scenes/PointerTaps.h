#pragma once
// A player's tap through the pointer in a running scene: the press in one frame, the release in
// the next.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "GameProbe.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace testing_support {

inline void TapAt(engine::Runtime& rt, engine::Vector2 at) {
    engine::Input::FeedPointerDown(at);
    rt.Step();
    engine::Input::FeedPointerUp(at);
    rt.Step();
}

// A tap on the active element of that name; fails the test when there is none.
inline void TapNamed(engine::Runtime& rt, std::string_view name) {
    const std::optional<engine::Vector2> point = scenes::ObjectScreenPoint(name);
    ASSERT_TRUE(point) << name;
    TapAt(rt, *point);
}

} // namespace testing_support
