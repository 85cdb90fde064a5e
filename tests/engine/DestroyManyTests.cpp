// Many objects destroyed in one frame: the queued ones hear their notices in queue order, then all
// go together; what stays keeps its creation order in the per-frame steps, in the per-type
// registries and among a parent's children.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Lets the pieces, which the runtime creates without arguments, write into the calls list of the
// running fixture.
std::vector<std::string>* g_calls = nullptr;

// Writes each notice down as "name:Notice", so that one list shows the order across all pieces.
// Its registry member enters it in Registry<Piece>.
struct Piece : Component {
    KELO_TYPE(Piece)
    Registry<Piece> registry{this};
    std::function<void()> onDestroy;
    void Update() override { g_calls->push_back(name() + ":Update"); }
    void OnDisable() override { g_calls->push_back(name() + ":OnDisable"); }
    // The notice is recorded before the hook runs, so whatever the hook sets off comes later in
    // the list.
    void OnDestroy() override {
        g_calls->push_back(name() + ":OnDestroy");
        if (onDestroy) onDestroy();
    }
};

class DestroyManyTest : public RuntimeTest {
protected:
    DestroyManyTest() { g_calls = &calls; }
    ~DestroyManyTest() override { g_calls = nullptr; }
    Piece* MakePiece(const std::string& name, Transform* parent = nullptr) {
        return runtime().CreateObject(name, parent)->AddComponent<Piece>();
    }
    // An empty place in a list shows up as "(null)" in the comparison instead of crashing the
    // test.
    std::vector<std::string> Names(const std::vector<Piece*>& pieces) {
        std::vector<std::string> out;
        for (Piece* p : pieces)
            out.push_back(p ? p->name() : "(null)");
        return out;
    }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(DestroyManyTest, WhatStaysKeepsItsOrderInStepsRegistriesAndChildren) {
    for (bool underContainer : {false, true}) {
        SCOPED_TRACE(underContainer ? "children of one container" : "top-level objects");
        runtime().RegisterScene(1, "Fresh", [] {});
        // Loading the empty scene clears what the pass before left, so the object counts below
        // start from zero.
        runtime().LoadSceneNow(1);
        Transform* board = underContainer ? &runtime().CreateObject("Board")->transform() : nullptr;
        std::vector<Piece*> pieces;
        for (int i = 0; i < 8; i++)
            pieces.push_back(MakePiece("p" + std::to_string(i), board));
        Frames(1);
        // Every other one goes, queued from the back, and one more by its component alone.
        for (int i = 6; i >= 0; i -= 2)
            runtime().Destroy(&pieces[static_cast<size_t>(i)]->gameObject());
        // Only the component goes: the object p5 stays in the scene and among its parent's
        // children, but no longer steps or shows in the registry.
        runtime().Destroy(pieces[5]);
        calls.clear();
        Frames(1);
        const std::vector<std::string> stepped = {"p0:Update", "p1:Update", "p2:Update", "p3:Update",
                                                  "p4:Update", "p5:Update", "p6:Update", "p7:Update"};
        ASSERT_GE(calls.size(), stepped.size());
        // Queued pieces still get their update in the frame that destroys them. Only the first
        // eight calls are compared because the notices of the destroyed pieces follow them.
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 8), stepped);

        MakePiece("late", board);
        calls.clear();
        Frames(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"p1:Update", "p3:Update", "p7:Update", "late:Update"}));
        EXPECT_EQ(Names(Registry<Piece>::All()), (std::vector<std::string>{"p1", "p3", "p7", "late"}));
        if (board) {
            std::vector<std::string> children;
            for (Transform* t : board->children())
                children.push_back(t->gameObject().name());
            // p5 is listed here although it is missing above, since children are objects and not
            // components.
            EXPECT_EQ(children, (std::vector<std::string>{"p1", "p3", "p5", "p7", "late"}));
        }
        // p1, p3, p5, p7 and late make five; the container itself is the sixth.
        EXPECT_EQ(runtime().objectCount(), underContainer ? 6u : 5u);

        // The places closed up; what goes next is found at its new place.
        runtime().Destroy(&pieces[3]->gameObject());
        Frames(1);
        // Drops the last update and the notices of p3, so that the next frame shows only the
        // pieces that stay.
        calls.clear();
        Frames(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"p1:Update", "p7:Update", "late:Update"}));
        EXPECT_EQ(Names(Registry<Piece>::All()), (std::vector<std::string>{"p1", "p7", "late"}));
    }
}

TEST_F(DestroyManyTest, EachQueuedObjectHearsItsNoticesOnceInQueueOrder) {
    // A child queued first has its notices before its parent's. A parent queued first takes the
    // child along: both are disabled before either hears OnDestroy, and the child's own place in
    // the queue adds nothing. An object queued twice is told once, which leaves the other two.
    struct Case {
        const char* name;
        std::vector<int> queue; // indices: 0 is the parent of 1, 2 stands alone
        std::vector<std::string> heard;
        size_t left;
    } cases[] = {
        {"a child queued before its parent",
         {1, 0, 2},
         {"c:OnDisable", "c:OnDestroy", "p:OnDisable", "p:OnDestroy", "s:OnDisable", "s:OnDestroy"},
         0},
        {"a parent queued before its child",
         {0, 1, 2},
         {"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy", "s:OnDisable", "s:OnDestroy"},
         0},
        {"the same object queued twice", {2, 2}, {"s:OnDisable", "s:OnDestroy"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime().RegisterScene(1, "Fresh", [] {});
        runtime().LoadSceneNow(1);
        Piece* p = MakePiece("p");
        Piece* ch = MakePiece("c", &p->transform());
        Piece* s = MakePiece("s");
        SceneObject* objects[] = {&p->gameObject(), &ch->gameObject(), &s->gameObject()};
        Frames(1);
        calls.clear();
        for (int i : c.queue)
            runtime().Destroy(objects[i]);
        Frames(1);
        // All three pieces are still updated in the frame that destroys them; with those calls
        // removed, only the notices remain to compare.
        std::erase(calls, "p:Update");
        std::erase(calls, "c:Update");
        std::erase(calls, "s:Update");
        EXPECT_EQ(calls, c.heard);
        EXPECT_EQ(runtime().objectCount(), c.left);
    }
}

TEST_F(DestroyManyTest, AnObjectQueuedByANoticeGoesInTheSameFrame) {
    Piece* a = MakePiece("a");
    Piece* b = MakePiece("b");
    Ref<SceneObject> hb(&b->gameObject());
    // Runs while the queue is already being worked through, so b joins it late. The hook holds its
    // own handle to b, and the handle reads empty once b is gone.
    a->onDestroy = [hb] { Runtime::Current().Destroy(hb.Get()); };
    Frames(1);
    runtime().Destroy(&a->gameObject());
    Frames(1);
    EXPECT_FALSE(hb);
    EXPECT_EQ(runtime().objectCount(), 0u);
    EXPECT_TRUE(Registry<Piece>::All().empty());
}

TEST_F(DestroyManyTest, AListNobodyAsksForKeepsToAboutItsLiveOnesThroughRoundsOfPiecesComingAndGoing) {
    // As in a long headless run, where nothing draws and so nothing lists the renderers: every round
    // a board's worth of pieces comes and goes, and the list must not keep a place for each one ever.
    Piece* kept = MakePiece("kept");
    for (int round = 0; round < 50; round++) {
        std::vector<Piece*> board;
        for (int i = 0; i < 40; i++)
            board.push_back(MakePiece("p"));
        Frames(1);
        for (Piece* p : board)
            runtime().Destroy(&p->gameObject());
        Frames(1);
        // Every update and notice is recorded, so the list would otherwise grow through all fifty
        // rounds.
        calls.clear();
    }
    // At most 41 pieces live at once, which allows 2 x 41 + 1 = 83 places, while 2,001 pieces are
    // made in all. Slots is read before All() is first called here, so the bound has to hold
    // without anyone having asked for the list.
    EXPECT_LE(Registry<Piece>::Slots(), 2u * (40 + 1) + 1);
    EXPECT_EQ(Registry<Piece>::All(), std::vector<Piece*>{kept});
}
