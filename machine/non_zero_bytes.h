// The blits' rows: the non-zero bytes of a source run stored over a destination, the
// destination left where the source is 0, and the plain copy of a run. Sixteen bytes at a
// time with SSE2 where the compiler targets it (every x86-64), the plain loops elsewhere (the
// page's WebAssembly); tests/video/non_zero_bytes_test.cpp holds the two to the same bytes.
#pragma once
#include <cstdint>
#include <cstddef>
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

// A short run copied whole, in the same overlapping pieces: a call to memcpy for each row
// of a block costs more than the row.
inline void CopyRowBytes(uint8_t* to, const uint8_t* from, int count) {
#if defined(__SSE2__)
  if (count >= 16) {
    const int tail = count - 16;
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + tail));
    for (int c = 0; c < tail; c += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + c),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + tail), last);
    return;
  }
#endif
  std::memcpy(to, from, static_cast<size_t>(count));
}

#if defined(__SSE2__)
template <int pieceBytes>
__m128i LoadPiece(const uint8_t* at) {
  if constexpr (pieceBytes == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  } else {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  }
}
template <int pieceBytes>
void StorePiece(uint8_t* at, __m128i piece) {
  if constexpr (pieceBytes == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), piece);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), piece);
  }
}

// Rows of pieceBytes to 2 x pieceBytes bytes: a piece at the start and one ending at the
// end, both read before either is stored.
template <int pieceBytes, bool skipZero>
void CopyRowsInTwoPieces(uint8_t* to, std::ptrdiff_t toStride, const uint8_t* from,
                         std::ptrdiff_t fromStride, int width, int height) {
  const int tail = width - pieceBytes;
  for (int r = 0; r < height; ++r, to += toStride, from += fromStride) {
    __m128i first = LoadPiece<pieceBytes>(from);
    __m128i last = LoadPiece<pieceBytes>(from + tail);
    if constexpr (skipZero) {
      first = MergeNonZeroBytes(first, LoadPiece<pieceBytes>(to));
      last = MergeNonZeroBytes(last, LoadPiece<pieceBytes>(to + tail));
    }
    StorePiece<pieceBytes>(to, first);
    StorePiece<pieceBytes>(to + tail, last);
  }
}
#endif

// `height` rows of `width` bytes, `fromStride` and `toStride` apart, copied whole (skipZero
// false) or only where the source is not 0. The game's images are 10 and 20 pixels wide:
// two pieces a row, the row's length looked at once for all its rows, not once a row.
template <bool skipZero>
void CopyRows(uint8_t* to, std::ptrdiff_t toStride, const uint8_t* from,
              std::ptrdiff_t fromStride, int width, int height) {
#if defined(__SSE2__)
  if (width >= 16 && width <= 32) {
    CopyRowsInTwoPieces<16, skipZero>(to, toStride, from, fromStride, width, height);
    return;
  }
  if (width >= 8 && width < 16) {
    CopyRowsInTwoPieces<8, skipZero>(to, toStride, from, fromStride, width, height);
    return;
  }
#endif
  for (int r = 0; r < height; ++r, to += toStride, from += fromStride) {
    if constexpr (skipZero) {
      CopyNonZeroBytes(to, from, width);
    } else {
      CopyRowBytes(to, from, width);
    }
  }
}
