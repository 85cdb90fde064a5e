/*
 * Chooses the main camera and converts between screen pixels and world points. Both conversions go
 * through a view range of -1 to 1 on each axis, scaled by the half height and the aspect, so they
 * must stay exact inverses of each other. The screen size is read from Input at each call, so a
 * resize takes effect at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

bool Usable(const Camera* c) {
    return c->isActiveAndEnabled();
}

} // namespace

Camera::Camera() = default;

Camera::~Camera() = default;

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Registry<Camera>::All()) {
        if (!Usable(c)) continue;
        // A tagged camera wins wherever it stands in the registry; the first usable one is only
        // the fallback.
        if (c->taggedMain_) return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::pixelWidth() const {
    return Input::screenWidth();
}
int Camera::pixelHeight() const {
    return Input::screenHeight();
}

float Camera::aspect() const {
    const int w = pixelWidth(), h = pixelHeight();
    return w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

float Camera::viewHalfHeight() const {
    // With size 5 and minimum aspect 0.5, a screen of aspect 0.4 gives 5 * 0.5 / 0.4 = 6.25, and
    // the half width stays 6.25 * 0.4 = 2.5.
    const float a = aspect();
    return minimumAspect_ > 0 && a < minimumAspect_ ? orthographicSize_ * minimumAspect_ / a
                                                    : orthographicSize_;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    // At least one pixel, so an empty screen does not divide by zero below.
    const float w = static_cast<float>(std::max(pixelWidth(), 1));
    const float h = static_cast<float>(std::max(pixelHeight(), 1));
    const float halfHeight = viewHalfHeight();
    const float halfWidth = halfHeight * aspect();
    // On a screen 200 wide, pixel 0 gives -1, 100 gives 0 and 200 gives 1.
    const float nx = screen.x / w * 2.0f - 1.0f;
    const float ny = screen.y / h * 2.0f - 1.0f;
    const Quaternion r = transform().rotation();
    return transform().position() + r * Vector3(nx * halfWidth, ny * halfHeight, screen.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const float w = static_cast<float>(std::max(pixelWidth(), 1));
    const float h = static_cast<float>(std::max(pixelHeight(), 1));
    // The inverse rotation brings the offset into the camera's own axes, where z is the depth
    // along the view.
    const Vector3 local = transform().rotation().Inverse() * (world - transform().position());
    const float halfHeight = viewHalfHeight();
    const float halfWidth = halfHeight * aspect();
    // A zero size has no view; everything sits in the screen's centre.
    const float nx = halfWidth != 0 ? local.x / halfWidth : 0.0f;
    const float ny = halfHeight != 0 ? local.y / halfHeight : 0.0f;
    return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, local.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // The view is orthographic, so every ray has the same direction and only the origin depends on
    // the pixel.
    return Ray(ScreenToWorldPoint(Vector3(screen.x, screen.y, near_)), transform().forward());
}

namespace Application {
bool isMobilePlatform() {
    Runtime* rt = Runtime::CurrentOrNull();
    // Without a runtime this reads false, and setting the flag does nothing.
    return rt && rt->mobilePlatform();
}
void SetMobilePlatform(bool on) {
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->SetMobilePlatform(on);
}
} // namespace Application

} // namespace engine
