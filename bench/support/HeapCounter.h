#pragma once
// Every heap call of a benchmark program, counted where the C library's allocator is entered: malloc,
// calloc, realloc and the aligned forms, whoever calls them (our operator new, SDL, FreeType,
// HarfBuzz). Linked into every benchmark program.
namespace bench {
// Heap calls so far (0 when the counter is not in, as under the sanitizers).
long HeapCalls();
// Keeps the call stacks of the heap calls made while on, when the environment has KELO_HEAP_TRACE
// (printed at exit, most frequent first); does nothing otherwise.
void TraceHeap(bool on);
} // namespace bench
