// Input a test feeds at the start of the next frame: the engine clears key edges every frame,
// so a press set between frames would never be seen.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Input.h"

namespace test_support {

class FeedInput : public eng::InputSource {
 public:
  std::vector<std::function<void()>> next;
  void poll() override {
    auto todo = std::move(next);
    next.clear();
    for (auto& f : todo) f();
  }
};

}  // namespace test_support
