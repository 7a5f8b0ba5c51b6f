// Tests that need a server or an outside program (PostgreSQL, Chromium,
// ssconvert, libwps, Python) skip with their reason where it is missing, so
// a developer's machine runs what it can. CI (CI=true) installs and starts
// every one of them, so there a missing one is a failure, never a skip: a
// green run cannot hide a suite that did not run.
#ifndef QUIRE_OUTSIDE_CHECK_H
#define QUIRE_OUTSIDE_CHECK_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quire_test {
// Whether this run must have every outside program and server.
inline bool outsideChecksRequired() {
    const char *ci = std::getenv("CI");
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}
}  // namespace quire_test

// Leaves the test: a skip naming `why`, or under CI a failure naming it.
#define QUIRE_SKIP_OUTSIDE_CI(why)                                                  \
    do {                                                                            \
        if (::quire_test::outsideChecksRequired()) FAIL() << why << " (CI=true: this test must run)"; \
        GTEST_SKIP() << why;                                                        \
    } while (0)

#endif
