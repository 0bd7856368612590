// Numerics: integer powers, n-th roots by bisection and the scan that solves Eddington's quartic.
// Their coarse stopping rules are deliberate: every printed result depends on the exact values
// they produce, so they are kept as they are rather than replaced by library-quality functions.
#pragma once

#include <cmath>
#include <limits>

namespace quelmar {

// x raised to the integer power n by repeated multiplication (n < 0: 1 over the product).
double nthpower(double x, int n);

// The nn-th root (nn >= 1) of |xx| with the sign of xx: bisection until the power is within an
// absolute 1e-8 of |xx|, at most 200 halvings; the last midpoint tested.
double nthroot(double xx, int nn);

// The signed cube root of v, by nthroot.
double cuberoot(double v);

// Batches for the fusion integration, which needs the same roots and powers at every point of
// a model: element i of the result equals nthpower(x[i], n), nthroot(xx[i], nn) or
// cuberoot(v[i]) bit for bit. The result may be the
// argument array itself.
void nthpowers(const double* x, int n, double* powers, int count);
void nthroots(const double* xx, int nn, double* roots, int count);
void cuberoots(const double* v, double* roots, int count);

// The lanes that one instruction of the batches' halvings works on: 4 on a processor with AVX2,
// else 2. Every width gives the same bits; nthrootsatwidth runs nthroots at a given width (2, or
// 4 where the processor has it; 0 the widest) so that tests can hold each to that.
int halvingwidth();
void nthrootsatwidth(const double* xx, int nn, double* roots, int count, int width);

// Bounds below <= (r * r) * r <= above on the cube of r = cuberoot(v), formed without the root,
// for 1e-6 <= v <= 1e100: the bisection stops where that cube lies within its tolerance of v,
// or, where no double's cube does, beside the crossing, a few roundings of v away. False, with
// the bounds untouched, for any other v (one that is not a number included).
bool cuberootcubebounds(double v, double& below, double& above);

// Eddington's beta (gas / total pressure) for fbetanumber = (1 - beta)/beta**4: the best of
// 30,000 candidates spaced 1/30,000 apart; the first of equally good ones, the last for NaN.
double findbeta(double fbetanumber);

// Candidate n (0 .. 29,999) of the beta scan: the step 3.3333333333333335e-05 added n + 1 times.
double betacandidate(int n);

// Arithmetic whose NaN results are fixed by the operation as written, whatever order the
// compiler gives its operands and whatever the machine: the result of the operation on x86-64,
// where a NaN operand passes through with its sign (the first operand's when both are NaN) and
// a NaN formed from numbers (inf - inf, 0 * inf, 0 / 0, inf / inf, the root of a negative
// number) is the processor's default NaN, whose sign bit is set. The report prints that sign
// ("-nan" or "nan"). Every result that is a number is the plain operation's, bit for bit. Used
// where a printed value can meet two NaNs or form one; a NaN that only passes through one
// operation keeps its sign on every machine without them.
namespace nanrule {

// The NaN that an operation forms from numbers: sign bit set.
inline double formed() {
  return -std::numeric_limits<double>::quiet_NaN();
}

// The result of a OP b given its plain value r: r itself unless it is a NaN.
inline double binary(double r, double a, double b) {
  if (r == r) return r;
  if (a != a) return a;
  if (b != b) return b;
  return formed();
}

}  // namespace nanrule

// a + b, a - b, a * b and a / b with the NaN of the written operation on x86-64 (see above).
inline double nanadd(double a, double b) {
  return nanrule::binary(a + b, a, b);
}
inline double nansub(double a, double b) {
  return nanrule::binary(a - b, a, b);
}
inline double nanmul(double a, double b) {
  return nanrule::binary(a * b, a, b);
}
inline double nandiv(double a, double b) {
  return nanrule::binary(a / b, a, b);
}

// The square root of x: a NaN for a negative x formed as above.
inline double nansqrt(double x) {
  return x < 0 ? nanrule::formed() : std::sqrt(x);
}

// -x: a NaN comes out with its sign flipped, as the written negation flips it, even where the
// compiler would move the negation into the operation that formed x.
inline double nanneg(double x) {
  if (x != x) return std::signbit(x) ? -nanrule::formed() : nanrule::formed();
  return -x;
}

// A double whose every operation follows the rule above, for a formula written once as a
// template over its number type: evaluated with double on the fast path, and with this type
// again only when a result is a NaN (a result that is a number is the same either way, since a
// NaN anywhere in a formula reaches its result).
namespace nanrule {

struct real {
  double v;
};
inline real operator+(real a, real b) {
  return {nanadd(a.v, b.v)};
}
inline real operator-(real a, real b) {
  return {nansub(a.v, b.v)};
}
inline real operator*(real a, real b) {
  return {nanmul(a.v, b.v)};
}
inline real operator/(real a, real b) {
  return {nandiv(a.v, b.v)};
}
inline real operator+(real a, double b) {
  return a + real{b};
}
inline real operator-(real a, double b) {
  return a - real{b};
}
inline real operator*(real a, double b) {
  return a * real{b};
}
inline real operator/(real a, double b) {
  return a / real{b};
}
inline real operator+(double a, real b) {
  return real{a} + b;
}
inline real operator-(double a, real b) {
  return real{a} - b;
}
inline real operator*(double a, real b) {
  return real{a} * b;
}
inline real operator/(double a, real b) {
  return real{a} / b;
}
inline real operator-(real a) {
  return {nanneg(a.v)};
}
inline real sqrt(real a) {
  return {nansqrt(a.v)};
}

}  // namespace nanrule

// formula(args...) with double, and when that is a NaN, formula(real{args}...) for the NaN of
// the written order: one formula, written once as a generic lambda, at the cost of one
// comparison on the fast path.
template <class Formula, class... Doubles>
double withnanrule(Formula formula, Doubles... args) {
  const double r = formula(args...);
  if (r == r) return r;
  return formula(nanrule::real{args}...).v;
}

}  // namespace quelmar
