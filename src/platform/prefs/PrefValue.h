// The value kinds a preference can hold, shared by the store backends.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <variant>

namespace eng::prefs {

using Value = std::variant<int, float, std::string>;

// Floats compare by their bits, so NaN equals itself and -0 differs from +0: a write of
// either is a real change that must reach the disk.
inline bool same(int a, int b) { return a == b; }
inline bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
inline bool same(const std::string& a, const std::string& b) { return a == b; }
inline bool same(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  return std::visit([&b](const auto& x) { return same(x, std::get<std::decay_t<decltype(x)>>(b)); }, a);
}

// The stored value when it has type T; otherwise (absent, or stored as another type) def.
template <class T>
T valueOr(const Value* v, const T& def) {
  if (v != nullptr) {
    if (const T* p = std::get_if<T>(v)) return *p;
  }
  return def;
}

}  // namespace eng::prefs
