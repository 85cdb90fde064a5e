// The block pool under the scene: objects, components and their life tokens come from it, go back to
// it, and are taken again; a scene load leaves room for what play then makes.
#include <gtest/gtest.h>

#include "engine/core/BlockPool.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

struct Piece : Component {
    KELO_TYPE(Piece)
    int value = 0;
};

// Bigger than the largest class: it comes from the heap, still counted as out.
struct BigPiece : Component {
    KELO_TYPE(BigPiece)
    char payload[4096] = {};
};

class BlockPoolTest : public RuntimeTest {
protected:
    detail::BlockPool& pool() { return rt->pool(); }
    SceneObject* MakePieces(int n) {
        SceneObject* obj = Make("Pieces");
        for (int i = 0; i < n; i++)
            obj->AddComponent<Piece>();
        return obj;
    }
};

} // namespace

TEST_F(BlockPoolTest, ObjectsComponentsAndTheirTokensGoBackToThePoolAndAreTakenAgain) {
    const long base = pool().outstanding();
    SceneObject* obj = MakePieces(5);
    obj->AddComponent<BigPiece>();
    const long held = pool().outstanding() - base;
    // The object, its six components, the seven tokens and the component list at least.
    EXPECT_GE(held, 15);
    Destroy(obj);
    Frames(1);
    EXPECT_EQ(pool().outstanding(), base);
    const long cached = pool().cached();
    EXPECT_GT(cached, 0);

    // The same pieces again take the freed blocks (the big one is never cached): nothing new is held.
    for (int round = 0; round < 3; round++) {
        SceneObject* again = MakePieces(5);
        again->AddComponent<BigPiece>();
        EXPECT_EQ(pool().outstanding() - base, held);
        Destroy(again);
        Frames(1);
    }
    EXPECT_EQ(pool().outstanding(), base);
    EXPECT_EQ(pool().cached(), cached);
}

TEST_F(BlockPoolTest, AfterASceneLoadThePiecesMadeInPlayComeFromTheRoomItLeft) {
    rt->RegisterScene(1, "Board", [this] { MakePieces(50); });
    rt->LoadSceneNow(1);
    const long cached = pool().cached();
    // Every class holds its room: that of the smallest class alone is 1,024 blocks.
    EXPECT_GE(cached, static_cast<long>(detail::BlockPool::kRoomBytes / detail::BlockPool::kClassSizes[0]));

    // A frame of play adds pieces: each block it takes is one the free lists give up.
    const long out = pool().outstanding();
    Frames(1);
    MakePieces(40);
    Frames(1);
    const long taken = pool().outstanding() - out;
    EXPECT_GT(taken, 80);
    EXPECT_EQ(pool().cached(), cached - taken);

    // The game asks again once its board is built: the room is back.
    rt->KeepRoom();
    EXPECT_GE(pool().cached(), cached);
}

TEST(BlockPoolLifetime, AHandleHeldPastItsRuntimeReadsEmptyAndFreesItsTokenSafely) {
    // The token is a pool block that outlives the runtime; the handle still reads it and gives it back
    // when dropped (the sanitizers check both).
    Ref<Piece> kept;
    Ref<SceneObject> keptObject;
    {
        Runtime rt;
        SceneObject* obj = rt.CreateObject("Held");
        kept = obj->AddComponent<Piece>();
        keptObject = obj;
        ASSERT_TRUE(kept);
    }
    EXPECT_FALSE(kept);
    EXPECT_FALSE(keptObject);
    kept = {};
    keptObject = {};
}
