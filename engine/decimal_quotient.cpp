#include "engine/decimal_quotient.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace engine {

bool has_fused_multiply_add() {
#if defined(__x86_64__) || defined(__i386__)
  // One look at the processor, at the first read of a number, rather than
  // the compiler's whole table of processor features, which it would fill at
  // every start of every program: in a virtual machine each question costs a
  // trip to the host. Fused multiply-add works with the AVX registers, which
  // the system must save (XGETBV: the SSE and AVX state both).
  static const bool has = [] {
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
