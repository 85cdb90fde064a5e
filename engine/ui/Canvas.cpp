/*
 * Places root canvases over the window, turns their graphics into a back-to-front draw list and
 * keeps the frame's immediate-mode labels. In the input phase UiState::Tick empties the labels and
 * places the canvases before the event system routes the pointer; the late phase places them
 * again. Placement writes a root canvas's transform and rectangle, and a changed rectangle is
 * handed down through RectTransform::ChildrenFollow. CollectUiDrawList places once more, sorts the
 * roots and walks each subtree, projecting corners with WorldToScreen. Canvas list, scratch list
 * and labels are shared through the UiState returned by Ui().
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiState.h"

namespace engine {
namespace {

// A parent flattened to zero on an axis yields a zero local scale in Refresh instead of an
// infinity or NaN.
float SafeDiv(float a, float b) {
    return b != 0 ? a / b : 0.0f;
}

bool InLoadedScene(const Component& c) {
    return !c.gameObject().IsTemplate();
}

} // namespace

UiState& Ui() {
    UiState& ui = RuntimeState<UiState>();
    ui.Attach();
    return ui;
}

void UiState::Tick(Phase phase) {
    if (phase == Phase::Input) {
        // Labels added earlier than this phase are dropped, so code that wants a label shown has
        // to add it afterwards.
        labelCount = 0;
        layoutCursorY = 0;
        // Placing comes before Process so that the pointer is tested against this frame's window
        // size.
        Canvas::RefreshAll();
        if (EventSystem* es = EventSystem::current()) es->Process();
    } else if (phase == Phase::LateFrame) {
        // Cameras may have moved during the frame; camera-mode canvases follow before the draw.
        Canvas::RefreshAll();
    }
}

// ---------------------------------------------------------------- scaling

CanvasScaling CanvasScaling::Cover(Vector2 reference, int screenWidth, int screenHeight) {
    // With a 1080x1920 reference, a 1080x2400 window has ratios 1 and 1.25, so scale is 1 and size
    // 1080x2400. A 1920x1080 window has 1.78 and 0.5625, so scale is 0.5625 and size about
    // 3413x1920.
    CanvasScaling s;
    const Vector2 r{std::max(reference.x, 1.0f), std::max(reference.y, 1.0f)};
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    s.scale = std::min(w / r.x, h / r.y);
    s.size = {w / s.scale, h / s.scale};
    return s;
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas() : ui_(&Ui()) {
    serial_ = ui_->nextCanvasSerial++;
    // Appending keeps the list in creation order, which GetRootCanvasesInOrder relies on to settle
    // equal sorting orders.
    ui_->canvases.push_back(this);
}

// Both lists hold raw pointers, and the scratch list keeps its entries after CollectUiDrawList
// returns, so a dying canvas has to leave both.
Canvas::~Canvas() {
    auto& list = ui_->canvases;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    auto& scratch = ui_->canvasScratch;
    scratch.erase(std::remove(scratch.begin(), scratch.end(), this), scratch.end());
}

void Canvas::Awake() {
    // The RectTransform must exist before Refresh: without it the new rectangle would be stored
    // but not passed to the children, and later refreshes would see no change to pass on.
    RectTransform::Of(gameObject());
    Refresh();
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = RootOf(transform());
    return root ? root : this;
}

Canvas* Canvas::RootOf(const Transform& from) {
    // Each canvas found on the way up replaces the previous one, so the last one standing is the
    // outermost.
    Canvas* root = nullptr;
    for (const Transform* t = &from; t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

CanvasScaling Canvas::scaling() const {
    // Computed from the current window on each call, so after a resize it can differ from rect_
    // until the next Refresh.
    return CanvasScaling::Cover(reference_, Input::screenWidth(), Input::screenHeight());
}

void Canvas::SetWorldCamera(Camera* cam) {
    worldCamera_ = Ref<Camera>(cam);
}

Camera* Canvas::placingCamera() const {
    // A world camera set on an overlay canvas is kept but ignored; Refresh takes null to mean
    // overlay placement.
    return renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.Get() : nullptr;
}

void Canvas::Refresh() {
    if (!isRootCanvas()) return;
    const CanvasScaling s = scaling();
    const Vector2 centre = s.screenCenter();
    Transform& t = transform();
    float worldScale = s.scale;
    if (const Camera* cam = placingCamera()) {
        const Transform& ct = cam->transform();
        t.SetPosition(ct.position() + ct.forward() * planeDistance_);
        t.SetRotation(ct.rotation());
        // Converts pixels to world units at the camera: a half height of 5 over 1000 pixels is
        // 0.01 units per pixel, so at scale 0.5 one canvas unit spans 0.005 world units.
        worldScale *= 2.0f * cam->viewHalfHeight() / static_cast<float>(std::max(cam->pixelHeight(), 1));
    } else {
        t.SetPosition({centre.x, centre.y, 0});
        t.SetRotation(Quaternion::identity());
    }
    // The parent's scale is divided out so that the canvas ends up at worldScale whatever it hangs
    // under: a parent scale of 2 and a worldScale of 0.5 give a local scale of 0.25.
    const Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::one();
    t.SetLocalScale({SafeDiv(worldScale, parentScale.x), SafeDiv(worldScale, parentScale.y),
                     SafeDiv(worldScale, parentScale.z)});
    // A new window shape gives the canvas a new rectangle; its elements keep their anchored places
    // on it, so those tied to an edge move with that edge.
    const Rect rect{-s.size.x * 0.5f, -s.size.y * 0.5f, s.size.x, s.size.y};
    // A resize that keeps the aspect ends here: going from 1080x1920 to 540x960 halves the scale
    // but leaves the rectangle at 1080x1920 units, so no child has to move.
    if (rect == rect_) return;
    const Rect old = rect_;
    // Stored before the call below, because ChildrenFollow reads the new rectangle back through
    // canvasRect and compares it with the old one.
    rect_ = rect;
    if (auto* r = gameObject().GetComponent<RectTransform>()) r->ChildrenFollow(old);
}

void Canvas::RefreshAll() {
    // Refreshing moves only transforms, never the list.
    for (Canvas* c : Ui().canvases)
        if (InLoadedScene(*c)) c->Refresh();
}

void Canvas::GetRootCanvasesInOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Ui().canvases)
        if (InLoadedScene(*c) && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Insertion sort: stable, allocation-free, and the list is short.
    for (size_t i = 1; i < out.size(); i++)
        for (size_t j = i; j > 0 && out[j - 1]->sortingOrder_ > out[j]->sortingOrder_; j--)
            std::swap(out[j - 1], out[j]);
}

Vector3 Canvas::ScreenToWorld(Vector2 screen) const {
    const CanvasScaling s = scaling();
    // Local coordinates start at the window's centre. In a 540x960 window at scale 0.5, screen
    // (270, 960) is (0, 480) from the centre and becomes local (0, 960), the middle of the top
    // edge.
    const Vector2 local = (screen - s.screenCenter()) / s.scale;
    return transform().TransformPoint({local.x, local.y, 0});
}

Vector2 Canvas::WorldToScreen(Vector3 world) const {
    const CanvasScaling s = scaling();
    // Local z is dropped, so a point off the canvas plane lands straight along the canvas's
    // normal, without perspective.
    const Vector3 local = transform().InverseTransformPoint(world);
    return s.screenCenter() + local.xy() * s.scale;
}

// ---------------------------------------------------------------- canvas group

float CanvasGroup::GroupAlpha(const SceneObject& obj) {
    // Going through components() lets several groups on one object all count; two groups at 0.5
    // give 0.25.
    float alpha = 1;
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) alpha *= g->alpha_;
    return alpha;
}

// One enabled group that is not interactable settles the answer; a group nearer the object cannot
// switch interaction back on.
bool CanvasGroup::GroupsAllowInteraction(const SceneObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable_)
                return false;
    return true;
}

// ---------------------------------------------------------------- draw list

namespace {

// Emits an object before its children and siblings in order, so later items draw on top. Alpha is
// passed by value, so a group fades its own subtree and not its siblings.
void CollectDraw(const SceneObject& obj, const Canvas& canvas, float alpha, std::vector<UiDrawItem>& out) {
    if (!obj.activeInHierarchy()) return;
    for (const auto& c : obj.components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) alpha *= g->alpha();
    // Nothing below can raise a product of zero, so the whole subtree is skipped.
    if (alpha <= 0) return;
    for (const auto& c : obj.components()) {
        auto* g = dynamic_cast<const Graphic*>(c.get());
        // A disabled graphic hides only itself; its children are still visited below.
        if (!g || !g->enabled()) continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        UiDrawItem item;
        item.graphic = g;
        item.canvas = &canvas;
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        for (int i = 0; i < 4; i++)
            item.corners[i] = canvas.WorldToScreen(corners[i]);
        item.groupAlpha = alpha;
        const Transform& t = obj.transform();
        const Vector2 a = canvas.WorldToScreen(t.TransformPoint({0, 0, 0}));
        const Vector2 b = canvas.WorldToScreen(t.TransformPoint({0, 1, 0}));
        // Measures one local unit in screen pixels, nested scales included: an element scaled by 2
        // on an overlay canvas at scale 0.5 gets 1.
        item.pixelsPerUnit = (b - a).magnitude();
        out.push_back(item);
    }
    for (const Transform* child : obj.transform().children())
        CollectDraw(child->gameObject(), canvas, alpha, out);
}

} // namespace

// The items hold plain pointers to graphics and canvases, so the list must be used before any of
// those are destroyed.
void CollectUiDrawList(std::vector<UiDrawItem>& out) {
    out.clear();
    UiState& ui = Ui();
    Canvas::RefreshAll();
    Canvas::GetRootCanvasesInOrder(ui.canvasScratch);
    for (const Canvas* c : ui.canvasScratch)
        CollectDraw(c->gameObject(), *c, 1.0f, out);
}

// ---------------------------------------------------------------- immediate-mode labels

namespace GUI {

void Label(const Rect& position, std::string_view text) {
    Label(position, text, GUIStyle{});
}

void Label(const Rect& position, std::string_view text, const GUIStyle& style) {
    UiState& ui = Ui();
    // Entries are reused frame after frame, so a steady set of labels allocates nothing.
    if (ui.labelCount < ui.labels.size()) {
        GuiLabel& l = ui.labels[ui.labelCount];
        l.rect = position;
        l.text.assign(text);
        l.style = style;
    } else {
        ui.labels.push_back({position, std::string(text), style});
    }
    ui.labelCount++;
}

std::span<const GuiLabel> labels() {
    const UiState& ui = Ui();
    // Entries past labelCount are left over from earlier frames and stay out of the span. Adding a
    // label can reallocate the storage, so the span should not be held across calls to Label.
    return {ui.labels.data(), ui.labelCount};
}

} // namespace GUI

namespace GUILayout {

void Label(std::string_view text, float width, float height) {
    Label(text, width, height, GUIStyle{});
}

void Label(std::string_view text, float width, float height, const GUIStyle& style) {
    UiState& ui = Ui();
    GUI::Label({0, ui.layoutCursorY, width, height}, text, style);
    // Labels 20 and 30 high land at y 0 and 20 and leave the cursor at 50.
    ui.layoutCursorY += height;
}

} // namespace GUILayout
} // namespace engine
