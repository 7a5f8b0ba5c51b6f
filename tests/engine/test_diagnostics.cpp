// The message table, the error sink, the debug report and the memory alert.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/diagnostics.h"
#include "quire_test.h"
#include "sheetfile.h"

TEST(Messages, TableEndsAtFiftyEight) {
    CQuire q;
    struct Case {
        int number;
        const char *text;
    } cases[] = {
        {0, "Illegal Opcode"},
        {3, "Cannot load Protected worksheets"},
        {25, "***STACK OVERFLOW IN FORMULA EVALUATION"},
        {36, "for PRNFOOTER"},
        {58, "Wrong mode type"},
    };
    for (const Case &c : cases) EXPECT_STREQ(q.ssGetString(c.number), c.text) << c.number;
    // Numbers outside 0..58 give a null pointer, so a caller must check the result before using it
    // as text.
    EXPECT_EQ(q.ssGetString(59), nullptr);
    EXPECT_EQ(q.ssGetString(-1), nullptr);
}

TEST(Diagnostics, ErrorSinkShowsNothingButFormatsForObservers) {
    CQuire q;
    // Capture starts before the first message so that output from either call would be seen.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        // The recorder lives only in this block; the long message further down is formatted after
        // it is gone.
        ErrorRecorder errors;
        q.ssEPrintf("Illegal opcode `%x'", 0x7a);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_EQ(errors.messages[0], "Illegal opcode `7a'");
    }
    q.ssEPrintf("%s", std::string(1000, 'x').c_str());  // longer than its buffer: cut
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Diagnostics, DebugReportAppendsLines) {
    // The report is appended to, so lines left by an earlier run would be read back as the first
    // ones.
    std::remove("ss_debug.rpt");
    CQuire q;
    // The format has no newline: ssDebug ends the line itself, which is why the next call starts a
    // new one.
    q.ssDebug("x=%d", 5);
    q.ssDebug("%s", std::string(400, 'y').c_str());  // cut to 159 characters
    std::ifstream in("ss_debug.rpt");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "x=5");
    EXPECT_EQ(second, std::string(159, 'y'));
    std::remove("ss_debug.rpt");
}

TEST(Diagnostics, MemoryAlertShowsTheFixedText) {
    CQuire q;
    std::string shown;
    wkswin_set_sink([](const char *m, void *user) { *static_cast<std::string *>(user) = m; },
                    &shown);
    q.sslib_mem_err("anyRoutine");
    // The sink is not tied to an engine object and holds the address of a local string, so it must
    // be cleared before that string goes out of scope.
    wkswin_set_sink(nullptr, nullptr);
    EXPECT_EQ(shown,
              "ERROR: Out of Memory !\n\nPlease save all your work then terminate the program "
              "and restart the computer.");
}
