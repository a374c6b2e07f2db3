// Benchmarks of the pattern layer (matching and substitution over Shift_JIS text) and of the literal
// replace operations.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_text.h"
#include "text/pattern.h"
#include "text/text_operations.h"

namespace {

const std::string& PartHeader() {
  static const std::string header =
      "------=_Part_Bench_0123456789\r\n"
      "Content-Type: application/vnd.ms-excel;\r\n"
      " name=\"=?ISO-2022-JP?B?GyRCRTpJVTtxTkEkPSROMGwbKEIueGxz?=\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment;\r\n"
      " filename=\"=?ISO-2022-JP?B?GyRCRTpJVTtxTkEkPSROMGwbKEIueGxz?=\"\r\n\r\n";
  return header;
}

// The part-kind tests, each run after every header line of a part.
void BM_RegMatchTextPart(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pattern::RegMatch("/^Content-Type: text\\//kmi", PartHeader()));
}
BENCHMARK(BM_RegMatchTextPart);

void BM_RegMatchAttachment(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(pattern::RegMatch("/^Content-Type:.*\\n?.*name=/kmi", PartHeader()));
}
BENCHMARK(BM_RegMatchAttachment);

// A failing search over a long Japanese text: the cost of a scan of every position.
void BM_RegMatchNoMatchLongText(benchmark::State& state) {
  const std::string text = bench::SjisText(1 << 16);
  for (auto _ : state) benchmark::DoNotOptimize(pattern::RegMatch("/^Content-Type:.*\\n?.*name=/kmi", text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RegMatchNoMatchLongText)->Unit(benchmark::kMicrosecond);

void BM_RegSubstGlobal(benchmark::State& state) {
  const std::string text = bench::SjisText(1 << 16);
  for (auto _ : state) {
    const auto result = pattern::RegSubst("s/\\r\\n/\\n/kg", text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RegSubstGlobal)->Unit(benchmark::kMicrosecond);

void BM_ReplaceAll(benchmark::State& state) {
  std::string base = bench::SjisText(1 << 16);
  for (std::size_t i = 0; i < base.size(); i += 97) base[i] = '\t';
  for (auto _ : state) {
    std::string text = base;
    benchmark::DoNotOptimize(text::ReplaceAll(text, "\t", " "));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * base.size()));
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMicrosecond);

}  // namespace
