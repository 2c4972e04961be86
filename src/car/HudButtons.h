// The HUD's driving buttons. Each sits on one HUD widget and passes its presses to the run
// HUD ("MUIGame"), which hands them on to the player car. The UI toolkit sends the press
// message (true when a touch goes down on the widget, false when that touch is lifted); the
// two steer buttons also follow the drag of that touch, asking the UI root which widget is
// under it now, so that a finger can slide from one steer button onto the other.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

namespace eng {
class GameObject;
}
class RunHudLink;

class HudButton : public eng::Component, public eng::UIEventReceiver {
 public:
  RunHudLink* muiGame = nullptr;  // found by name when the scene does not set it

  virtual void OnPress(bool isPressed) = 0;
  void onPress(bool pressed) override { OnPress(pressed); }

 protected:
  RunHudLink* hud();
};

// Sends the press message to a widget as the UI toolkit would (nothing for nullptr).
void sendPressMessage(eng::GameObject* widget, bool isPressed);

class ButtonGas : public HudButton {
 public:
  void OnPress(bool isPressed) override;
};

class ButtonBrake : public HudButton {
 public:
  void OnPress(bool isPressed) override;
};

// The flash button.
class ButtonBlink : public HudButton {
 public:
  void OnPress(bool isPressed) override;
};

class ButtonLeft : public HudButton {
 public:
  bool overRight = false;  // the touch slid onto the right button, which it now holds
  bool overThis = false;
  eng::GameObject* buttonRight = nullptr;  // the right button's widget

  void OnPress(bool isPressed) override;
  // The touch that began on this button moved; `under` is the widget under it now, nullptr
  // when it is over none.
  void OnDrag(const eng::GameObject* under);
  void onDrag(eng::Vec2 delta) override;
};

class ButtonRight : public HudButton {
 public:
  bool overLeft = false;
  bool overThis = false;
  eng::GameObject* buttonLeft = nullptr;

  void OnPress(bool isPressed) override;
  void OnDrag(const eng::GameObject* under);
  void onDrag(eng::Vec2 delta) override;
};
