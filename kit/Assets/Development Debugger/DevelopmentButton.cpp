/*
 * Switches its object off when enabled outside developer mode.
 */
#include "Assets/Development Debugger/DevelopmentButton.h"

#include "Assets/Development Debugger/Development.h"

void DevelopmentButton::OnEnable() {
    if (!Development::IsDevelopmentActive()) gameObject().SetActive(false);
}
