// Benchmarks of DecodeMessage on whole mails: single-part (base64 UTF-8, ISO-2022-JP), multipart with
// attachments (Hide File Code on and off) and many small parts; and of the decode written to a sink.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_text.h"
#include "decoder/decoder.h"
#include "decoder/message_decoder.h"

namespace {

// Times the decoding of whole mails in two ways. Run collects header and body in strings, while
// RunStreamed passes the result to a sink that only counts bytes, so matching pairs of benchmarks
// can be compared on the same kind of mail. The benchmark functions prepare a mail, hand it to one
// of these two loops and then add labels or item counts. Mails are built outside the timed loops,
// and throughput is relative to the size of the encoded source.
void Run(benchmark::State& state, const std::string& mail, bool hideFileCode) {
  for (auto _ : state) {
    // New strings in each pass keep one decode from reusing the memory of the last, so allocation
    // is timed too.
    std::string header, body;
    decoder::DecodeOptions options;
    options.hideFileCode = hideFileCode;
    decoder::DecodeMessage(mail, header, body, options);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}

void BM_DecodeMessageBase64Utf8(benchmark::State& state) {
  // The library may call a benchmark function several times while it settles the iteration count;
  // the static builds the mail just once.
  static const std::string mail = bench::SinglePartBase64Utf8Mail(1 << 20);
  Run(state, mail, true);
}
BENCHMARK(BM_DecodeMessageBase64Utf8)->Unit(benchmark::kMillisecond);

void BM_DecodeMessageIso2022Jp(benchmark::State& state) {
  static const std::string mail = bench::SinglePartIso2022JpMail(1 << 20);
  Run(state, mail, true);
}
BENCHMARK(BM_DecodeMessageIso2022Jp)->Unit(benchmark::kMillisecond);

void BM_DecodeMessageMultipart(benchmark::State& state) {
  static const std::string mail = bench::MultipartMail(1 << 20);
  // The argument is a flag: 1 hides the file code and 0 shows it. The same mail serves both runs.
  Run(state, mail, state.range(0) != 0);
  state.SetLabel(state.range(0) != 0 ? "hide file code on" : "hide file code off");
}
BENCHMARK(BM_DecodeMessageMultipart)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DecodeMessageManyParts(benchmark::State& state) {
  static const std::string mail = bench::ManyPartsMail(1000);
  Run(state, mail, true);
  // Must equal the part count given to ManyPartsMail, so that items per second means parts per
  // second.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecodeMessageManyParts)->Unit(benchmark::kMillisecond);

void BM_DecodeMessageLongSubject(benchmark::State& state) {
  // The leading CR LF follows the line break of Content-Type and so forms the empty line that ends
  // the header.
  static const std::string body = "\r\nbody\r\n";
  // Not static, because the mail depends on the argument: a static would keep the 100-word Subject
  // for the 2000-word run.
  const std::string mail = "From: a@example.jp\r\n" + bench::FoldedSubject(static_cast<std::size_t>(state.range(0))) +
                           "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n" + body;
  Run(state, mail, true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeMessageLongSubject)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// The decode written as it is made, into a sink that only counts: what the command-line tool does
// (without the file's memory map and the output's writes).
class CountingSink final : public decoder::ResultSink {
 public:
  // Takes only the length, so the bytes behind the view need not outlive the call.
  void Write(std::string_view bytes) override { written += bytes.size(); }
  std::size_t written = 0;
};

void RunStreamed(benchmark::State& state, const std::string& mail, bool hideFileCode) {
  for (auto _ : state) {
    // A new sink per pass starts the count at zero.
    CountingSink sink;
    decoder::DecodeOptions options;
    options.hideFileCode = hideFileCode;
    benchmark::DoNotOptimize(decoder::DecodeFileSourceTo(mail, options, sink));
    // Reading the count keeps the sink's additions from being optimized away.
    benchmark::DoNotOptimize(sink.written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}

void BM_StreamedBase64Utf8(benchmark::State& state) {
  // Same generator and size as in BM_DecodeMessageBase64Utf8, so the two results compare the
  // string form with the streamed one.
  static const std::string mail = bench::SinglePartBase64Utf8Mail(1 << 20);
  RunStreamed(state, mail, true);
}
BENCHMARK(BM_StreamedBase64Utf8)->Unit(benchmark::kMillisecond);

void BM_StreamedIso2022Jp(benchmark::State& state) {
  static const std::string mail = bench::SinglePartIso2022JpMail(1 << 20);
  RunStreamed(state, mail, true);
}
BENCHMARK(BM_StreamedIso2022Jp)->Unit(benchmark::kMillisecond);

void BM_StreamedMultipart(benchmark::State& state) {
  static const std::string mail = bench::MultipartMail(1 << 20);
  RunStreamed(state, mail, state.range(0) != 0);
  state.SetLabel(state.range(0) != 0 ? "hide file code on" : "hide file code off");
}
BENCHMARK(BM_StreamedMultipart)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
