#include "engine/render/Raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace engine {
namespace {

// Corners in 1/256 pixel: fine enough that snapping never shows, coarse enough that every sum an
// edge walk makes stays within 64 bits for corners a million pixels out.
constexpr int kSubBits = 8;
constexpr int64_t kOne = int64_t{1} << kSubBits;
constexpr int64_t kHalf = kOne / 2;
constexpr float kReach = 1 << 20;

int64_t FloorDiv(int64_t n, int64_t d) { // d > 0
    int64_t q = n / d;
    if (n % d != 0 && n < 0) q--;
    return q;
}

// The first pixel row whose centre (row + 1/2) is at or below y, in 1/256 pixel.
int64_t FirstRowAtOrBelow(int64_t y) {
    return -((kHalf - y) >> kSubBits); // ceil(a / 256) == -floor(-a / 256), and >> floors
}

// One edge, walked a pixel row at a time: the first column whose centre is at or right of the
// edge at the row's centre, kept as an exact fraction q + r / den so that every triangle walking
// this edge (from either end, from any row) finds the same column.
struct Edge {
    int64_t q = 0, r = 0, den = 1, stepQ = 0, stepR = 0;

    // From (x0, y0) down to (x1, y1), y0 < y1, starting at pixel row `row`.
    Edge(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t row) {
        const int64_t dx = x1 - x0, dy = y1 - y0;
        den = kOne * dy;
        const int64_t rowCentre = row * kOne + kHalf;
        // The edge crosses the row's centre line at x0 + (rowCentre - y0) * dx / dy; the column
        // wanted is the first whose centre (column + 1/2) is at or right of that.
        const int64_t n = (x0 - kHalf) * dy + (rowCentre - y0) * dx;
        q = FloorDiv(n, den);
        r = n - q * den;
        const int64_t step = kOne * dx;
        stepQ = FloorDiv(step, den);
        stepR = step - stepQ * den;
    }
    int64_t Column() const { return q + (r != 0 ? 1 : 0); }
    void Next() {
        q += stepQ;
        r += stepR;
        const int64_t carry = r >= den ? 1 : 0; // no branch: it goes either way row by row
        q += carry;
        r -= den & -carry;
    }
};

// Spans are mostly short (a sphere's facets are a few pixels wide): the ends take one overlapping store
// each rather than a loop of single pixels.
inline __attribute__((always_inline)) void FillSpan(uint32_t* p, int n, uint32_t pixel) {
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
        uint32_t* last = p + n - 4;
        for (; p < last; p += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), v);
    } else if (n >= 2) {
        const uint64_t two = static_cast<uint64_t>(pixel) << 32 | pixel;
        std::memcpy(p, &two, sizeof two);
        std::memcpy(p + n - 2, &two, sizeof two);
    } else if (n == 1) {
        *p = pixel;
    }
#else
    std::fill_n(p, std::max(n, 0), pixel);
#endif
}

// A triangle's rows between `from` and `to`, one span per row between its two edges. `Span` fills or
// blends one span.
template <class Span> void Walk(const PixelRows& rows, Edge left, Edge right, int from, int to, Span span) {
    // Everything by value: stores into the pixels could otherwise alias a caller's pixel value or row
    // size, which would then be read again on every row.
    const int64_t width = rows.width;
    const ptrdiff_t pitch = rows.pitch;
    auto* row = static_cast<uint8_t*>(rows.pixels) + static_cast<ptrdiff_t>(from) * pitch;
    for (int y = from; y < to; y++, row += pitch) {
        const int64_t x0 = std::clamp<int64_t>(left.Column(), 0, width);
        const int64_t x1 = std::clamp<int64_t>(right.Column(), 0, width);
        if (x0 < x1) span(reinterpret_cast<uint32_t*>(row) + x0, static_cast<int>(x1 - x0));
        left.Next();
        right.Next();
    }
}

// Rows whose centres lie in [top, middle) are bounded by the upper short edge and the long one, those
// in [middle, bottom) by the lower short edge and the long one; only those in [from, to) are walked,
// each edge starting exactly where a walk from the triangle's top would be at that row.
template <class Span>
void WalkRows(const PixelRows& rows, const RasterTriangle& t, int from, int to, Span&& span) {
    from = std::max(from, t.top);
    to = std::min(to, t.bottom);
    if (from >= to) return;
    const Edge longEdge(t.x[0], t.y[0], t.x[2], t.y[2], from);
    const int upperEnd = std::min(to, t.middle);
    if (from < upperEnd) {
        const Edge upper(t.x[0], t.y[0], t.x[1], t.y[1], from);
        if (t.longOnLeft)
            Walk(rows, longEdge, upper, from, upperEnd, span);
        else
            Walk(rows, upper, longEdge, from, upperEnd, span);
    }
    const int lowerStart = std::max(from, t.middle);
    if (lowerStart < to) {
        const Edge lower(t.x[1], t.y[1], t.x[2], t.y[2], lowerStart);
        Edge longLower = longEdge;
        for (int y = from; y < lowerStart; y++)
            longLower.Next();
        if (t.longOnLeft)
            Walk(rows, longLower, lower, lowerStart, to, span);
        else
            Walk(rows, lower, longLower, lowerStart, to, span);
    }
}

int64_t Snap(float v) {
    return static_cast<int64_t>(std::floor(static_cast<double>(v) * kOne + 0.5));
}

} // namespace

bool RasterFits(const SDL_FPoint (&p)[3]) {
    for (const SDL_FPoint& q : p)
        if (!(std::fabs(q.x) <= kReach && std::fabs(q.y) <= kReach)) return false; // NaN fails too
    return true;
}

bool PrepareTriangle(const SDL_FPoint (&p)[3], int height, RasterTriangle& t) {
    if (!RasterFits(p)) return false;
    int64_t x[3] = {Snap(p[0].x), Snap(p[1].x), Snap(p[2].x)};
    int64_t y[3] = {Snap(p[0].y), Snap(p[1].y), Snap(p[2].y)};
    const auto order = [&](int a, int b) {
        if (y[b] < y[a]) {
            std::swap(x[a], x[b]);
            std::swap(y[a], y[b]);
        }
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
    const int64_t cross = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (cross == 0) return false;
    const int64_t rowsHigh = std::max(height, 0);
    const int64_t top = std::clamp<int64_t>(FirstRowAtOrBelow(y[0]), 0, rowsHigh);
    const int64_t middle = std::clamp<int64_t>(FirstRowAtOrBelow(y[1]), top, rowsHigh);
    const int64_t bottom = std::clamp<int64_t>(FirstRowAtOrBelow(y[2]), middle, rowsHigh);
    if (top >= bottom) return false;
    for (int i = 0; i < 3; i++) {
        t.x[i] = x[i];
        t.y[i] = y[i];
    }
    t.top = static_cast<int>(top);
    t.middle = static_cast<int>(middle);
    t.bottom = static_cast<int>(bottom);
    // Positive: the middle corner is right of the long edge (y grows downwards).
    t.longOnLeft = cross > 0;
    return true;
}

void FillTriangleRows(const PixelRows& rows, const RasterTriangle& t, int from, int to, uint32_t pixel) {
    WalkRows(rows, t, from, std::min(to, rows.height),
             [pixel](uint32_t* p, int n) { FillSpan(p, n, pixel); });
}

void BlendTriangleRows(const PixelRows& rows, const RasterTriangle& t, int from, int to, uint32_t rgb,
                       uint8_t alpha) {
    WalkRows(rows, t, from, std::min(to, rows.height),
             [rgb, alpha](uint32_t* p, int n) { BlendRow(p, n, rgb, alpha); });
}

void FillFlatTriangle(const PixelRows& rows, const SDL_FPoint (&p)[3], uint32_t pixel) {
    if (!rows.pixels || rows.width <= 0 || rows.height <= 0) return;
    RasterTriangle t;
    if (PrepareTriangle(p, rows.height, t)) FillTriangleRows(rows, t, t.top, t.bottom, pixel);
}

void FillRow(uint32_t* p, int n, uint32_t pixel) {
    FillSpan(p, n, pixel);
}

void BlendRow(uint32_t* row, int n, uint32_t rgb, uint8_t alpha) {
    const uint32_t a = alpha + (alpha >> 7u);
    const uint32_t keep = 256 - a;
    const uint32_t cr = (rgb >> 16) & 0xFFu, cg = (rgb >> 8) & 0xFFu, cb = rgb & 0xFFu;
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep16 = _mm_set1_epi16(static_cast<short>(keep));
    const auto w = [a](uint32_t channel) { return static_cast<short>(channel * a); };
    // Lanes in memory order: blue, green, red, alpha, for two pixels.
    const __m128i add16 = _mm_setr_epi16(w(cb), w(cg), w(cr), w(255), w(cb), w(cg), w(cr), w(255));
    for (; x + 4 <= n; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, keep16), add16), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, keep16), add16), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
    }
#endif
    // Two channels at a time: red and blue in one word, green in another.
    const uint32_t srcRB = ((cr << 16) | cb) * a;
    const uint32_t srcG = (cg << 8) * a;
    for (; x < n; x++) {
        const uint32_t d = row[x];
        const uint32_t rb = (((d & 0xFF00FFu) * keep + srcRB) >> 8) & 0xFF00FFu;
        const uint32_t g = (((d & 0x00FF00u) * keep + srcG) >> 8) & 0x00FF00u;
        row[x] = 0xFF000000u | rb | g;
    }
}

void BlendSourceRow(uint32_t* row, const uint32_t* source, int n) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time; most of a text's are either clear or solid.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i c255 = _mm_set1_epi16(255);
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i sa = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // The source's alpha channel counts as 255 in the sum.
        const __m128i src = _mm_or_si128(s, alphaMask);
        // Each pixel's alpha (lane 3 of its four) to all four of its lanes.
        const auto spread = [](__m128i s16) {
            return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                       _MM_SHUFFLE(3, 3, 3, 3));
        };
        const __m128i sLo = _mm_unpacklo_epi8(src, zero), sHi = _mm_unpackhi_epi8(src, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i aLo = spread(_mm_unpacklo_epi8(s, zero)), aHi = spread(_mm_unpackhi_epi8(s, zero));
        const __m128i outLo =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sLo, aLo), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(c255, aLo)), 8));
        const __m128i outHi =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sHi, aHi), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(c255, aHi)), 8));
        __m128i out = _mm_packus_epi16(outLo, outHi);
        // Clear source pixels keep the picture's; solid ones replace it.
        const __m128i clear = _mm_cmpeq_epi32(sa, zero), solid = _mm_cmpeq_epi32(sa, alphaMask);
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        out = _mm_or_si128(_mm_and_si128(solid, s), _mm_andnot_si128(solid, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
#endif
    for (; x < n; x++) {
        const uint32_t s = source[x];
        const uint32_t a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            row[x] = s;
            continue;
        }
        const uint32_t d = row[x], keep = 255 - a;
        const auto mix = [&](int shift, uint32_t sc) {
            return (((sc * a) >> 8) + ((((d >> shift) & 0xFFu) * keep) >> 8)) << shift;
        };
        row[x] = mix(24, 255) | mix(16, (s >> 16) & 0xFFu) | mix(8, (s >> 8) & 0xFFu) | mix(0, s & 0xFFu);
    }
}

void BlendSourceRowFaded(uint32_t* row, const uint32_t* source, int n, uint8_t alpha) {
    for (int x = 0; x < n; x++) {
        const uint32_t s = source[x];
        const uint32_t a = (s >> 24) * alpha / 255;
        if (a == 0) continue;
        const uint32_t d = row[x], keep = 255 - a;
        const auto mix = [&](int shift, uint32_t colour) {
            return (colour + keep * ((d >> shift) & 0xFFu) / 255) << shift;
        };
        const auto weighted = [&](int shift) { return ((s >> shift) & 0xFFu) * a / 255; };
        row[x] = mix(24, a) | mix(16, weighted(16)) | mix(8, weighted(8)) | mix(0, weighted(0));
    }
}

} // namespace engine
