#pragma once
// The flag a scene object trips when it is really destroyed, and the exception that ends a
// cancelled wait. Callback boundaries pass that exception over silently; the waits themselves
// (tokens, tasks) are built on these in engine/tasks.
#include <exception>

namespace engine {

struct CancelState {
    bool cancelled = false;
};

class OperationCanceledException : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was canceled."; }
};

} // namespace engine
