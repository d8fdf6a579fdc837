/*
 * Checks that query values are percent-encoded as UTF-8 bytes, so an & or = inside a code cannot
 * start another parameter, and that a base already holding a ? is extended with &.
 */
#include <gtest/gtest.h>

#include "app/util/Query.h"

TEST(Query, ValuesArePercentEncoded) {
    struct Case {
        std::string base, code, seed, expected;
    };
    const Case cases[] = {
        {"http://h/gift", "ABC123", "s1", "http://h/gift?code=ABC123&seedname=s1&platformid=7"},
        {"http://h/gift", "a&seedname=x", "s1", "http://h/gift?code=a%26seedname%3Dx&seedname=s1&platformid=7"},
        {"http://h/gift?v=2", "c d#", "战士 1", "http://h/gift?v=2&code=c%20d%23&seedname=%E6%88%98%E5%A3%AB%201&platformid=7"},
    };
    for (const auto& c : cases) EXPECT_EQ(util::giftCodeUrl(c.base, c.code, c.seed, "7"), c.expected) << c.code;
    // An empty parameter list adds no ? to the base.
    EXPECT_EQ(util::queryUrl("http://h/x", {}), "http://h/x");
}
