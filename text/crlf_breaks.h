// Whether a text's line breaks all are CR LF already: every CR followed by an LF and every LF after a
// CR. A text that passes goes out as one block. The plain loop is the reference; the fast forms (eight
// bytes a step anywhere, 16 with SSE2, which every x86-64 processor has, 32 with AVX2 where the
// processor has it) give the same answer.
#pragma once
#include <string_view>

namespace text {

// The fastest form this processor has.
bool HasOnlyCrLfBreaks(std::string_view bytes);

// The forms, for the tests that hold them to the plain loop.
bool HasOnlyCrLfBreaksPlain(std::string_view bytes);
bool HasOnlyCrLfBreaksByWords(std::string_view bytes);
#if defined(__SSE2__)
#define PLUMEREAD_CRLF_BREAKS_SSE2 1
bool HasOnlyCrLfBreaksBySse2(std::string_view bytes);
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLUMEREAD_CRLF_BREAKS_AVX2 1
// Only where the processor has AVX2.
bool HasOnlyCrLfBreaksByAvx2(std::string_view bytes);
#endif

}  // namespace text
