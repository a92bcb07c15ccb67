#include "agent/checksum.h"

#include <array>
#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MARROWEN_CRC32C_INSTRUCTION 1
#endif

namespace marrowen {

namespace {

constexpr uint32_t kPolynomial = 0x82f63b78;  // reflected 0x1EDC6F41

// Slicing by 8: row k holds the CRC of a byte followed by k zero bytes.
constexpr std::array<std::array<uint32_t, 256>, 8> make_tables() {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1) != 0 ? kPolynomial : 0);
    t[0][b] = c;
  }
  for (size_t k = 1; k < 8; ++k) {
    for (size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xff];
  }
  return t;
}

constexpr auto kTables = make_tables();

uint32_t by_table(uint32_t crc, const unsigned char* p, size_t n) {
  while (n >= 8) {
    const uint32_t lo =
        crc ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    crc = kTables[7][lo & 0xff] ^ kTables[6][(lo >> 8) & 0xff] ^ kTables[5][(lo >> 16) & 0xff] ^
          kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
          kTables[0][p[7]];
    p += 8;
    n -= 8;
  }
  while (n-- > 0) crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xff];
  return crc;
}

#ifdef MARROWEN_CRC32C_INSTRUCTION
__attribute__((target("sse4.2"))) uint32_t by_instruction(uint32_t crc, const unsigned char* p,
                                                          size_t n) {
  uint64_t c = crc;
  while (n >= 8) {
    uint64_t word = 0;
    std::memcpy(&word, p, 8);
    c = _mm_crc32_u64(c, word);
    p += 8;
    n -= 8;
  }
  auto c32 = static_cast<uint32_t>(c);
  while (n-- > 0) c32 = _mm_crc32_u8(c32, *p++);
  return c32;
}

bool has_instruction() {
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}

// Folding with carry-less multiplication, 256 bytes at a time. In the bit order of this CRC the
// first bit of a block is its highest power of x; a 128-bit block A = h x^64 + l lying D bits
// before block B adds A x^D to B's place, and A x^D is congruent to h (x^(D+64) mod P) +
// l (x^D mod P), 128 bits wide, which is added to B. What is left at the end is a 16-byte block
// whose plain CRC (register 0, no inversions) the instruction finishes.
//
// The factor of a fold over n bits, for _mm_clmulepi64_si128 on blocks as they lie in memory:
// x^(n-1) mod P with its bits reversed, in the upper half of a 64-bit word (the product of two
// bit-reversed numbers comes out one place short, which the n - 1 makes up).
uint64_t fold_factor(int n) {
  uint64_t r = 1;
  for (int i = 0; i < n - 1; ++i) {
    r <<= 1;
    if ((r >> 32) != 0) r ^= 0x11edc6f41ULL;
  }
  uint32_t reversed = 0;
  for (int b = 0; b < 32; ++b) reversed |= static_cast<uint32_t>((r >> b) & 1) << (31 - b);
  return static_cast<uint64_t>(reversed) << 32;
}

struct FoldFactors {
  // Pairs {for h, for l} of a fold over D bits: {x^(D+64), x^D}.
  uint64_t by2048[2], by1536[2], by1024[2], by512[2], by384[2], by256[2], by128[2];
};

const FoldFactors& fold_factors() {
  static const FoldFactors f = [] {
    FoldFactors k{};
    auto set = [](uint64_t* pair, int d) {
      pair[0] = fold_factor(d + 64);
      pair[1] = fold_factor(d);
    };
    set(k.by2048, 2048);
    set(k.by1536, 1536);
    set(k.by1024, 1024);
    set(k.by512, 512);
    set(k.by384, 384);
    set(k.by256, 256);
    set(k.by128, 128);
    return k;
  }();
  return f;
}

bool has_folding() {
  static const bool has = __builtin_cpu_supports("avx512f") &&
                          __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("sse4.2");
  return has;
}

#define MARROWEN_FOLD_TARGET __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.2")))

MARROWEN_FOLD_TARGET inline __m512i factors_of(const uint64_t* pair) {
  const auto h = static_cast<long long>(pair[0]);
  const auto l = static_cast<long long>(pair[1]);
  return _mm512_set_epi64(l, h, l, h, l, h, l, h);
}

// Each 128-bit block of `a` moved forward by the fold of `k`, added to `b`.
MARROWEN_FOLD_TARGET inline __m512i fold(__m512i a, __m512i k, __m512i b) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00),
                                   _mm512_clmulepi64_epi128(a, k, 0x11), b, 0x96);
}

// The whole CRC-32C of n >= 256 bytes.
MARROWEN_FOLD_TARGET uint32_t by_folding(const unsigned char* p, size_t n) {
  const FoldFactors& f = fold_factors();
  __m512i a0 = _mm512_loadu_si512(p);
  __m512i a1 = _mm512_loadu_si512(p + 64);
  __m512i a2 = _mm512_loadu_si512(p + 128);
  __m512i a3 = _mm512_loadu_si512(p + 192);
  // The register's starting value of all ones, added to the first 32 bits.
  a0 = _mm512_xor_si512(a0, _mm512_castsi128_si512(_mm_cvtsi32_si128(-1)));
  p += 256;
  n -= 256;
  const __m512i by2048 = factors_of(f.by2048);
  while (n >= 256) {
    a0 = fold(a0, by2048, _mm512_loadu_si512(p));
    a1 = fold(a1, by2048, _mm512_loadu_si512(p + 64));
    a2 = fold(a2, by2048, _mm512_loadu_si512(p + 128));
    a3 = fold(a3, by2048, _mm512_loadu_si512(p + 192));
    p += 256;
    n -= 256;
  }
  __m512i z = fold(a0, factors_of(f.by1536),
                   fold(a1, factors_of(f.by1024), fold(a2, factors_of(f.by512), a3)));
  const __m512i by512 = factors_of(f.by512);
  while (n >= 64) {
    z = fold(z, by512, _mm512_loadu_si512(p));
    p += 64;
    n -= 64;
  }
  // The four blocks of z folded onto the last.
  const __m512i lanes =
      _mm512_set_epi64(0, 0, static_cast<long long>(f.by128[1]), static_cast<long long>(f.by128[0]),
                       static_cast<long long>(f.by256[1]), static_cast<long long>(f.by256[0]),
                       static_cast<long long>(f.by384[1]), static_cast<long long>(f.by384[0]));
  const __m512i moved = _mm512_xor_si512(_mm512_clmulepi64_epi128(z, lanes, 0x00),
                                         _mm512_clmulepi64_epi128(z, lanes, 0x11));
  uint64_t m[8];
  uint64_t w[8];
  _mm512_storeu_si512(m, moved);
  _mm512_storeu_si512(w, z);
  uint64_t c = _mm_crc32_u64(0, m[0] ^ m[2] ^ m[4] ^ w[6]);
  c = _mm_crc32_u64(c, m[1] ^ m[3] ^ m[5] ^ w[7]);
  return ~by_instruction(static_cast<uint32_t>(c), p, n);
}
#endif

}  // namespace

uint32_t crc32c_by_table(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return ~by_table(~uint32_t{0}, p, bytes.size());
}

uint32_t crc32c(std::string_view bytes) {
#ifdef MARROWEN_CRC32C_INSTRUCTION
  if (bytes.size() >= 256 && has_folding()) {
    return by_folding(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  if (has_instruction()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return ~by_instruction(~uint32_t{0}, p, bytes.size());
  }
#endif
  return crc32c_by_table(bytes);
}

}  // namespace marrowen
