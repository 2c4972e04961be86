#include "frontend/MoneyText.h"

namespace frontend {

std::string IntToStr(long long n) {
  // Built on the magnitude as unsigned, so the most negative value does not overflow.
  const bool negative = n < 0;
  unsigned long long m = negative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string digits = std::to_string(m);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

}  // namespace frontend
