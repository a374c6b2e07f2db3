// Progress reports of a decode.
#include "mime/decode_options.h"

namespace mime {

// Hands the callback a fraction capped at 1, so 150 of 100 gives 1.0, and 0 for an empty total; a
// missing callback returns at once.
void ReportProgress(const DecodeOptions& options, std::size_t done, std::size_t total) {
  if (!options.progress) return;
  const double fraction = total == 0 ? 0.0 : static_cast<double>(done < total ? done : total) / static_cast<double>(total);
  if (options.progress(fraction) == ProgressAnswer::Stop) throw DecodeStopped{};
}

}  // namespace mime
