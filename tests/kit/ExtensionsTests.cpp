/*
 * Exercises the list and string helpers on small inputs and compares whole results, so a stray
 * element or a changed order shows. The shuffle is covered from two sides: scripted draws pin down
 * the exact swaps, while the public calls can only be checked for kept elements, reached orders
 * and repeatability under a seed. The number parsers are driven by groups of texts sorted by
 * outcome, which is a value, an OverflowError or a FormatError. Most tests need no setup; the last
 * one builds its own runtimes because the seed is what it compares.
 */
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/Static/Extensions/ListExtensions.h"
#include "Scripts/Static/Extensions/StringExtensions.h"
#include "engine/core/Runtime.h"

using namespace Kelo::ListExtensions;
using namespace Kelo::StringExtensions;
using Kelo::FormatError;
using Kelo::OverflowError;

TEST(ListExtensions, AddAndRemoveKeepOneOfEach) {
    std::vector<int> list{1, 2};
    KeAdd(list, 2);
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
    KeAdd(list, 3);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));

    EXPECT_FALSE(KeCheckAdd(list, 1));
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(KeCheckAdd(list, 4));

    std::vector<int> range{1, 2};
    // The 3 comes twice in the source, so the duplicate check has to see elements added earlier in
    // the same call, not just those the list began with.
    KeAddRange(range, std::vector<int>{2, 3, 3, 4});
    EXPECT_EQ(range, (std::vector<int>{1, 2, 3, 4}));
    KeAddRange(range, std::array<int, 2>{5, 1});
    EXPECT_EQ(range, (std::vector<int>{1, 2, 3, 4, 5}));

    std::vector<int> twice{7, 8, 7};
    EXPECT_FALSE(KeCheckRemove(twice, 9));
    KeRemove(twice, 7); // only the first
    EXPECT_EQ(twice, (std::vector<int>{8, 7}));
    EXPECT_TRUE(KeCheckRemove(twice, 7));
    EXPECT_EQ(twice, (std::vector<int>{8}));
}

TEST(ListExtensions, ObjectsCompareByIdentity) {
    struct Thing {
        int v;
    };
    Thing a{1}, b{1};
    std::vector<Thing*> list{&a};
    // b holds the same v as a and is still added: the list stores pointers, so equality means the
    // same address, not equal content.
    EXPECT_TRUE(KeCheckAdd(list, &b));
    EXPECT_FALSE(KeCheckAdd(list, &a));
}

TEST(ListExtensions, ReturnToMaxLimitClampsOnlyAtTheTop) {
    std::vector<std::string> list{"a", "b", "c"};
    EXPECT_EQ(KeReturnToMaxLimit(list, 0), "a");
    EXPECT_EQ(KeReturnToMaxLimit(list, 1), "b");
    EXPECT_EQ(KeReturnToMaxLimit(list, 3), "c");
    EXPECT_EQ(KeReturnToMaxLimit(list, 7), "c");
    // Indexes past the end fall back to the last element, but a negative one is an error and is
    // not raised to 0.
    EXPECT_THROW(KeReturnToMaxLimit(list, -1), std::out_of_range);
    std::vector<std::string> empty;
    // An empty list has no last element to fall back on, so even index 0 throws.
    EXPECT_THROW(KeReturnToMaxLimit(empty, 0), std::out_of_range);
    EXPECT_THROW(KeReturnToMaxLimit(empty, 5), std::out_of_range);
}

TEST(ListExtensions, RandomValueComesFromTheListAndFailsWhenEmpty) {
    std::vector<int> list{4, 5, 6};
    std::set<int> seen;
    // With even draws, the chance that a given value is missing after 200 rounds is (2/3)^200, so
    // the full set can be expected.
    for (int i = 0; i < 200; i++)
        seen.insert(KeGetRandomValue(list));
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
    std::vector<int> empty;
    EXPECT_THROW(KeGetRandomValue(empty), std::out_of_range);
}

TEST(ListExtensions, ShuffleDrawsFromTheBack) {
    struct Case {
        std::vector<int> list;
        std::vector<int> draws; // answers of drawBelow, in order
        std::vector<int> asked; // the n each draw was asked with
        std::vector<int> result;
    };
    const Case cases[] = {
        {{}, {}, {}, {}},
        {{9}, {}, {}, {9}},
        {{1, 2}, {0}, {2}, {2, 1}},             // k = 0 swaps the two
        {{1, 2}, {1}, {2}, {1, 2}},             // k = n - 1 leaves them
        {{1, 2, 3}, {0, 0}, {3, 2}, {2, 3, 1}}, // swap(0,2) -> 3 2 1, swap(0,1) -> 2 3 1
    };
    for (const auto& c : cases) {
        std::vector<int> list = c.list;
        std::vector<int> asked;
        std::size_t next = 0;
        // The lambda replaces the random source. It is asked with n going from the list size down
        // to 2, and its answer k names the element swapped with index n - 1; lists of zero or one
        // element ask nothing. at() throws if more draws are made than the case provides.
        Kelo::ListExtensions::detail::ShuffleWith(std::span<int>(list), [&](int n) {
            asked.push_back(n);
            return c.draws.at(next++);
        });
        EXPECT_EQ(list, c.result);
        // The ranges are compared as well, since a draw from the wrong range could still give the
        // right list here.
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(ListExtensions, ShuffleKeepsTheElementsAndReachesEveryOrder) {
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 600; i++) {
        std::vector<int> list{1, 2, 3};
        KeShuffle(list);
        orders.insert(list);
    }
    EXPECT_EQ(orders.size(), 6u); // all 3! orders, so seeds differ between calls

    int array[4] = {1, 2, 3, 4};
    KeShuffleArray(array);
    // The order after a shuffle is unknown, so a multiset compares the contents and would also
    // notice a value that was doubled or lost.
    std::multiset<int> kept(std::begin(array), std::end(array));
    EXPECT_EQ(kept, (std::multiset<int>{1, 2, 3, 4}));
}

TEST(StringExtensions, KeToIntTable) {
    struct Case {
        const char* text;
        int value;
    };
    // The comma is a decimal point, not a thousands separator, so "1,000" is 1. Fractions and
    // exponents are accepted when the value ends up whole: "0.5e1" is 5 and "120e-1" is 12. The
    // smallest int is written as a subtraction because 2147483648 does not fit an int.
    const Case good[] = {{" 42 ", 42},
                         {"-7", -7},
                         {"+7", 7},
                         {"2,0", 2},
                         {"3.0", 3},
                         {"1e3", 1000},
                         {"1,000", 1},
                         {"0.5e1", 5},
                         {"-0", 0},
                         {"00012", 12},
                         {"2147483647", 2147483647},
                         {"-2147483648", -2147483647 - 1},
                         {"\t5\n", 5},
                         {"120e-1", 12},
                         {"0e999999", 0}};
    for (const auto& c : good)
        EXPECT_EQ(KeToInt(c.text), c.value) << c.text;

    // These are well-formed numbers without an exact int value, either because a fraction remains,
    // as in "2,5" and "1e-5", or because they lie outside the range, if only by one.
    const char* overflow[] = {"2,5", "3.5", "2147483648", "-2147483649", "1e10", "1e-5", "1e999999999"};
    for (const char* t : overflow)
        EXPECT_THROW(KeToInt(t), OverflowError) << t;

    const char* format[] = {"",   " ",   "abc", "1 2",     "--1",      "1-", "0x10",
                            "1e", "(1)", "$1",  "1.000,5", "Infinity", "."};
    for (const char* t : format)
        EXPECT_THROW(KeToInt(t), FormatError) << t;
}

TEST(StringExtensions, FloatParsersReadACommaAsThePoint) {
    EXPECT_FLOAT_EQ(KeToFloat("2,5"), 2.5f);
    EXPECT_FLOAT_EQ(KeToFloat("1.5e2"), 150.0f);
    EXPECT_FLOAT_EQ(KeToFloat(" -.5 "), -0.5f);
    EXPECT_FLOAT_EQ(KeToFloat("1,000"), 1.0f);
    EXPECT_DOUBLE_EQ(KeToDouble("0,125"), 0.125);
    EXPECT_DOUBLE_EQ(KeToDouble("5."), 5.0);
    // Unlike KeToInt, the floating-point parsers do not throw on range: too large becomes
    // infinity, too small becomes zero.
    EXPECT_TRUE(std::isinf(KeToFloat("1e60")));
    EXPECT_EQ(KeToDouble("1e-400"), 0.0);
    for (const char* t : {"", "x", "1.2.3", "1 000", "e5"})
        EXPECT_THROW(KeToFloat(t), FormatError) << t;
}

TEST(StringExtensions, KeToArraySplitsAtTheSeparatorOrAtMinus) {
    EXPECT_EQ(KeToArray<int>("1/2/3"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(KeToArray<int>("1-2-3"), (std::vector<int>{1, 2, 3})); // the separator becomes "-"
    EXPECT_EQ(KeToArray<int>("-1/2"), (std::vector<int>{-1, 2}));    // "/" keeps the given one
    EXPECT_THROW(KeToArray<int>("-1"), FormatError);                 // split at the minus: "" fails
    // Empty pieces are kept. That works for strings, while an int array would fail on the same
    // piece with FormatError.
    EXPECT_EQ(KeToArray<std::string>("a//b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(KeToArray<std::string>("a;b", ";"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(KeToArray<float>("1,5/2"), (std::vector<float>{1.5f, 2.0f}));
}

TEST(ListExtensions, ShufflesRepeatUnderTheSameRuntimeSeed) {
    auto shuffled = [](uint64_t seed) {
        engine::RuntimeOptions options;
        options.seed = seed;
        // KeShuffle takes no random source, so it draws from the runtime that exists at the time.
        // This one is destroyed when the lambda returns, so every call starts again from its seed.
        engine::Runtime rt(std::move(options));
        std::vector<std::vector<int>> out;
        for (int i = 0; i < 4; i++) {
            std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
            KeShuffle(list);
            out.push_back(list);
        }
        return out;
    };
    EXPECT_EQ(shuffled(7), shuffled(7));
    EXPECT_NE(shuffled(7), shuffled(8));
}
