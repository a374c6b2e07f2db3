// Benchmarks of the UTF-8 to code page 932 conversion, alone and as a part's charset conversion, and of
// the way back that writes a Unicode result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "charset/utf8_converter.h"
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

// The streamed converter as a body's second pass uses it: 32 KB pieces, line breaks folded to CR LF.
void BM_Utf8ToCp932Converter(benchmark::State& state) {
  const std::string utf8 = bench::SjisToUtf8(bench::SjisText(1 << 20));
  const auto* const s = reinterpret_cast<const unsigned char*>(utf8.data());
  constexpr std::size_t kPiece = 32 * 1024;
  std::vector<char> out(charset::Utf8ToCp932Converter::RoomFor(kPiece));
  for (auto _ : state) {
    charset::Utf8ToCp932Converter converter(charset::Unmappable::Substitute, charset::Utf8ToCp932Converter::Breaks::CrLf);
    std::size_t written = 0;
    for (std::size_t done = 0; done < utf8.size(); done += kPiece)
      written += static_cast<std::size_t>(converter.Convert(s + done, std::min(kPiece, utf8.size() - done), out.data()) - out.data());
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8ToCp932Converter)->Unit(benchmark::kMicrosecond);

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

// cp932 to UTF-8 with CR LF made LF, as the terminal's Unicode result is written: the buffer writer,
// and the plain reading through ICU beside it.
void BM_WriteCp932AsUtf8(benchmark::State& state) {
  const std::string sjis = bench::SjisText(1 << 20);
  std::vector<char> out(unicode::Cp932AsUtf8Room(sjis.size()));
  for (auto _ : state) {
    char* end = unicode::WriteCp932AsUtf8(sjis, unicode::KeptCharacters::Read, unicode::LineEnds::Lf, out.data());
    benchmark::DoNotOptimize(end);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sjis.size()));
}
BENCHMARK(BM_WriteCp932AsUtf8)->Unit(benchmark::kMillisecond);

void BM_Cp932ToUtf8ThroughIcu(benchmark::State& state) {
  const std::string sjis = bench::SjisText(1 << 20);
  for (auto _ : state) {
    auto out = unicode::Cp932ToUtf8ThroughIcu(sjis, unicode::KeptCharacters::Read);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sjis.size()));
}
BENCHMARK(BM_Cp932ToUtf8ThroughIcu)->Unit(benchmark::kMillisecond);

}  // namespace
