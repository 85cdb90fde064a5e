#pragma once
// The analytics SDK stand-in. It takes the game's events and keeps them in order, and raises its
// initialisation-finished event (ad consent, tracking consent) once per run: in the input phase
// of the frame after the first listener subscribed, or earlier when a test raises it. Listeners
// that subscribe after it was raised are not called.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/services/Events.h"

namespace engine {

struct AnalyticsCall {
    enum class Kind { InitializationFinished, GameStarted, GameFinished, CustomEvent };
    Kind kind = Kind::CustomEvent;
    int level = 0;
    bool completed = false;
    float score = 0;
    std::string name;
    bool adConsent = false;
    bool trackingConsent = false;
    int frame = 0;
    double time = 0; // scaled game time
};

namespace Analytics {
using InitializationHandler = std::function<void(bool adConsent, bool trackingConsent)>;

// Returns an id for removal. With an owner, the handler is skipped once the owner is destroyed.
int AddInitializationFinishedListener(InitializationHandler handler);
int AddInitializationFinishedListener(const Object* owner, InitializationHandler handler);
void RemoveInitializationFinishedListener(int id);

void GameStarted(int level);
void GameFinished(bool completed, float score, int level);
void CustomEvent(std::string_view name);

// The consent flags that the initialisation-finished event carries (both true unless set).
void SetConsent(bool adConsent, bool trackingConsent);
// Off: the event is not raised by itself (a test raises it, or it never comes).
void SetAutoInitialize(bool on);
// Raises the event now with the configured flags, and cancels the automatic one.
void RaiseInitializationFinished();
bool initializationRaised();

// The last calls and raises of this runtime (up to Events::kRecordCapacity), oldest first.
const Events::Ring<AnalyticsCall>& Calls();
void ClearRecord();
} // namespace Analytics

} // namespace engine
