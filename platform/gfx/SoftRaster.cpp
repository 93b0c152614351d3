// Span shaders, blend factors and fog of the software device.
#include "platform/gfx/SoftRaster.h"

#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zb::gfx::soft {

namespace {

// Factor bytes (a, r, g, b in pixel positions) for one blend factor.
uint32_t Factor(const Ctx& c, uint32_t f, uint32_t s, uint32_t d, bool forAlpha) {
    // The result is a packed word with one factor byte for each channel, so Combine can take
    // factor and colour from the same bit position.
    uint32_t sa = s >> 24, da = d >> 24;
    // Multiplying a byte by 0x01010101 repeats it in all four positions without carries: 0x80
    // becomes 0x80808080.
    auto splat = [](uint32_t v) { return v * 0x01010101u; };
    switch (f) {
    case BLEND_ZERO: return 0;
    case BLEND_ONE: return 0xFFFFFFFFu;
    case BLEND_SRCCOLOR: return s;
    // Inverting the bits gives 255 minus the value in each byte, so no channel borrows from its
    // neighbour.
    case BLEND_INVSRCCOLOR: return ~s;
    case BLEND_SRCALPHA: return splat(sa);
    case BLEND_INVSRCALPHA: return splat(255 - sa);
    case BLEND_DESTALPHA: return splat(da);
    case BLEND_INVDESTALPHA: return splat(255 - da);
    case BLEND_DESTCOLOR: return d;
    case BLEND_INVDESTCOLOR: return ~d;
    // The colour channels take the smaller of source alpha and the room left in the target: with
    // sa 200 and da 100 the factor is min(200, 155) = 155. The alpha channel takes a factor of
    // one.
    case BLEND_SRCALPHASAT: return forAlpha ? 0xFFFFFFFFu : splat(std::min(sa, 255 - da));
    case BLEND_BLENDFACTOR: return c.blendFactor;
    case BLEND_INVBLENDFACTOR: return ~c.blendFactor;
    default: return 0;
    }
}

// One channel, picked by its bit position and returned in that position. The sum of both products
// can reach twice 255 * 255, so the cap comes after the division: 200 and 100, both with factor
// 255, give 300 and are stored as 255. Without the cap the excess would spill into the next
// channel.
uint32_t Combine(uint32_t s, uint32_t fs, uint32_t d, uint32_t fd, int shift) {
    uint32_t v = ((s >> shift) & 0xFF) * ((fs >> shift) & 0xFF) + ((d >> shift) & 0xFF) * ((fd >> shift) & 0xFF);
    v = Div255(v);
    return (v > 255 ? 255 : v) << shift;
}

} // namespace

// Blends one pixel with any factor pair. It is also the tail of the vector rows in BlendRowWith,
// so a change to its rounding or capping has to be made there too, or the last pixels of a row
// will differ from the rest.
uint32_t BlendGeneric(const Ctx& c, uint32_t s, uint32_t d) {
    uint32_t sb = c.srcBlend, db = c.dstBlend;
    // The two BOTH codes are given on the source side and set both factors; the destination factor
    // in the context is then ignored.
    if (sb == BLEND_BOTHSRCALPHA) { sb = BLEND_SRCALPHA; db = BLEND_INVSRCALPHA; }
    if (sb == BLEND_BOTHINVSRCALPHA) { sb = BLEND_INVSRCALPHA; db = BLEND_SRCALPHA; }
    uint32_t fs = Factor(c, sb, s, d, false), fd = Factor(c, db, s, d, false);
    uint32_t fsa = fs, fda = fd;
    if (c.srcBlendA != 0) {  // separate alpha factors in force
        uint32_t sa = c.srcBlendA, da = c.dstBlendA;
        if (sa == BLEND_BOTHSRCALPHA) { sa = BLEND_SRCALPHA; da = BLEND_INVSRCALPHA; }
        if (sa == BLEND_BOTHINVSRCALPHA) { sa = BLEND_INVSRCALPHA; da = BLEND_SRCALPHA; }
        fsa = Factor(c, sa, s, d, true);
        fda = Factor(c, da, s, d, true);
    } else if (sb == BLEND_SRCALPHASAT) {
        // The shared factors were worked out for the colour channels, where this mode gives the
        // minimum of two alphas. The source alpha channel needs one instead, which Factor gives
        // only when asked for alpha.
        fsa = 0xFFFFFFFFu;
    }
    return Combine(s, fsa, d, fda, 24) | Combine(s, fs, d, fd, 16) | Combine(s, fs, d, fd, 8) |
           Combine(s, fs, d, fd, 0);
}

// Mixes the colour with the fog colour, where f is the share of the pixel's own colour that
// remains. With linear fog from 100 to 300 and a distance of 150, f is 0.75, k is 191 and ik is
// 64, so a channel of 200 over a fog channel of 100 becomes 175.
uint32_t ApplyFog(const Ctx& c, uint32_t col, double dist) {
    double f;
    switch (c.fogMode) {
    case FOG_EXP: f = std::exp(-c.fogDensity * dist); break;
    case FOG_EXP2: f = std::exp(-(c.fogDensity * dist) * (c.fogDensity * dist)); break;
    case FOG_LINEAR:
        // Equal start and end would divide by zero, so the fog becomes a step: none before the end
        // distance, full from there on.
        f = (c.fogEnd == c.fogStart) ? (dist < c.fogEnd ? 1.0 : 0.0) : (c.fogEnd - dist) / (c.fogEnd - c.fogStart);
        break;
    default: return col;
    }
    f = std::clamp(f, 0.0, 1.0);
    uint32_t k = uint32_t(f * 255.0 + 0.5), ik = 255 - k;
    // Alpha is carried over as it is; the loop visits only the three colour bytes, at shifts 0, 8
    // and 16.
    uint32_t r = col & 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        r |= Div255(((col >> s) & 0xFF) * k + ((c.fogColour >> s) & 0xFF) * ik) << s;
    return r;
}

namespace {

// Needs n of at least 1, as there is no valid index to return for an empty axis.
inline int ClampI(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// Reads a texel at 16.16 coordinates in texel units, clamped to the texture's edges. Mode 1 is the
// nearest texel and mode 2 a bilinear mix; without a texture the result is white, which leaves a
// tint unchanged. Walk handles mode 3 itself and does not come here for it.
template <int TexMode>
inline uint32_t Fetch(const Ctx& c, int64_t U, int64_t V) {
    if constexpr (TexMode == 1) {
        int x = ClampI(int(U >> 16), c.tw), y = ClampI(int(V >> 16), c.th);
        return c.tex[size_t(y) * size_t(c.tw) + size_t(x)];
    } else if constexpr (TexMode == 2) {
        // Texel centres lie at half coordinates, so half a texel is taken off before splitting
        // into index and fraction. U of 2.75 becomes 2.25: texels 2 and 3 with fx = 64 out of 256.
        // At 0.25 the index is -1, and clamping makes both taps the edge texel.
        U -= 32768;
        V -= 32768;
        int ix = int(U >> 16), iy = int(V >> 16);
        uint32_t fx = uint32_t((U >> 8) & 0xFF), fy = uint32_t((V >> 8) & 0xFF);
        int x0 = ClampI(ix, c.tw), x1 = ClampI(ix + 1, c.tw);
        const uint32_t* r0 = c.tex + size_t(ClampI(iy, c.th)) * size_t(c.tw);
        const uint32_t* r1 = c.tex + size_t(ClampI(iy + 1, c.th)) * size_t(c.tw);
        return Lerp2D(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
    } else {
        return 0xFFFFFFFFu;
    }
}

// Packs four 16.16 channels in the order a, r, g, b, dropping the fractions. The clamp is needed
// because Walk's starting values and steps can carry a channel slightly past either end of 0..255,
// which would otherwise corrupt neighbouring bytes.
inline uint32_t PackColour(const int32_t C[4]) {
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) {
        int v = C[i] >> 16;
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        r |= uint32_t(v) << (24 - 8 * i);
    }
    return r;
}

// A texel coordinate plane at a pixel, in 16.16 fixed point.
inline int64_t PlaneAt(double a0, double dadx, double dady, double px, double py) {
    // px and py are offsets from the triangle's origin (ox, oy), not target coordinates. The scale
    // by 65536 leaves 16 fraction bits, so a shift by 16 gives the texel index.
    return FloorToInt((a0 + dadx * px + dady * py) * 65536.0);
}

#if defined(__SSE2__)
// round(x / 255) in every 16-bit lane, exact for lane values up to 255 * 255 (as Div255Lanes).
inline __m128i Div255x8(__m128i x) {
    // The largest input still fits the lane: 65025 + 128 = 65153, plus 254 is 65407, and the shift
    // gives 255. The shifts have to be logical, since lanes above 32767 would count as negative in
    // an arithmetic one.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels in 16-bit lanes blended as BlendNormal does.
inline __m128i BlendTwo(__m128i s, __m128i d) {
    // Lane 3 of each pixel holds its alpha, and the shuffles copy it over the pixel's four lanes.
    // As the weights a and 255 - a add up to 255, the sum of the products stays within 255 * 255,
    // the limit of Div255x8.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Four texels tinted as Modulate does, then blended over four target pixels as BlendNormal does;
// four opaque or four clear texels need no arithmetic.
template <bool Tint, bool Blend>
inline __m128i ShadeFour(__m128i s, __m128i d, __m128i tint) {
    // Bytes are widened to 16-bit lanes by interleaving with zero, two pixels in each half, and
    // packed back afterwards.
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Tint) {
        __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), tint));
        __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), tint));
        s = _mm_packus_epi16(lo, hi);
    }
    if constexpr (!Blend) return s;
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    // The alpha is looked at after the tint, because a translucent tint turns opaque texels into
    // ones that need blending. The shortcuts hold only when all four pixels agree; a mixed group
    // goes through the full blend.
    __m128i a = _mm_and_si128(s, alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) return s;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) return d;
    return _mm_packus_epi16(BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
}
#endif

// n consecutive texels to n target pixels, tinted by `flat` and blended as the simple output path does.
template <bool Tint, bool Blend>
void ShadeRow(uint32_t* d, const uint32_t* s, int n, uint32_t flat) {
    // The loops share i, each going on where the last one stopped. With n = 21 and only the first
    // eight texels opaque, the block copy takes 0 to 7, the loop by fours takes 8 to 19 and the
    // last loop takes texel 20.
    int i = 0;
#if defined(__SSE2__)
    const __m128i tint = _mm_unpacklo_epi8(_mm_set1_epi32(int(flat)), _mm_setzero_si128());
    if constexpr (Blend && !Tint) {
        // Eight opaque texels at a time are copied with one test.
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
        for (; i + 8 <= n; i += 8) {
            __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
            __m128i opaque = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(s0, alpha), alpha),
                                           _mm_cmpeq_epi32(_mm_and_si128(s1, alpha), alpha));
            // The first group that is not wholly opaque ends the block copy for the rest of the
            // row; later texels go through ShadeFour, which has its own test for opaque ones.
            if (_mm_movemask_epi8(opaque) != 0xFFFF) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), s0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), s1);
        }
    }
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Without blending the target is not read; sv only fills the argument that ShadeFour then
        // ignores.
        __m128i dv = Blend ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)) : sv;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), ShadeFour<Tint, Blend>(sv, dv, tint));
    }
#endif
    // Without SSE2 this loop does the whole row, so it has to give the same colours as the vector
    // loops.
    for (; i < n; ++i) {
        uint32_t col = Tint ? Modulate(s[i], flat) : s[i];
        d[i] = Blend ? BlendNormal(col, d[i]) : col;
    }
}

// A row of scratch colours for the calling thread.
uint32_t* RowScratch(int n) {
    // Each thread has its own buffer, so bands drawn at the same time do not overwrite each other.
    // It only grows and keeps old contents, so callers fill the n entries before reading them. A
    // later call on the same thread returns the same storage and may move it, so only one row can
    // be in use at a time.
    thread_local std::vector<uint32_t> row;
    if (row.size() < size_t(n)) row.resize(size_t(n));
    return row.data();
}

// Blend rows: with one factor zero or one, BlendGeneric's round((s fs + d fd) / 255), capped at 255,
// is one rounded product plus the other colour (or nothing), since round((x + 255 y) / 255) is
// round(x / 255) + y. Each product fits a 16-bit lane.
#if defined(__SSE2__)
// The factor F of two pixels in 16-bit lanes (b, g, r, a per pixel), as Factor gives it.
template <uint32_t F>
inline __m128i FactorLanes(__m128i s, __m128i d, __m128i constant) {
    // For lane values of 0..255, an exclusive or with 255 is the same as 255 minus the value: 200
    // becomes 55.
    const __m128i full = _mm_set1_epi16(255);
    auto alpha = [](__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); };
    if constexpr (F == BLEND_SRCCOLOR) return s;
    else if constexpr (F == BLEND_INVSRCCOLOR) return _mm_xor_si128(s, full);
    else if constexpr (F == BLEND_SRCALPHA) return alpha(s);
    else if constexpr (F == BLEND_INVSRCALPHA) return _mm_xor_si128(alpha(s), full);
    else if constexpr (F == BLEND_DESTALPHA) return alpha(d);
    else if constexpr (F == BLEND_INVDESTALPHA) return _mm_xor_si128(alpha(d), full);
    else if constexpr (F == BLEND_DESTCOLOR) return d;
    else if constexpr (F == BLEND_INVDESTCOLOR) return _mm_xor_si128(d, full);
    else if constexpr (F == BLEND_BLENDFACTOR) return constant;
    else return _mm_xor_si128(constant, full);  // BLEND_INVBLENDFACTOR
}

// x times factor F over 255, rounded; x itself for one, nothing for zero.
template <uint32_t F>
inline __m128i Term(__m128i x, __m128i s, __m128i d, __m128i constant) {
    // Zero and one are dealt with here and must not reach FactorLanes, whose last branch takes
    // whatever is left as the inverse blend factor. A new entry in RowFactors needs its own branch
    // there for the same reason.
    if constexpr (F == BLEND_ZERO) return _mm_setzero_si128();
    else if constexpr (F == BLEND_ONE) return x;
    else return Div255x8(_mm_mullo_epi16(x, FactorLanes<F>(s, d, constant)));
}

template <uint32_t FS, uint32_t FD>
inline __m128i BlendLanes(__m128i s, __m128i d, __m128i constant) {
    // The sum can reach 510, which fits the lane but not a byte; the capping is left to the
    // saturating pack in BlendRowWith.
    return _mm_add_epi16(Term<FS>(s, s, d, constant), Term<FD>(d, s, d, constant));
}

// FS and FD have to match the context's own factors, since the last one to three pixels are
// blended by BlendGeneric from the context. SelectBlendRow ensures this by choosing the row from
// the same context.
template <uint32_t FS, uint32_t FD>
void BlendRowWith(const Ctx& c, uint32_t* d, const uint32_t* s, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i constant = _mm_unpacklo_epi8(_mm_set1_epi32(int(c.blendFactor)), zero);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lo = BlendLanes<FS, FD>(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), constant);
        __m128i hi = BlendLanes<FS, FD>(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), constant);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));  // caps at 255
    }
    for (; i < n; ++i) d[i] = BlendGeneric(c, s[i], d[i]);
}

// Factors a blend row takes on either side.
using RowFactors = std::integer_sequence<uint32_t, BLEND_ZERO, BLEND_ONE, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR,
                                         BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLEND_DESTALPHA, BLEND_INVDESTALPHA,
                                         BLEND_DESTCOLOR, BLEND_INVDESTCOLOR, BLEND_BLENDFACTOR,
                                         BLEND_INVBLENDFACTOR>;

// The row for factor f on the source side (or the destination side) with Fixed on the other.
template <bool SourceSide, uint32_t Fixed, uint32_t... F>
BlendRowFn RowWithFixed(uint32_t f, std::integer_sequence<uint32_t, F...>) {
    // The fold compares f with each listed factor and keeps the address of the matching instance.
    // A factor outside the list, such as BLEND_SRCALPHASAT, leaves the result null.
    BlendRowFn r = nullptr;
    ((f == F ? (r = SourceSide ? &BlendRowWith<F, Fixed> : &BlendRowWith<Fixed, F>), 0 : 0), ...);
    return r;
}

// A row exists only when at least one side is zero or one, as the one-product arithmetic needs.
// Source alpha with one is served; source alpha with inverse source alpha has two real products
// and gives null.
BlendRowFn RowFor(uint32_t sb, uint32_t db) {
    if (db == BLEND_ZERO) return RowWithFixed<true, BLEND_ZERO>(sb, RowFactors{});
    if (db == BLEND_ONE) return RowWithFixed<true, BLEND_ONE>(sb, RowFactors{});
    if (sb == BLEND_ZERO) return RowWithFixed<false, BLEND_ZERO>(db, RowFactors{});
    if (sb == BLEND_ONE) return RowWithFixed<false, BLEND_ONE>(db, RowFactors{});
    return nullptr;
}
#else
BlendRowFn RowFor(uint32_t, uint32_t) { return nullptr; }
#endif

// The first texel column of row y when the row reads one texel per pixel, left to right inside one
// texture row (an unscaled, upright sprite); -1 when it does not.
inline int64_t UnscaledFirst(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    // 65536 is exactly one texel in 16.16, so the columns advance in step with the pixels, and a
    // zero dV keeps the span in one texture row.
    if (t.dV != 0 || t.dU != 65536) return -1;
    const int64_t first = PlaneAt(t.u0, t.dudx, t.dudy, double(xa) - t.ox, double(y) - t.oy) >> 16;
    // The whole run must lie inside the texture, because the block copy does not clamp columns.
    // With tw = 64 and first = 10, a span of 54 pixels ends at column 63 and passes; 55 pixels
    // would read past the row and are refused.
    return first < 0 || first + (xb - xa + 1) > c.tw ? -1 : first;
}

// The texels of such a row, from its first texel column.
inline const uint32_t* TexelRow(const Ctx& c, const Tri& t, int y, int xa, int64_t first) {
    // Only the row is clamped here; the column relies on the check made by UnscaledFirst.
    const int64_t V = PlaneAt(t.v0, t.dvdx, t.dvdy, double(xa) - t.ox, double(y) - t.oy);
    return c.tex + size_t(ClampI(int(V >> 16), c.th)) * size_t(c.tw) + size_t(first);
}

// The texels of such a row go to the target as a block.
template <int ColMode, bool Blend>
inline void CopyRow(const Ctx& c, const Tri& t, int y, int xa, int xb, int64_t first) {
    uint32_t* d = c.dst + size_t(y) * size_t(c.pitch) + size_t(xa);
    ShadeRow<ColMode == 1, Blend>(d, TexelRow(c, t, y, xa, first), xb - xa + 1, t.flat);
}

// The texels of such a row, tinted by the flat colour, go through the context's row blend.
template <int ColMode>
inline void BlendTexelRow(const Ctx& c, const Tri& t, int y, int xa, int xb, int64_t first) {
    const int n = xb - xa + 1;
    const uint32_t* s = TexelRow(c, t, y, xa, first);
    // The tinted texels go to scratch memory so that the texture stays unchanged; untinted ones
    // are read from the texture directly.
    if constexpr (ColMode == 1) {
        uint32_t* row = RowScratch(n);
        ShadeRow<true, false>(row, s, n, t.flat);
        s = row;
    }
    c.blendRow(c, c.dst + size_t(y) * size_t(c.pitch) + size_t(xa), s, n);
}

// One unscaled row copied as a block; false when the row is not of that kind.
template <int ColMode>
bool UnscaledRow(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    const int64_t first = UnscaledFirst(c, t, y, xa, xb);
    // Nothing has been drawn at this point, so the caller can still take the per-pixel path.
    if (first < 0) return false;
    if (c.blend) CopyRow<ColMode, true>(c, t, y, xa, xb, first);
    else CopyRow<ColMode, false>(c, t, y, xa, xb, first);
    return true;
}

// Rows y0..y1 of an upright rectangle whose first texel column is the same on every row.
template <int ColMode, bool Blend>
void CopyRows(const Ctx& c, const Tri& t, int y0, int y1, int xa, int xb, int64_t first) {
    for (int y = y0; y <= y1; ++y) CopyRow<ColMode, Blend>(c, t, y, xa, xb, first);
}

// Walks the pixels xa..xb of row y, handing each pixel's fixed-pipeline colour to `sink`
// (pixel x, its index in the target, the colour).
template <int TexMode, int ColMode, class Sink>
inline void Walk(const Ctx& c, const Tri& t, int y, int xa, int xb, Sink sink) {
    const double px = double(xa) - t.ox, py = double(y) - t.oy;
    int64_t U = 0, V = 0;
    if constexpr (TexMode != 0) {
        U = PlaneAt(t.u0, t.dudx, t.dudy, px, py);
        V = PlaneAt(t.v0, t.dvdx, t.dvdy, px, py);
    }
    int32_t C[4] = {};
    if constexpr (ColMode == 2) {
        for (int i = 0; i < 4; ++i) {
            // The clamp keeps the starting value within what 16.16 in 32 bits can hold, while
            // leaving one unit beyond each end of 0..255. PackColour brings each pixel into range
            // later.
            double v = t.c0[i] + t.dcdx[i] * px + t.dcdy[i] * py;
            v = std::clamp(v, -1.0, 256.0);
            C[i] = int32_t(FloorToInt(v * 65536.0));
        }
    }
    const uint32_t* texRow = nullptr;  // point sampling along one texel row
    if constexpr (TexMode == 1) {
        // With no change in V along the span, the row is clamped and located once, and only the
        // column is looked up for each pixel.
        if (t.dV == 0) texRow = c.tex + size_t(ClampI(int(V >> 16), c.th)) * size_t(c.tw);
    }
    size_t idx = size_t(y) * size_t(c.pitch) + size_t(xa);
    for (int x = xa; x <= xb; ++x, ++idx) {
        uint32_t col;
        if constexpr (TexMode == 3) {
            col = t.linear ? SampleLinear(c, U, V) : SamplePoint(c, U, V);
        } else if constexpr (TexMode == 1) {
            col = texRow ? texRow[ClampI(int(U >> 16), c.tw)] : Fetch<1>(c, U, V);
        } else {
            col = Fetch<TexMode>(c, U, V);
        }
        if constexpr (ColMode == 1) {
            // Without a texture the flat colour is the result itself, so the multiplication by
            // white is left out.
            col = TexMode == 0 ? t.flat : Modulate(col, t.flat);
        } else if constexpr (ColMode == 2) {
            col = TexMode == 0 ? PackColour(C) : Modulate(col, PackColour(C));
        }
        sink(x, idx, col);
        if constexpr (TexMode != 0) {
            U += t.dU;
            V += t.dV;
        }
        if constexpr (ColMode == 2) {
            for (int i = 0; i < 4; ++i) C[i] += t.dC[i];
        }
    }
}

// The span's colours through the context's row blend.
template <int TexMode, int ColMode>
void BlendSpan(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    // Smooth shading changes the colour at each pixel, so it cannot use the unscaled path, which
    // applies one tint to the whole row.
    if constexpr (TexMode == 1 && ColMode != 2) {
        const int64_t first = UnscaledFirst(c, t, y, xa, xb);
        if (first >= 0) {
            BlendTexelRow<ColMode>(c, t, y, xa, xb, first);
            return;
        }
    }
    const int n = xb - xa + 1;
    uint32_t* row = RowScratch(n);
    if constexpr (TexMode == 0 && ColMode == 1) std::fill(row, row + n, t.flat);
    else Walk<TexMode, ColMode>(c, t, y, xa, xb, [row, xa](int x, size_t, uint32_t col) { row[x - xa] = col; });
    c.blendRow(c, c.dst + size_t(y) * size_t(c.pitch) + size_t(xa), row, n);
}

// A row of one colour: filled, or blended as BlendNormal does (the colour's alpha decides once).
void FlatRow(const Ctx& c, uint32_t col, int y, int xa, int xb) {
    uint32_t* d = c.dst + size_t(y) * size_t(c.pitch) + size_t(xa);
    const int n = xb - xa + 1;
    const uint32_t a = col >> 24;
    if (!c.blend || a == 255) {
        std::fill(d, d + n, col);
    } else if (a != 0) {
        for (int i = 0; i < n; ++i) d[i] = BlendNormal(col, d[i]);
    }
}

// Draws one span, both ends included. The simple form writes or normally blends the colours and
// tries the block paths first; the other form uses the context's row blend if there is one, and
// otherwise hands each pixel's depth and fog distance to OutputGeneric. The row blend handles
// colour only, so blendRow must be null for a draw that needs a depth test or fog.
template <int TexMode, int ColMode, bool Simple>
void Span(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    if constexpr (Simple) {
        if constexpr (TexMode == 0 && ColMode == 1) {
            FlatRow(c, t.flat, y, xa, xb);
            return;
        }
        if constexpr (TexMode == 1 && ColMode != 2) {
            if (UnscaledRow<ColMode>(c, t, y, xa, xb)) return;
        }
        uint32_t* d = c.dst;
        if (c.blend) {
            Walk<TexMode, ColMode>(c, t, y, xa, xb, [d](int, size_t i, uint32_t col) { d[i] = BlendNormal(col, d[i]); });
        } else {
            Walk<TexMode, ColMode>(c, t, y, xa, xb, [d](int, size_t i, uint32_t col) { d[i] = col; });
        }
    } else if (c.blendRow) {
        BlendSpan<TexMode, ColMode>(c, t, y, xa, xb);
    } else {
        const double py = double(y) - t.oy;
        Walk<TexMode, ColMode>(c, t, y, xa, xb, [&](int x, size_t i, uint32_t col) {
            double dx = double(x) - t.ox;
            OutputGeneric(c, i, col, t.z0 + t.dzdx * dx + t.dzdy * py, t.f0 + t.dfdx * dx + t.dfdy * py);
        });
    }
}

// The depth test and write, then the plain or normal blend: what OutputGeneric does when no other
// stage is on, with the depth of each pixel worked out in the same operations. The usual
// less-or-equal test is compiled in; other tests go through Compare.
template <int TexMode, int ColMode, bool LessEqual>
void SpanDepthWith(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    // The row's share of the depth is worked out once, but the terms are still added in the order
    // used for OutputGeneric. Another order could round differently, and the same surface drawn
    // through both paths could then fail an equality test.
    const double zRow = t.dzdy * (double(y) - t.oy);
    const double zMin = c.minZ, zMax = c.maxZ;
    const bool write = c.zWrite, blend = c.blend;
    const uint32_t func = c.zFunc;
    float* depth = c.depth;
    uint32_t* d = c.dst;
    Walk<TexMode, ColMode>(c, t, y, xa, xb, [&](int x, size_t i, uint32_t col) {
        float zf = float(std::clamp(t.z0 + t.dzdx * (double(x) - t.ox) + zRow, zMin, zMax));
        // The test is written as a negation so that a depth that is not a number is rejected too.
        if (LessEqual ? !(zf <= depth[i]) : !Compare(func, zf, depth[i])) return;
        // Depth is stored for each pixel that passes, whatever its alpha, so a fully clear pixel
        // still hides later ones behind it.
        if (write) depth[i] = zf;
        d[i] = blend ? BlendNormal(col, d[i]) : col;
    });
}

// The test is chosen once for the span, which keeps the common comparison inline in the pixel
// loop.
template <int TexMode, int ColMode>
void SpanDepth(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    if (c.zFunc == CMP_LESSEQUAL) SpanDepthWith<TexMode, ColMode, true>(c, t, y, xa, xb);
    else SpanDepthWith<TexMode, ColMode, false>(c, t, y, xa, xb);
}

// The fixed pipeline's colours of the row pass through the colour stage, then go to the target.
template <int TexMode, int ColMode>
void SpanMapped(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    uint32_t* row = RowScratch(xb - xa + 1);
    Walk<TexMode, ColMode>(c, t, y, xa, xb, [row, xa](int x, size_t, uint32_t col) { row[x - xa] = col; });
    // The colour stage changes the row in place and must run before any blending, as it works on
    // source colours and not on the target's.
    c.colourMap(row, xb - xa + 1, c.programUser);
    if (c.blendRow) {
        c.blendRow(c, c.dst + size_t(y) * size_t(c.pitch) + size_t(xa), row, xb - xa + 1);
        return;
    }
    const double py = double(y) - t.oy;
    size_t idx = size_t(y) * size_t(c.pitch) + size_t(xa);
    for (int x = xa; x <= xb; ++x, ++idx) {
        uint32_t col = row[x - xa];
        if (c.simple) {
            c.dst[idx] = c.blend ? BlendNormal(col, c.dst[idx]) : col;
        } else {
            double dx = double(x) - t.ox;
            OutputGeneric(c, idx, col, t.z0 + t.dzdx * dx + t.dzdy * py, t.f0 + t.dfdx * dx + t.dfdy * py);
        }
    }
}

// The order of the tests matters: a colour stage comes first because SpanMapped copes with all the
// output kinds itself, and the depth form comes before the choice between simple and general.
template <int TexMode, int ColMode>
SpanFn Pick(bool simple, bool depthOnly, bool mapped) {
    if (mapped) return &SpanMapped<TexMode, ColMode>;
    if (depthOnly) return &SpanDepth<TexMode, ColMode>;
    return simple ? &Span<TexMode, ColMode, true> : &Span<TexMode, ColMode, false>;
}

// Turns the run-time colour mode into a template argument: 0 is texture only, 1 a flat colour, and
// any other value counts as smooth shading.
template <int TexMode>
SpanFn PickCol(int colMode, bool simple, bool depthOnly, bool mapped) {
    switch (colMode) {
    case 0: return Pick<TexMode, 0>(simple, depthOnly, mapped);
    case 1: return Pick<TexMode, 1>(simple, depthOnly, mapped);
    default: return Pick<TexMode, 2>(simple, depthOnly, mapped);
    }
}

} // namespace

// Texture coordinates and colours are interpolated as values already multiplied by q, then divided
// by the q of each pixel: a plane value of 4 at q = 0.5 gives texel 8. Depth and fog are read from
// their planes without that division.
void SpanPerspective(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    const double py = double(y) - t.oy;
    uint32_t* d = c.dst + size_t(y) * size_t(c.pitch) + size_t(xa);
    size_t idx = size_t(y) * size_t(c.pitch) + size_t(xa);
    for (int x = xa; x <= xb; ++x, ++d, ++idx) {
        const double px = double(x) - t.ox;
        double q = t.q0 + t.dqdx * px + t.dqdy * py;
        // A q that is zero, negative or not a number has no usable inverse, so the pixel is left
        // untouched; the loop header still moves d and idx on.
        if (!(q > 0)) continue;
        double iq = 1.0 / q;
        uint32_t col = 0xFFFFFFFFu;
        if (c.tex) {
            int64_t U = FloorToInt((t.u0 + t.dudx * px + t.dudy * py) * iq * 65536.0);
            int64_t V = FloorToInt((t.v0 + t.dvdx * px + t.dvdy * py) * iq * 65536.0);
            col = t.linear ? SampleLinear(c, U, V) : SamplePoint(c, U, V);
        }
        if (t.colMode == 1) {
            col = c.tex ? Modulate(col, t.flat) : t.flat;
        } else if (t.colMode == 2) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                double ch = std::clamp((t.c0[i] + t.dcdx[i] * px + t.dcdy[i] * py) * iq, 0.0, 255.0);
                v |= uint32_t(ch) << (24 - 8 * i);
            }
            col = c.tex ? Modulate(col, v) : v;
        }
        // The colour stage gets one pixel at a time here, because skipped pixels leave gaps in the
        // span.
        if (c.colourMap) c.colourMap(&col, 1, c.programUser);
        if (c.simple) {
            *d = c.blend ? BlendNormal(col, *d) : col;
        } else {
            OutputGeneric(c, idx, col, t.z0 + t.dzdx * px + t.dzdy * py, t.f0 + t.dfdx * px + t.dfdy * py);
        }
    }
}

// Runs the pixel program for each pixel of a span and sends the colour it returns to the output.
// The input record is reused, with row and stage table set once and the rest refilled for each
// pixel. The context's colour stage is not applied on this path.
void SpanProgram(const Ctx& c, const Tri& t, int y, int xa, int xb) {
    const double py = double(y) - t.oy;
    uint32_t* d = c.dst + size_t(y) * size_t(c.pitch) + size_t(xa);
    size_t idx = size_t(y) * size_t(c.pitch) + size_t(xa);
    PixelInput in;
    in.y = y;
    in.stages = &c.stages;
    for (int x = xa; x <= xb; ++x, ++d, ++idx) {
        const double px = double(x) - t.ox;
        double q = t.q0 + t.dqdx * px + t.dqdy * py;
        if (!(q > 0)) continue;
        double iq = 1.0 / q;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            double ch = std::clamp((t.c0[i] + t.dcdx[i] * px + t.dcdy[i] * py) * iq, 0.0, 255.0);
            v |= uint32_t(ch) << (24 - 8 * i);
        }
        in.x = x;
        in.diffuse = t.colMode == 1 ? t.flat : v;
        in.u = float((t.u0 + t.dudx * px + t.dudy * py) * iq);
        in.v = float((t.v0 + t.dvdx * px + t.dvdy * py) * iq);
        double z = t.z0 + t.dzdx * px + t.dzdy * py;
        in.z = float(z);
        uint32_t col = c.program(in, c.programUser);
        if (c.simple) *d = c.blend ? BlendNormal(col, *d) : col;
        else OutputGeneric(c, idx, col, z, t.f0 + t.dfdx * px + t.dfdy * py);
    }
}

// Finds a vector row for the context's blend state, or null when pixels must be blended one by
// one. The BOTH codes are resolved first, so that equal factors written in different ways compare
// as equal.
BlendRowFn SelectBlendRow(const Ctx& c) {
    auto resolve = [](uint32_t& sb, uint32_t& db) {
        if (sb == BLEND_BOTHSRCALPHA) { sb = BLEND_SRCALPHA; db = BLEND_INVSRCALPHA; }
        if (sb == BLEND_BOTHINVSRCALPHA) { sb = BLEND_INVSRCALPHA; db = BLEND_SRCALPHA; }
    };
    uint32_t sb = c.srcBlend, db = c.dstBlend;
    resolve(sb, db);
    if (c.srcBlendA != 0) {
        uint32_t sa = c.srcBlendA, da = c.dstBlendA;
        resolve(sa, da);
        // A row applies one factor pair to all four lanes, so separate alpha factors are
        // acceptable only when they equal the colour factors.
        if (sa != sb || da != db) return nullptr;
    }
    return RowFor(sb, db);
}

// Draws a whole upright rectangle, rows y0 to y1 inclusive, when every row is an unscaled sprite
// row. False means that nothing has been drawn and the caller has to go row by row.
bool UnscaledRect(const Ctx& c, const Tri& t, SpanFn span, int y0, int y1, int xa, int xb) {
    // The span's address tells which template instance was chosen, and with it the tint and output
    // kind. Depth, colour-stage and other texture modes match none of these and are refused.
    const bool tint = span == &Span<1, 1, true> || span == &Span<1, 1, false>;
    const bool simple = span == &Span<1, 1, true> || span == &Span<1, 0, true>;
    if (!tint && !simple && span != &Span<1, 0, false>) return false;
    if (!simple && !c.blendRow) return false;
    // The u plane does not change down the rows: every row starts at the first row's texel column.
    if (t.dudy != 0) return false;
    // Testing the first row is enough: with dudy zero and the same xa and xb, the column range is
    // the same on every row.
    const int64_t first = UnscaledFirst(c, t, y0, xa, xb);
    if (first < 0) return false;
    if (!simple) {
        for (int y = y0; y <= y1; ++y) {
            if (tint) BlendTexelRow<1>(c, t, y, xa, xb, first);
            else BlendTexelRow<0>(c, t, y, xa, xb, first);
        }
        return true;
    }
    if (tint) {
        if (c.blend) CopyRows<1, true>(c, t, y0, y1, xa, xb, first);
        else CopyRows<1, false>(c, t, y0, y1, xa, xb, first);
    } else {
        if (c.blend) CopyRows<0, true>(c, t, y0, y1, xa, xb, first);
        else CopyRows<0, false>(c, t, y0, y1, xa, xb, first);
    }
    return true;
}

// Texture mode 0 is no texture, 1 the nearest texel and 2 bilinear, the last two clamped at the
// edges; any other value uses the general samplers.
SpanFn SelectSpan(int texMode, int colMode, bool simple, bool depthOnly, bool mapped) {
    switch (texMode) {
    case 0: return PickCol<0>(colMode, simple, depthOnly, mapped);
    case 1: return PickCol<1>(colMode, simple, depthOnly, mapped);
    case 2: return PickCol<2>(colMode, simple, depthOnly, mapped);
    default: return PickCol<3>(colMode, simple, depthOnly, mapped);
    }
}

} // namespace zb::gfx::soft

namespace zb::gfx {

// An axis without texels gives index 0 and never reaches WrapCoord.
int TexelAddress(int i, int size, uint32_t addressing) { return size > 0 ? soft::WrapCoord(i, size, addressing) : 0; }

// Lets a pixel program read a bound texture, with u and v in texture units where 1.0 is the full
// width or height. A null table, a stage out of range or a stage without a texture gives opaque
// white.
uint32_t SampleStage(const PixelInput& in, int stage, float u, float v) {
    const auto* st = static_cast<const soft::StageTable*>(in.stages);
    if (!st || stage < 0 || stage >= kMaxSamplers || !st->tex[stage]) return 0xFFFFFFFFu;
    soft::TexView c;
    c.tex = st->tex[stage];
    c.tw = st->w[stage];
    c.th = st->h[stage];
    c.addrU = st->addrU[stage];
    c.addrV = st->addrV[stage];
    // Converts to 16.16 texels: u = 0.5 on a texture 64 wide is texel position 32, or 2097152.
    int64_t U = soft::FloorToInt(double(u) * c.tw * 65536.0), V = soft::FloorToInt(double(v) * c.th * 65536.0);
    return st->filter[stage] == FILTER_LINEAR ? soft::SampleLinear(c, U, V) : soft::SamplePoint(c, U, V);
}

} // namespace zb::gfx
