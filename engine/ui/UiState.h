#pragma once
// Per-runtime state of the interface (internal to engine/ui): the live canvases and event systems,
// this frame's immediate-mode labels, the text measure, and the frame system that refreshes the
// canvases and routes the pointer.
#include <cstddef>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"

namespace engine {

class Canvas;
class EventSystem;

struct UiState final : FrameSystem {
    UiState() = default;
    UiState(const UiState&) = delete;
    UiState& operator=(const UiState&) = delete;
    ~UiState() override {
        if (runtime) runtime->RemoveSystem(this);
    }

    // Registers the frame system with the current runtime, once.
    void Attach() {
        if (runtime) return;
        runtime = Runtime::CurrentOrNull();
        if (!runtime) return;
        runtime->AddSystem(Phase::Input, this, SystemOrder::EventSystem);
        runtime->AddSystem(Phase::LateFrame, this, SystemOrder::EventSystem);
    }
    void Tick(Phase phase) override;

    Runtime* runtime = nullptr;
    std::vector<Canvas*> canvases; // every live canvas, in creation order
    unsigned nextCanvasSerial = 0;
    std::vector<EventSystem*> eventSystems; // enabled ones, in the order they were enabled
    std::vector<Canvas*> canvasScratch;

    std::vector<GuiLabel> labels; // the first labelCount are this frame's
    size_t labelCount = 0;
    float layoutCursorY = 0;

    Text::MeasureHook measure;
};

UiState& Ui();

} // namespace engine
