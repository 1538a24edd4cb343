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
// One piece: the source where it is not 0, the old destination bytes elsewhere.
inline __m128i MergeNonZeroBytes(__m128i source, __m128i old) {
  const __m128i keep = _mm_cmpeq_epi8(source, _mm_setzero_si128());
  return _mm_or_si128(source, _mm_and_si128(keep, old));
}

// Pieces of 16 bytes, the last one ending at the row's end, so a row of 16 or more is whole
// pieces and no branch on what is left; 8 and 4 bytes the same way below 16, single bytes
// below 4. Every piece is read and written inside the row: a row may end at the last byte of
// the planes or of an image. The last piece may overlap the one before it, so it is read
// before anything is stored: both then merge the row's old bytes and agree where they
// overlap, and no load waits on a store it overlaps.
inline void CopyNonZeroBytesSse2(uint8_t* to, const uint8_t* from, int count) {
  if (count >= 16) {
    const int tail = count - 16;
    const __m128i last =
        MergeNonZeroBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + tail)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + tail)));
    for (int c = 0; c < tail; c += 16) {
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(to + c),
          MergeNonZeroBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + c))));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + tail), last);
    return;
  }
  if (count >= 8) {
    const int tail = count - 8;
    const __m128i first =
        MergeNonZeroBytes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)),
                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to)));
    const __m128i last =
        MergeNonZeroBytes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + tail)),
                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to + tail)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + tail), last);
    return;
  }
  if (count >= 4) {
    const int tail = count - 4;
    int32_t source[2], old[2];
    std::memcpy(&source[0], from, 4);
    std::memcpy(&source[1], from + tail, 4);
    std::memcpy(&old[0], to, 4);
    std::memcpy(&old[1], to + tail, 4);
    const int32_t first = _mm_cvtsi128_si32(
        MergeNonZeroBytes(_mm_cvtsi32_si128(source[0]), _mm_cvtsi32_si128(old[0])));
    const int32_t last = _mm_cvtsi128_si32(
        MergeNonZeroBytes(_mm_cvtsi32_si128(source[1]), _mm_cvtsi32_si128(old[1])));
    std::memcpy(to, &first, 4);
    std::memcpy(to + tail, &last, 4);
    return;
  }
  for (int c = 0; c < count; ++c) {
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
