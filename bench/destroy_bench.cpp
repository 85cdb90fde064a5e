// Destroying N objects in one frame: N = 100 / 1,000 / 10,000, as top-level objects and as the
// children of one container that stays (a board cleared piece by piece). Each object carries a
// listed component (a per-type registry, like renderers and colliders) and a stepped one. Prints
// the destroying frame's time as min / median / max over the rounds, and the growth exponent per
// tenfold (1 is linear, 2 quadratic) from the medians and from the minima.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"

namespace {

struct Listed : engine::Component {
    KELO_TYPE(Listed)
    engine::Registry<Listed> registry{this};
};

struct Stepped : engine::Component {
    KELO_TYPE(Stepped)
    int steps = 0;
    void Update() override { steps++; }
    void OnDestroy() override { steps = -1; }
};

// The destroying frame's time in microseconds.
double DestroyFrame(int n, bool underContainer) {
    engine::Runtime rt;
    engine::SceneObject* container = underContainer ? rt.CreateObject("Board") : nullptr;
    // Other objects that stay, so the lists searched are larger than what goes.
    for (int i = 0; i < n; i++) {
        auto* keep = rt.CreateObject("Keep");
        keep->AddComponent<Listed>();
        keep->AddComponent<Stepped>();
    }
    std::vector<engine::SceneObject*> doomed;
    doomed.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        auto* o = rt.CreateObject("Piece", container ? &container->transform() : nullptr);
        o->AddComponent<Listed>();
        o->AddComponent<Stepped>();
        doomed.push_back(o);
    }
    rt.StepFrames(2);
    for (auto* o : doomed)
        rt.Destroy(o);
    const auto t0 = std::chrono::steady_clock::now();
    rt.Step();
    const auto t1 = std::chrono::steady_clock::now();
    if (engine::Registry<Listed>::All().size() != static_cast<size_t>(n))
        std::fprintf(stderr, "wrong count\n");
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

struct Figures {
    double min, median, max;
};

Figures Summary(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2], t.back()};
}

} // namespace

int main() {
    engine::Log::SetTerminalEnabled(false);
    const int sizes[] = {100, 1000, 10000};
    const int rounds = 41;
    for (bool underContainer : {false, true}) {
        std::printf("%s\n", underContainer ? "children of one container" : "top-level objects");
        // Rounds go over every size in turn, so a change in the machine's load falls on all of them.
        std::vector<double> times[std::size(sizes)];
        for (int r = 0; r < rounds; r++)
            for (size_t i = 0; i < std::size(sizes); i++)
                times[i].push_back(DestroyFrame(sizes[i], underContainer));
        Figures previous{};
        for (size_t i = 0; i < std::size(sizes); i++) {
            const int n = sizes[i];
            const Figures f = Summary(times[i]);
            std::printf("  N=%6d  destroying frame %10.1f / %10.1f / %10.1f us (min / median / max)"
                        "  %6.1f ns per object",
                        n, f.min, f.median, f.max, 1000.0 * f.median / n);
            if (previous.median > 0)
                std::printf("  exponent per tenfold %.2f (of the minima %.2f)",
                            std::log10(f.median / previous.median), std::log10(f.min / previous.min));
            std::printf("\n");
            previous = f;
        }
    }
    return 0;
}
