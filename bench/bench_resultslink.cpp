// Publishing a report to the results database as the engine does it: one
// OpenResultsDb, one Update call per qualifying row, one CloseResultsDb.
// The report is cash-flow sized: 34 W rows and 100 W_Results rows of 60
// items (6,034 inserts). SQLite in a scratch file; PostgreSQL when
// QUIRE_TEST_POSTGRES names a server.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resultslink.h"

namespace {

void setSetting(const char *name, const char *value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

const char *const kTables[] = {"dbo.W", "dbo.W_Results", nullptr};
constexpr int kItems = 60;

void publishCashFlow(benchmark::State &state) {
    std::vector<std::string> texts;
    for (int i = 0; i < kItems; ++i) texts.push_back(std::to_string(1234.5 * i));
    std::vector<const char *> items;
    for (const std::string &t : texts) items.push_back(t.c_str());
    if (!OpenResultsDb(kTables, 1, 1)) {
        state.SkipWithError("the results database did not open");
        return;
    }
    for (int r = 0; r < 34; ++r) UpdateW("Fuel", "USD", items[1], items[2]);
    for (int r = 0; r < 100; ++r)
        UpdateW_Results("Sales", "Product", "USD/YEAR", items.data(), kItems);
    CloseResultsDb();
}

bool useDatabase(benchmark::State &state, bool postgres) {
    if (!postgres) {
        setSetting("RESULTSLINK_DB", "bench_results.db");
        return true;
    }
    const char *server = std::getenv("QUIRE_TEST_POSTGRES");
    if (!server || !*server) {
        state.SkipWithError("QUIRE_TEST_POSTGRES is not set");
        return false;
    }
    setSetting("RESULTSLINK_DB", server);
    return true;
}

// Later publications: the tables exist and the previous rows are replaced.
void BM_PublishAgain(benchmark::State &state) {
    if (!useDatabase(state, state.range(0) != 0)) return;
    for (auto _ : state) publishCashFlow(state);
    state.SetItemsProcessed(state.iterations() * (34 + 100 * kItems));
}
BENCHMARK(BM_PublishAgain)->Arg(0)->Arg(1)->ArgName("postgres")->Unit(benchmark::kMillisecond);

// The first publication into a new SQLite file, which creates the tables.
void BM_PublishFirstSqlite(benchmark::State &state) {
    useDatabase(state, false);
    for (auto _ : state) {
        state.PauseTiming();
        std::remove("bench_results.db");
        state.ResumeTiming();
        publishCashFlow(state);
    }
    std::remove("bench_results.db");
}
BENCHMARK(BM_PublishFirstSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
