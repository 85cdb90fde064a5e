#pragma once
// The kit's level label: "Level " and the shown level number with at least two digits.
#include "Scripts/UI/Internal/FrameBase.h"
#include "engine/ui/Graphic.h"

namespace Kelo {

class LevelFrame : public FrameBase {
    KELO_TYPE(LevelFrame)
public:
    // Set in the scene.
    engine::Ref<engine::Text> text;

    void Initialize() override;
    // Rewrites the label and logs "New Level".
    void ReAssign() override;

private:
    void WriteLevel();
};

} // namespace Kelo
