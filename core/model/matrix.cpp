// Small dense float matrices: LU with scaled partial pivoting, inverse,
// product, transpose and right pseudo-inverse, all on fixed stack storage.
#include "core/model/matrix.hpp"

#include <cfloat>
#include <cmath>

namespace zr70 {

namespace {

// The routines stack up: the control-block inverse calls the right pseudo-inverse, which chains
// transpose, multiply and inverse, and the inverse solves against a pivoted LU factorisation. Rows
// are never moved during factorisation; a permutation vector records their order, so factored
// elements must be read through it. Apart from the in-place decomposition, results are built in
// local buffers and copied out last, so an output may overlap an input and keeps its old contents
// on failure.
constexpr int32_t kMaxElements = kMatrixMaxDim * kMatrixMaxDim;

inline bool dim_ok(int32_t d) {
    return d >= 1 && d <= kMatrixMaxDim;
}

// The decomposition proper. smallest_pivot receives the smallest pivot
// magnitude relative to its row's largest original entry (0 when stopped).
float lu_with_pivot_size(int32_t n, float* a, int32_t* perm, float* smallest_pivot) {
    float scale[kMatrixMaxDim];
    *smallest_pivot = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        perm[i] = i;
        float big = 0.0f;
        for (int32_t j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[n * i + j]));
        // A zero row has no scale, since 1 / big would divide by zero. Leaving here keeps the
        // matrix untouched but perm filled only up to row i.
        if (big == 0.0f) return 0.0f;
        scale[i] = 1.0f / big;
    }
    float det = 1.0f;
    float smallest = FLT_MAX;
    for (int32_t k = 0; k < n; ++k) {
        int32_t best = k;
        // Starting below zero lets a column of zeros still yield a best_size of 0.
        float best_size = -1.0f;
        for (int32_t p = k; p < n; ++p) {
            const int32_t r = perm[p];
            // Sizes are relative to each row's largest original entry. For rows (1, 1000) and (1,
            // 1) they are 0.001 and 1, so the second row becomes the pivot row and perm is {1, 0}.
            const float size = std::fabs(a[n * r + k]) * scale[r];
            if (size > best_size) {
                best_size = size;
                best = p;
            }
        }
        if (best != k) {
            const int32_t swap = perm[best];
            perm[best] = perm[k];
            perm[k] = swap;
            // Each row exchange flips the determinant's sign. In the example above the pivots are
            // 1 and 999, giving -999.
            det = -det;
        }
        const int32_t r = perm[k];
        const float pivot = a[n * r + k];
        det *= pivot;
        if (pivot == 0.0f) {
            *smallest_pivot = 0.0f;
            return det;
        }
        smallest = std::fmin(smallest, best_size);
        for (int32_t p = k + 1; p < n; ++p) {
            const int32_t s = perm[p];
            // The multiplier replaces the entry it eliminates, so the array ends up holding U and,
            // below its diagonal, L with an implied diagonal of 1.
            a[n * s + k] /= pivot;
            const float factor = a[n * s + k];
            for (int32_t j = k + 1; j < n; ++j) a[n * s + j] -= a[n * r + j] * factor;
        }
    }
    *smallest_pivot = smallest;
    return det;
}

// A pivot this small against its row is rounding noise: the matrix is singular
// to working precision and its "inverse" would be garbage.
inline float singular_pivot_limit(int32_t n) {
    // For n = 6 this is about 7.2e-7.
    return static_cast<float>(n) * FLT_EPSILON;
}

}  // namespace

float lu_decompose(int32_t n, float* a, int32_t* perm) {
    if (!dim_ok(n)) return 0.0f;
    float smallest;
    return lu_with_pivot_size(n, a, perm, &smallest);
}

int32_t matrix_inverse(int32_t n, float* x, const float* a) {
    if (!dim_ok(n)) return kMatrixError;
    float lu[kMaxElements];
    int32_t perm[kMatrixMaxDim];
    for (int32_t i = 0; i < n * n; ++i) lu[i] = a[i];
    float smallest;
    const float det = lu_with_pivot_size(n, lu, perm, &smallest);
    // The pivots decide, not the float determinant, which under- or overflows
    // for well-conditioned matrices of small or large entries.
    if (!std::isfinite(det) || !(smallest > singular_pivot_limit(n))) return kMatrixError;

    float result[kMaxElements];
    // Each column c of the inverse solves A * x = unit vector c, reusing the one factorisation.
    for (int32_t c = 0; c < n; ++c) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t s = perm[i];
            // The unit vector is permuted like the rows: with perm {1, 0} and c = 0 it reads (0,
            // 1). L's unit diagonal makes a division unnecessary here.
            float v = (s == c) ? 1.0f : 0.0f;
            for (int32_t j = 0; j < i; ++j) v -= lu[n * s + j] * result[n * j + c];
            result[n * i + c] = v;
        }
        // This must run from the last row up: entries after i are already final, while entry i
        // still holds its forward-substitution value.
        for (int32_t i = n - 1; i >= 0; --i) {
            const int32_t s = perm[i];
            float v = result[n * i + c];
            for (int32_t j = i + 1; j < n; ++j) v -= lu[n * s + j] * result[n * j + c];
            result[n * i + c] = v / lu[n * s + i];
        }
    }
    // Substitution can overflow even when the pivots pass, so the whole result is checked before x
    // is written.
    for (int32_t i = 0; i < n * n; ++i)
        if (!std::isfinite(result[i])) return kMatrixError;
    for (int32_t i = 0; i < n * n; ++i) x[i] = result[i];
    return kMatrixOk;
}

int32_t matrix_multiply(int32_t m, int32_t k, const float* a, int32_t k2, int32_t n, const float* b,
                        float* c) {
    // The limits also keep every product within the kMaxElements buffer.
    if (k != k2 || !dim_ok(m) || !dim_ok(k) || !dim_ok(n)) return kMatrixError;
    float result[kMaxElements];
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) {
            float sum = 0.0f;
            for (int32_t t = 0; t < k; ++t) sum += a[k * i + t] * b[n * t + j];
            result[n * i + j] = sum;
        }
    for (int32_t i = 0; i < m * n; ++i) c[i] = result[i];
    return kMatrixOk;
}

int32_t matrix_transpose(int32_t m, int32_t n, const float* a, float* t) {
    if (!dim_ok(m) || !dim_ok(n)) return kMatrixError;
    float result[kMaxElements];
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) result[m * j + i] = a[n * i + j];
    for (int32_t i = 0; i < m * n; ++i) t[i] = result[i];
    return kMatrixOk;
}

int32_t right_pseudo_inverse(int32_t m, int32_t n, const float* p, float* q) {
    float t[kMaxElements], pt[kMaxElements], inverse[kMaxElements], result[kMaxElements];
    // This call also checks m and n first. For a 2 x 3 P, t is 3 x 2, pt and inverse are 2 x 2,
    // and the result is 3 x 2.
    if (matrix_transpose(m, n, p, t) != kMatrixOk) return kMatrixError;
    if (matrix_multiply(m, n, p, n, m, t, pt) != kMatrixOk) return kMatrixError;
    // P P^T is invertible only when the rows of P are linearly independent, so a P with more rows
    // than columns has no right pseudo-inverse.
    if (matrix_inverse(m, inverse, pt) != kMatrixOk) return kMatrixError;
    if (matrix_multiply(n, m, t, m, m, inverse, result) != kMatrixOk) return kMatrixError;
    for (int32_t i = 0; i < n * m; ++i) q[i] = result[i];
    return kMatrixOk;
}

int32_t control_block_inverse(float words[kControlParamWords]) {
    constexpr int32_t kElements = kCalibrationDim * kCalibrationDim;
    float inverse[kElements];
    if (right_pseudo_inverse(kCalibrationDim, kCalibrationDim, words + kCalibrationWord, inverse) !=
        kMatrixOk)
        return kMatrixError;
    for (int32_t i = 0; i < kElements; ++i) words[kCalibrationInverseWord + i] = inverse[i];
    return kMatrixOk;
}

}  // namespace zr70
