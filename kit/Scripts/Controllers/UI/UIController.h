#pragma once
// Holds the tag-addressed screens below it and opens or hides one by its tag. It never registers
// as the singleton: Instance() finds it by the scene search, and a second controller stays.
#include <string>
#include <vector>

#include "Scripts/General/MonoSingleton.h"
#include "Scripts/UI/Internal/UIBase.h"

class UIController : public MonoSingleton<UIController> {
    KELO_TYPE(UIController)
public:
    // Calls ReAssign on every collected screen, in order.
    void ReAssign();
    // Starts the show (or hide) of the first collected screen whose tag is exactly `tagName`;
    // without one, the error is logged and nothing else happens.
    void Open(const std::string& tagName);
    void Hide(const std::string& tagName);

    const std::vector<engine::Ref<UIBase>>& uiBases() const { return _uiBases; }

protected:
    // Collects the screens on its object and below (inactive ones too, hierarchy order), then
    // initialises them all, then reassigns them all. Replaces the singleton's step.
    void Awake() override;

private:
    void CreateUIBase();
    UIBase* Find(const std::string& tagName) const;

    std::vector<engine::Ref<UIBase>> _uiBases;
};
