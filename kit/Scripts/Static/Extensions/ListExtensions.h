#pragma once
// Small helpers on lists and arrays: add unless present, remove if present, clamped and random
// access, in-place shuffles, the nearest scene object. Equality is the element type's own operator==
// (pointers and handles compare by identity).
//
// Failures reach the caller as exceptions: an index outside the list is std::out_of_range.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace Kelo::ListExtensions {

// Appends iValue unless the list already holds an equal element.
template <class T, class V> void KeAdd(std::vector<T>& iList, const V& iValue) {
    if (std::find(iList.begin(), iList.end(), iValue) == iList.end()) iList.push_back(iValue);
}

// As KeAdd; true when it appended.
template <class T, class V> bool KeCheckAdd(std::vector<T>& iList, const V& iValue) {
    if (std::find(iList.begin(), iList.end(), iValue) != iList.end()) return false;
    iList.push_back(iValue);
    return true;
}

// KeAdd for each element in order, so repeats within iValue are skipped too.
template <class T, class R> void KeAddRange(std::vector<T>& iList, const R& iValue) {
    for (const auto& v : iValue)
        KeAdd(iList, v);
}

// Removes the first equal element, when there is one.
template <class T, class V> void KeRemove(std::vector<T>& iList, const V& iValue) {
    auto it = std::find(iList.begin(), iList.end(), iValue);
    if (it != iList.end()) iList.erase(it);
}

// As KeRemove; true when it removed one.
template <class T, class V> bool KeCheckRemove(std::vector<T>& iList, const V& iValue) {
    auto it = std::find(iList.begin(), iList.end(), iValue);
    if (it == iList.end()) return false;
    iList.erase(it);
    return true;
}

namespace detail {
template <class L> auto& CheckedAt(L& list, std::ptrdiff_t index) {
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(std::size(list)))
        throw std::out_of_range("index " + std::to_string(index) + " is outside a list of " +
                                std::to_string(std::size(list)));
    return list[static_cast<std::size_t>(index)];
}
} // namespace detail

// The element at id, or the last one when id is the count or more. A negative id or an empty
// list is out of range.
template <class L> auto& KeReturnToMaxLimit(L& iList, int id) {
    const auto count = static_cast<std::ptrdiff_t>(std::size(iList));
    return detail::CheckedAt(iList, id >= count ? count - 1 : id);
}

// An element at an index drawn from the engine's random source; an empty list is out of range.
template <class L> auto& KeGetRandomValue(L& iList) {
    return detail::CheckedAt(iList, engine::Random::Range(0, static_cast<int>(std::size(iList))));
}

namespace detail {
// Fisher-Yates from the back; drawBelow(n) answers uniformly in [0, n). Every order is equally
// likely, and lists of fewer than two elements draw nothing.
template <class T, class Draw> void ShuffleWith(std::span<T> items, Draw&& drawBelow) {
    std::size_t n = items.size();
    while (n > 1) {
        const auto k = static_cast<std::size_t>(drawBelow(static_cast<int>(n)));
        n--;
        std::swap(items[k], items[n]);
    }
}

// A generator with its own seed for every call, so two shuffles in a row are independent. The seed
// is drawn from the runtime's random source, so a run seeded alike shuffles alike.
inline std::mt19937 FreshGenerator() {
    engine::RandomSource& source = engine::Random::Source();
    std::seed_seq seed{source.Range(0, 1 << 30), source.Range(0, 1 << 30), source.Range(0, 1 << 30)};
    return std::mt19937(seed);
}

template <class T> void ShuffleFresh(std::span<T> items) {
    if (items.size() < 2) return;
    auto gen = FreshGenerator();
    ShuffleWith(items, [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); });
}
} // namespace detail

// Shuffles the list in place with a freshly seeded generator.
template <class T> void KeShuffle(std::vector<T>& list) {
    detail::ShuffleFresh(std::span<T>(list));
}

// The same over an array (or any contiguous range): i from the last index down to 1, k uniform
// in [0, i], swap i and k.
template <class T, std::size_t N> void KeShuffleArray(std::span<T, N> array) {
    detail::ShuffleFresh(std::span<T>(array));
}
template <class T, std::size_t N> void KeShuffleArray(T (&array)[N]) {
    detail::ShuffleFresh(std::span<T>(array));
}
template <class T, std::size_t N> void KeShuffleArray(std::array<T, N>& array) {
    detail::ShuffleFresh(std::span<T>(array));
}

namespace detail {
template <class T> const T* Target(const T* element) {
    return element;
}
template <class T> const T* Target(const engine::Ref<T>& element) {
    return element.Get();
}

// The world position of a scene object, a component's object or a transform.
template <class E> engine::Vector3 WorldPosition(const E& element) {
    const auto* target = Target(element);
    if (!target) throw std::invalid_argument("KeGetClosest: an element is not a scene object");
    using T = std::remove_cvref_t<decltype(*target)>;
    if constexpr (std::is_base_of_v<engine::Transform, T>)
        return target->position();
    else
        return target->transform().position();
}
} // namespace detail

// The element nearest to target, or none (nullptr / an empty handle). Only elements closer than
// a squared distance of 1000 (about 31.6) count; of equally near ones the first wins. Elements are
// scene objects, components or transforms, as pointers or handles; an empty one is
// std::invalid_argument.
template <class L> auto KeGetClosest(const L& list, engine::Vector3 target) {
    using E = std::remove_cvref_t<decltype(*std::begin(list))>;
    E best{};
    float bestDistance = 1000;
    for (const auto& element : list) {
        const float d = (detail::WorldPosition(element) - target).sqrMagnitude();
        if (d < bestDistance) {
            best = element;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace Kelo::ListExtensions
