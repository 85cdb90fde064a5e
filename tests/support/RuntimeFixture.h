#pragma once
// A headless runtime with a manual clock (1/60 s frames), an in-memory store and a captured log.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace testing_support {

// Fails the running test on every error line it did not declare (log.ExpectError / ExpectErrors).
inline void FailOnUnexpectedErrors(const engine::CaptureLog& log) {
    for (const std::string& line : log.UnexpectedErrors())
        ADD_FAILURE() << "Unexpected error line: " << line;
}

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() : rt(std::make_unique<engine::Runtime>()) {}
    engine::Runtime& runtime() { return *rt; }
    engine::SceneObject* Make(const char* name, engine::Transform* parent = nullptr) {
        return rt->CreateObject(name, parent);
    }
    void Frames(int n) { rt->StepFrames(n); }
    // An error line the test did not declare (log.ExpectErrors / log.ExpectError) fails it.
    void TearDown() override { FailOnUnexpectedErrors(log); }

    engine::CaptureLog log;
    std::unique_ptr<engine::Runtime> rt;
};

} // namespace testing_support
