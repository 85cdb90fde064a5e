#pragma once
// Tweens of user-interface values: a canvas group's alpha and a slider's value. The component is
// the tween's target, so the tween dies silently with it (and so with its object), like every tween.
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace engine::Tweens {

inline Tween Fade(CanvasGroup& group, float to, float duration) {
    CanvasGroup* g = &group;
    return To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration, &group);
}

inline Tween Value(Slider& slider, float to, float duration) {
    Slider* s = &slider;
    return To([s] { return s->value(); }, [s](float v) { s->SetValue(v); }, to, duration, &slider);
}

} // namespace engine::Tweens
