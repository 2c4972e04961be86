// The menus' panel moves: a panel slides from where it is by an offset, and fades run a value
// from one number to another, each on the scene's tweens.
#pragma once

#include <functional>

#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace eng {
class GameObject;
}

namespace frontend {

// Moves `panel` by `delta` (local units) from its local position when the slide begins.
// Nothing happens for a missing panel (and `done` is not called).
eng::TweenHandle slideBy(eng::GameObject* panel, eng::Vec2 delta, float time, float delay, eng::Ease ease,
                         bool ignoreTimeScale, std::function<void()> done = {});

// A value from `from` to `to` over `time`, handed to `step` at every frame (the last call
// gets `to`); `done` at the end. `owner` ties the tween's life to an object.
eng::TweenHandle fadeValue(eng::GameObject* owner, float from, float to, float time, float delay,
                           std::function<void(float)> step, std::function<void()> done = {});

// Every garage and wallet slide: quadratic ease-in over 0.2 s on game time.
inline constexpr float kSlideTime = 0.2f;
// Park offsets: dialogs, full pages, side panels, the colour picker.
inline constexpr float kDialogOffset = 740.0f;
inline constexpr float kPageOffset = 910.0f;
inline constexpr float kSideOffset = 384.0f;
inline constexpr float kPickerOffset = 2000.0f;

}  // namespace frontend
