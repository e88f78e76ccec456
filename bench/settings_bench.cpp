// Reading the game settings from the sample game's full settings table, beside the bare cost of
// the connection every database access opens.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "data/DataBase.h"
#include "data/GC.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using testenv::ContentFixture;

// Times GC::initConfig against a bare openDb and closeDb pair, each over a ContentFixture filled
// with the same settings rows. The fixture and DataBase::init are set up before the timed loop, so
// their cost stays out of both figures.
std::string sampleSettingsRows() {
    std::ifstream in(testenv::sourceDir() + "/content/sql/020_settings.sql", std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened adds no characters, so the result is then an empty string, with
    // no error raised here.
    text << in.rdbuf();
    return text.str();
}

void BM_InitConfigFullSettings(benchmark::State& state) {
    pf::Log::setEcho(false);
    ContentFixture content(sampleSettingsRows());
    DataBase::init();
    for (auto _ : state) GC::initConfig();
    // One known value, tested after the loop, marks the run as failed if the rows never reached
    // GC.
    if (GC::FIRST_MAP_NAME != "village") state.SkipWithError("the sample settings were not read");
}
BENCHMARK(BM_InitConfigFullSettings)->Unit(benchmark::kMicrosecond);

void BM_OpenAndCloseOnly(benchmark::State& state) {
    pf::Log::setEcho(false);
    ContentFixture content(sampleSettingsRows());
    DataBase::init();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        benchmark::DoNotOptimize(DataBase::openDb(&db));
        // Nothing is prepared in between, so statement is still null here.
        DataBase::closeDb(db, &statement);
    }
}
BENCHMARK(BM_OpenAndCloseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
