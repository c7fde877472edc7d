#pragma once
// Four doubles side by side in one AVX register, for the kernels that pick AVX at run time:
// each lane one IEEE operation, exactly as the scalar expression (no fused multiply-add: only
// AVX is asked of the processor, and the build contracts nothing). Only for x86-64 with GCC or
// clang; the callers test MELVO_HAS_AVX_QUAD.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define MELVO_HAS_AVX_QUAD 1
#define MELVO_AVX __attribute__((target("avx")))

namespace melvo::avx {

struct Quad {
    __m256d v;
};

MELVO_AVX inline Quad All(double a) {
    return {_mm256_set1_pd(a)};
}
MELVO_AVX inline Quad LoadQ(const double* p) {
    return {_mm256_loadu_pd(p)};
}
MELVO_AVX inline void StoreQ(double* p, Quad a) {
    _mm256_storeu_pd(p, a.v);
}
MELVO_AVX inline Quad operator+(Quad a, Quad b) {
    return {_mm256_add_pd(a.v, b.v)};
}
MELVO_AVX inline Quad operator-(Quad a, Quad b) {
    return {_mm256_sub_pd(a.v, b.v)};
}
MELVO_AVX inline Quad operator*(Quad a, Quad b) {
    return {_mm256_mul_pd(a.v, b.v)};
}
MELVO_AVX inline Quad operator/(Quad a, Quad b) {
    return {_mm256_div_pd(a.v, b.v)};
}
MELVO_AVX inline Quad SqrtQ(Quad a) {
    return {_mm256_sqrt_pd(a.v)};
}

}  // namespace melvo::avx
#endif
