// Analysis benchmark and corpus survey.
//
//   bench_analysis corpus DIR    tokenize + check + parse every .php file under DIR (the file
//                                analysis driver), print files, bytes, wall time, MB/s, files/s
//                                and peak memory; the tokenizer alone is timed separately
//   bench_analysis errors DIR    run the driver over every .php file under DIR and count each
//                                distinct error message
//   bench_analysis linear        generated files of 10k, 50k and 150k characters: time per
//                                file and per 1000 characters (should stay flat)
//   bench_analysis files LIST    like corpus, but over the files named in LIST (one per line)
//   (corpus and files take a number of runs as a third argument and print the best of them)
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeParser.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "analysis/PHPCodeTokenizer.h"
#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"

using namespace vintrel;

namespace {

using TClock = std::chrono::steady_clock;

struct TSource {
  std::string Path;
  std::string Code;
};

std::vector<TSource> LoadPhpFiles(const std::string& dir) {
  std::vector<std::string> paths;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir, std::filesystem::directory_options::skip_permission_denied)) {
    if (entry.is_regular_file() && entry.path().extension() == ".php") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<TSource> sources;
  for (const std::string& p : paths) {
    std::string code;
    if (ReadFileBytes(p, code).empty()) sources.push_back({p, std::move(code)});
  }
  return sources;
}

double PeakMemoryMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

// Every measure is the best of `Runs` runs over all files (the steadiest figure on a shared
// machine).
int Corpus(const std::vector<TSource>& sources, int Runs) {
  std::size_t bytes = 0;
  for (const TSource& s : sources) bytes += s.Code.size();

  // Tokenizer only, every file.
  TPHPCodeTokenizer tokenizer;
  std::size_t tokens = 0;
  double tokenizeSeconds = 1e9;
  for (int run = 0; run < Runs; ++run) {
    tokens = 0;
    auto t0 = TClock::now();
    for (const TSource& s : sources) {
      TTokenList list;
      tokenizer.Execute(s.Code, list);
      tokens += static_cast<std::size_t>(list.Count());
    }
    tokenizeSeconds = std::min(tokenizeSeconds, Seconds(TClock::now() - t0));
  }

  // Whole driver: tokenizer, token-list check, parser.
  TPHPCodeToCSFileConverter converter;
  std::size_t failed = 0;
  double analyseSeconds = 1e9;
  for (int run = 0; run < Runs; ++run) {
    failed = 0;
    auto t0 = TClock::now();
    for (const TSource& s : sources) {
      TCSFile file;
      converter.Execute(file, s.Code);
      if (!file.ErrorMsg.empty()) ++failed;
    }
    analyseSeconds = std::min(analyseSeconds, Seconds(TClock::now() - t0));
  }

  // The driver's steps one by one (files that open with the tag and hold no close tag, the
  // usual case the driver parses in place): tokenizing without whitespace (with the token-list
  // check and the parser's look-up tables worked out on the way), the rest of the check, the
  // parse, and freeing the model.
  double phase[4] = {1e9, 1e9, 1e9, 1e9};
  for (int run = 0; run < Runs; ++run) {
    double sum[4] = {0, 0, 0, 0};
    TPHPCodeTokenizer tok;
    TPHPCodeParser parser;
    for (const TSource& s : sources) {
      auto p0 = TClock::now();
      TTokenList list;
      TPHPTokenListValidator::TState state;
      tok.ExecuteWithoutWhitespace(s.Code, list, &state, &parser.IndexToFill());
      auto p1 = TClock::now();
      const std::string check = TPHPTokenListValidator::Result(state);
      auto p2 = TClock::now();
      auto file = std::make_unique<TCSFile>();
      if (check.empty() && list.Count() > 0 && list.GetByIndex(0)->IsOpenTag()) {
        TCSSpace* space = file->SpaceList.Add(std::make_unique<TCSSpace>("", 1, 1));
        list.SetIndex(list.Count() - 1);
        try {
          parser.Execute(list, *space);
        } catch (const EPHPCodeParserError&) {
        }
      }
      auto p3 = TClock::now();
      file.reset();
      auto p4 = TClock::now();
      sum[0] += Seconds(p1 - p0);
      sum[1] += Seconds(p2 - p1);
      sum[2] += Seconds(p3 - p2);
      sum[3] += Seconds(p4 - p3);
    }
    for (int k = 0; k < 4; ++k) phase[k] = std::min(phase[k], sum[k]);
  }

  double mb = static_cast<double>(bytes) / 1e6;
  std::printf("runs               %d (best of)\n", Runs);
  std::printf("files              %zu\n", sources.size());
  std::printf("bytes              %zu\n", bytes);
  std::printf("tokens             %zu\n", tokens);
  std::printf("tokenize wall s    %.3f  (%.2f MB/s, %.0f files/s)\n", tokenizeSeconds, mb / tokenizeSeconds,
              static_cast<double>(sources.size()) / tokenizeSeconds);
  std::printf("analyse wall s     %.3f  (%.2f MB/s, %.0f files/s)\n", analyseSeconds, mb / analyseSeconds,
              static_cast<double>(sources.size()) / analyseSeconds);
  std::printf("  steps s          tokenize (with tables) %.4f, check %.4f, parse %.4f, free model %.4f\n", phase[0],
              phase[1], phase[2], phase[3]);
  std::printf("files with error   %zu\n", failed);
  std::printf("peak memory MB     %.1f\n", PeakMemoryMB());
  std::printf("analyse_seconds=%.6f tokenize_seconds=%.6f\n", analyseSeconds, tokenizeSeconds);
  return 0;
}

// The whole driver only, `Runs` times over all files: a steady load for a profiler.
int Profile(const std::vector<TSource>& sources, int Runs) {
  TPHPCodeToCSFileConverter converter;
  double best = 1e9;
  for (int run = 0; run < Runs; ++run) {
    auto t0 = TClock::now();
    for (const TSource& s : sources) {
      TCSFile file;
      converter.Execute(file, s.Code);
    }
    best = std::min(best, Seconds(TClock::now() - t0));
  }
  std::printf("analyse wall s     %.4f (best of %d)\n", best, Runs);
  return 0;
}

int Errors(const std::vector<TSource>& sources) {
  TPHPCodeToCSFileConverter converter;
  std::map<std::string, std::size_t> counts;
  std::vector<std::string> failed;
  for (const TSource& s : sources) {
    TCSFile file;
    converter.Execute(file, s.Code);
    ++counts[file.ErrorMsg.empty() ? std::string("(no error)") : file.ErrorMsg];
    if (!file.ErrorMsg.empty())
      failed.push_back(s.Path + ":" + std::to_string(file.ErrorLineNr) + ":" + std::to_string(file.ErrorCharNr) + ": " +
                       file.ErrorMsg);
  }
  std::vector<std::pair<std::string, std::size_t>> rows(counts.begin(), counts.end());
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::printf("files %zu\n", sources.size());
  for (const auto& [msg, n] : rows) std::printf("%6zu  %s\n", n, msg.c_str());
  if (!failed.empty()) std::printf("files with an error:\n");
  for (const std::string& f : failed) std::printf("  %s\n", f.c_str());
  return 0;
}

// A class with a method of typical statements, repeated until the size is reached; the file
// stays balanced, so the whole text is tokenized, checked and parsed.
std::string GeneratedFile(std::size_t size) {
  std::string code = "<?php\nnamespace Bench;\n\n";
  const std::string member =
      "    public function method%N(int $a, ?string $b = null): array\n"
      "    {\n"
      "        $result = [];\n"
      "        foreach ($this->items as $key => $item) {\n"
      "            if ($item->value > $a && $b !== 'x') {\n"
      "                $result[$key] = strtoupper($b ?? \"none\") . $item->name;\n"
      "            }\n"
      "        }\n"
      "        return $result;\n"
      "    }\n\n";
  std::size_t n = 0;
  std::size_t cls = 0;
  while (code.size() + member.size() + 64 < size) {
    if (n % 20 == 0) {
      if (n > 0) code += "}\n\n";
      code += "class Generated" + std::to_string(cls++) + "\n{\n";
    }
    std::string m = member;
    m.replace(m.find("%N"), 2, std::to_string(n++));
    code += m;
  }
  code += "}\n";
  while (code.size() < size) code += "//\n";
  code.resize(size);
  return code;
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Best of several runs, wall and CPU time (CPU time is the steadier figure on a busy machine).
int Linear() {
  TPHPCodeToCSFileConverter converter;
  TPHPCodeTokenizer tokenizer;
  std::printf("%10s %10s %10s %16s %16s %s\n", "chars", "wall ms", "cpu ms", "cpu ms/1000chars", "tokenize cpu ms",
              "error");
  for (std::size_t size : {10000u, 50000u, 150000u}) {
    std::string code = GeneratedFile(size);
    double bestWall = 1e9;
    double bestCpu = 1e9;
    double bestTokenize = 1e9;
    std::string error;
    for (int run = 0; run < 11; ++run) {
      TCSFile file;
      auto t0 = TClock::now();
      double c0 = CpuSeconds();
      converter.Execute(file, code);
      bestCpu = std::min(bestCpu, (CpuSeconds() - c0) * 1000.0);
      bestWall = std::min(bestWall, Seconds(TClock::now() - t0) * 1000.0);
      error = file.ErrorMsg;
      TTokenList list;
      c0 = CpuSeconds();
      tokenizer.Execute(code, list);
      bestTokenize = std::min(bestTokenize, (CpuSeconds() - c0) * 1000.0);
    }
    std::printf("%10zu %10.2f %10.2f %16.3f %16.2f %s\n", size, bestWall, bestCpu,
                bestCpu / (static_cast<double>(size) / 1000.0), bestTokenize, error.empty() ? "-" : error.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "linear") return Linear();
  if ((mode == "corpus" || mode == "errors" || mode == "files" || mode == "profile") && argc > 2) {
    std::vector<TSource> sources;
    if (mode == "files" || mode == "profile") {
      std::ifstream list(argv[2]);
      std::string p;
      while (std::getline(list, p)) {
        std::string code;
        if (!p.empty() && ReadFileBytes(p, code).empty()) sources.push_back({p, std::move(code)});
      }
    } else {
      sources = LoadPhpFiles(argv[2]);
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    if (mode == "profile") return Profile(sources, runs);
    return mode == "errors" ? Errors(sources) : Corpus(sources, runs);
  }
  std::fprintf(stderr,
               "usage: bench_analysis corpus DIR | errors DIR | files LIST [RUNS] | profile LIST [RUNS] | linear\n");
  return 2;
}
