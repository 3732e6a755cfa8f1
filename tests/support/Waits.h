#pragma once

// How long a test waits for something that must come: an answer, a signal, a
// state that the code under test reaches by itself. Every wait for such a
// thing returns as soon as it comes, so the bound costs a passing run nothing:
// it only says when a failing one gives up. It is therefore long enough that
// only a fault exceeds it, whatever the load of the machine and under the
// sanitizers: the test with the longest such wait of the suite, five 4 MB
// answers through the relay, took up to 174 s under ASan at nice 10 beside
// four busy loops per core.
//
// A QTRY_* macro of Qt Test that fails waits twice its bound more before it
// reports, to tell how late the thing came: up to three times this bound.
// Qt Test's time-out per test function and ctest's per program
// (tests/CMakeLists.txt) lie above that, so that a failing wait is reported
// by the test, not cut off.
//
// A wait for something that must not come is short, and says so where it
// stands. A product time-out that a test shortens is there to be waited for:
// no pass depends on the test being quicker than it, but where that is what
// is tested (a gap that must not end a transfer), and then by a wide margin.
inline constexpr int MustComeMs = 600000;

// The same in seconds, for a product time-out counted in seconds that a test
// sets and that its pass must not race: it is at least this long.
inline constexpr int MustComeSeconds = MustComeMs / 1000;
