// libplumeread: the C functions over the decode of the command-line tool. No C++ exception leaves them.
#include "capi/plumeread.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "cli/decode_option_names.h"
#include "cli/mail_decode.h"
#include "plumeread_version.h"

// Lets C callers decode a mail held in memory, with the settings kept behind an opaque handle.
// Both decode functions check their arguments, view the source without copying it and run
// cli::DecodeMail into a sink, then turn its status into a PLUMEREAD code. They differ in the
// sink: one gathers the result in a malloc'd block that passes to the caller, the other forwards
// each piece to a callback that can end the decode.
struct plumeread_options {
  cli::DecodeSettings settings;
};

namespace {

// The result gathered into memory as malloc'd bytes with a NUL after them, so plumeread_free frees it.
class MallocSink final : public decoder::ResultSink {
 public:
  MallocSink() = default;
  // The sink owns its block and frees it in the destructor, so a copy would free the same block
  // twice.
  MallocSink(const MallocSink&) = delete;
  MallocSink& operator=(const MallocSink&) = delete;
  ~MallocSink() override { std::free(bytes_); }

  void Write(std::string_view piece) override {
    if (piece.empty()) return;
    // The extra 1 reserves the byte for the NUL that Release writes. A first piece of 4096 bytes
    // needs 4097, so the capacity doubles from 4096 to 8192.
    if (size_ + piece.size() + 1 > capacity_) {
      std::size_t capacity = capacity_ == 0 ? 4096 : capacity_;
      while (capacity < size_ + piece.size() + 1) capacity *= 2;
      // The result goes to a separate pointer because a failed realloc leaves the old block
      // allocated; bytes_ still points to it and the destructor frees it.
      void* grown = std::realloc(bytes_, capacity);
      if (grown == nullptr) throw std::bad_alloc();
      bytes_ = static_cast<char*>(grown);
      capacity_ = capacity;
    }
    std::memcpy(bytes_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }

  // Hands the bytes over, NUL-terminated; nullptr when memory runs out.
  char* Release(std::size_t& length) {
    // Nothing was written, so there is no block yet. One byte is allocated to give an empty result
    // as a real string of length 0, leaving nullptr to mean out of memory.
    if (bytes_ == nullptr) {
      bytes_ = static_cast<char*>(std::malloc(1));
      if (bytes_ == nullptr) return nullptr;
    }
    bytes_[size_] = '\0';
    length = size_;
    char* released = bytes_;
    // Ownership has passed to the caller; clearing the pointer keeps the destructor from freeing
    // the block.
    bytes_ = nullptr;
    size_ = capacity_ = 0;
    return released;
  }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Hands each piece to the caller's callback; once it answers non-zero, nothing more is written and the
// decode is asked to stop at its next progress report.
class CallbackSink final : public decoder::ResultSink {
 public:
  CallbackSink(int (*write)(void*, const char*, std::size_t), void* context) : write_(write), context_(context) {}

  void Write(std::string_view piece) override {
    // Pieces that still arrive between the refusal and the next progress report are dropped here.
    // Empty pieces do not reach the callback.
    if (stopped_ || piece.empty()) return;
    if (write_(context_, piece.data(), piece.size()) != 0) stopped_ = true;
  }
  bool Stopped() const { return stopped_; }

 private:
  int (*write_)(void*, const char*, std::size_t);
  void* context_;
  bool stopped_ = false;
};

// Null options mean the defaults, held in a static so that the returned reference stays valid.
// Otherwise the reference lasts only as long as the caller's handle.
const cli::DecodeSettings& SettingsOf(const plumeread_options* options) {
  static const cli::DecodeSettings kDefaults;
  return options != nullptr ? options->settings : kDefaults;
}

}  // namespace

extern "C" {

plumeread_options* plumeread_options_new(void) { return new (std::nothrow) plumeread_options(); }

void plumeread_options_free(plumeread_options* options) { delete options; }

int plumeread_options_set(plumeread_options* options, const char* name, const char* value) {
  if (options == nullptr || name == nullptr || value == nullptr) return PLUMEREAD_BAD_ARGUMENT;
  // An unknown name and a refused value share one code.
  return cli::SetDecodeOption(options->settings, name, value) == cli::OptionAnswer::Set ? PLUMEREAD_OK
                                                                                       : PLUMEREAD_BAD_OPTION;
}

int plumeread_decode(const plumeread_options* options, const char* source, std::size_t length, char** result,
                     std::size_t* result_length) {
  // Checked before the outputs are cleared. From then on a failing return leaves them at null and
  // 0, since Release sets the length only on success.
  if (result == nullptr || result_length == nullptr) return PLUMEREAD_BAD_ARGUMENT;
  *result = nullptr;
  *result_length = 0;
  // A null source is accepted when the length is 0 and is decoded as empty input.
  if (source == nullptr && length > 0) return PLUMEREAD_BAD_ARGUMENT;
  try {
    MallocSink sink;
    const std::string_view bytes = length > 0 ? std::string_view(source, length) : std::string_view();
    if (cli::DecodeMail(bytes, SettingsOf(options), sink) != decoder::DecodeStatus::Decoded) {
      return PLUMEREAD_NOT_A_MAIL;
    }
    char* released = sink.Release(*result_length);
    if (released == nullptr) return PLUMEREAD_NO_MEMORY;
    *result = released;
    return PLUMEREAD_OK;
  } catch (...) {
    // The decoder turns every other failure into text left as it came: what reaches here is memory.
    return PLUMEREAD_NO_MEMORY;
  }
}

int plumeread_decode_to(const plumeread_options* options, const char* source, std::size_t length,
                        int (*write)(void* context, const char* bytes, std::size_t n), void* context) {
  // The context is handed back to the callback untouched, so it may be null.
  if (write == nullptr || (source == nullptr && length > 0)) return PLUMEREAD_BAD_ARGUMENT;
  try {
    CallbackSink sink(write, context);
    // A copy, because the progress function is set for this call only and the caller's options are
    // const.
    cli::DecodeSettings settings = SettingsOf(options);
    // The lambda refers to the sink, which is declared before the settings and therefore outlives
    // them.
    settings.options.progress = [&sink](double) {
      return sink.Stopped() ? decoder::ProgressAnswer::Stop : decoder::ProgressAnswer::Continue;
    };
    const std::string_view bytes = length > 0 ? std::string_view(source, length) : std::string_view();
    const decoder::DecodeStatus status = cli::DecodeMail(bytes, settings, sink);
    // The sink is asked as well as the status: if the callback refuses a piece after the last
    // progress report, the decode can still end as Decoded although output was dropped.
    if (sink.Stopped() || status == decoder::DecodeStatus::Stopped) return PLUMEREAD_STOPPED;
    return status == decoder::DecodeStatus::Decoded ? PLUMEREAD_OK : PLUMEREAD_NOT_A_MAIL;
  } catch (...) {
    return PLUMEREAD_NO_MEMORY;
  }
}

// Matches the malloc and realloc in MallocSink. Options come from new and must go to
// plumeread_options_free instead.
void plumeread_free(void* pointer) { std::free(pointer); }

const char* plumeread_version(void) { return PLUMEREAD_VERSION; }

// Returns string literals, which the caller must not free; an unknown code gets a text too, never
// null.
const char* plumeread_error_text(int code) {
  switch (code) {
    case PLUMEREAD_OK: return "The mail was decoded.";
    case PLUMEREAD_NOT_A_MAIL: return "The source does not look like a mail message.";
    case PLUMEREAD_BAD_OPTION: return "The option name or its value is not known.";
    case PLUMEREAD_STOPPED: return "The decode was stopped by the write callback.";
    case PLUMEREAD_NO_MEMORY: return "There was not enough memory for the decode.";
    case PLUMEREAD_BAD_ARGUMENT: return "A required argument was NULL.";
    default: return "The code is not one of libplumeread's.";
  }
}

}  // extern "C"
