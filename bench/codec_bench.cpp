// Benchmarks of the codec: base64 and quoted-printable lines, conversion of ISO-2022-JP, EUC-JP and
// Shift_JIS text, code detection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "codec/code_detection.h"
#include "codec/code_kind.h"
#include "codec/sjis_conversion.h"
#include "codec/transfer_decoding.h"
#include "mime/part_body.h"

namespace {

// The decoders get a line at a time and a buffer of the larger of (line length + 1024) and 5120
// bytes, which they clear first: the same work the message decoder does per line.
std::size_t LineBufferSize(std::size_t length) { return std::max<std::size_t>(length + 1024, 5120); }

// Times one full base64 line. The 57 bytes asked for suit one output line, since 57 / 3 * 4 = 76
// characters, and UTF-8 takes more bytes than Shift_JIS for Japanese characters, so substr(0, 76)
// cuts the first line off without its CR LF.
void BM_DecodeBase64Line(benchmark::State& state) {
  const std::string line = bench::Base64Lines(bench::SjisToUtf8(bench::SjisText(57))).substr(0, 76);
  // For 76 characters the helper compares 1100 with 5120 and gives 5120. The buffer is made once,
  // outside the loop, so its allocation is not timed.
  std::vector<char> buffer(LineBufferSize(line.size()));
  for (auto _ : state) {
    const int n = decode_base64(line.c_str(), buffer.data(), buffer.size());
    benchmark::DoNotOptimize(n);
  }
  // Throughput counts the encoded characters read, not the bytes decoded from them.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeBase64Line);

// A base64 body of 76-character lines, as DecodeLines takes it: runs of clean lines at once, by the
// fastest form (0), by AVX2 (1) or by table (2).
void BM_DecodeCleanBase64Lines(benchmark::State& state) {
  const std::string text = bench::Base64Lines(bench::SjisToUtf8(bench::SjisText(1 << 20)));
  const codec::Base64Method methods[] = {codec::Base64Method::Fastest, codec::Base64Method::Avx2, codec::Base64Method::ByTable};
  const codec::Base64Method method = methods[state.range(0)];
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<unsigned char> out(text.size());
  for (auto _ : state) {
    std::size_t read = 0;
    while (true) {
      const codec::CleanLines run =
          codec::decode_clean_base64_lines(s + read, text.size() - read, text.size() - read, 76, out.data(), out.size(), method);
      if (run.read == 0) break;
      read += run.read;
    }
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeCleanBase64Lines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_DecodeQuotedPrintableLine(benchmark::State& state) {
  std::string text = bench::QuotedPrintableLines(bench::SjisText(200));
  // Adding 2 keeps the CR LF on the line, unlike the base64 case above. The text must hold a line
  // break: without one, npos + 2 would wrap to 1 and leave a single character.
  const std::string line = text.substr(0, text.find("\r\n") + 2);
  std::vector<char> buffer(LineBufferSize(line.size()));
  for (auto _ : state) {
    const int n = decode_quoted_printable(line.c_str(), buffer.data(), buffer.size());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeQuotedPrintableLine);

// A whole body, line by line, as a part's body is decoded.
void BM_DecodeTransferLines(benchmark::State& state) {
  // The benchmark argument carries the enum value as an integer. Only Base64 is tested for below,
  // so another value would be encoded as quoted-printable.
  const auto encoding = static_cast<mime::TransferEncoding>(state.range(0));
  const std::string raw = bench::SjisText(1 << 20);
  const std::string body = encoding == mime::TransferEncoding::Base64 ? bench::Base64Lines(raw) : bench::QuotedPrintableLines(raw);
  for (auto _ : state) {
    // The result string is made anew in each pass, so its allocation is part of the measured time.
    std::string out = mime::DecodeTransferLines(body, encoding);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.SetLabel(encoding == mime::TransferEncoding::Base64 ? "base64" : "quoted-printable");
}
BENCHMARK(BM_DecodeTransferLines)->Arg(static_cast<int>(mime::TransferEncoding::Base64))->Arg(static_cast<int>(mime::TransferEncoding::QuotedPrintable))
    ->Unit(benchmark::kMillisecond);

// Builds the text as Shift_JIS first and converts it from there, so the kinds hold the same
// characters and differ only in code. A kind not listed falls to the default and stays Shift_JIS,
// which matches the last branch of KindName.
std::string TextOfKind(int kind, std::size_t bytes) {
  const std::string sjis = bench::SjisText(bytes);
  switch (kind) {
    case codec::kIso2022Jp: return bench::SjisToJis(sjis);
    case codec::kEucJp: return bench::SjisToEuc(sjis);
    default: return sjis;
  }
}

const char* KindName(int kind) {
  return kind == codec::kIso2022Jp ? "ISO-2022-JP" : kind == codec::kEucJp ? "EUC-JP" : "Shift_JIS";
}

// 1 MB of text to Shift_JIS with the string form (what the layers above use).
void BM_ConvertJapaneseText(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string text = TextOfKind(kind, 1 << 20);
  for (auto _ : state) {
    // A fresh string per pass makes its growth part of the cost, whereas the caller-buffer
    // benchmark below reuses one buffer.
    std::string out;
    const int r = codec::convert_japanese_text_to(kind, text, codec::kShiftJis, out, charset::Unmappable::Substitute);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out.data());
  }
  // The rate is relative to the source text's own size. ISO-2022-JP carries escape sequences, so
  // its text is longer than the Shift_JIS one for the same characters.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(KindName(kind));
}
BENCHMARK(BM_ConvertJapaneseText)->Arg(codec::kIso2022Jp)->Arg(codec::kEucJp)->Arg(codec::kShiftJis)
    ->Unit(benchmark::kMillisecond);

// The same through the caller-buffer form, with detection (source kind -1).
void BM_ConvertJapaneseTextBuffer(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string text = TextOfKind(kind, 1 << 20);
  // Leaves room for twice the source plus 1024 bytes, allocated before timing starts.
  std::vector<char> buffer(text.size() * 2 + 1024);
  for (auto _ : state) {
    // The kind only selects the text and the label here; the converter is told kUnknown. No source
    // length is passed, so the terminating NUL from c_str() marks the end.
    const int r = convert_japanese_text(codec::kUnknown, text.c_str(), codec::kShiftJis, buffer.data(), buffer.size());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(std::string(KindName(kind)) + ", detected");
}
BENCHMARK(BM_ConvertJapaneseTextBuffer)->Arg(codec::kIso2022Jp)->Arg(codec::kEucJp)->Arg(codec::kShiftJis)
    ->Unit(benchmark::kMillisecond);

void BM_DetectJapaneseCode(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string text = TextOfKind(kind, 1 << 20);
  // Detection gets the whole text with an explicit length. DoNotOptimize keeps the answer in use,
  // so the compiler cannot drop the call.
  for (auto _ : state) benchmark::DoNotOptimize(detect_japanese_code(text.data(), text.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(KindName(kind));
}
BENCHMARK(BM_DetectJapaneseCode)->Arg(codec::kIso2022Jp)->Arg(codec::kEucJp)->Arg(codec::kShiftJis)
    ->Unit(benchmark::kMillisecond);

}  // namespace
