#include "car/AnalogStickView.h"

#include "car/SteeringController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UIRoot.h"

void AnalogStickView::update() {
  // The stick measures from a quarter of the screen width and reaches full steer 1/1.8 of that
  // to either side.
  const float quarter = eng::UIRoot::viewport().virtualWidth * 0.25f;
  transform().setLocalPosition({-eng::UIRoot::viewport().virtualWidth * 0.5f + quarter, y, 0.0f});
  if (knob) {
    const float h = stick ? stick->getHorizontal() : 0.0f;
    knob->transform().setLocalPosition({h * quarter / 1.8f, 0.0f, 0.0f});
  }
}
