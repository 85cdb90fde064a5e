/*
 * Pins down the rules of the static event bus: who is called, in what order, and what is
 * remembered afterwards. The bus keeps two tables, the events with their listeners and the
 * recently triggered names with their payload. Ear objects write a tag into a shared list when
 * called, so comparing that list checks both the calls and their order. The first listener of a
 * name fixes whether its event carries a payload, and later calls of the other kind do not match
 * it.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/General/EventSystem/EventBus.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using testing_support::RuntimeTest;

namespace {

using Calls = std::vector<std::string>;

// A plain object, not a component, that does not own the list it writes to. The tag is written
// before the extra work runs, so a call is on record even when that work throws.
struct Ear {
    std::string tag;
    Calls* calls;
    std::function<void()> during; // extra work inside the run
    void OnPlain() {
        calls->push_back(tag);
        if (during) during();
    }
    void OnGold(const EventBus::Payload& p) {
        // The payload must hold an int in its first slot: at() throws if the payload is empty, and
        // any_cast throws for another type.
        calls->push_back(tag + ":" + std::to_string(std::any_cast<int>(p.at(0))));
        if (during) during();
    }
    void OnGoldToo(const EventBus::Payload&) { calls->push_back(tag + "'"); }
};

// Unlike Ear, this listener belongs to a scene object and can be destroyed while still registered.
// Its list pointer starts null and must be set before the first triggering.
struct EarComponent : engine::Component {
    KELO_TYPE(EarComponent)
    Calls* calls = nullptr;
    void OnPlain() { calls->push_back("component"); }
};

class EventBusTest : public RuntimeTest {
protected:
    Calls calls;
    Ear a{"a", &calls, {}}, b{"b", &calls, {}};
    static EventBus::Payload Gold(int n) { return {std::any(n)}; }
};

TEST_F(EventBusTest, PayloadListenersAppendToOneEventAndRunInOrder) {
    EventBus::StartListening("Gold", EventBus::PayloadListener(&a, &Ear::OnGold));
    ASSERT_EQ(EventBus::eventDictionary().size(), 1u);
    // This reference is kept while more listeners are added; the count of 3 read through it shows
    // that they joined the same event.
    const EventBus::Event& gold = EventBus::eventDictionary().at("Gold");
    EXPECT_TRUE(gold.CarriesPayload());
    EXPECT_EQ(gold.Count(), 1u);

    EventBus::StartListening("Gold", EventBus::PayloadListener(&b, &Ear::OnGold));
    EventBus::StartListening("Gold", EventBus::PayloadListener(&a, &Ear::OnGoldToo));
    EXPECT_EQ(gold.Count(), 3u);
    EventBus::TriggerEvent("Gold", Gold(7));
    EXPECT_EQ(calls, (Calls{"a:7", "b:7", "a'"}));
}

TEST_F(EventBusTest, ListenerOfTheOtherKindIsDroppedButTheNameIsStillRemembered) {
    EventBus::StartListening("Gold", EventBus::PayloadListener(&a, &Ear::OnGold));
    // The event was made for payloads, so this plain listener is dropped and the count stays at 1.
    EventBus::StartListening("Gold", EventBus::Listener(&b, &Ear::OnPlain));
    EXPECT_EQ(EventBus::eventDictionary().at("Gold").Count(), 1u);

    // A plain triggering of a payload event calls nobody, yet the name is remembered, with an
    // empty optional in place of a payload.
    EventBus::TriggerEvent("Gold");
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(EventBus::lastTriggeredEvents().count("Gold"), 1u);
    EXPECT_FALSE(EventBus::lastTriggeredEvents().at("Gold").has_value());

    // And the other way round: a plain event ignores a payload triggering's listeners.
    EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    EventBus::StartListening("Tick", EventBus::PayloadListener(&b, &Ear::OnGold));
    // Only the plain triggering after this one reaches a; b was already refused when it tried to
    // register.
    EventBus::TriggerEvent("Tick", Gold(1));
    EventBus::TriggerEvent("Tick");
    EXPECT_EQ(calls, (Calls{"a"}));
}

TEST_F(EventBusTest, StopListeningRemovesEveryEqualListenerAndKeepsTheEntry) {
    EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    EventBus::StartListening("Tick", EventBus::Listener(&b, &Ear::OnPlain));
    EventBus::TriggerEvent("Tick");
    EXPECT_EQ(calls, (Calls{"a", "a", "b"}));

    // Listeners are equal when object and method match, so one call removes both entries of a and
    // the count falls from 3 to 1.
    EventBus::StopListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    EventBus::StopListening("Tick", EventBus::Listener(&b, &Ear::OnPlain));
    ASSERT_EQ(EventBus::eventDictionary().count("Tick"), 1u);
    // The address is kept to show later that an event with no listeners stays in the table and is
    // used again, not replaced.
    const EventBus::Event* tick = &EventBus::eventDictionary().at("Tick");
    EXPECT_EQ(tick->Count(), 0u);

    // A later listener goes to that same event; stopping with a wrong kind or name does nothing.
    EventBus::StartListening("Tick", EventBus::Listener(&b, &Ear::OnPlain));
    EXPECT_EQ(&EventBus::eventDictionary().at("Tick"), tick);
    EventBus::StopListening("Tick", EventBus::PayloadListener(&b, &Ear::OnGold));
    EventBus::StopListening("Nothing", EventBus::Listener(&b, &Ear::OnPlain));
    EXPECT_EQ(tick->Count(), 1u);
    EXPECT_EQ(EventBus::eventDictionary().size(), 1u);
}

TEST_F(EventBusTest, MemoryKeepsTheFirstPayloadForOneSecondOfGameTime) {
    EventBus::StartListening("Gold", EventBus::PayloadListener(&a, &Ear::OnGold));
    EventBus::TriggerEvent("Gold", Gold(1));
    Frames(30); // 0.5 s
    EventBus::TriggerEvent("Gold", Gold(2));
    auto& memory = EventBus::lastTriggeredEvents();
    ASSERT_EQ(memory.count("Gold"), 1u);
    EXPECT_EQ(std::any_cast<int>(memory.at("Gold")->at(0)), 1);

    // At 60 frames a second, 30 + 29 = 59 frames are just under 1 s, so the name is still there;
    // two more make 61 and it is gone.
    Frames(29);
    EXPECT_EQ(memory.count("Gold"), 1u);
    Frames(2); // past 1 s after the first triggering; the second one made no timer of its own
    EXPECT_EQ(memory.count("Gold"), 0u);
    // Runs past 1.5 s, where a timer started by the second triggering would have ended, to show
    // that the name does not come back.
    Frames(60);
    EXPECT_EQ(memory.count("Gold"), 0u);
    EXPECT_EQ(calls, (Calls{"a:1", "a:2"}));
}

// Triggering makes no entry for an unknown name, and without an entry there is nothing to
// remember.
TEST_F(EventBusTest, TriggeringANameNobodyListenedToRecordsNothing) {
    EventBus::TriggerEvent("Gold");
    EventBus::TriggerEvent("Gold", Gold(3));
    EXPECT_TRUE(EventBus::lastTriggeredEvents().empty());
    EXPECT_TRUE(EventBus::eventDictionary().empty());
}

TEST_F(EventBusTest, RunUsesTheListAsItStoodWhenItBegan) {
    // While a runs, it removes b and adds itself again. The current run still calls a and b once
    // each; the next finds a twice and b not at all.
    a.during = [&] {
        EventBus::StopListening("Tick", EventBus::Listener(&b, &Ear::OnPlain));
        EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    };
    EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    EventBus::StartListening("Tick", EventBus::Listener(&b, &Ear::OnPlain));
    EventBus::TriggerEvent("Tick");
    EXPECT_EQ(calls, (Calls{"a", "b"}));
    // Cleared so that the second run only reads the list and does not change it again.
    a.during = nullptr;
    calls.clear();
    EventBus::TriggerEvent("Tick");
    EXPECT_EQ(calls, (Calls{"a", "a"}));
}

TEST_F(EventBusTest, ThrowingListenerEndsTheRunAndNothingIsRemembered) {
    a.during = [] { throw std::runtime_error("listener failed"); };
    EventBus::StartListening("Gold", EventBus::PayloadListener(&a, &Ear::OnGold));
    EventBus::StartListening("Gold", EventBus::PayloadListener(&b, &Ear::OnGold));
    // The exception passes through TriggerEvent to the caller. By then a has recorded its call, b
    // is never reached, and the name is not remembered.
    EXPECT_THROW(EventBus::TriggerEvent("Gold", Gold(5)), std::runtime_error);
    EXPECT_EQ(calls, (Calls{"a:5"}));
    EXPECT_TRUE(EventBus::lastTriggeredEvents().empty());
}

TEST_F(EventBusTest, RemoveAllListenersEmptiesTheBusButNotTheMemory) {
    EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    EventBus::StartListening("Gold", EventBus::PayloadListener(&a, &Ear::OnGold));
    EventBus::TriggerEvent("Tick");
    EventBus::RemoveAllListeners();
    EXPECT_TRUE(EventBus::eventDictionary().empty());
    EXPECT_EQ(EventBus::lastTriggeredEvents().count("Tick"), 1u);
    // The name is still remembered, but its event is gone, so this triggering reaches nobody and
    // the list keeps its single entry.
    EventBus::TriggerEvent("Tick");
    EXPECT_EQ(calls, (Calls{"a"}));
}

TEST_F(EventBusTest, ListenersOfDestroyedComponentsAreSkipped) {
    auto* ear = Make("ear")->AddComponent<EarComponent>();
    ear->calls = &calls;
    EventBus::StartListening("Tick", EventBus::Listener(ear, &EarComponent::OnPlain));
    EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    EventBus::TriggerEvent("Tick");
    runtime().Destroy(&ear->gameObject());
    Frames(1);
    EventBus::TriggerEvent("Tick");
    EXPECT_EQ(calls, (Calls{"component", "a", "a"}));
    // The dead listener is not just passed over: after this triggering the event counts only a.
    EXPECT_EQ(EventBus::eventDictionary().at("Tick").Count(), 1u);
}

TEST_F(EventBusTest, AFreshRuntimeStartsWithAnEmptyBus) {
    EventBus::StartListening("Tick", EventBus::Listener(&a, &Ear::OnPlain));
    // The tables are static, so they would outlast the runtime if nothing emptied them. The old
    // runtime is destroyed first, then a new one is made and the bus must be empty.
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    EXPECT_TRUE(EventBus::eventDictionary().empty());
}

} // namespace
