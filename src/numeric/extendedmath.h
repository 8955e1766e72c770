// extendedmath: e^x and ln(1 + x) in extended precision (the x87's 64-bit significand) for the precise
// engine's refinement, which forms its residuals from such values. A unit or two in the last place is
// enough there, so both work from tables and short polynomials, inline, instead of the library's exact
// but several times slower x87 routines: the refinement calls them for every standard.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "numeric/fmath.h"

namespace quorvel {

namespace extended_detail {

static_assert(std::numeric_limits<long double>::digits == 64, "extended precision is the x87 format");

// The tables and constants, rounded to 64 bits from 300-bit values (mpmath).
// 2^(j/64), j = 0..63.
inline constexpr long double Exp2Table[64] = {
    0x8000000000000000p-63L, 0x8164d1f3bc030773p-63L, 0x82cd8698ac2ba1d7p-63L,
    0x843a28c3acde4046p-63L, 0x85aac367cc487b15p-63L, 0x871f61969e8d1010p-63L,
    0x88980e8092da8527p-63L, 0x8a14d575496efd9ap-63L, 0x8b95c1e3ea8bd6e7p-63L,
    0x8d1adf5b7e5ba9e6p-63L, 0x8ea4398b45cd53c0p-63L, 0x9031dc431466b1dcp-63L,
    0x91c3d373ab11c336p-63L, 0x935a2b2f13e6e92cp-63L, 0x94f4efa8fef70961p-63L,
    0x96942d3720185a00p-63L, 0x9837f0518db8a96fp-63L, 0x99e0459320b7fa65p-63L,
    0x9b8d39b9d54e5539p-63L, 0x9d3ed9a72cffb751p-63L, 0x9ef5326091a111aep-63L,
    0xa0b0510fb9714fc2p-63L, 0xa27043030c496819p-63L, 0xa43515ae09e6809ep-63L,
    0xa5fed6a9b15138eap-63L, 0xa7cd93b4e965356ap-63L, 0xa9a15ab4ea7c0ef8p-63L,
    0xab7a39b5a93ed337p-63L, 0xad583eea42a14ac6p-63L, 0xaf3b78ad690a4375p-63L,
    0xb123f581d2ac2590p-63L, 0xb311c412a9112489p-63L, 0xb504f333f9de6484p-63L,
    0xb6fd91e328d17791p-63L, 0xb8fbaf4762fb9ee9p-63L, 0xbaff5ab2133e45fbp-63L,
    0xbd08a39f580c36bfp-63L, 0xbf1799b67a731083p-63L, 0xc12c4cca66709456p-63L,
    0xc346ccda24976407p-63L, 0xc5672a115506daddp-63L, 0xc78d74c8abb9b15dp-63L,
    0xc9b9bd866e2f27a3p-63L, 0xcbec14fef2727c5dp-63L, 0xce248c151f8480e4p-63L,
    0xd06333daef2b2595p-63L, 0xd2a81d91f12ae45ap-63L, 0xd4f35aabcfedfa1fp-63L,
    0xd744fccad69d6af4p-63L, 0xd99d15c278afd7b6p-63L, 0xdbfbb797daf23755p-63L,
    0xde60f4825e0e9124p-63L, 0xe0ccdeec2a94e111p-63L, 0xe33f8972be8a5a51p-63L,
    0xe5b906e77c8348a8p-63L, 0xe8396a503c4bdc68p-63L, 0xeac0c6e7dd24392fp-63L,
    0xed4f301ed9942b84p-63L, 0xefe4b99bdcdaf5cbp-63L, 0xf281773c59ffb13ap-63L,
    0xf5257d152486cc2cp-63L, 0xf7d0df730ad13bb9p-63L, 0xfa83b2db722a033ap-63L,
    0xfd3e0c0cf486c175p-63L,
};
// ln(1 + j/64), j = -16..32, at index j + 16.
inline constexpr long double LnTable[49] = {
    -0x934b1089a6dc93c2p-65L, -0x88bc74113f23def2p-65L, -0xfcc8e3659d9bcbedp-66L,
    -0xe881bf932af3dac1p-66L, -0xd49f69e456cf1b79p-66L, -0xc11e0b2a8d1e0ddcp-66L,
    -0xadfa035aa1ed8fdcp-66L, -0x9b2fe580ac80b17dp-66L, -0x88bc74113f23def2p-66L,
    -0xed393b1c22351280p-67L, -0xc99af2eaca4c4571p-67L, -0xa6988ae903f562edp-67L,
    -0x842cc5acf1d03445p-67L, -0xc4a550a4fd9a19a9p-68L, -0x820aec4f3a222381p-68L,
    -0x8102b2c49ac23a50p-69L, 0.0L, 0xfe054587e01f1e7dp-70L,
    0xfc14d873c1980268p-69L, 0xbba2c7b196e7e232p-68L, 0xf85186008b15330cp-68L,
    0x9a0ebcb0de8e8495p-67L, 0xb78694572b5a5cdfp-67L, 0xd49369d256ab1b28p-67L,
    0xf1383b7157972f4fp-67L, 0x86bbf3e68472cb35p-66L, 0x94aa97c0ffa91a60p-66L,
    0xa2695b665be8f33fp-66L, 0xaff983853c9e9e44p-66L, 0xbd5c481086c848dfp-66L,
    0xca92d4e7a2b5a3b2p-66L, 0xd79e4a7405ff96c6p-66L, 0xe47fbe3cd4d10d61p-66L,
    0xf1383b7157972f4fp-66L, 0xfdc8c36af1f1546bp-66L, 0x851927139c871afcp-65L,
    0x8b3ae55d5d30701dp-65L, 0x914a0fde7bcb2d12p-65L, 0x974715d708e984e1p-65L,
    0x9d3262ab4a2f4e39p-65L, 0xa30c5e10e2f613e8p-65L, 0xa8d56c396fc1684ep-65L,
    0xae8dedfac04e5284p-65L, 0xb43640f4d8a57622p-65L, 0xb9cebfb5de8034e7p-65L,
    0xbf57c1dc157e1b26p-65L, 0xc4d19c360a12d5adp-65L, 0xca3ca0e108b7d5d2p-65L,
    0xcf991f65fcc25f96p-65L,
};
// 64 / ln 2; ln 2 / 64 in two parts, the first with 46 significant bits (k times it is exact for every k
// of an argument in range); ln 2 likewise, the first part with 48 bits.
inline constexpr long double InvStep = 0xb8aa3b295c17f0bcp-57L;
inline constexpr long double StepHi = 0xb17217f7d1cc0000p-70L;
inline constexpr long double StepLo = 0xde6af278ece600fdp-116L;
inline constexpr long double Ln2Hi = 0xb17217f7d1cf0000p-64L;
inline constexpr long double Ln2Lo = 0xf35793c7673007e6p-113L;
// Added and taken away again, rounds a value below 2^62 in magnitude to an integer.
inline constexpr long double RoundingShift = 0xc000000000000000p0L;

// The bits of an extended value. Exponents are taken and set through them: ldexp and frexp are library
// calls as slow as the rest.
struct Bits {
  std::uint64_t Significand;
  std::uint16_t SignExponent;
  std::uint16_t Padding[3];
};
static_assert(sizeof(Bits) == sizeof(long double));
inline constexpr int ExponentBias = 16383;

// 2^E for E in -16382..16383.
inline long double PowerOfTwo(int E) {
  return std::bit_cast<long double>(Bits{std::uint64_t{1} << 63, static_cast<std::uint16_t>(E + ExponentBias), {0, 0, 0}});
}

// A value of extended precision that is an integer of magnitude below 2^31, as an int: through double,
// since a conversion from extended precision switches the x87's rounding mode there and back.
inline int ToInt(long double Integral) { return static_cast<int>(static_cast<double>(Integral)); }

}  // namespace extended_detail

// e^X in extended precision, clamped as GuardedExp clamps in double (0 below RealMinLn, RealMax above
// RealMaxLn: a value clamped in double is clamped here too); NaN stays NaN. Within one unit in the last
// place (checked against 300-bit values), not correctly rounded.
inline long double GuardedExpL(long double X) {
  using namespace extended_detail;
  if (X < RealMinLn) return 0;
  if (X > RealMaxLn) return RealMax;
  if (X != X) return X;
  // X = (64 m + j) ln2/64 + R with |R| <= ln2/128: e^X = 2^m 2^(j/64) e^R, e^R - 1 by its Taylor series
  // to R^7 (the next term is below 2E-23).
  const long double Kf = (X * InvStep + RoundingShift) - RoundingShift;
  const int K = ToInt(Kf);
  const long double R = (X - Kf * StepHi) - Kf * StepLo;
  const long double P =
      R * (1 + R * (0x8000000000000000p-64L +
                    R * (0xaaaaaaaaaaaaaaabp-66L +
                         R * (0xaaaaaaaaaaaaaaabp-68L +
                              R * (0x8888888888888889p-70L +
                                   R * (0xb60b60b60b60b60bp-73L + R * 0xd00d00d00d00d00dp-76L))))));
  const long double T = Exp2Table[K & 63];
  return (T + T * P) * PowerOfTwo(K >> 6);
}

// ln(1 + X) in extended precision; -RealMax for X <= -1, +infinity and NaN as they are. Within three units
// in the last place (checked against 300-bit values).
inline long double GuardedLog1pL(long double X) {
  using namespace extended_detail;
  if (!(X > -1)) return X != X ? X : -RealMax;
  if (X == std::numeric_limits<long double>::infinity()) return X;
  // 1 + X = U + Err exactly; U = 2^E M with M in [0.75, 1.5) near C = 1 + j/64; ln(M/C) = 2 atanh(S),
  // S = (M - C)/(M + C), |S| <= 1/192, by its series to S^7 (the next term is below 1E-21 of it).
  const long double U = 1 + X;
  const long double Err = X < 1 ? (1 - U) + X : (X - U) + 1;
  Bits UBits = std::bit_cast<Bits>(U);  // U > 0 and normal
  int E = UBits.SignExponent - ExponentBias;
  UBits.SignExponent = ExponentBias;
  long double M = std::bit_cast<long double>(UBits);  // in [1, 2)
  if (M >= 1.5L) {
    M /= 2;
    ++E;
  }
  const long double Jf = ((M - 1) * 64 + RoundingShift) - RoundingShift;
  const int J = ToInt(Jf);
  const long double C = 1 + Jf / 64;
  const long double S = (M - C) / (M + C);
  const long double S2 = S * S;
  const long double Atanh =
      S * (2 + S2 * (0xaaaaaaaaaaaaaaabp-64L + S2 * (0xcccccccccccccccdp-65L + S2 * 0x9249249249249249p-65L)));
  return (E * Ln2Hi + LnTable[J + 16]) + ((Atanh + E * Ln2Lo) + Err / U);
}

}  // namespace quorvel
