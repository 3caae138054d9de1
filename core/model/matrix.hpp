// Dense single-precision matrix routines for matrices of at most 10 x 10,
// stored row by row (element (i, j) of an r x c matrix at index c*i + j).
// Results go to caller arrays; a routine that fails writes no result.
#pragma once

#include <cstdint>

namespace zr70 {

constexpr int32_t kMatrixMaxDim = 10;
constexpr int32_t kMatrixOk = 0;
constexpr int32_t kMatrixError = -1;

// LU decomposition in place with scaled partial pivoting and a permutation
// vector (perm[i] is the row of A that became row i). Returns the determinant;
// 0 when a row is all zero or a pivot is exactly 0, and 0 for n outside 1..10
// (A and perm untouched).
float lu_decompose(int32_t n, float* a, int32_t* perm);

// X := A^-1. kMatrixError for n outside 1..10 or a singular (or numerically
// singular) A; X is then left as it was. X may alias A.
int32_t matrix_inverse(int32_t n, float* x, const float* a);

// C (m x n) := A (m x k) * B (k2 x n). kMatrixError when k != k2 or a dimension
// lies outside 1..10; C is then left as it was. C may alias A or B.
int32_t matrix_multiply(int32_t m, int32_t k, const float* a, int32_t k2, int32_t n, const float* b,
                        float* c);

// T (n x m) := A (m x n) transposed. kMatrixError for dimensions outside 1..10.
int32_t matrix_transpose(int32_t m, int32_t n, const float* a, float* t);

// Q (n x m) := P^T (P P^T)^-1, the right pseudo-inverse of P (m x n).
// kMatrixError when any step fails; Q is then left as it was.
int32_t right_pseudo_inverse(int32_t m, int32_t n, const float* p, float* q);

// Force-control parameter block: 159 float words.
constexpr int32_t kControlParamWords = 159;
constexpr int32_t kCalibrationWord = 12;         // 6 x 6 source, rows 6 floats apart (words 12..47)
constexpr int32_t kCalibrationInverseWord = 48;  // its inverse, 6 x 6 in rows of 6 (words 48..83)
constexpr int32_t kCalibrationDim = 6;

// Recomputes the inverse part of a control-parameter block from its
// calibration matrix (the pseudo-inverse of the square block, i.e. its
// inverse). Words 84 and on are not touched. On failure (a singular matrix,
// e.g. an all-zero block) the inverse part keeps its previous values and the
// result is kMatrixError.
int32_t control_block_inverse(float words[kControlParamWords]);

}  // namespace zr70
