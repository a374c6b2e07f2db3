// Decodes from several threads at once give each thread exactly the bytes a lone thread gets: every
// mail of tests/data and a few generated ones, as a file and as pasted text, with Hide File Code on
// and off, as the Shift_JIS result and as the Unicode result. The threads start before anything has been decoded in the process, so the core's one-time
// set-up (the pattern engine, compiled patterns, conversion tables) happens while they contend.
#include "decoder/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Mail {
  std::string name;
  std::string source;
};

enum class Mode { File, FileTakenOver, Pasted };

// One decode: a mail, the way it came in, the Hide File Code option and the result's form.
struct Job {
  const Mail* mail;
  Mode mode;
  bool hideFileCode;
  bool unicode;

  std::string Name() const {
    const char* how = mode == Mode::File ? "file" : mode == Mode::FileTakenOver ? "file-taken-over" : "pasted";
    return mail->name + " (" + how + (hideFileCode ? ", hide on" : ", hide off") + (unicode ? ", unicode)" : ")");
  }

  decoder::DecodeResult Run() const {
    decoder::DecodeOptions options;
    options.hideFileCode = hideFileCode;
    if (unicode) options.resultCode = decoder::ResultCode::Unicode;
    switch (mode) {
      case Mode::File: return decoder::DecodeSource(mail->source, std::string_view(mail->source), options);
      case Mode::FileTakenOver: return decoder::DecodeFileSource(mail->source, options);
      case Mode::Pasted: break;
    }
    return decoder::DecodeSource(mail->source, std::nullopt, options);
  }
};

std::vector<Mail> FixtureMails() {
  std::vector<Mail> mails;
  for (const auto& entry : std::filesystem::directory_iterator(PLUMEREAD_TEST_DATA)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".eml" && ext != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    mails.push_back({entry.path().filename().string(), bytes.str()});
  }
  std::sort(mails.begin(), mails.end(), [](const Mail& a, const Mail& b) { return a.name < b.name; });
  return mails;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=';
    if (++line == 19) {  // 76 characters a line
      out += "\r\n";
      line = 0;
    }
  }
  return out + "\r\n";
}

// Mails that reach the paths the fixtures leave out or touch only lightly.
std::vector<Mail> GeneratedMails() {
  std::vector<Mail> mails;

  // Long UTF-8 (read through the conversion table), with best-fit and one-way characters.
  std::string utf8;
  while (utf8.size() < 96 * 1024)
    utf8 += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x9C\xAC\xE6\x96\x87 \xE3\x80\x9C "
            "\xEF\xA1\xAF \xF0\x9F\x98\x80 \xE2\x91\xA0\r\n";
  mails.push_back({"generated long utf-8",
                   "From: a@example.jp\r\nSubject: =?UTF-8?B?5pel5pys6Kqe?=\r\n"
                   "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                       Base64(utf8)});

  // UTF-7 in the header and the body, one of the words ending at U+0000.
  mails.push_back({"generated utf-7",
                   "From: b@example.jp\r\nSubject: =?UTF-7?Q?+ZeVnLIqe-?= =?utf-7?Q?A+AAA-B?=\r\n"
                   "Content-Type: text/plain; charset=UTF-7\r\n\r\nHi +ZeVnLIqe- 1 + 1 a~b\r\n"});

  // Multipart: a misspelt ISO-2202-JP word, quoted-printable Shift_JIS, an attachment, an embedded mail.
  const std::string sjis = decoder::Utf8ToShiftJis(
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB");  // 日本語のメール
  std::string qp;
  for (unsigned char c : sjis) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    qp += '=';
    qp += kHex[c >> 4];
    qp += kHex[c & 15];
  }
  std::string attachment;
  for (int i = 0; i < 3000; ++i) attachment += static_cast<char>(i * 7);
  mails.push_back({"generated multipart",
                   "From: c@example.jp\r\nSubject: =?ISO-2202-JP?Q?=1B$B$3$s=1B(B?=\r\n"
                   "Content-Type: multipart/mixed; boundary=\"XyZ\"\r\n\r\npreamble\r\n"
                   "--XyZ\r\nContent-Type: text/plain; charset=Shift_JIS\r\n"
                   "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + qp + "=\r\n tail\r\n"
                   "--XyZ\r\nContent-Type: application/octet-stream;\r\n"
                   " name=\"=?ISO-2022-JP?B?GyRCO3FOQRsoQg==?=.bin\"\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(attachment) +
                   "--XyZ\r\nContent-Type: message/rfc822\r\n\r\nFrom: d@example.jp\r\n"
                   "Subject: =?EUC-JP?B?xvzL3Ljs?=\r\n\r\ninner body\r\n--XyZ--\r\n"});

  // Pasted text with broken header lines, a full-width at sign and a value that is a lone lead byte.
  mails.push_back({"generated pasted header",
                   "From: e\x81\x97" "example.jp\r\nTo: f@example.jp,\r\ng@example.jp\r\nX-B: \x90\r\n"
                   "Subject:\r\n =?ISO-2022-JP?B?GyRCN29MPhsoQg==?=\r\n\r\nbody \x81\x97 text\r\n"});
  return mails;
}

// What one thread saw of every job, round by round.
struct Seen {
  decoder::DecodeStatus status;
  std::string text;
};

TEST(ConcurrentDecodeTest, EveryThreadGetsTheBytesOfALoneThread) {
  std::vector<Mail> mails = FixtureMails();
  ASSERT_GE(mails.size(), 15u) << "fixtures not found in " << PLUMEREAD_TEST_DATA;
  for (Mail& m : GeneratedMails()) mails.push_back(std::move(m));
  std::vector<Job> jobs;
  for (const Mail& mail : mails)
    for (Mode mode : {Mode::File, Mode::FileTakenOver, Mode::Pasted})
      for (bool hide : {true, false})
        for (bool unicode : {false, true}) jobs.push_back({&mail, mode, hide, unicode});

  constexpr std::size_t kThreads = 8;
  constexpr std::size_t kRounds = 3;
  // seen[thread][round * jobs + job]
  std::vector<std::vector<Seen>> seen(kThreads, std::vector<Seen>(kRounds * jobs.size()));
  std::barrier step(static_cast<std::ptrdiff_t>(kThreads));
  auto work = [&](std::size_t id) {
    step.arrive_and_wait();
    for (std::size_t round = 0; round < kRounds; ++round) {
      // Even rounds: all threads run the same job at the same time, so that they meet on every path.
      // Odd rounds: each thread walks the jobs in its own order, forwards or backwards.
      const bool together = round % 2 == 0;
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        const std::size_t shifted = (k + id * jobs.size() / kThreads) % jobs.size();
        const std::size_t j = together ? k : id % 2 == 0 ? shifted : jobs.size() - 1 - shifted;
        decoder::DecodeResult r = jobs[j].Run();
        seen[id][round * jobs.size() + j] = Seen{r.status, std::move(r.text)};
        if (together) step.arrive_and_wait();
      }
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t id = 0; id < kThreads; ++id) threads.emplace_back(work, id);
  for (std::thread& t : threads) t.join();

  std::size_t decoded = 0;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const decoder::DecodeResult alone = jobs[j].Run();
    decoded += alone.status == decoder::DecodeStatus::Decoded ? 1 : 0;
    std::size_t wrong = 0;
    for (std::size_t id = 0; id < kThreads; ++id)
      for (std::size_t round = 0; round < kRounds; ++round) {
        const Seen& s = seen[id][round * jobs.size() + j];
        if (s.status != alone.status || s.text != alone.text) ++wrong;
      }
    EXPECT_EQ(wrong, 0u) << jobs[j].Name() << ": " << wrong << " of " << kThreads * kRounds
                         << " concurrent decodes differ from the lone one";
  }
  // All but the text that is no message (three modes, two options, two forms) are decoded.
  EXPECT_EQ(decoded, jobs.size() - 12);
}

}  // namespace
