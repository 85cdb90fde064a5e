#include "Scripts/Tutorial/TutorialManager.h"

void TutorialManager::CloseTutorial() {
    if (engine::SphereCollider* collider = containerObject.Get()) collider->SetEnabled(true);
    if (engine::SceneObject* p = panel.Get()) p->SetActive(false);
    gameObject().SetActive(false);
}
