#pragma once

// How long a test waits for something that must come: an answer, a signal, a
// state that the code under test reaches by itself. The bound is far above
// what any run needs, even under the sanitizers on a loaded machine, and every
// wait for such a thing returns as soon as it comes: the bound costs a passing
// run nothing, it only says when a failing one gives up.
//
// A wait for something that must not come is short, and says so where it
// stands. A product time-out that a test shortens is there to be waited for:
// no pass depends on the test being quicker than it, but where that is what
// is tested (a gap that must not end a transfer), and then by a wide margin.
inline constexpr int MustComeMs = 60000;

// The same in seconds, for a product time-out counted in seconds that a test
// sets and that its pass must not race: it is at least this long.
inline constexpr int MustComeSeconds = MustComeMs / 1000;
