#pragma once
// Every heap call of a benchmark program, counted where the C library's allocator is entered: malloc,
// calloc, realloc and the aligned forms, whoever calls them (our operator new, SDL, FreeType,
// HarfBuzz). Linked into every benchmark program.
namespace bench {
// Heap calls so far (0 when the counter is not in, as under the sanitizers).
long HeapCalls();
} // namespace bench
