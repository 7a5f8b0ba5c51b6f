// The HTML view: the page quire writes, and the same page as a browser
// reads it (headless Chromium, where it is installed).
#include <filesystem>
#include <map>
#include <regex>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli_run.h"
#include "outside_check.h"

namespace {

using namespace cli_test;

const char kSheet[] =
    "A1\tItem\n"
    "B1\t\"Cost\n"
    "C1\t^Note\n"
    "A2\tPump <P-101> & motor\n"
    "B2\t1234.5\n"
    "A3\tTank\n"
    "B3\t+B2*2\n"
    "C3\t+\"x\"&\"y\"\n"
    "A4\tBroken\n"
    "B4\t+1/0\n"
    "B5\t@NA\n";

// The text of every cell the page marks with an id, by address.
std::map<std::string, std::string> cellTexts(const std::string &html) {
    std::map<std::string, std::string> cells;
    static const std::regex td("<td id=\"([A-Z]+[0-9]+)\"[^>]*>([^<]*)</td>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), td); it != std::sregex_iterator();
         ++it)
        cells[(*it)[1]] = (*it)[2];
    return cells;
}

const std::map<std::string, std::string> kExpected = {
    {"A1", "Item"},   {"B1", "Cost"},    {"C1", "Note"},
    {"A2", "Pump &lt;P-101&gt; &amp; motor"}, {"B2", "1234.50"},
    {"A3", "Tank"},   {"B3", "2469.00"}, {"C3", "xy"},
    {"A4", "Broken"}, {"B4", "ERR"},     {"B5", "NA"},
};

std::string writePage() {
    const std::string page = scratch("page.html");
    Outcome r = quire("sheet --html " + page + " --cell A1 -", kSheet);
    EXPECT_EQ(r.code, 0) << r.err;
    return page;
}

TEST_F(Cli, HtmlPageHoldsTheGrid) {
    const std::string html = slurp(writePage());
    EXPECT_EQ(cellTexts(html), kExpected);
    EXPECT_TRUE(contains(html, "<th>A</th><th>B</th><th>C</th>"));
    EXPECT_TRUE(contains(html, "<tr><th>5</th>"));
    EXPECT_TRUE(contains(html, "<td id=\"B3\" class=\"r f\" title=\"+B2*2\">"));
    EXPECT_TRUE(contains(html, "<td id=\"B1\" class=\"r\">"));  // a right-aligned label
    EXPECT_TRUE(contains(html, "<td id=\"C1\" class=\"c\">"));
    EXPECT_TRUE(contains(html, "class=\"r f err\""));
    EXPECT_TRUE(contains(html, "class=\"r f na\""));
    EXPECT_FALSE(contains(html, "http")) << "the page needs nothing outside it";

    // Markup in a label is text, and a byte of an older single-byte text
    // keeps the page valid UTF-8.
    const std::string odd = scratch("odd.html");
    ASSERT_EQ(quire("sheet --html " + odd + " -", "A1\t'<b>&\"'\nA2\t'caf\xE9 \xC3\xA9\n").code, 0);
    const std::string page = slurp(odd);
    EXPECT_TRUE(contains(page, ">&lt;b&gt;&amp;&quot;&#39;</td>")) << page;
    EXPECT_TRUE(contains(page, ">caf&#233; \xC3\xA9</td>")) << page;

    Outcome unwritable = quire("sheet --html /nonexistent/dir/p.html -", kSheet);
    EXPECT_EQ(unwritable.code, 73);
    EXPECT_EQ(unwritable.out, "");
}

[[maybe_unused]] std::string findChromium() {
    for (const char *name : {"chromium", "chromium-browser"}) {
        const std::string cmd = std::string("command -v ") + name + " > /dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return name;
    }
    return "";
}

// The page as a browser builds it from the file: the same cell texts.
TEST_F(Cli, HtmlPageRendersInChromium) {
#if defined(_WIN32)
    GTEST_SKIP() << "Chromium is run by the Linux tests";
#else
    const std::string chromium = findChromium();
    if (chromium.empty()) QUIRE_SKIP_OUTSIDE_CI("chromium is not installed: the page was not rendered");
    const std::string page = writePage();
    const std::string profile = scratch("profile");
    std::filesystem::create_directories(profile);
    std::string cmd = "timeout 120 " + chromium +
                      " --headless --disable-gpu --no-first-run --disable-background-networking"
                      " --disable-component-update --disable-sync --user-data-dir='" + profile + "'";
    if (geteuid() == 0) cmd += " --no-sandbox";  // root may not use the sandbox
    const std::string dom = scratch("dom.html");
    cmd += " --dump-dom 'file://" + page + "' > '" + dom + "' 2> '" + scratch("chromium.err") + "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "chromium failed: " << slurp(scratch("chromium.err"));
    const std::string rendered = slurp(dom);
    EXPECT_EQ(cellTexts(rendered), kExpected) << rendered;
    EXPECT_TRUE(contains(rendered, "title=\"+B2*2\""));
    std::filesystem::remove_all(profile);
#endif
}

}  // namespace
