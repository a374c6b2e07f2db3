// Benchmarks of encoded-word decoding: the codec's decode_mime_header and the header layer's
// DecodeHeaderWords, from one word to a Subject of 20,000 folded words; for the Unicode result, its
// single pass beside the plain rule that reads both forms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "codec/code_kind.h"
#include "codec/header_word_decoder.h"
#include "mime/header_words.h"

namespace {

// Folded lines joined the way the message decoder unfolds a Subject: the words follow each other.
std::string UnfoldedSubject(std::size_t words) {
  std::string s = bench::FoldedSubject(words);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 2 < s.size() && s[i + 1] == '\n' && s[i + 2] == ' ') {
      i += 2;
      continue;
    }
    out += s[i];
  }
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  return out;
}

void BM_DecodeMimeHeader(benchmark::State& state) {
  const std::string subject = UnfoldedSubject(static_cast<std::size_t>(state.range(0)));
  std::vector<char> buffer(std::max<std::size_t>(subject.size() + 1024, 5120));
  for (auto _ : state) {
    const int r = decode_mime_header(subject.c_str(), buffer.data(), buffer.size(), codec::kShiftJis);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * subject.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeMimeHeader)->Arg(1)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_DecodeHeaderWords(benchmark::State& state) {
  const std::string subject = UnfoldedSubject(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text = subject;
    const bool changed = mime::DecodeHeaderWords(text, mime::DecodeOptions{});
    benchmark::DoNotOptimize(changed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * subject.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeHeaderWords)->Arg(1)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// UTF-8 words go through the conversion component instead of the codec.
void BM_DecodeHeaderWordsUtf8(benchmark::State& state) {
  std::string subject = "Subject:";
  const std::string word = "=?UTF-8?B?5oCn6IO96Kmm6aiT44Gu5Lu25ZCN?=";   // 性能試験の件名
  for (int i = 0; i < state.range(0); ++i) subject += " " + word;
  for (auto _ : state) {
    std::string text = subject;
    const bool changed = mime::DecodeHeaderWords(text, mime::DecodeOptions{});
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeHeaderWordsUtf8)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The Unicode result of the folded Subject, and of one with an emoji in each word (which a single
// pass cannot settle): DecodeHeaderWordsOf, or the plain rule (`bothForms`).
template <bool bothForms>
void DecodeUnicodeSubject(benchmark::State& state, const std::string& subject) {
  mime::DecodeOptions options;
  options.resultCode = mime::ResultCode::Unicode;
  for (auto _ : state) {
    std::string decoded;
    const bool changed = bothForms ? mime::DecodeHeaderWordsInBothForms(subject, decoded, options)
                                   : mime::DecodeHeaderWordsOf(subject, decoded, options);
    benchmark::DoNotOptimize(changed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * subject.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::string EmojiSubject(std::int64_t words) {
  std::string subject = "Subject:";
  for (std::int64_t i = 0; i < words; ++i) subject += " =?UTF-8?B?5Lu25ZCN8J+YgA==?=";  // 件名 and an emoji
  return subject;
}

template <bool bothForms>
void BM_DecodeHeaderWordsUnicode(benchmark::State& state) {
  DecodeUnicodeSubject<bothForms>(state, UnfoldedSubject(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK_TEMPLATE(BM_DecodeHeaderWordsUnicode, false)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DecodeHeaderWordsUnicode, true)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

template <bool bothForms>
void BM_DecodeHeaderWordsUnicodeEmoji(benchmark::State& state) {
  DecodeUnicodeSubject<bothForms>(state, EmojiSubject(state.range(0)));
}
BENCHMARK_TEMPLATE(BM_DecodeHeaderWordsUnicodeEmoji, false)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DecodeHeaderWordsUnicodeEmoji, true)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
