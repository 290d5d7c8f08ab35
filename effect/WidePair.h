#pragma once

#include "effect/StereoPair.h"

#include <emmintrin.h>

// Both channels as two doubles, each holding exactly the value of a 32-bit float: the
// chain's arithmetic on denormal numbers without ever asking the processor for a denormal
// float operation. On many processors every float operation whose input or result is
// denormal takes a slow microcode path, some hundred times slower than the normal one. As
// doubles those same values are ordinary normal numbers, and the operations below give
// exactly the float results: the bits of the sound do not change, and the floating-point
// control state is never touched.
//
// Two kinds of arithmetic share the representation:
//  - ExactPair rounds every result as the float operation would, for any values: the
//    double operation is exact for a product of two floats and correctly rounded for a
//    sum, difference or quotient, and 53 bits are more than twice 24 plus 2, so rounding
//    that double once more to a float gives the correctly rounded float result.
//  - TinyPair is faster and holds only where every value stays at or below 2^-125 in
//    magnitude. There the floats are exactly the multiples of 2^-149, the smallest denormal
//    step: a sum or difference of two of them is exact, and a product is the exact product
//    rounded to the nearest multiple (ties to even), the sign of a zero result being that of
//    the product. The filters' decay runs on it; whoever uses it proves the bound first.
class WidePair
{
public:
    // A float's value as a double is exact; converting a pair of denormal floats takes the
    // slow path once, which is why runs of frames convert only when they start.
    static __m128d fromFloats(StereoPair value) { return _mm_cvtps_pd(value.lanes); }

    // Back to floats, never producing a denormal float in an arithmetic instruction: below
    // 2^-126 a float's bit pattern, sign aside, is the count of 2^-149 steps in it, which an
    // integer conversion gives exactly. The value must be one that a float holds exactly.
    static StereoPair toFloats(__m128d value)
    {
        const __m128d magnitude = _mm_and_pd(value, magnitudeMask());
        const __m128d isSmallWide = _mm_cmplt_pd(magnitude, _mm_set1_pd(kSmallestNormal));
        // Each conversion sees only the values it is for, so that neither meets a value out
        // of its range: no denormal float result, no integer overflow.
        const __m128i steps =
            _mm_cvttpd_epi32(_mm_mul_pd(_mm_and_pd(isSmallWide, magnitude), _mm_set1_pd(kStepsPerUnit)));
        const __m128i signs = _mm_and_si128(highWords(_mm_castpd_si128(value)), _mm_set1_epi32(kSignBit));
        const __m128i small = _mm_or_si128(_mm_shuffle_epi32(steps, _MM_SHUFFLE(1, 0, 1, 0)), signs);
        const __m128 big = _mm_cvtpd_ps(_mm_andnot_pd(isSmallWide, value));
        const __m128 isSmall = _mm_castsi128_ps(highWords(_mm_castpd_si128(isSmallWide)));
        const __m128 bigPair = _mm_movelh_ps(big, big);
        return StereoPair(
            _mm_or_ps(_mm_and_ps(isSmall, _mm_castsi128_ps(small)), _mm_andnot_ps(isSmall, bigPair)));
    }

    // The nearest multiple of 2^-149 to a value of at most 2^-98 in magnitude, ties to even,
    // with the value's sign also when that is zero. Adding 1.5 x 2^-97 moves the value where
    // the double's last bit is worth 2^-149, so the addition rounds it to that step.
    static __m128d toDenormalStep(__m128d value)
    {
        const __m128d shift = _mm_set1_pd(kStepShift);
        const __m128d rounded = _mm_sub_pd(_mm_add_pd(value, shift), shift);
        return _mm_or_pd(rounded, _mm_and_pd(value, signMask()));
    }

    static __m128d magnitudeMask() { return _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll)); }
    static __m128d signMask()
    {
        return _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(0x8000000000000000ull)));
    }

    static constexpr double kSmallestNormal = 0x1p-126;
    static constexpr double kStepsPerUnit = 0x1p149;
    static constexpr double kStepShift = 0x1.8p-97;
    static constexpr int kSignBit = static_cast<int>(0x80000000u);

private:
    // The upper 32 bits of both 64-bit lanes, as [left, right, left, right].
    static __m128i highWords(__m128i pair) { return _mm_shuffle_epi32(pair, _MM_SHUFFLE(3, 1, 3, 1)); }
};

// A condition per channel on a WidePair: all 64 bits of a lane set where it holds.
class WideMask
{
public:
    explicit WideMask(__m128d newBits)
        : bits(newBits)
    {
    }

    friend WideMask operator&(WideMask a, WideMask b) { return WideMask(_mm_and_pd(a.bits, b.bits)); }

    __m128d bits;
};

// Float arithmetic, rounded as 32-bit float operations round, for values of any size.
class ExactPair
{
public:
    using Mask = WideMask;

    ExactPair() = default;
    explicit ExactPair(__m128d newLanes)
        : lanes(newLanes)
    {
    }

    static ExactPair of(StereoPair value) { return ExactPair(WidePair::fromFloats(value)); }
    static ExactPair both(float value) { return ExactPair(_mm_set1_pd(value)); }
    static ExactPair zero() { return ExactPair(_mm_setzero_pd()); }
    StereoPair toFloats() const { return WidePair::toFloats(lanes); }

    friend ExactPair operator+(ExactPair a, ExactPair b) { return rounded(_mm_add_pd(a.lanes, b.lanes)); }
    friend ExactPair operator-(ExactPair a, ExactPair b) { return rounded(_mm_sub_pd(a.lanes, b.lanes)); }
    friend ExactPair operator*(ExactPair a, ExactPair b) { return rounded(_mm_mul_pd(a.lanes, b.lanes)); }
    friend ExactPair operator/(ExactPair a, ExactPair b) { return rounded(_mm_div_pd(a.lanes, b.lanes)); }

    friend Mask operator>(ExactPair a, ExactPair b) { return Mask(_mm_cmpgt_pd(a.lanes, b.lanes)); }
    friend Mask operator<(ExactPair a, ExactPair b) { return Mask(_mm_cmplt_pd(a.lanes, b.lanes)); }

    static ExactPair select(Mask mask, ExactPair ifSet, ExactPair ifClear)
    {
        return ExactPair(
            _mm_or_pd(_mm_and_pd(mask.bits, ifSet.lanes), _mm_andnot_pd(mask.bits, ifClear.lanes)));
    }

    // As StereoPair::truncated: toward zero into a 32-bit signed integer, saturating at its
    // ends with the sign kept, 0 for a value that is not a number; then rounded to a float.
    static ExactPair truncated(ExactPair value)
    {
        __m128i whole = _mm_cvttpd_epi32(value.lanes);
        const __m128i isPositive = narrowed(_mm_cmpgt_pd(value.lanes, _mm_setzero_pd()));
        whole = _mm_xor_si128(whole, _mm_and_si128(isPositive, _mm_srai_epi32(whole, 31)));
        whole = _mm_andnot_si128(narrowed(_mm_cmpunord_pd(value.lanes, value.lanes)), whole);
        return rounded(_mm_cvtepi32_pd(whole));
    }

    __m128d lanes;

private:
    // The float nearest to a double: below 2^-126 on the denormal steps, above it by the
    // processor's conversion, whose result is then a normal float.
    static ExactPair rounded(__m128d value)
    {
        const __m128d isSmall = _mm_cmplt_pd(_mm_and_pd(value, WidePair::magnitudeMask()),
                                             _mm_set1_pd(WidePair::kSmallestNormal));
        const __m128d small = WidePair::toDenormalStep(value);
        // Converted only where the float is normal: a denormal result would take the slow path.
        const __m128d big = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_andnot_pd(isSmall, value)));
        return ExactPair(_mm_or_pd(_mm_and_pd(isSmall, small), _mm_andnot_pd(isSmall, big)));
    }

    // A 64-bit lane mask as 32-bit lanes [left, right, ...] for the integer conversions.
    static __m128i narrowed(__m128d mask)
    {
        return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(2, 0, 2, 0));
    }
};

// Float arithmetic for values on the denormal steps, at most 2^-125 in magnitude, every
// result included (see WidePair). Outside that range its results are not those of floats.
class TinyPair
{
public:
    TinyPair() = default;
    explicit TinyPair(__m128d newLanes)
        : lanes(newLanes)
    {
    }

    static TinyPair of(StereoPair value) { return TinyPair(WidePair::fromFloats(value)); }
    static TinyPair both(float value) { return TinyPair(_mm_set1_pd(value)); }
    StereoPair toFloats() const { return WidePair::toFloats(lanes); }
    ExactPair exact() const { return ExactPair(lanes); }

    friend TinyPair operator+(TinyPair a, TinyPair b) { return TinyPair(_mm_add_pd(a.lanes, b.lanes)); }
    friend TinyPair operator-(TinyPair a, TinyPair b) { return TinyPair(_mm_sub_pd(a.lanes, b.lanes)); }
    friend TinyPair operator*(TinyPair a, TinyPair b)
    {
        return TinyPair(WidePair::toDenormalStep(_mm_mul_pd(a.lanes, b.lanes)));
    }

    // The largest magnitude of the values given, per channel. A value that is not a number
    // must come last: it then makes the answer not a number.
    template <typename... Rest>
    static __m128d largestMagnitude(TinyPair first, Rest... rest)
    {
        __m128d largest = _mm_and_pd(first.lanes, WidePair::magnitudeMask());
        ((largest = _mm_max_pd(largest, _mm_and_pd(rest.lanes, WidePair::magnitudeMask()))), ...);
        return largest;
    }

    // True when the magnitude is at most the limit in both channels (never for one that is
    // not a number).
    static bool isWithin(__m128d magnitude, __m128d limit)
    {
        return _mm_movemask_pd(_mm_cmple_pd(magnitude, limit)) == 3;
    }

    __m128d lanes;
};
