// Grid columns line up by characters as the string functions count them: a
// UTF-8 sequence is one, and so is every byte that is no UTF-8.
#include "cli_run.h"

namespace {

using namespace cli_test;

TEST_F(Cli, GridColumnsCountCharacters) {
    const char sheet[] =
        "A1\tR\xc3\xa9" "acteur\nB1\t1\n"  // UTF-8
        "A2\tR\xe9" "acteur\nB2\t2\n"      // a single-byte code page
        "A3\t\x80\x80x\nB3\t3\n"           // lone continuation bytes
        "A4\t+@UPPER(A1)\nB4\t4\n";
    Outcome r = quire("sheet", sheet);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "      A       B\n"
              "1  R\xc3\xa9" "acteur  1.00\n"
              "2  R\xe9" "acteur  2.00\n"
              "3  \x80\x80x       3.00\n"
              "4  R\xc3\x89" "ACTEUR  4.00\n");
}

}  // namespace
