// The arithmetic that carries the chain's denormal numbers: each operation against the same
// operation on floats, bit for bit, over values around the denormal range and beyond it.
#include "effect/WidePair.h"

#include "tests/effect/FloatBits.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Values of every kind the chain meets: zeros of both signs, the smallest and largest
// denormals, both sides of 2^-126 and 2^-125, ordinary samples and coefficients, huge and
// non-finite values; then random bit patterns weighted toward the denormal range.
std::vector<float> sampleValues()
{
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 fromBits(1),
                                 fromBits(2),
                                 fromBits(3),
                                 fromBits(0x007FFFFF),
                                 fromBits(0x00800000),
                                 fromBits(0x00FFFFFF),
                                 fromBits(0x01000000),
                                 fromBits(0x01000001),
                                 0.3f,
                                 0.5f,
                                 1.0f,
                                 1.5f,
                                 3.0f,
                                 0.166667f,
                                 1.0e-30f,
                                 3.0e30f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::infinity()};
    // The fixed seed 3 gives the same random values on every run and target, so any failure
    // replays exactly.
    std::mt19937 random(3);
    for (int i = 0; i < 400; ++i)
    {
        // Each draw from mt19937 is a full 32-bit number, so one draw supplies a whole float bit
        // pattern, sign and exponent included.
        const std::uint32_t bits = random();
        // Magnitudes up to 2^-124, then anywhere.
        values.push_back(fromBits(i % 2 == 0 ? bits & 0x81FFFFFFu : bits & 0xBFFFFFFFu));
    }
    // The count is read before the loop, so only the original values are negated and the negations
    // are not negated again. The 20 fixed and 400 random values become 840 in all.
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i)
    {
        values.push_back(-values[i]);
    }
    return values;
}

StereoPair pairOf(float left, float right)
{
    return StereoPair::of(left, right);
}

// Each value travels to WidePair's form and back. The right lane holds its negation, so both lanes
// and both signs are checked, including both zeros.
TEST(WidePair, ConvertsEveryValueBackExactly)
{
    for (const float value : sampleValues())
    {
        const StereoPair back = WidePair::toFloats(WidePair::fromFloats(pairOf(value, -value)));
        ASSERT_EQ(bitsOf(back.left()), bitsOf(value)) << value;
        ASSERT_EQ(bitsOf(back.right()), bitsOf(-value)) << value;
    }
}

// ExactPair rounds every result as the float operation does, for values of any size.
TEST(WidePair, ExactPairGivesTheFloatOperationsBits)
{
    const std::vector<float> values = sampleValues();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float a = values[i];
        // The index formulas spread each value's partners through the list without trying every
        // pair. For example, i = 0 takes c from index 3 and b from index 5.
        const float c = values[(i * 7 + 3) % values.size()];
        // Besides the two partners, b also takes an ordinary coefficient, a tiny value, a huge
        // value and zero. With zero, division also covers the infinities and NaN results of float
        // division.
        for (const float b : {values[(i * 13 + 5) % values.size()], c, 0.3f, 1.0e-30f, 3.0e30f, 0.0f})
        {
            const ExactPair x = ExactPair::of(pairOf(a, b));
            // Swapping the lanes in y makes one operation compute a op b on the left and b op a on
            // the right.
            const ExactPair y = ExactPair::of(pairOf(b, a));
            struct Operation
            {
                const char* name;
                ExactPair result;
                float left;
                float right;
            };
            const Operation operations[] = {
                {"+", x + y, a + b, b + a},
                {"-", x - y, a - b, b - a},
                {"*", x * y, a * b, b * a},
                {"/", x / y, a / b, b / a},
            };
            for (const Operation& o : operations)
            {
                const StereoPair result = o.result.toFloats();
                // Comparing bits rather than values with == means the signs of zero and the bits
                // of NaN results must match as well.
                ASSERT_EQ(bitsOf(result.left()), bitsOf(o.left)) << a << ' ' << o.name << ' ' << b;
                ASSERT_EQ(bitsOf(result.right()), bitsOf(o.right)) << b << ' ' << o.name << ' ' << a;
            }
            // Truncation is checked only in the left lane, against StereoPair's truncation of the
            // float product.
            const StereoPair truncated = ExactPair::truncated(x * y).toFloats();
            ASSERT_EQ(bitsOf(truncated.left()), bitsOf(StereoPair::truncated(pairOf(a * b, b * a)).left()))
                << a * b;
        }
    }
}

// Within 2^-125 TinyPair's exact sums and step-rounded products are the float results.
TEST(WidePair, TinyPairGivesTheFloatOperationsBitsWithinItsRange)
{
    std::vector<float> tiny;
    for (const float value : sampleValues())
    {
        // NaN fails both comparisons, so it never enters the tiny set. Plus and minus 2^-125
        // themselves are kept.
        if (value <= 0x1p-125f && value >= -0x1p-125f)
        {
            tiny.push_back(value);
        }
    }
    // This keeps the test from passing on a nearly empty set. Half of the 400 random patterns are
    // masked below 2^-124, and their negations double the count.
    ASSERT_GT(tiny.size(), 200u);
    const float coefficients[] = {0.3f, -0.3f, 0.7f,      1.0f, 1.16f, 0.0001f,
                                  3.0f, -0.5f, 0.166667f, 0.0f, 2.5f};
    for (size_t i = 0; i < tiny.size(); ++i)
    {
        const float a = tiny[i];
        const float b = tiny[(i * 11 + 1) % tiny.size()];
        const float sum = a + b;
        const float difference = a - b;
        // Sums and differences are compared only when all of them stay within 2^-125, where
        // TinyPair's results are meant to equal the float results.
        if (sum <= 0x1p-125f && sum >= -0x1p-125f && difference <= 0x1p-125f && difference >= -0x1p-125f)
        {
            const TinyPair x = TinyPair::of(pairOf(a, b));
            const TinyPair y = TinyPair::of(pairOf(b, a));
            ASSERT_EQ(bitsOf((x + y).toFloats().left()), bitsOf(sum)) << a << " + " << b;
            ASSERT_EQ(bitsOf((x - y).toFloats().left()), bitsOf(difference)) << a << " - " << b;
            ASSERT_EQ(bitsOf((x - y).toFloats().right()), bitsOf(b - a)) << b << " - " << a;
        }
        for (const float c : coefficients)
        {
            const float product = a * c;
            if (product <= 0x1p-125f && product >= -0x1p-125f)
            {
                // both(c) puts the same coefficient in both lanes, so a * c and -a * c check that
                // rounding treats both signs alike.
                const StereoPair result = (TinyPair::of(pairOf(a, -a)) * TinyPair::both(c)).toFloats();
                ASSERT_EQ(bitsOf(result.left()), bitsOf(product)) << a << " * " << c;
                ASSERT_EQ(bitsOf(result.right()), bitsOf(-a * c)) << -a << " * " << c;
            }
        }
    }
}

TEST(WidePair, TinyPairAdmitsOnlyMagnitudesWithinTheLimit)
{
    // The limit is a double equal to 2^-130 in both lanes, tested against the larger magnitude of
    // two pairs.
    const __m128d limit = _mm_set1_pd(0x1p-130);
    // small's largest magnitude is exactly 2^-130 and still passes, so the limit is inclusive. The
    // value 5 * 2^-149 lies far below it, while 2^-129 in large lies above it.
    const TinyPair small = TinyPair::of(pairOf(fromBits(5), -0x1p-130f));
    const TinyPair large = TinyPair::of(pairOf(0.0f, -0x1p-129f));
    const TinyPair notANumber = TinyPair::of(pairOf(std::numeric_limits<float>::quiet_NaN(), 0.0f));
    EXPECT_TRUE(TinyPair::isWithin(TinyPair::largestMagnitude(small, small), limit));
    EXPECT_FALSE(TinyPair::isWithin(TinyPair::largestMagnitude(small, large), limit));
    // Both argument orders are checked, so the answer cannot depend on which pair comes first.
    EXPECT_FALSE(TinyPair::isWithin(TinyPair::largestMagnitude(large, small), limit));
    // A NaN anywhere must make the check fail, so an unordered comparison never counts as within
    // the limit.
    EXPECT_FALSE(TinyPair::isWithin(TinyPair::largestMagnitude(small, notANumber), limit));
}
} // namespace
