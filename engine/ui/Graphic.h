#pragma once
// What the canvas shows: images (a solid or rounded rectangle, or a picture from a PNG) and text
// labels. These hold data only; the drawer turns them into pixels (text in DejaVu Sans through
// SDL2_ttf). A graphic's component switch shows or hides it; `raycastTarget` makes it take pointer
// raycasts, whatever its alpha.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

struct SDL_Surface;

namespace engine {

class Canvas;
class RectTransform;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Graphic : public Component {
public:
    std::string_view TypeName() const override { return "Graphic"; }

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // The element's rect transform (added at creation when missing; null on a template not yet copied).
    RectTransform* rectTransform() const;
    // The root canvas above the graphic, or null.
    Canvas* canvas() const;

protected:
    // Subclasses that override this call it first.
    void Awake() override;

private:
    Color color_{1, 1, 1, 1};
    bool raycastTarget_ = true;
};

// A picture file, read on first use. The drawer keeps its own texture of it.
class Sprite {
public:
    explicit Sprite(std::string path) : path_(std::move(path)) {}
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    static std::shared_ptr<Sprite> Load(std::string path) {
        return std::make_shared<Sprite>(std::move(path));
    }
    const std::string& path() const { return path_; }
    // The decoded picture, or null when the file cannot be read (logged once).
    SDL_Surface* surface() const;
    int width() const;
    int height() const;

private:
    std::string path_;
    mutable SDL_Surface* surface_ = nullptr;
    mutable bool tried_ = false;
};

enum class ImageShape { Rectangle, RoundedRectangle };

class Image : public Graphic {
    KELO_TYPE(Image)
public:
    // With a sprite the picture is drawn tinted by the colour; without one, the shape in the colour.
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    ImageShape shape() const { return shape_; }
    void SetShape(ImageShape s) { shape_ = s; }
    // Corner radius of a rounded rectangle, in canvas units.
    float cornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float r) { cornerRadius_ = r; }

private:
    std::shared_ptr<Sprite> sprite_;
    ImageShape shape_ = ImageShape::Rectangle;
    float cornerRadius_ = 0;
};

class Text : public Graphic {
    KELO_TYPE(Text)
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    // In canvas units.
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }

    // The size the text needs at its font size (canvas units), from the measure hook.
    float preferredWidth() const { return Measure(text_, fontSize_).x; }
    float preferredHeight() const { return Measure(text_, fontSize_).y; }

    // The drawer installs the real measure (its font); until then a rough estimate is used. The hook
    // belongs to the current runtime; pass an empty one to remove it.
    using MeasureHook = std::function<Vector2(std::string_view text, int fontSize)>;
    static void SetMeasureHook(MeasureHook hook);
    static Vector2 Measure(std::string_view text, int fontSize);

private:
    std::string text_;
    int fontSize_ = 36;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
};

} // namespace engine
