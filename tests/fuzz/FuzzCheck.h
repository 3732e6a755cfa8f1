#pragma once

#include <cstdio>
#include <cstdlib>

// A property of a fuzz target: when it fails, the condition and its line are
// printed before the abort, so a finding says which property broke.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "property failed, %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
