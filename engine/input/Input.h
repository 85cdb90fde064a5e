#pragma once
// Pointer input: button 0 down and up this frame and the pointer position in screen pixels
// (origin bottom-left, y up). Fed by window events or a test script before each frame's input phase.
#include <functional>

#include "engine/core/Math.h"

namespace engine {

namespace Input {
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
bool GetMouseButton(int button);
Vector3 mousePosition();
// Keyboard keys by name ("space", "a", ...), for samples.
bool GetKeyDown(const char* key);

// Feeding side (window loop, scripts, tests). Events queue up and are applied in the next input
// phase; a down and an up in one frame are split so the up arrives in the frame after the down.
void FeedPointerDown(Vector2 screen);
void FeedPointerUp(Vector2 screen);
void FeedPointerMove(Vector2 screen);
void FeedKeyDown(const char* key);
// Screen size in pixels (set by the window or the headless size).
void SetScreenSize(int width, int height);
int screenWidth();
int screenHeight();
// A feeder runs at the start of each frame's input, after the clocks moved and before the queued
// events are applied, so what it feeds shows in that same frame. It gets the unscaled time and
// returns whether it stays for the next frame.
using Feeder = std::function<bool(double unscaledTime)>;
int AddFeeder(Feeder feeder);
void RemoveFeeder(int id);
// Run by the frame loop at the start of each frame (an Input frame system): applies queued events
// to this frame's state.
void BeginFrame();
} // namespace Input

} // namespace engine
