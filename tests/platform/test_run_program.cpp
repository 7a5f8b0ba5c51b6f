// The test helper that starts programs without a shell splits command texts
// as the shell would for the texts tests write, on every system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

TEST(SplitWords, QuotesAndBlanksAsTheShellTakesThem) {
    using Words = std::vector<std::string>;
    struct {
        const char *text;
        Words words;
    } cases[] = {
        {"eval '+3*4'", {"eval", "+3*4"}},
        {"  sheet\t a.txt  ", {"sheet", "a.txt"}},
        {"eval ''", {"eval", ""}},
        {"'+\"ab\"&\"cd\"'", {"+\"ab\"&\"cd\""}},
        {"\"a 'b' c\"", {"a 'b' c"}},
        {"'it'\\''s'", {"it's"}},
        {"x'y z'w", {"xy zw"}},
        {"C:\\data\\costs.qsf", {"C:\\data\\costs.qsf"}},
        {"", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(splitWords(c.text), c.words) << c.text;
}
