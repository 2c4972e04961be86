/*
 * Turns touches on the driving widgets into pressed and released calls on the run HUD, which is
 * looked up on first need and then kept. Gas, brake and blink pass the state straight through. The
 * steer buttons also track where a held touch has slid, sending press and release messages to the
 * two widgets so that the steering follows the finger.
 */
#include "car/HudButtons.h"

#include "car/CarLinks.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UIRoot.h"

namespace {

// The toolkit may report a child of the widget (its label or icon) as the thing under the
// touch; that counts as the widget.
bool isOver(const eng::GameObject* under, const eng::GameObject* widget) {
  // A missing widget matches nothing, so a steer button with no partner set treats a touch off
  // itself as over neither.
  if (!widget) return false;
  for (const eng::GameObject* o = under; o; o = o->parent())
    if (o == widget) return true;
  return false;
}

}  // namespace

RunHudLink* HudButton::hud() {
  // A failed lookup is not remembered: muiGame stays null, the press is dropped and the next one
  // searches again.
  if (!muiGame)
    if (eng::GameObject* o = eng::GameObject::find("MUIGame")) muiGame = o->get<RunHudLink>();
  return muiGame;
}

void sendPressMessage(eng::GameObject* widget, bool isPressed) { eng::UIRoot::sendPress(widget, isPressed); }

void ButtonGas::OnPress(bool isPressed) {
  if (RunHudLink* h = hud()) h->PressedGas(isPressed);
}

void ButtonBrake::OnPress(bool isPressed) {
  if (RunHudLink* h = hud()) h->PressedBrake(isPressed);
}

void ButtonBlink::OnPress(bool isPressed) {
  if (RunHudLink* h = hud()) h->PressedSelector(isPressed);
}

void ButtonLeft::OnPress(bool isPressed) {
  RunHudLink* h = hud();
  if (h) h->PressedLeft(isPressed);
  // The touch began here, so its release also lets go of the button it slid onto.
  if (!isPressed && overRight) {
    if (h) h->PressedRight(false);
    overRight = false;
  }
}

void ButtonLeft::OnDrag(const eng::GameObject* under) {
  if (isOver(under, &gameObject())) {
    if (!overThis) {
      sendPressMessage(&gameObject(), true);
      sendPressMessage(buttonRight, false);
    }
    overRight = false;
    overThis = true;
  } else if (!isOver(under, buttonRight)) {
    sendPressMessage(buttonRight, false);
    sendPressMessage(&gameObject(), false);
    overRight = false;
    overThis = false;
  } else if (!overRight) {
    // overRight is set after both messages: the release sent to this button runs OnPress(false),
    // which would let go of the right button again if the flag were already true.
    sendPressMessage(buttonRight, true);
    sendPressMessage(&gameObject(), false);
    overRight = true;
    overThis = false;
  }
}

void ButtonLeft::onDrag(eng::Vec2) { OnDrag(eng::UIRoot::objectUnderTouch()); }

void ButtonRight::OnPress(bool isPressed) {
  RunHudLink* h = hud();
  if (h) h->PressedRight(isPressed);
  // After a slide from right to left, lifting the touch gives PressedRight(false) and then
  // PressedLeft(false).
  if (!isPressed && overLeft) {
    if (h) h->PressedLeft(false);
    overLeft = false;
  }
}

void ButtonRight::OnDrag(const eng::GameObject* under) {
  if (isOver(under, &gameObject())) {
    if (!overThis) {
      sendPressMessage(&gameObject(), true);
      sendPressMessage(buttonLeft, false);
    }
    overLeft = false;
    overThis = true;
  } else if (!isOver(under, buttonLeft)) {
    sendPressMessage(buttonLeft, false);
    sendPressMessage(&gameObject(), false);
    overLeft = false;
    overThis = false;
  } else if (!overLeft) {
    sendPressMessage(buttonLeft, true);
    sendPressMessage(&gameObject(), false);
    overLeft = true;
    overThis = false;
  }
}

void ButtonRight::onDrag(eng::Vec2) { OnDrag(eng::UIRoot::objectUnderTouch()); }
