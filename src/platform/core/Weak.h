// Weak handles for references that can outlive their target (objects kept across scene
// loads pointing into a scene). They read as null once the target has been destroyed.
#pragma once

#include <memory>

namespace eng {

// Anything that hands out weak handles owns one of these; it expires with the owner.
class AliveToken {
 public:
  AliveToken() : token_(std::make_shared<char>(0)) {}
  AliveToken(const AliveToken&) : token_(std::make_shared<char>(0)) {}  // a copy is a new thing
  AliveToken& operator=(const AliveToken&) { return *this; }
  std::weak_ptr<char> weak() const { return token_; }
  void expire() { token_.reset(); }
  bool alive() const { return static_cast<bool>(token_); }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* target) : ptr_(target) {  // NOLINT: implicit on purpose, like a pointer
    if (target) token_ = target->aliveToken().weak();
  }
  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace eng
