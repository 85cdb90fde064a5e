#pragma once
// Every live instance of a component type in the runtime that made it, oldest first, so a query
// (raycasts, the main camera, drawing) walks these and never the whole scene. A component holds
// one as a member, made with `this`, and is listed for exactly its lifetime.
#include <algorithm>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

template <class T> class Registry {
public:
    explicit Registry(T* self) : list_(&RuntimeState<List>().items), self_(self) { list_->push_back(self_); }
    ~Registry() {
        auto it = std::find(list_->begin(), list_->end(), self_);
        if (it != list_->end()) list_->erase(it);
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The live instances of the current runtime.
    static const std::vector<T*>& All() { return RuntimeState<List>().items; }

private:
    struct List {
        std::vector<T*> items;
    };
    std::vector<T*>* list_;
    T* self_;
};

} // namespace engine
