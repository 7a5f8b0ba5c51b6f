// The pages of the study commands: tables and inline SVG charts with axes,
// self-contained, and the same page as headless Chromium builds it.
#include <filesystem>
#include <regex>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "../cli/cli_run.h"
#include "outside_check.h"
#include "study_fixtures.h"

namespace {

using namespace cli_test;

// The single quotes keep the path one argument even if it holds a space, since it is pasted into
// command text.
const std::string kPlant = "'" + study_test::plantPath() + "'";

// Each search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int count(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct Page {
    std::string path;
    std::vector<std::string> charts;  // the chart kinds it must hold
};

// Each call runs both commands again and overwrites the same two files. A failed command is only
// recorded, since a fatal assertion cannot be used in a function that returns a value, and the
// pages are returned regardless.
std::vector<Page> writePages() {
    const std::string mc = scratch("risk.html"), sens = scratch("tornado.html");
    Outcome a = quire("montecarlo " + kPlant +
                      " --input 'B223=triangular(1,1.1,1.2)' --input 'B24=uniform(45000,55000)'"
                      " --out B14,B15 --iterations 400 --below B14=0 --html " + mc);
    EXPECT_EQ(a.code, 0) << a.err;
    Outcome b = quire("sensitivity " + kPlant +
                      " --vary B223=-10%:+10% --vary B47=8:12 --out B14 --steps 4 --html " + sens);
    EXPECT_EQ(b.code, 0) << b.err;
    // The order matters: the test of the page's tables takes element 0 as the Monte Carlo page.
    return {{mc, {"histogram", "scurve", "tornado"}}, {sens, {"tornado", "lines"}}};
}

TEST_F(Cli, StudyPagesHoldTablesAndCharts) {
    for (const Page &p : writePages()) {
        const std::string html = slurp(p.path);
        for (const std::string &kind : p.charts)
            EXPECT_GE(count(html, "<svg class=\"chart " + kind + "\""), 1) << p.path << " " << kind;
        // Every chart has its axes, ticks and labels.
        const int charts = count(html, "<svg class=\"chart ");
        EXPECT_GE(count(html, "<g class=\"axis x\">"), charts) << p.path;
        // Totals over the page are compared, so three charts need at least nine ticks between
        // them.
        EXPECT_GE(count(html, "<text class=\"tick\""), 3 * charts) << p.path;
        EXPECT_GE(count(html, "<text class=\"label\""), charts) << p.path;
        EXPECT_GE(count(html, "<table>"), 1) << p.path;
        // Even a namespace declaration on an svg element would fail this, as its name begins with
        // http; inline SVG in HTML does not need one.
        EXPECT_FALSE(contains(html, "http")) << "the page needs nothing outside it";
    }
    const std::string risk = slurp(writePages()[0].path);
    EXPECT_TRUE(contains(risk, "<td>B223</td><td>triangular(1,1.1,1.2)</td>")) << "the inputs";
    EXPECT_TRUE(contains(risk, "<td>B14</td><td class=\"n\">400</td>")) << "the statistics";

    Outcome cases = quire("cases " + kPlant + " '" + study_test::sourceDir() +
                          "/examples/plant/cases.csv' --out B14 --html " + scratch("cases.html"));
    ASSERT_EQ(cases.code, 0) << cases.err;
    EXPECT_EQ(count(slurp(scratch("cases.html")), "<rect class=\"bar\""), 7) << "one bar per case";
    // The page's directory does not exist, so the command must end with 73 although its input is
    // the same as in the run above.
    EXPECT_EQ(quire("cases " + kPlant + " '" + study_test::sourceDir() +
                    "/examples/plant/cases.csv' --out B14 --html /nonexistent/dir/p.html").code, 73);
}

// Asks the shell for each name in turn and returns the first it can resolve, or an empty string
// when there is neither. The Windows build never calls it, hence the attribute.
[[maybe_unused]] std::string findChromium() {
    for (const char *name : {"chromium", "chromium-browser"}) {
        const std::string cmd = std::string("command -v ") + name + " > /dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return name;
    }
    return "";
}

// The browser reads the charts as SVG elements: they survive its parser
// with their bars, lines and axes.
TEST_F(Cli, StudyPagesRenderInChromium) {
#if defined(_WIN32)
    GTEST_SKIP() << "Chromium is run by the Linux tests";
#else
    const std::string chromium = findChromium();
    // The macro returns from the test, so it must stand here in the test body, ahead of the work
    // that needs the browser.
    if (chromium.empty()) QUIRE_SKIP_OUTSIDE_CI("chromium is not installed: the pages were not rendered");
    // A profile of its own keeps the run apart from that of the user; both pages share it.
    const std::string profile = scratch("profile");
    std::filesystem::create_directories(profile);
    for (const Page &p : writePages()) {
        // A browser that hangs is ended after 120 seconds with a nonzero status, which fails the
        // assertion below instead of blocking the suite.
        std::string cmd = "timeout 120 " + chromium +
                          " --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --user-data-dir='" + profile + "'";
        // Chromium refuses to start as root with its sandbox on, which is common in containers.
        if (geteuid() == 0) cmd += " --no-sandbox";
        const std::string dom = scratch("dom.html");
        // The DOM goes to standard output and the browser's messages to a separate file, so they
        // cannot mix with the markup that is counted.
        cmd += " --dump-dom 'file://" + p.path + "' > '" + dom + "' 2> '" + scratch("chromium.err") + "'";
        const int status = std::system(cmd.c_str());
        // The value is a wait status, not an exit code: WEXITSTATUS means something only once
        // WIFEXITED holds, so a browser killed by a signal fails here too.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "chromium failed: " << slurp(scratch("chromium.err"));
        const std::string rendered = slurp(dom);
        for (const std::string &kind : p.charts)
            EXPECT_TRUE(contains(rendered, "<svg class=\"chart " + kind + "\"")) << p.path << " " << kind;
        // The counts are compared with the page as written, so an element the parser drops shows
        // up without a fixed number to maintain.
        EXPECT_EQ(count(rendered, "<rect class=\"bar\""), count(slurp(p.path), "<rect class=\"bar\""));
        EXPECT_EQ(count(rendered, "<polyline"), count(slurp(p.path), "<polyline"));
        EXPECT_GE(count(rendered, "<text class=\"tick\""), 10);
    }
    std::filesystem::remove_all(profile);
#endif
}

}  // namespace
