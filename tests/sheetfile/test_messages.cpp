// User messages: the default sink, a host's sink, and the message box sink.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sheetfile.h"

namespace {

std::string shownOnStandardError(void (*show)()) {
    testing::internal::CaptureStderr();
    show();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Messages, DefaultSinkWritesOneLineToStandardError) {
    EXPECT_EQ(shownOnStandardError([] { wkswin_printf("cannot open %s (%d)", "a.qsf", 2); }),
              "cannot open a.qsf (2)\n");
}

TEST(Messages, HostSinkReceivesTheTextAndNullRestoresTheDefault) {
    struct Seen {
        std::string text;
        int calls = 0;
    } seen;
    wkswin_set_sink(
        [](const char *m, void *user) {
            Seen *s = static_cast<Seen *>(user);
            s->text = m;
            ++s->calls;
        },
        &seen);
    std::string err = shownOnStandardError([] { wkswin_printf("%s", std::string(3000, 'x').c_str()); });
    wkswin_set_sink(nullptr, nullptr);
    EXPECT_EQ(err, "");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.text, std::string(1023, 'x'));  // cut at the message buffer
    EXPECT_EQ(shownOnStandardError([] { wkswin_printf("back"); }), "back\n");
}

// Where no message box can open (no desktop, or not Windows), the message
// box sink keeps the message on standard error instead of losing it.
TEST(Messages, MessageBoxSinkWithoutADesktopFallsBackToStandardError) {
#if defined(_WIN32)
    if (std::getenv("DISPLAY")) GTEST_SKIP() << "a desktop is there: the box would wait for a click";
#endif
    wkswin_set_sink(wkswin_message_box_sink, nullptr);
    std::string err = shownOnStandardError([] { wkswin_printf("ERROR: %s", "disk full"); });
    wkswin_set_sink(nullptr, nullptr);
    EXPECT_EQ(err, "ERROR: disk full\n");
}
