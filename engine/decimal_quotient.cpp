#include "engine/decimal_quotient.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace engine {

bool has_fused_multiply_add() {
#if defined(__x86_64__) || defined(__i386__)
  // Asked of the processor with the one question that tells, rather than
  // through the compiler's table of its features, which it would fill at
  // every start of every program with a question for each: in a virtual
  // machine each costs a trip to the host. (The C library's own answer,
  // <sys/platform/x86.h>, is a C header that clang's C++ cannot read.)
  static const bool has = [] {
    // Fused multiply-add works with the AVX registers, which the system
    // must save (XGETBV: the SSE and AVX state both).
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    constexpr unsigned kFma = 1u << 12, kOsxsave = 1u << 27, kAvx = 1u << 28;
    if ((c & (kFma | kOsxsave | kAvx)) != (kFma | kOsxsave | kAvx)) return false;
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6u) == 6u;
  }();
  return has;
#else
  return false;
#endif
}

}  // namespace engine
