/*
 * Turns button ids into KShow calls without awaiting the shows. An unset screen reference arrives
 * there as null and shows nothing.
 */
#include "Assets/UI System/Examples/Scripts/UISystemExampleController.h"

#include "Assets/UI System/Scripts/Extensions/KUIExtensions.h"
#include "engine/core/Log.h"

void UISystemExampleController::ButtonClick(int id) {
    switch (id) {
    case 0:
        KUIExtensions::KShow(winPanel.Get());
        break;
    case 1:
        KUIExtensions::KShow(losePanel.Get());
        break;
    case 2:
        KUIExtensions::KShow(anyPopup.Get());
        break;
    case 3:
        if (!_onHidden) _onHidden = [] { engine::Log::Info("Hidden action!"); };
        // Passed by copy, so the stored action remains usable for later clicks.
        KUIExtensions::KShow(anyPopup.Get(), _onHidden);
        break;
    default:
        break;
    }
}
