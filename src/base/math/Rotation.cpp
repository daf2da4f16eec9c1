#include "base/math/Rotation.h"

#include <cstdlib>
#include <locale.h>

namespace {

// The "C" locale, made once, for conversions that must not follow the process locale.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

void Rotation::set(const Quaternation& q) { q.GetAxisRotation(x, y, z, angle); }

void Rotation::get(Quaternation& q) const { q.SetAxisRotation(x, y, z, angle); }

bool Rotation::set(const char* text) {
  if (!text) return false;
  float* const values[4] = {&x, &y, &z, &angle};
  const char* s = text;
  for (float* v : values) {
    char* end = nullptr;
    float f = strtof_l(s, &end, CLocale());
    if (end == s) return false;
    *v = f;
    s = end;
  }
  return true;
}
