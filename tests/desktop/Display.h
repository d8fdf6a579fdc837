#pragma once

// Desktop tests need a display. Without one they skip on a developer's machine, but fail where
// CI is set: the suite gives them one (xvfb-run), so a missing display there is a fault.
#include <gtest/gtest.h>

#include <cstdlib>

#define DESKTOP_NEEDS_DISPLAY()                                                            \
    do {                                                                                   \
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {                  \
            if (std::getenv("CI")) FAIL() << "no display in CI; run the suite under xvfb-run"; \
            GTEST_SKIP() << "no display; the suite runs this under xvfb-run";              \
        }                                                                                  \
    } while (0)
