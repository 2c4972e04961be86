// Coin and score texts: whole numbers with a comma between each group of three digits
// ("1,500", "0", "-12,000").
#pragma once

#include <string>

namespace frontend {

std::string IntToStr(long long n);

}  // namespace frontend
