#pragma once
// The orthographic camera: what the drawer looks through and what turns screen pixels
// (origin bottom-left, y up) into world points and rays. It looks along its transform's forward
// axis, with screen x along its right axis and screen y along its up axis.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Ray.h"

namespace engine {

class Camera : public Component {
    KELO_TYPE(Camera)
public:
    Camera();
    ~Camera() override;

    // The first enabled camera of an active object tagged main, else the first enabled camera of
    // an active object; nullptr when there is none. Templates never count.
    static Camera* main();

    bool taggedMain() const { return taggedMain_; }
    void SetTaggedMain(bool on) { taggedMain_ = on; }

    // Half the view height in world units on a screen at least `minimumAspect` wide.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // The narrowest view kept, as width over height: on a narrower (taller) screen the view grows in
    // height so that its width stays 2 x orthographicSize x minimumAspect, as a canvas matches a tall
    // screen's width. 0 (the default) always keeps the height.
    float minimumAspect() const { return minimumAspect_; }
    void SetMinimumAspect(float aspect) { minimumAspect_ = aspect > 0 ? aspect : 0.0f; }
    // Half the height the view shows on the current screen, in world units.
    float viewHalfHeight() const;
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float d) { far_ = d; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    // The screen's width over its height (1 for an empty screen).
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Screen pixels to world; screen z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // World to screen pixels; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Starts on the near plane under the screen point and runs along the view direction.
    Ray ScreenPointToRay(Vector3 screen) const;

private:
    bool taggedMain_ = false;
    float orthographicSize_ = 5.0f;
    float minimumAspect_ = 0;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    Color background_{0.19f, 0.3f, 0.47f, 1};
    Registry<Camera> registry_{this};
};

// The platform the player runs as: the runtime's phone flag (off on desktop, settable in tests).
namespace Application {
bool isMobilePlatform();
void SetMobilePlatform(bool on);
} // namespace Application

} // namespace engine
