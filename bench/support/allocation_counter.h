#pragma once

namespace bench_support {

// Heap allocations made by the whole program so far. Linking this in replaces the global
// operator new of the benchmark program with one that counts.
long allocation_count();

}  // namespace bench_support
