#pragma once
// The coin purse: changes the stored coins and shows them.
#include "Scripts/General/MonoSingleton.h"
#include "engine/ui/Graphic.h"

class CoinManager : public MonoSingleton<CoinManager> {
    KELO_TYPE(CoinManager)

public:
    engine::Ref<engine::Text> coinText;

    // Negative to pay; the stored coins have no lower bound.
    void AddCoin(int amount);
    void UpdateCoinText();

protected:
    void Start() override;
};
