// AmbulanceController: the alternating siren lights of an emergency vehicle: traffic
// ambulances and police cars, and the player's own police car. The lights are scene objects
// shown and hidden in turn; on the night and rainy levels the light pools they cast on the
// road follow them.
//
// The player car's crash blink hides the siren housings for its duration (blinkStarted /
// blinkFinished), so that the bar does not hang in the air while the body flickers.
#pragma once

#include "platform/core/Component.h"
#include "car/CarLinks.h"
#include "traffic/TrafficLinks.h"

namespace eng {
class GameObject;
}

class AmbulanceController : public eng::Component, public SirenLink, public CarBlinkLink {
 public:
  // Object names of the parts, looked up in the own tree at creation.
  static constexpr const char* LEFT_SIREN = "left_siren";
  static constexpr const char* RIGHT_SIREN = "right_siren";
  static constexpr const char* LEFT_SIREN_2 = "left_siren_alt";
  static constexpr const char* RIGHT_SIREN_2 = "right_siren_alt";
  static constexpr const char* LEFT_SIREN_GROUND = "left_siren_ground";
  static constexpr const char* LEFT_SIREN_GROUND_ALT = "left_siren_ground_alt";
  static constexpr const char* RIGHT_SIREN_GROUND = "right_siren_ground";
  static constexpr const char* LEFT_SIREN_LIGHT = "left_siren_light";
  static constexpr const char* LEFT_SIREN_LIGHT_ALT = "left_siren_light_alt";
  static constexpr const char* RIGHT_SIREN_LIGHT = "right_siren_light";
  static constexpr const char* LEFT_SIREN_OBJ = "left_siren_obj";
  static constexpr const char* LEFT_SIREN_OBJ_ALT = "left_siren_obj_alt";
  static constexpr const char* RIGHT_SIREN_OBJ = "right_siren_obj";
  // Seconds each light stays lit before the other takes over.
  static constexpr double FLASH_TIME = 0.5;
  // The police livery that uses blue on both sides.
  static constexpr int BLUE_LIVERY = 3;

  bool sirenOn = false;
  bool isLeftOn = false;  // which of the two lights is lit
  eng::GameObject* leftSiren = nullptr;
  eng::GameObject* rightSiren = nullptr;
  eng::GameObject* leftSiren2 = nullptr;  // the blue-livery left light
  eng::GameObject* rightSiren2 = nullptr;
  bool isPolice = false;
  eng::GameObject* left_siren_ground = nullptr;
  eng::GameObject* left_siren_ground_alt = nullptr;
  eng::GameObject* right_siren_ground = nullptr;
  eng::GameObject* left_siren_light = nullptr;
  eng::GameObject* left_siren_light_alt = nullptr;
  eng::GameObject* right_siren_light = nullptr;
  eng::GameObject* left_siren_obj = nullptr;
  eng::GameObject* left_siren_obj_alt = nullptr;
  eng::GameObject* right_siren_obj = nullptr;
  bool isRunning = false;  // a light loop is running

  // Finds the parts by name in the own tree (a copied car finds its own, not the original's).
  void awake() override;
  // The real light sources stay dark when the player drives the police car, except at
  // night: two police cars flashing at once light the whole road otherwise.
  void start() override;

  // SirenLink: switches the siren; turning it off darkens both lights (and, where they show,
  // their pools).
  void setSirenOn(bool turnOn) override;
  // The light loop, run as a routine by whoever switched the siren on; it ends once the
  // siren is off.
  eng::Routine runSiren() override;

  // The player car's crash blink: hide, or show again, the siren housings.
  void blinkStarted() override;
  void blinkFinished() override;

 private:
  void showHousings(bool on);
};
