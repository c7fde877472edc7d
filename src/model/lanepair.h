#pragma once
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// Two doubles worked on side by side, each lane exactly as the scalar expression would be:
/// every operation is one IEEE operation per lane (add, subtract, multiply, divide, square
/// root, clearing the sign bit), so a formula written with pairs gives the same bits in each
/// lane as written with doubles, on any machine. With SSE2 (every x86-64) a pair is one
/// register; elsewhere it is two doubles. Nothing here fuses, reorders or approximates.
namespace melvo::lanes {

#if defined(__SSE2__)

struct Pair {
    __m128d v;
};

/// (lo, hi).
inline Pair Make(double lo, double hi) {
    return {_mm_set_pd(hi, lo)};
}
/// (a, a).
inline Pair Both(double a) {
    return {_mm_set1_pd(a)};
}
/// (p[0], p[1]).
inline Pair Load(const double* p) {
    return {_mm_loadu_pd(p)};
}
/// p[0] = lo, p[1] = hi.
inline void Store(double* p, Pair a) {
    _mm_storeu_pd(p, a.v);
}
inline double Lo(Pair a) {
    return _mm_cvtsd_f64(a.v);
}
inline double Hi(Pair a) {
    return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v));
}
inline Pair operator+(Pair a, Pair b) {
    return {_mm_add_pd(a.v, b.v)};
}
inline Pair operator-(Pair a, Pair b) {
    return {_mm_sub_pd(a.v, b.v)};
}
inline Pair operator*(Pair a, Pair b) {
    return {_mm_mul_pd(a.v, b.v)};
}
inline Pair operator/(Pair a, Pair b) {
    return {_mm_div_pd(a.v, b.v)};
}
/// The correctly rounded square root of each lane, as std::sqrt.
inline Pair Sqrt(Pair a) {
    return {_mm_sqrt_pd(a.v)};
}
/// Each lane with its sign bit cleared, as std::fabs (NaNs keep their payload).
inline Pair Abs(Pair a) {
    return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)};
}
/// Each lane of a where that lane of s is greater than 0, else +0.0 (s NaN: +0.0).
inline Pair KeepWherePositive(Pair a, Pair s) {
    return {_mm_and_pd(_mm_cmpgt_pd(s.v, _mm_setzero_pd()), a.v)};
}
/// Each lane of a where it is greater than 0, else 1.0 (a NaN lane: 1.0).
inline Pair EachPositiveOr1(Pair a) {
    const __m128d positive = _mm_cmpgt_pd(a.v, _mm_setzero_pd());
    return {_mm_or_pd(_mm_and_pd(positive, a.v), _mm_andnot_pd(positive, _mm_set1_pd(1.0)))};
}
/// std::min(a, b) of each lane: b where b < a, else a.
inline Pair Min(Pair a, Pair b) {
    return {_mm_min_pd(b.v, a.v)};
}
/// std::max(a, b) of each lane: b where a < b, else a.
inline Pair Max(Pair a, Pair b) {
    return {_mm_max_pd(b.v, a.v)};
}
/// Each lane of a where that lane of s is greater than 0, else that lane of b.
inline Pair WherePositive(Pair s, Pair a, Pair b) {
    const __m128d positive = _mm_cmpgt_pd(s.v, _mm_setzero_pd());
    return {_mm_or_pd(_mm_and_pd(positive, a.v), _mm_andnot_pd(positive, b.v))};
}

#else

struct Pair {
    double lo, hi;
};

inline Pair Make(double lo, double hi) {
    return {lo, hi};
}
inline Pair Both(double a) {
    return {a, a};
}
inline Pair Load(const double* p) {
    return {p[0], p[1]};
}
inline void Store(double* p, Pair a) {
    p[0] = a.lo;
    p[1] = a.hi;
}
inline double Lo(Pair a) {
    return a.lo;
}
inline double Hi(Pair a) {
    return a.hi;
}
inline Pair operator+(Pair a, Pair b) {
    return {a.lo + b.lo, a.hi + b.hi};
}
inline Pair operator-(Pair a, Pair b) {
    return {a.lo - b.lo, a.hi - b.hi};
}
inline Pair operator*(Pair a, Pair b) {
    return {a.lo * b.lo, a.hi * b.hi};
}
inline Pair operator/(Pair a, Pair b) {
    return {a.lo / b.lo, a.hi / b.hi};
}
inline Pair Sqrt(Pair a) {
    return {std::sqrt(a.lo), std::sqrt(a.hi)};
}
inline Pair Abs(Pair a) {
    return {std::fabs(a.lo), std::fabs(a.hi)};
}
inline Pair KeepWherePositive(Pair a, Pair s) {
    return {s.lo > 0 ? a.lo : 0.0, s.hi > 0 ? a.hi : 0.0};
}
inline Pair EachPositiveOr1(Pair a) {
    return {a.lo > 0 ? a.lo : 1.0, a.hi > 0 ? a.hi : 1.0};
}
inline Pair Min(Pair a, Pair b) {
    return {b.lo < a.lo ? b.lo : a.lo, b.hi < a.hi ? b.hi : a.hi};
}
inline Pair Max(Pair a, Pair b) {
    return {a.lo < b.lo ? b.lo : a.lo, a.hi < b.hi ? b.hi : a.hi};
}
inline Pair WherePositive(Pair s, Pair a, Pair b) {
    return {s.lo > 0 ? a.lo : b.lo, s.hi > 0 ? a.hi : b.hi};
}

#endif

/// Elements k and k + 1 of p when two is true, else (p[k], p[k]): the last element of an
/// odd-sized table fills both lanes, and only the low lane is stored back (Put).
inline Pair Get(const double* p, int k, bool two) {
    return two ? Load(p + k) : Both(p[k]);
}
/// Writes the pair back to elements k and k + 1, or the low lane alone to k.
inline void Put(double* p, int k, bool two, Pair a) {
    if (two)
        Store(p + k, a);
    else
        p[k] = Lo(a);
}

}  // namespace melvo::lanes
