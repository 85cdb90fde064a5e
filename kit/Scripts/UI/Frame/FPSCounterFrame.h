#pragma once
// A label with the frame rate averaged over half-second intervals, as two digits and " FPS".
// Every number text comes from a table made once; a frame only adds to two sums.
#include <array>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

class FPSCounterFrame : public engine::Component {
    KELO_TYPE(FPSCounterFrame)
public:
    FPSCounterFrame();

    static constexpr float UpdateInterval = 0.5f;

    // Set in the scene.
    engine::Ref<engine::Text> fpsText;

    // Shows the interval's average and starts a new interval.
    void UpdateFPS();
    void DisplayFPS(float fps);
    // The two-digit text of the nearest whole rate (a half to the even neighbour), kept within 0 to
    // 60. A rate that is infinite or not a number (an interval without game time) is "00".
    const std::string& GetFPSString(float fps) const;
    void ResetCounters();

protected:
    // Repeats UpdateFPS every UpdateInterval of game time, the first time at once.
    void Start() override;
    void Update() override;

private:
    const std::string _fpsFormat = "{0} FPS";
    std::array<std::string, 61> _fpsNumbers;
    float _accumulatedFrames = 0;
    float _accumulatedTime = 0;
};
