/*
 * Exercises KSignalBus, a static bus that files listeners under the short name of a record type
 * and calls them in subscription order. The listeners append tags to one call list owned by the
 * fixture, and the tests compare that list after each Fire to see who ran and in what order. A
 * listener is identified by its target together with its method, or by a bare key, and removal
 * looks for an equal one. Changes made during a dispatch show from the next Fire on. Replacing the
 * Runtime empties the bus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using engine::Ref;
using testing_support::RuntimeTest;

namespace {

// kTypeName is the name under which the bus files the listeners, and the one the count and name
// queries below use.
struct PingSignal {
    static constexpr std::string_view kTypeName = "PingSignal";
    int value = 0;
};
struct PongSignal {
    static constexpr std::string_view kTypeName = "PongSignal";
};
namespace elsewhere {
// Another record type with the same short name.
struct PingSignal {
    static constexpr std::string_view kTypeName = "PingSignal";
};
} // namespace elsewhere

using Calls = std::vector<std::string>;

// A plain listener object: records its tag and the record it was handed.
struct Ear {
    std::string tag;
    Calls* calls;
    // Addresses only, to show that the listener was handed the fired object itself and not a copy.
    // FireAndTake fires a temporary, so these pointers can outlive their records: compare them,
    // don't dereference them.
    std::vector<const PingSignal*> seen;
    std::function<void()> onPing; // extra work during the dispatch
    void OnPing(const PingSignal& s) {
        // The tag is written before the extra work, so a listener that throws or fires again from
        // onPing has already left its mark in the list.
        calls->push_back(tag);
        seen.push_back(&s);
        if (onPing) onPing();
    }
    void OnPingAgain(const PingSignal&) { calls->push_back(tag + "'"); }
    void OnPong(const PongSignal&) { calls->push_back(tag + ":pong"); }
};

// A component that subscribes and forgets to unsubscribe.
struct EarComponent : engine::Component {
    KELO_TYPE(EarComponent)
    Calls* calls = nullptr;
    void OnPing(const PingSignal&) { calls->push_back("component"); }
};

// Being the first base, and having a virtual table and a field, it normally pushes Base2 to an
// address other than that of the whole Multi. The equality test needs that difference.
struct Base1 {
    virtual ~Base1() = default;
    int pad = 0;
};
struct Base2 {
    virtual ~Base2() = default;
    Calls* calls = nullptr;
    void OnPing(const PingSignal&) { calls->push_back("multi"); }
};
struct Multi : Base1, Base2 {};

class SignalBusTest : public RuntimeTest {
protected:
    // Each ear has its own heap allocation, so the returned reference and the address held by the
    // bus stay valid when the vector grows.
    Ear& NewEar(std::string tag) {
        ears.push_back(std::make_unique<Ear>(Ear{std::move(tag), &calls, {}, {}}));
        return *ears.back();
    }
    void Subscribe(Ear& e) { KSignalBus::AddListener<PingSignal>(&e, &Ear::OnPing); }
    // Clears first and moves the list out afterwards, so the result holds the calls of this one
    // Fire and the next check starts from an empty list. If a listener throws, the list stays in
    // calls, which is why the throwing test calls Fire directly.
    Calls FireAndTake() {
        calls.clear();
        KSignalBus::Fire(PingSignal{});
        return std::exchange(calls, {});
    }
    Calls calls;
    std::vector<std::unique_ptr<Ear>> ears;
};

} // namespace

TEST_F(SignalBusTest, ListenersRunInSubscriptionOrderWithTheSameRecord) {
    Ear &a = NewEar("A"), &b = NewEar("B"), &c = NewEar("C");
    Subscribe(a);
    Subscribe(b);
    Subscribe(c);
    // A named record, so that its address can be compared with what each ear saw.
    PingSignal record{7};
    KSignalBus::Fire(record);
    EXPECT_EQ(calls, (Calls{"A", "B", "C"}));
    for (Ear* e : {&a, &b, &c})
        EXPECT_EQ(e->seen, (std::vector<const PingSignal*>{&record}));
}

TEST_F(SignalBusTest, TwiceSubscribedRunsTwiceAndOneRemoveLeavesOne) {
    Ear& a = NewEar("A");
    Subscribe(a);
    Subscribe(a);
    EXPECT_EQ(KSignalBus::GetListenerCount("PingSignal"), 2);
    EXPECT_EQ(FireAndTake(), (Calls{"A", "A"}));
    KSignalBus::RemoveListener<PingSignal>(&a, &Ear::OnPing); // an equal listener, not the same object
    EXPECT_EQ(KSignalBus::GetListenerCount("PingSignal"), 1);
    EXPECT_EQ(FireAndTake(), (Calls{"A"}));
}

TEST_F(SignalBusTest, RemoveTakesOutTheLastEqualListener) {
    Ear &a = NewEar("A"), &b = NewEar("B");
    Subscribe(a);
    Subscribe(b);
    // The list is now A, B, A, and the next line adds A'. Taking out the last equal listener
    // leaves A, B, A'; taking out the first would leave B, A, A'.
    Subscribe(a);
    KSignalBus::AddListener<PingSignal>(&a, &Ear::OnPingAgain);
    KSignalBus::RemoveListener<PingSignal>(&a, &Ear::OnPing);
    EXPECT_EQ(FireAndTake(), (Calls{"A", "B", "A'"}));
}

TEST_F(SignalBusTest, RemovingTheLastListenerOfATypeRemovesItsEntry) {
    Ear& a = NewEar("A");
    Subscribe(a);
    KSignalBus::AddListener<PongSignal>(&a, &Ear::OnPong);
    // Subscribed twice so that the two counts differ: 2 event names but 3 listeners.
    KSignalBus::AddListener<PongSignal>(&a, &Ear::OnPong);
    EXPECT_EQ(KSignalBus::GetEventCount(), 2);
    EXPECT_EQ(KSignalBus::GetAllEventNames(), (std::vector<std::string>{"PingSignal", "PongSignal"}));
    EXPECT_EQ(KSignalBus::GetAllListenerCount(), 3);

    KSignalBus::RemoveListener<PingSignal>(&a, &Ear::OnPing);
    EXPECT_EQ(KSignalBus::GetEventCount(), 1);
    EXPECT_EQ(KSignalBus::GetAllEventNames(), (std::vector<std::string>{"PongSignal"}));
    EXPECT_EQ(KSignalBus::GetListenerCount("PingSignal"), 0);
    EXPECT_EQ(KSignalBus::GetAllListenerCount(), 2);
}

TEST_F(SignalBusTest, RemovingWhatIsNotThereChangesNothing) {
    Ear &a = NewEar("A"), &b = NewEar("B");
    struct Case {
        const char* name;
        std::function<void()> remove;
    };
    // Each removal misses in one respect: the entry, the target, the method, the key, or the
    // record type behind an equal name and key.
    const std::vector<Case> cases = {
        {"type without an entry", [&] { KSignalBus::RemoveListener<PongSignal>(&a, &Ear::OnPong); }},
        {"same method, other target", [&] { KSignalBus::RemoveListener<PingSignal>(&b, &Ear::OnPing); }},
        {"same target, other method", [&] { KSignalBus::RemoveListener<PingSignal>(&a, &Ear::OnPingAgain); }},
        {"a key that was never used", [&] { KSignalBus::RemoveListener<PingSignal>(&b); }},
        {"another record type with the same name",
         [&] { KSignalBus::RemoveListener<elsewhere::PingSignal>(static_cast<const void*>(&a)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KSignalBus::RemoveAllListeners();
        Subscribe(a);
        // The key is the address of the ear that is already subscribed by method, so both
        // listeners share one address and a removal has to tell the two kinds apart.
        KSignalBus::AddListener<PingSignal>(static_cast<const void*>(&a),
                                            [&](const PingSignal&) { calls.push_back("keyed"); });
        c.remove();
        EXPECT_EQ(KSignalBus::GetEventCount(), 1);
        EXPECT_EQ(KSignalBus::GetAllListenerCount(), 2);
        EXPECT_EQ(FireAndTake(), (Calls{"A", "keyed"}));
    }
}

TEST_F(SignalBusTest, EqualityIsOnTheTargetAndTheMethod) {
    Multi m;
    m.calls = &calls;
    // Just its address serves as the key; the value is not read.
    int key = 0;
    // Added through the most-derived pointer, removed through a base: one target.
    KSignalBus::AddListener<PingSignal>(&m, &Base2::OnPing);
    KSignalBus::AddListener<PingSignal>(&key, [&](const PingSignal&) { calls.push_back("keyed"); });
    EXPECT_EQ(FireAndTake(), (Calls{"multi", "keyed"}));
    // The pointer now has another type and normally another address than the one used to
    // subscribe. It still matches because both lead to the same Base2 part of m.
    KSignalBus::RemoveListener<PingSignal>(static_cast<Base2*>(&m), &Base2::OnPing);
    KSignalBus::RemoveListener<PingSignal>(&key);
    EXPECT_EQ(KSignalBus::GetEventCount(), 0);
}

TEST_F(SignalBusTest, FireWithoutListenersDoesNothing) {
    KSignalBus::Fire(PingSignal{});
    // Firing must not create an entry for a type nobody listens to.
    EXPECT_EQ(KSignalBus::GetEventCount(), 0);
    EXPECT_TRUE(KSignalBus::GetAllEventNames().empty());
}

TEST_F(SignalBusTest, ChangesDuringADispatchTakeEffectFromTheNextFire) {
    struct Case {
        const char* name;
        std::function<void(Ear& a, Ear& b, Ear& c, Ear& d)> duringFirst; // run by A in the first Fire
        // The calls expected from the Fire during which the change is made, and from the one after
        // it.
        Calls first, second;
    };
    const std::vector<Case> cases = {
        {"A removes itself",
         [](Ear& a, Ear&, Ear&, Ear&) { KSignalBus::RemoveListener<PingSignal>(&a, &Ear::OnPing); },
         {"A", "B", "C"},
         {"B", "C"}},
        {"A removes a later listener",
         [](Ear&, Ear&, Ear& c, Ear&) { KSignalBus::RemoveListener<PingSignal>(&c, &Ear::OnPing); },
         {"A", "B", "C"},
         {"A", "B"}},
        {"A subscribes D",
         [](Ear&, Ear&, Ear&, Ear& d) { KSignalBus::AddListener<PingSignal>(&d, &Ear::OnPing); },
         {"A", "B", "C"},
         {"A", "B", "C", "D"}},
        {"A empties the bus",
         [](Ear&, Ear&, Ear&, Ear&) { KSignalBus::RemoveAllListeners(); },
         {"A", "B", "C"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bus was given plain addresses of the ears, so it is emptied before the ears of the
        // last case are freed.
        KSignalBus::RemoveAllListeners();
        ears.clear();
        Ear &a = NewEar("A"), &b = NewEar("B"), &cc = NewEar("C"), &d = NewEar("D");
        bool once = true;
        a.onPing = [&] {
            // The flag drops before the change runs, so the change happens once. Otherwise the
            // second Fire would subscribe D again in the third case.
            if (std::exchange(once, false)) c.duringFirst(a, b, cc, d);
        };
        Subscribe(a);
        Subscribe(b);
        Subscribe(cc);
        EXPECT_EQ(FireAndTake(), c.first);
        EXPECT_EQ(FireAndTake(), c.second);
    }
}

TEST_F(SignalBusTest, NestedFireRunsBeforeTheOuterDispatchGoesOn) {
    Ear &a = NewEar("A"), &b = NewEar("B");
    int depth = 0;
    a.onPing = [&] {
        // Only the outermost call of A fires again; without the counter the nested Ping would
        // recurse without end.
        if (depth++ == 0) {
            KSignalBus::Fire(PongSignal{});
            KSignalBus::Fire(PingSignal{}); // the same type again, one level down
        }
    };
    Subscribe(a);
    Subscribe(b);
    KSignalBus::AddListener<PongSignal>(&b, &Ear::OnPong);
    // The outer A fires Pong, which gives B:pong, then a nested Ping, which runs A and B in full.
    // Only then does the outer dispatch reach its own B, the last entry.
    EXPECT_EQ(FireAndTake(), (Calls{"A", "B:pong", "A", "B", "B"}));
    // Back to zero, so that A nests again in the second round.
    depth = 0;
    EXPECT_EQ(FireAndTake(), (Calls{"A", "B:pong", "A", "B", "B"})); // the reused buffers hold up
}

TEST_F(SignalBusTest, ThrowingListenerStopsTheDispatchAndReachesTheFirer) {
    Ear &a = NewEar("A"), &b = NewEar("B"), &c = NewEar("C");
    bool fail = true;
    b.onPing = [&] {
        // Throws just once, so the last Fire of the test can run through all three listeners.
        if (std::exchange(fail, false)) throw std::runtime_error("listener failed");
    };
    Subscribe(a);
    Subscribe(b);
    Subscribe(c);
    EXPECT_THROW(KSignalBus::Fire(PingSignal{}), std::runtime_error);
    // B left its tag before throwing and C was not reached. The exception passes through Fire to
    // the caller and unsubscribes nobody, as the count of 3 shows.
    EXPECT_EQ(calls, (Calls{"A", "B"}));
    EXPECT_EQ(KSignalBus::GetListenerCount("PingSignal"), 3);
    EXPECT_EQ(FireAndTake(), (Calls{"A", "B", "C"}));
}

TEST_F(SignalBusTest, RemoveAllThenFireCallsNothingAndLaterSubscriptionsWork) {
    Ear &a = NewEar("A"), &b = NewEar("B");
    Subscribe(a);
    KSignalBus::AddListener<PongSignal>(&a, &Ear::OnPong);
    KSignalBus::RemoveAllListeners();
    EXPECT_EQ(KSignalBus::GetEventCount(), 0);
    EXPECT_TRUE(FireAndTake().empty());
    // FireAndTake only fires Ping, so the Pong side has to be fired on its own.
    KSignalBus::Fire(PongSignal{});
    EXPECT_TRUE(calls.empty());
    Subscribe(b);
    EXPECT_EQ(FireAndTake(), (Calls{"B"}));
}

TEST_F(SignalBusTest, SameShortNameOfAnotherRecordTypeIsRefusedAndNotCalled) {
    Ear& a = NewEar("A");
    Subscribe(a);
    int key = 0;
    bool called = false;
    // The entry is found by the short name, and its stored record type differs, so the
    // subscription is refused with an exception and the existing listener stays.
    EXPECT_THROW(KSignalBus::AddListener<elsewhere::PingSignal>(&key, [&](const elsewhere::PingSignal&) {}),
                 std::invalid_argument);
    EXPECT_EQ(KSignalBus::GetListenerCount("PingSignal"), 1);

    // The other way round: the entry holds the other type, our Fire calls nothing.
    KSignalBus::RemoveAllListeners();
    KSignalBus::AddListener<elsewhere::PingSignal>(&key,
                                                   [&](const elsewhere::PingSignal&) { called = true; });
    EXPECT_TRUE(FireAndTake().empty());
    EXPECT_FALSE(called);
    // Shows that the listener was live all along: the silence above came from the type mismatch,
    // not from a lost subscription.
    KSignalBus::Fire(elsewhere::PingSignal{});
    EXPECT_TRUE(called);
}

TEST_F(SignalBusTest, ListenerOfADestroyedComponentIsSkippedAndDropped) {
    Ear& a = NewEar("A");
    auto* comp = Make("Listener")->AddComponent<EarComponent>();
    comp->calls = &calls;
    KSignalBus::AddListener<PingSignal>(comp, &EarComponent::OnPing);
    Subscribe(a);
    // Here the component serves as the key of a lambda. Its lifetime must count in this form too,
    // although the lambda itself does not use the component.
    KSignalBus::AddListener<PongSignal>(comp, [&](const PongSignal&) { calls.push_back("keyed component"); });

    runtime().Destroy(&comp->gameObject());
    EXPECT_EQ(FireAndTake(), (Calls{"component", "A"})); // alive until the end of the frame
    Frames(1);
    EXPECT_EQ(FireAndTake(), (Calls{"A"}));
    // The Fire after the component's death skipped its listener and also took it off the list,
    // leaving only the ear.
    EXPECT_EQ(KSignalBus::GetListenerCount("PingSignal"), 1);
    KSignalBus::Fire(PongSignal{});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(KSignalBus::GetEventCount(), 1); // the Pong entry went with its only listener
}

TEST_F(SignalBusTest, FireRecordsNothingSoNoEventCountsAsTriggered) {
    Ear& a = NewEar("A");
    Subscribe(a);
    KSignalBus::Fire(PingSignal{});
    // False even though the event has a listener and has just been fired.
    EXPECT_FALSE(KSignalBus::IsEventTriggered("PingSignal"));
}

TEST_F(SignalBusTest, FreshRuntimeStartsWithAnEmptyBus) {
    Ear& a = NewEar("A");
    Subscribe(a);
    // The old runtime is gone before the new one is built, so the two never overlap. The ear
    // itself is still alive, so only an emptied bus explains why it is not called.
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    EXPECT_EQ(KSignalBus::GetEventCount(), 0);
    EXPECT_TRUE(FireAndTake().empty());
}
