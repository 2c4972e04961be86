// Small builders for menu screens made of the UI toolkit's widgets.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace eng {
class GameObject;
class Scene;
class Label;
class Button;
}  // namespace eng

namespace scenes::menu {

// A UI root with a full-screen background gradient; returns the root object.
eng::GameObject* screen(eng::Scene& s, eng::Vec4 top, eng::Vec4 bottom);
eng::Label* text(eng::Scene& s, eng::GameObject* parent, const std::string& markup, eng::Vec2 pos, float px,
                 int depth = 5);
// A rounded button with a caption; `onClick` runs on release over the button.
eng::Button* button(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& caption,
                    eng::Vec2 pos, eng::Vec2 size, eng::Vec4 color, std::function<void()> onClick, int depth = 5);

}  // namespace scenes::menu
