// ASCII text in the Unicode result's form, as the terminal's cp932 edge writes it (WriteCp932AsUtf8
// with CR LF as LF): every byte itself, every CR that an LF follows left out. Text that is ASCII
// throughout can thus go out as UTF-8 without passing through the edge. The plain loop is the
// reference; the fast forms (16 bytes a step with SSE2, which every x86-64 processor has, 32 with AVX2
// where the processor has it) write the same.
#pragma once
#include <cstddef>

namespace charset {

// Writes at `out` the form of the ASCII at the start of s[0, n), up to the first byte above 7F (or
// the end), and moves `out` past what it wrote; returns the bytes read. `out` has room for n bytes.
// A CR read last is written: whether an LF follows it is not known here.
std::size_t WriteAsciiAsUtf8(const char* s, std::size_t n, char*& out);

// The forms, for the tests that hold them to the plain loop.
std::size_t WriteAsciiAsUtf8Plain(const char* s, std::size_t n, char*& out);
#if defined(__SSE2__)
#define PLUMEREAD_ASCII_AS_UTF8_SSE2 1
std::size_t WriteAsciiAsUtf8BySse2(const char* s, std::size_t n, char*& out);
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLUMEREAD_ASCII_AS_UTF8_AVX2 1
// Only where the processor has AVX2.
std::size_t WriteAsciiAsUtf8ByAvx2(const char* s, std::size_t n, char*& out);
#endif

}  // namespace charset
