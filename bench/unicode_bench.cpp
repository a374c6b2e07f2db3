// Benchmarks of the UTF-8 to code page 932 conversion, alone and as a part's charset conversion.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_text.h"
#include "mime/charset.h"
#include "charset/unicode_conversion.h"

namespace {

void BM_Utf8ToCp932(benchmark::State& state) {
  const std::string utf8 = bench::SjisToUtf8(bench::SjisText(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    auto out = unicode::Utf8ToCp932(utf8, charset::Unmappable::Substitute);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8ToCp932)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The whole charset step of a UTF-8 text part (conversion and CR LF line breaks).
void BM_ConvertTextCharsetUtf8(benchmark::State& state) {
  const std::string utf8 = bench::SjisToUtf8(bench::SjisText(1 << 20));
  for (auto _ : state) {
    std::string text = utf8;
    const bool ok = mime::ConvertTextCharset(text, mime::CharsetCode::Utf8, charset::Unmappable::Substitute);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_ConvertTextCharsetUtf8)->Unit(benchmark::kMillisecond);

// The same step for ISO-2022-JP, which goes through the codec.
void BM_ConvertTextCharsetIso2022Jp(benchmark::State& state) {
  const std::string jis = bench::SjisToJis(bench::SjisText(1 << 20));
  for (auto _ : state) {
    std::string text = jis;
    const bool ok = mime::ConvertTextCharset(text, mime::CharsetCode::Iso2022Jp, charset::Unmappable::Substitute);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * jis.size()));
}
BENCHMARK(BM_ConvertTextCharsetIso2022Jp)->Unit(benchmark::kMillisecond);

}  // namespace
