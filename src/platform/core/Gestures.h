// The gesture input facility: pointer events turned into drags for whoever listens (the
// garage camera orbits by them). A listener is a component that puts itself into its scene's
// registry<GestureListener>() while enabled; a feed sends to every listener there.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace eng {

struct DragEvent {
  int type = 0;  // 0 touch, 1 first mouse button, 2 second mouse button
  Vec2 pos{0.0f};
  Vec2 delta{0.0f};
};

class GestureListener {
 public:
  virtual ~GestureListener() = default;
  virtual void onTouchDown(Vec2 /*pos*/) {}
  virtual void onTouchHeld(Vec2 /*pos*/) {}
  virtual void onTouchUp(Vec2 /*pos*/) {}
  // button 1: the first mouse button, 2: the second.
  virtual void onMouseDown(int /*button*/, Vec2 /*pos*/) {}
  virtual void onMouseHeld(int /*button*/, Vec2 /*pos*/) {}
  virtual void onMouseUp(int /*button*/, Vec2 /*pos*/) {}
  virtual void onDrag(const DragEvent& /*e*/) {}
  virtual void onDragEnd(Vec2 /*pos*/) {}
};

}  // namespace eng
