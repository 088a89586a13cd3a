// Start-up costs of the private MariaDB server: first use (initialise + start), warm start of
// an initialised data directory, and reuse of a running server. Each server lives in a
// temporary directory that is removed afterwards.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "db/PrivateServer.h"

namespace {

std::string NewDir() {
  std::string dir = "/tmp/vnt-bench-XXXXXX";
  return mkdtemp(dir.data()) != nullptr ? dir : std::string();
}

// Stops the server of `dir` (it lives in dir/mariadb) and removes the directory.
void Remove(const std::string& dir) {
  vintrel::TPrivateServer(dir + "/mariadb").Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_FirstUse(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = NewDir();
    vintrel::TPrivateServer server(dir + "/mariadb");
    state.ResumeTiming();
    if (std::string e = server.EnsureRunning(); !e.empty()) state.SkipWithError(e.c_str());
    state.PauseTiming();
    Remove(dir);
    state.ResumeTiming();
  }
}

void BM_WarmStart(benchmark::State& state) {
  const std::string dir = NewDir();
  vintrel::TPrivateServer server(dir + "/mariadb");
  if (std::string e = server.EnsureRunning(); !e.empty()) state.SkipWithError(e.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    server.Stop();
    state.ResumeTiming();
    if (std::string e = server.EnsureRunning(); !e.empty()) state.SkipWithError(e.c_str());
  }
  Remove(dir);
}

void BM_Stop(benchmark::State& state) {
  const std::string dir = NewDir();
  vintrel::TPrivateServer server(dir + "/mariadb");
  for (auto _ : state) {
    state.PauseTiming();
    if (std::string e = server.EnsureRunning(); !e.empty()) state.SkipWithError(e.c_str());
    state.ResumeTiming();
    server.Stop();
  }
  Remove(dir);
}

void BM_Reuse(benchmark::State& state) {
  const std::string dir = NewDir();
  vintrel::TPrivateServer server(dir + "/mariadb");
  if (std::string e = server.EnsureRunning(); !e.empty()) state.SkipWithError(e.c_str());
  for (auto _ : state) {
    if (std::string e = server.EnsureRunning(); !e.empty()) state.SkipWithError(e.c_str());
  }
  Remove(dir);
}

BENCHMARK(BM_FirstUse)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WarmStart)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Stop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Reuse)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
