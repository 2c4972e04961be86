// PoliceRadioController: the police radio chatter of the police chase. The first message
// comes 11 s into the chase, the next ones 14 to 21 s apart. Outside the police chase the
// component switches itself off.
#pragma once

#include "platform/core/Component.h"

class SoundManager;

class PoliceRadioController : public eng::Component {
 public:
  static constexpr float FIRST_INTERVAL = 11.0f;
  // Later intervals: a whole number of seconds from this range (upper bound excluded).
  static constexpr int MIN_INTERVAL = 14;
  static constexpr int MAX_INTERVAL_EXCLUDED = 22;

  SoundManager* soundManager = nullptr;
  float radioInterval = FIRST_INTERVAL;
  float radioTimer = 0.0f;

  void start() override;
  void fixedUpdate() override;
};
