// The transparent blit's row: the non-zero bytes of a source run stored over a destination,
// the destination left where the source is 0. Sixteen bytes at a time with SSE2 where the
// compiler targets it (every x86-64), the plain loop elsewhere (the page's WebAssembly);
// tests/video/non_zero_bytes_test.cpp holds the two to the same bytes.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline void CopyNonZeroBytesPlain(uint8_t* to, const uint8_t* from, int count) {
  // Storing the old byte back where the source is 0 leaves the loop without a branch.
  for (int c = 0; c < count; ++c) to[c] = from[c] != 0 ? from[c] : to[c];
}

#if defined(__SSE2__)
// Pieces of 16, 8 and 4 bytes, then single bytes, each read and written exactly: a row may
// end at the last byte of the planes or of an image. Where the source is 0 the destination's
// byte is taken, so a piece is the source OR the destination under the source's zero mask.
inline void CopyNonZeroBytesSse2(uint8_t* to, const uint8_t* from, int count) {
  const __m128i zero = _mm_setzero_si128();
  int c = 0;
  for (; c + 16 <= count; c += 16) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + c));
    const __m128i keep = _mm_cmpeq_epi8(source, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + c),
                     _mm_or_si128(source, _mm_and_si128(keep, old)));
  }
  if (c + 8 <= count) {
    const __m128i source = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + c));
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to + c));
    const __m128i keep = _mm_cmpeq_epi8(source, zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + c),
                     _mm_or_si128(source, _mm_and_si128(keep, old)));
    c += 8;
  }
  if (c + 4 <= count) {
    int32_t sourceBytes, oldBytes;
    std::memcpy(&sourceBytes, from + c, 4);
    std::memcpy(&oldBytes, to + c, 4);
    const __m128i source = _mm_cvtsi32_si128(sourceBytes);
    const __m128i keep = _mm_cmpeq_epi8(source, zero);
    const int32_t merged =
        _mm_cvtsi128_si32(_mm_or_si128(source, _mm_and_si128(keep, _mm_cvtsi32_si128(oldBytes))));
    std::memcpy(to + c, &merged, 4);
    c += 4;
  }
  for (; c < count; ++c) {
    if (from[c] != 0) to[c] = from[c];
  }
}
#endif

inline void CopyNonZeroBytes(uint8_t* to, const uint8_t* from, int count) {
#if defined(__SSE2__)
  CopyNonZeroBytesSse2(to, from, count);
#else
  CopyNonZeroBytesPlain(to, from, count);
#endif
}
