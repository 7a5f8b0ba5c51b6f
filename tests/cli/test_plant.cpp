// The plant example's key results, against the same evaluation worked out
// here, line by line, without the engine.
#include <cmath>
#include <vector>

#include <filesystem>

#include "cli_run.h"
#include "results_rows.h"
#include "outside_check.h"

namespace {

using namespace cli_test;

// The inputs of examples/plant/plant.qst.
struct Plant {
    double capacity = 50000, life = 20, construction = 2;
    double contingency = 15, workingCapital = 10, firstYearSpend = 40;
    double utilisation[3] = {70, 90, 100};
    double taxRate = 25, discount = 10, depreciationLife = 10, salvage = 0;
    double priceEsc = 2, rawEsc = 2.5, utilEsc = 3, labourEsc = 3.5, maintEsc = 2.5;
    double price = 1.1;
    double rawPerTonne = 0.55 * 0.78 + 0.70 * 0.50 + 0.002 * 6.0;
    double utilPerTonne = 0.12 * 0.09 + 0.5 * 0.0015 + 1.1 * 0.006 + 30 * 0.00002 +
                          150 * 0.00004 + 2.4 * 0.022;
    double labour = 24 * 70 * 1.2;  // operators and 20 % supervision
    double maintenance = 3;         // % of fixed capital a year
    double installed[12][2] = {{1450, 2.8}, {2300, 3.0}, {1150, 3.0}, {900, 3.0},
                               {180, 3.2},  {420, 3.2},  {360, 3.2},  {150, 2.5},
                               {95, 4.0},   {80, 4.0},   {650, 2.2},  {720, 2.2}};
};

struct Results {
    double npv = 0, irr = 0;
    int payback = 0;
};

double npvAt(const std::vector<double> &flows, double rate) {
    double v = 0;
    for (size_t t = 0; t < flows.size(); ++t) v += flows[t] / std::pow(1 + rate, double(t + 1));
    return v;
}

Results evaluate(const Plant &p) {
    double equipment = 0;
    for (const auto &item : p.installed) equipment += item[0] * item[1];
    const double fixedCapital = equipment * (1 + p.contingency / 100);
    const double working = fixedCapital * p.workingCapital / 100;
    const int years = int(p.construction + p.life);
    std::vector<double> flows;
    for (int year = 1; year <= years; ++year) {
        const int op = std::max(0, year - int(p.construction));
        const double grow = year - 1;
        const double u = op == 0 ? 0 : p.utilisation[std::min(op, 3) - 1];
        const double sold = p.capacity * u / 100;
        const double sales = sold * p.price * std::pow(1 + p.priceEsc / 100, grow);
        double expenses = sold * p.rawPerTonne * std::pow(1 + p.rawEsc / 100, grow) +
                          sold * p.utilPerTonne * std::pow(1 + p.utilEsc / 100, grow);
        if (op > 0)
            expenses += p.labour * std::pow(1 + p.labourEsc / 100, grow) +
                        fixedCapital * p.maintenance / 100 * std::pow(1 + p.maintEsc / 100, grow);
        // Sum of the years' digits over the depreciation life.
        const double n = p.depreciationLife;
        const double depreciation =
            op >= 1 && op <= n ? (fixedCapital - p.salvage) * (n - op + 1) * 2 / (n * (n + 1)) : 0;
        const double tax = std::max(0.0, sales - expenses - depreciation) * p.taxRate / 100;
        double capital = year == 1 ? fixedCapital * p.firstYearSpend / 100
                         : year == 2 ? fixedCapital * (1 - p.firstYearSpend / 100) : 0;
        if (year == int(p.construction)) capital += working;
        if (year == years) capital -= working + p.salvage;
        flows.push_back(sales - expenses - tax - capital);
    }
    Results r;
    r.npv = npvAt(flows, p.discount / 100);
    double lo = 0, hi = 1;  // the rate where the value is zero, by halving
    for (int i = 0; i < 200; ++i) (npvAt(flows, (lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
    r.irr = lo * 100;
    double cumulative = 0;
    for (int year = 1; year <= years; ++year) {
        cumulative += flows[size_t(year - 1)];
        if (cumulative >= 0 && r.payback == 0) r.payback = year - int(p.construction);
    }
    return r;
}

// The value of one cell in `quire sheet --format json` output.
double valueOf(const std::string &json, const std::string &cell) {
    size_t at = json.find("\"cell\": \"" + cell + "\"");
    if (at == std::string::npos) return NAN;
    size_t v = json.find("\"value\": ", at);
    size_t end = json.find('}', at);
    if (v == std::string::npos || v > end) return NAN;
    return std::strtod(json.c_str() + v + 9, nullptr);
}

TEST_F(Cli, PlantExampleKeyResults) {
    Outcome r = quire("sheet --format json " + sourceDir() + "/examples/plant/plant.qst");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Results expected = evaluate(Plant{});
    EXPECT_NEAR(valueOf(r.out, "B14"), expected.npv, 1e-6 * std::fabs(expected.npv));
    EXPECT_NEAR(valueOf(r.out, "B15"), expected.irr, 1e-4);
    EXPECT_EQ(valueOf(r.out, "B16"), expected.payback);
    // The summary rows read the results, not copies of them.
    EXPECT_EQ(valueOf(r.out, "B212"), valueOf(r.out, "B14"));
    EXPECT_GT(expected.npv, 0);
    EXPECT_GT(expected.payback, 1);
}

// The three depreciation methods each write off the fixed capital (less
// salvage) over the depreciation life; the declining balance leaves what its
// rate does not reach.
TEST_F(Cli, PlantExampleDepreciation) {
    Outcome r = quire("sheet --format json " + sourceDir() + "/examples/plant/plant.qst");
    ASSERT_EQ(r.code, 0) << r.err;
    const double fixedCapital = valueOf(r.out, "B10");
    EXPECT_NEAR(valueOf(r.out, "X88"), fixedCapital, 1e-6);
    EXPECT_NEAR(valueOf(r.out, "X91"), fixedCapital, 1e-6);
    EXPECT_NEAR(valueOf(r.out, "X94"), fixedCapital * (1 - std::pow(0.8, 10)), 1e-6);
    EXPECT_NEAR(valueOf(r.out, "X66"), valueOf(r.out, "X91"), 1e-6);  // the taxes use method 2
}

// The worksheets in examples/ are made from their text sheets with
// quire sheet --save; they hold what the text sheets say.
TEST_F(Cli, ExampleWorksheetsMatchTheirTextSheets) {
    for (const char *name : {"plant/plant", "loan_schedule"}) {
        const std::string base = sourceDir() + "/examples/" + name;
        Outcome fromText = quire("sheet --format list --formulas '" + base + ".qst'");
        Outcome fromFile = quire("show --formulas '" + base + ".qsf'");
        ASSERT_EQ(fromFile.code, 0) << name << ": " << fromFile.err;
        EXPECT_EQ(fromFile.out, fromText.out) << name;
        // Display texts, not every bit: another C library may round the
        // last digit of a power differently.
        EXPECT_EQ(quire("show '" + base + ".qsf'").out, quire("sheet --format list '" + base + ".qst'").out)
            << name << ": the saved values are those of a full recalculation";
    }
}

// Exporting the plant under the four report names publishes rows to every
// table, laid out as the reports expect: the sections, the name and unit
// split, the capital summary and the equipment list.
class PlantPublishing : public ::testing::TestWithParam<ResultsDbKind> {};

TEST_P(PlantPublishing, EveryReportReachesItsTables) {
    ScopedResultsDb db(GetParam());
    if (!db.available()) QUIRE_SKIP_OUTSIDE_CI(db.why());
    const int project = testProject();
    setTestSetting("RESULTSLINK_PROJECT", std::to_string(project).c_str());
    // The exports run in a folder of their own: an SQLite file is named in full.
    if (GetParam() == ResultsDbKind::SQLite)
        setTestSetting("RESULTSLINK_DB", (currentDir() + "/" + db.target()).c_str());
    const std::string dir = scratch("plant");
    std::filesystem::create_directories(dir);
    const std::string sheet = sourceDir() + "/examples/plant/plant.qst";
    ASSERT_EQ(quire("sheet --save plant.qsf --cell A1 '" + sheet + "'", "", dir).code, 0);
    for (const char *args : {"PROJSUM.TXT", "EXECSUM.TXT", "CASHFLOW.TXT", "EQUIP.TXT --rows 171:187"}) {
        Outcome r = quire(std::string("export plant.qsf ") + args, "", dir);
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        EXPECT_TRUE(contains(r.err, "rows published to")) << r.err;
    }
    setTestSetting("RESULTSLINK_PROJECT", nullptr);
    setTestSetting("RESULTSLINK_DB", db.target().c_str());

    for (const char *table : {"Y", "Y_CapitalSummary", "V", "W", "W_Results", "X"})
        EXPECT_FALSE(db.rows(table, project, 0).empty()) << table;

    auto has = [](const std::vector<ResultRow> &rows, const ResultRow &wanted) {
        for (const ResultRow &r : rows)
            if (r.size() >= wanted.size() && std::equal(wanted.begin(), wanted.end(), r.begin()))
                return true;
        return false;
    };
    const auto y = db.rows("Y", project, 0);
    EXPECT_TRUE(has(y, {"UTILITIES", "Cooling water", "150", "4e-05"}));
    EXPECT_TRUE(has(y, {"UTILITIES COSTS - Potable  Water", "Potable  Water", "0.5", "0.0015"}));
    EXPECT_TRUE(has(y, {"OPERATING LABOR AND MAINTENANCE COSTS - Supervision",
                        "Supervision  (% of operating labour)", "20", ""}));
    // Every digit of the NPV is published; its last ones depend on the C
    // library's pow, so the value is compared, not the text.
    bool npvFound = false;
    for (const ResultRow &r : db.rows("W", project, 0))
        if (r.size() >= 3 && r[0] == "Net present value" && r[1] == "kUSD") {
            npvFound = true;
            EXPECT_NEAR(std::stod(r[2]), 14553.365265861752, 1e-9) << r[2];
            EXPECT_GE(r[2].size(), 16u) << r[2] << ": not every digit";
        }
    EXPECT_TRUE(npvFound);
    EXPECT_TRUE(has(db.rows("V", project, 0), {"GENERAL", "Capacity  (t/yr)", "50000"}));
    EXPECT_TRUE(has(db.rows("Y_CapitalSummary", project, 0),
                    {"Esterification reactor", "R-101", "Stirred tank", "SS316", "40 m3", "1450",
                     "4059.9999999999995", "2.8"}));
    // The equipment table takes seven items of a row: the installed cost is
    // the seventh, so it is published.
    EXPECT_TRUE(has(db.rows("X", project, 0),
                    {"Feed storage tanks", "T-302", "Fixed roof", "Carbon steel", "3 x 2,000 m3",
                     "720", "1584.0000000000002"}));
    const auto results = db.rows("W_Results", project, 0);
    // One row per item of the row: section, name, unit, item index, item.
    EXPECT_TRUE(has(results, {"Sales", "Sales revenue", "kUSD", "5", "59533.768800000005"}));
    EXPECT_TRUE(has(results, {"Expenses", "Net cash flow", "kUSD", "1", "-11164.66"}));
}

INSTANTIATE_TEST_SUITE_P(Databases, PlantPublishing,
                         ::testing::Values(ResultsDbKind::SQLite, ResultsDbKind::PostgreSQL),
                         ::testing::PrintToStringParamName());

}  // namespace
