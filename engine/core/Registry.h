#pragma once
// Every live instance of a component type in the runtime that made it, oldest first, so a query
// (raycasts, the main camera, drawing) walks these and never the whole scene. A component holds
// one as a member, made with `this`, and is listed for exactly its lifetime.
#include <cstddef>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

template <class T> class Registry {
public:
    explicit Registry(T* self) : list_(&RuntimeState<List>()), self_(self) {
        // Holes are closed here too once they are half the list: a runtime that never asks (a headless
        // run draws nothing, so nothing lists its renderers) keeps the list to about its live ones.
        if (list_->holes > list_->entries.size() / 2) list_->Compact();
        index_ = list_->entries.size();
        list_->entries.push_back(this);
        list_->items.push_back(self_);
    }
    // Leaves a hole that the next query (or the next listing, see above) closes, so destroying many in
    // one frame costs one pass.
    ~Registry() {
        list_->entries[index_] = nullptr;
        list_->items[index_] = nullptr;
        list_->holes++;
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The live instances of the current runtime.
    static const std::vector<T*>& All() {
        List& list = RuntimeState<List>();
        if (list.holes > 0) list.Compact();
        return list.items;
    }

    // How many places the current runtime's list keeps, the holes not yet closed included.
    static size_t Slots() { return RuntimeState<List>().entries.size(); }

private:
    struct List {
        std::vector<Registry*> entries; // parallel to items; each knows its index
        std::vector<T*> items;
        size_t holes = 0;
        void Compact() {
            size_t w = 0;
            for (size_t r = 0; r < entries.size(); r++)
                if (Registry* e = entries[r]) {
                    e->index_ = w;
                    entries[w] = e;
                    items[w] = items[r];
                    w++;
                }
            entries.resize(w);
            items.resize(w);
            holes = 0;
        }
    };
    List* list_;
    T* self_;
    size_t index_ = 0;
};

} // namespace engine
