// Small float matrix routines checked against identities: A A^-1 = I,
// P P+ = I, P A = L U, and singular or mis-sized inputs refused untouched.
#include "core/model/matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace zr70 {
namespace {

// Rows lie one after another, so entry (i, j) is m[cols * i + j]. With diagonal_boost equal to n,
// a diagonal entry is at least n - 1, and the n - 1 others in its row add up to at most n - 1 in
// magnitude.
std::vector<float> random_matrix(std::mt19937& rng, int rows, int cols, float diagonal_boost = 0) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> m(rows * cols);
    for (float& v : m) v = u(rng);
    // Stopping at the shorter side keeps the index inside a matrix that is not square: 3 x 5
    // boosts entries 0, 6 and 12.
    for (int i = 0; i < std::min(rows, cols); ++i) m[cols * i + i] += diagonal_boost;
    return m;
}

// Reference product, m x k times k x n, kept apart from matrix_multiply so that the checks do not
// lean on the library they test.
std::vector<float> product(const std::vector<float>& a, int m, int k, const std::vector<float>& b, int n) {
    std::vector<float> c(m * n, 0.0f);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            // Summing in double keeps the rounding of this check well below the float error of the
            // routine under test.
            double sum = 0;
            for (int t = 0; t < k; ++t) sum += static_cast<double>(a[k * i + t]) * b[n * t + j];
            c[n * i + j] = static_cast<float>(sum);
        }
    return c;
}

void expect_identity(const std::vector<float>& m, int n, float tolerance) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(m[n * i + j], i == j ? 1.0f : 0.0f, tolerance) << i << "," << j;
}

TEST(MatrixInverse, TimesItsMatrixIsIdentityForEverySize) {
    std::mt19937 rng(3);
    // The generator is seeded once, so each size and trial gets fresh matrices while a rerun
    // repeats the same ones.
    for (int n = 1; n <= kMatrixMaxDim; ++n) {
        SCOPED_TRACE(n);
        for (int trial = 0; trial < 20; ++trial) {
            const auto a = random_matrix(rng, n, n, static_cast<float>(n));  // diagonally dominant
            std::vector<float> x(n * n, 0.0f);
            ASSERT_EQ(matrix_inverse(n, x.data(), a.data()), kMatrixOk);
            // Both orders are tried, so X has to hold as a right and as a left inverse within the
            // tolerance.
            expect_identity(product(a, n, n, x, n), n, 1e-5f);
            expect_identity(product(x, n, n, a, n), n, 1e-5f);
        }
    }
    // In place, and for entries whose float determinant underflows to 0.
    auto a = random_matrix(rng, 10, 10, 3.0f);
    // Diagonal entries become about 3e-5, and the tenth power of that is near 6e-46, below the
    // smallest positive float. The inverse still exists, so a refusal decided by a zero
    // determinant would fail here.
    for (float& v : a) v *= 1e-5f;
    // The call below overwrites its input, so a keeps the original for the product.
    std::vector<float> x = a;
    ASSERT_EQ(matrix_inverse(10, x.data(), x.data()), kMatrixOk);
    expect_identity(product(a, 10, 10, x, 10), 10, 1e-4f);
}

TEST(MatrixInverse, SingularOrMisSizedIsRefusedAndLeavesXAlone) {
    // In the last case 3 + 1e-7f is stored as 3, because floats near 3 are about 2.4e-7 apart. Its
    // second and third columns are therefore equal.
    const std::vector<float> cases[] = {
        {0, 0, 0, 0},                                     // zero
        {1, 2, 2, 4},                                     // rank 1
        {1, 2, 3, 4, 5, 6, 7, 8, 9},                      // rank 2: rounding leaves a tiny pivot
        {2, 0, 0, 0, 3, 0, 5, 7, 0},                      // zero column
        {1, 1, 1, 1, 1, 1, 1, 1, 1},                      // all equal
        {1e-3f, 1, 1, 1e-3f, 2, 2, 1e-3f, 3, 3 + 1e-7f},  // numerically singular
    };
    for (const auto& a : cases) {
        const int n = a.size() == 4 ? 2 : 3;
        // The value 42 marks X: a refusal must come before the first write to the result, not
        // halfway through it.
        std::vector<float> x(n * n, 42.0f);
        EXPECT_EQ(matrix_inverse(n, x.data(), a.data()), kMatrixError) << a[0] << " " << a[1];
        for (float v : x) EXPECT_EQ(v, 42.0f);
    }
    float big[121] = {}, x[121];
    // Index 12 * i is the diagonal of an 11 x 11 matrix. The identity is perfectly invertible, so
    // its size is the sole reason for the refusal.
    for (int i = 0; i < 11; ++i) big[12 * i] = 1;
    EXPECT_EQ(matrix_inverse(11, x, big), kMatrixError);
    EXPECT_EQ(matrix_inverse(0, x, big), kMatrixError);
}

// The factors share the storage of A and the rows stay where they were: perm[i] names the stored
// row that served as pivot row i. Left of column i that row holds L, from column i on it holds U.
TEST(LuDecompose, PermutedRowsOfAEqualLTimesU) {
    std::mt19937 rng(11);
    for (int n = 1; n <= kMatrixMaxDim; ++n) {
        // Without a boost the largest candidate is often off the diagonal, so row exchanges really
        // take place.
        const auto a = random_matrix(rng, n, n);
        auto lu = a;
        int32_t perm[kMatrixMaxDim];
        const float det = lu_decompose(n, lu.data(), perm);
        double u_product = 1;
        for (int i = 0; i < n; ++i) {
            const int s = perm[i];
            u_product *= lu[n * s + i];
            for (int j = 0; j < n; ++j) {
                double v = 0;  // (L U)[i][j] with L unit lower, both in rows perm[]
                // L ends at column i and U starts at row t, so terms beyond min(i, j) are zero. At
                // t == i the unit diagonal of L is used, since that place in storage holds U.
                for (int t = 0; t <= std::min(i, j); ++t)
                    v += (t == i ? 1.0 : lu[n * s + t]) * lu[n * perm[t] + j];
                EXPECT_NEAR(v, a[n * s + j], 1e-4) << n << ": " << i << "," << j;
            }
        }
        // Exchanges may flip the sign of the determinant, so magnitudes are compared. The small
        // absolute term keeps the tolerance above zero for tiny products.
        EXPECT_NEAR(std::fabs(det), std::fabs(u_product), 1e-4 * std::fabs(u_product) + 1e-12);
    }
}

TEST(LuDecompose, PivotsAndStops) {
    {  // swap taken: the determinant changes sign with it
        // Column 0 offers 1 and 3, or 0.5 and 0.75 when divided by the largest entry of each row,
        // so the second row wins either way. The determinant is 1 * 4 - 2 * 3 = -2.
        float a[4] = {1, 2, 3, 4};
        int32_t perm[2];
        EXPECT_FLOAT_EQ(lu_decompose(2, a, perm), -2.0f);
        EXPECT_EQ(perm[0], 1);
        EXPECT_EQ(perm[1], 0);
    }
    {  // equal scaled candidates: the earlier row stays
        // Both rows have 2 in column 0 and 2 as their largest entry, which makes an exact tie. The
        // determinant is 2 * -1 - 1 * 2 = -4.
        float a[4] = {2, 1, 2, -1};
        int32_t perm[2];
        EXPECT_FLOAT_EQ(lu_decompose(2, a, perm), -4.0f);
        EXPECT_EQ(perm[0], 0);
        EXPECT_EQ(perm[1], 1);
    }
    {  // a zero row: 0 at once, the permutation untouched beyond that row
        float a[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
        const float before[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
        // The marker -7 shows how far the call came: rows 0 and 1 are entered, row 2 is never
        // reached, and no elimination has changed a.
        int32_t perm[3] = {-7, -7, -7};
        EXPECT_EQ(lu_decompose(3, a, perm), 0.0f);
        EXPECT_EQ(perm[0], 0);
        EXPECT_EQ(perm[1], 1);
        EXPECT_EQ(perm[2], -7);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], before[i]);
    }
    {  // an exactly zero pivot ends with determinant 0
        // The second row is twice the first, and these small numbers eliminate without rounding,
        // so the pivot is exactly 0 and not a tiny remainder.
        float a[9] = {1, 2, 3, 2, 4, 6, 1, 1, 1};
        int32_t perm[3];
        EXPECT_EQ(lu_decompose(3, a, perm), 0.0f);
    }
    {  // out of range: nothing touched
        float a[1] = {5};
        int32_t perm[1] = {-3};
        EXPECT_EQ(lu_decompose(11, a, perm), 0.0f);
        EXPECT_EQ(lu_decompose(0, a, perm), 0.0f);
        EXPECT_EQ(a[0], 5.0f);
        EXPECT_EQ(perm[0], -3);
    }
}

TEST(MatrixMultiplyTranspose, ResultsAndRefusals) {
    const float a[6] = {1, 2, 3, 4, 5, 6};     // 2 x 3
    const float b[6] = {7, 8, 9, 10, 11, 12};  // 3 x 2
    float c[4] = {};
    ASSERT_EQ(matrix_multiply(2, 3, a, 3, 2, b, c), kMatrixOk);
    // The first entry is 1 * 7 + 2 * 9 + 3 * 11 = 58. Whole numbers this small are exact in float,
    // so equality is fair.
    const float expected[4] = {58, 64, 139, 154};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], expected[i]);

    float untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(matrix_multiply(2, 3, a, 2, 2, b, untouched), kMatrixError);  // inner dimensions differ
    // Here the inner dimensions agree and only the 11 rows are too many. The call has to refuse
    // before it reads b or writes the result, as both are shorter than these sizes need.
    float big_a[110] = {}, big_c[121];
    EXPECT_EQ(matrix_multiply(11, 10, big_a, 10, 1, b, untouched), kMatrixError);
    EXPECT_EQ(matrix_multiply(2, 0, a, 0, 2, b, untouched), kMatrixError);
    for (float v : untouched) EXPECT_EQ(v, 9.0f);
    (void)big_c;

    float t[6];
    ASSERT_EQ(matrix_transpose(2, 3, a, t), kMatrixOk);
    const float at[6] = {1, 4, 2, 5, 3, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i], at[i]);
    // 110 floats hold 11 x 10 as well as 10 x 11, so each side is tested against the limit by
    // itself. 10 x 10 is still accepted.
    float tall[110] = {}, tall_t[110];
    EXPECT_EQ(matrix_transpose(11, 10, tall, tall_t), kMatrixError);
    EXPECT_EQ(matrix_transpose(10, 11, tall, tall_t), kMatrixError);
    EXPECT_EQ(matrix_transpose(10, 10, tall, tall_t), kMatrixOk);

    // In place: C may be A.
    float sq[4] = {1, 2, 3, 4};
    // Writing straight into C would spoil this: once entry 0 became 7, the next would be 7 * 2 + 2
    // * 4 = 22 in place of 10.
    ASSERT_EQ(matrix_multiply(2, 2, sq, 2, 2, sq, sq), kMatrixOk);
    const float squared[4] = {7, 10, 15, 22};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sq[i], squared[i]);
}

TEST(RightPseudoInverse, Identities) {
    {  // [I6 0] gives its transpose
        float p[48] = {}, q[48];
        for (int i = 0; i < 6; ++i) p[8 * i + i] = 1;
        ASSERT_EQ(right_pseudo_inverse(6, 8, p, q), kMatrixOk);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(q[6 * i + j], i == j ? 1.0f : 0.0f);
    }
    std::mt19937 rng(5);
    for (int trial = 0; trial < 20; ++trial) {  // P Q = I and Q P symmetric (a projection)
        // The shapes run from 1 x 1 up to 6 x 9, including square ones, where the result is the
        // ordinary inverse.
        const int m = 1 + trial % 6, n = m + trial % 4;
        const auto p = random_matrix(rng, m, n, 2.0f);
        std::vector<float> q(n * m);
        ASSERT_EQ(right_pseudo_inverse(m, n, p.data(), q.data()), kMatrixOk);
        expect_identity(product(p, m, n, q, m), m, 1e-4f);
        const auto qp = product(q, n, m, p, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_NEAR(qp[n * i + j], qp[n * j + i], 1e-4f);
    }
    {  // dependent rows: refused, Q untouched
        // The second row is twice the first, so P times its transpose is singular and no right
        // inverse exists.
        float p[12] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1}, q[12];
        for (float& v : q) v = 3;
        EXPECT_EQ(right_pseudo_inverse(3, 4, p, q), kMatrixError);
        for (float v : q) EXPECT_EQ(v, 3.0f);
        float wide[66] = {};
        EXPECT_EQ(right_pseudo_inverse(6, 11, wide, q), kMatrixError);
    }
}

// The calibration block of the default force-control parameters.
constexpr float kDefaultCalibration[36] = {
    0.11965f,  0.130275f, 0.348125f, -13.7408f, 14.2458f,  -0.64413f, 0.644025f, -14.1995f, -0.03068f,
    -0.25655f, -0.05475f, -0.28133f, 19.1732f,  0.3426f,   20.3218f,  -0.6232f,  0.37955f,  20.3542f,
    1.23925f,  -1.1838f,  78.1289f,  -0.9045f,  -3.39605f, -78.0874f, 77.2612f,  0.536f,    0.0607f,
    0.67585f,  3.55035f,  0.6057f,   -2.2282f,  38.1146f,  -2.04445f, 35.9468f,  37.8792f,  -1.33555f};

TEST(ControlBlockInverse, InvertsTheCalibrationBlockInPlace) {
    float words[kControlParamWords];
    // Each word gets its own value, so a stray write or a shifted copy shows up in the checks
    // below.
    for (int i = 0; i < kControlParamWords; ++i) words[i] = 1000.0f + i;
    for (int i = 0; i < 36; ++i) words[kCalibrationWord + i] = kDefaultCalibration[i];
    ASSERT_EQ(control_block_inverse(words), kMatrixOk);
    const std::vector<float> p(kDefaultCalibration, kDefaultCalibration + 36);
    const std::vector<float> q(words + kCalibrationInverseWord, words + kCalibrationInverseWord + 36);
    // The tolerance is wider than for the random matrices because the entries of this block range
    // from about 0.03 to 78.
    expect_identity(product(p, 6, 6, q, 6), 6, 2e-3f);
    for (int i = 0; i < kControlParamWords; ++i) {
        // The range from the calibration to the end of its inverse is left out here; the
        // calibration words themselves are compared afterwards.
        if (i >= kCalibrationWord && i < kCalibrationInverseWord + 36) continue;
        EXPECT_EQ(words[i], 1000.0f + i) << i;
    }
    for (int i = 0; i < 36; ++i) EXPECT_EQ(words[kCalibrationWord + i], kDefaultCalibration[i]);
}

TEST(ControlBlockInverse, ZeroBlockIsRefusedAndKeepsTheOldInverse) {
    float words[kControlParamWords] = {};
    // Every seventh word of a 6 x 6 block is its diagonal, so the old inverse is the identity.
    for (int i = 0; i < 36; ++i) words[kCalibrationInverseWord + i] = (i % 7 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(control_block_inverse(words), kMatrixError);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(words[kCalibrationInverseWord + i], (i % 7 == 0) ? 1.0f : 0.0f);
}

}  // namespace
}  // namespace zr70
