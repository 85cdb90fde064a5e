#pragma once
// Canvases and canvas groups.
//
// A root canvas covers the whole window. Its elements are laid out in canvas units scaled from a
// reference resolution (1080x1920, portrait) by scale = min(width / 1080, height / 1920): a screen
// taller than the reference matches its width, a wider one its height, so the reference rectangle
// always fits and the canvas grows past it along the spare side. Elements are placed by their anchors
// on the canvas's own edges, which are the window's: an element anchored to the top stays on the top
// edge of a tall phone. On a screen-space overlay canvas world positions are screen pixels
// (origin bottom-left, y up); in camera mode the canvas sits `planeDistance` in front of its world camera
// and covers the same pixels, in world units. A camera-mode canvas without a live camera acts as an
// overlay.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;
struct UiState;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

// How a canvas covers a window. Canvas units have their origin at the window's bottom-left corner,
// y up, so (0, 0) to `size` is the whole canvas; `size` is the reference resolution grown along one
// side to the window's aspect.
struct CanvasScaling {
    Vector2 size{1080, 1920};
    float scale = 1;

    // The reference fits inside the window (the smaller of the two ratios); a window of zero size
    // counts as one pixel, so the mapping never divides by zero.
    static CanvasScaling Cover(Vector2 reference, int screenWidth, int screenHeight);
    Vector2 ScreenToCanvas(Vector2 screen) const { return screen / scale; }
    Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * scale; }
    // The window in screen pixels.
    Rect screenRect() const { return {0, 0, size.x * scale, size.y * scale}; }
    Vector2 screenCenter() const { return size * (scale * 0.5f); }
};

class Canvas : public Component {
    KELO_TYPE(Canvas)
public:
    static constexpr Vector2 kReferenceResolution{1080, 1920};

    Canvas();
    ~Canvas() override;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    Camera* worldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(Camera* cam);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    // Root canvases draw in ascending order (ties: creation order), so higher is in front.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    Vector2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(Vector2 r) { reference_ = r; }

    // A canvas with no canvas above it; only root canvases place themselves and take raycasts.
    bool isRootCanvas() const;
    // The root canvas this one sits in (itself when it is one).
    Canvas* rootCanvas();
    // The outermost canvas on the object or above it: the root canvas an element sits in, or null.
    static Canvas* RootOf(const Transform& t);

    // The cover of the current screen size.
    CanvasScaling scaling() const;
    float scaleFactor() const { return scaling().scale; }
    Vector2 ScreenToCanvas(Vector2 screen) const { return scaling().ScreenToCanvas(screen); }
    Vector2 CanvasToScreen(Vector2 canvas) const { return scaling().CanvasToScreen(canvas); }
    // The canvas's own rectangle in its local space, around its centre: the window in canvas units, as
    // of the last placement (`Refresh`), which is what its elements are laid out in.
    Rect canvasRect() const { return rect_; }

    // The world point on the canvas plane under a screen point, and the screen point of a world point.
    Vector3 ScreenToWorld(Vector2 screen) const;
    Vector2 WorldToScreen(Vector3 world) const;

    // Places a root canvas's Transform for the current screen and camera (done every frame, and before
    // each raycast and draw list).
    void Refresh();
    static void RefreshAll();
    // Active, enabled root canvases of the loaded scenes, back to front.
    static void GetRootCanvasesInOrder(std::vector<Canvas*>& out);

protected:
    void Awake() override;

private:
    // The camera a camera-mode canvas follows, or null for an overlay.
    Camera* placingCamera() const;

    UiState* ui_;
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    int sortingOrder_ = 0;
    Vector2 reference_ = kReferenceResolution;
    Rect rect_{-kReferenceResolution.x * 0.5f, -kReferenceResolution.y * 0.5f, kReferenceResolution.x,
               kReferenceResolution.y};
    unsigned serial_ = 0;
};

// Fades, and switches off interaction and raycasts for, the subtree it sits on.
class CanvasGroup : public Component {
    KELO_TYPE(CanvasGroup)
public:
    float alpha() const { return alpha_; }
    // Kept within 0 to 1.
    void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

    // Over the object and its ancestors, enabled groups only: the product of the alphas, and whether
    // every group allows interaction.
    static float GroupAlpha(const SceneObject& obj);
    static bool GroupsAllowInteraction(const SceneObject& obj);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

} // namespace engine
