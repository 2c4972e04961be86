/*
 * Alternates the left and right lights of a siren by activating and deactivating scene objects.
 * awake() fills the part pointers that the other methods use. setSirenOn() sets the flag that
 * runSiren() tests on each pass, but starts no loop itself, so the caller has to run the routine
 * after switching on.
 */
#include "traffic/AmbulanceController.h"

#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"

namespace {


// Null parts are skipped, so a vehicle may lack some of them.
void show(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// The levels where the siren's light pools show on the road.
bool poolsShow() { return GameStateManager.selectedLevel == Level::CITY_NIGHT || GameStateManager.selectedLevel == Level::RAINY; }

bool playerDrivesPolice() { return GameStateManager.selectedCarNo == GameStateManager.POLICE_ID; }

}  // namespace

void AmbulanceController::awake() {
  struct Part {
    eng::GameObject** slot;
    const char* name;
  };
  const Part parts[] = {
      {&leftSiren, LEFT_SIREN},
      {&rightSiren, RIGHT_SIREN},
      {&leftSiren2, LEFT_SIREN_2},
      {&rightSiren2, RIGHT_SIREN_2},
      {&left_siren_ground, LEFT_SIREN_GROUND},
      {&left_siren_ground_alt, LEFT_SIREN_GROUND_ALT},
      {&right_siren_ground, RIGHT_SIREN_GROUND},
      {&left_siren_light, LEFT_SIREN_LIGHT},
      {&left_siren_light_alt, LEFT_SIREN_LIGHT_ALT},
      {&right_siren_light, RIGHT_SIREN_LIGHT},
      {&left_siren_obj, LEFT_SIREN_OBJ},
      {&left_siren_obj_alt, LEFT_SIREN_OBJ_ALT},
      {&right_siren_obj, RIGHT_SIREN_OBJ},
  };
  for (const Part& p : parts) *p.slot = gameObject().findDeep(p.name);
}

void AmbulanceController::start() {
  // This tests the player's chosen car, not isPolice, so traffic vehicles with this component lose
  // their light sources too.
  if (playerDrivesPolice() && GameStateManager.selectedLevel != Level::CITY_NIGHT) {
    show(left_siren_light, false);
    show(right_siren_light, false);
    show(left_siren_light_alt, false);
  }
}

void AmbulanceController::setSirenOn(bool turnOn) {
  sirenOn = turnOn;
  // After the swap both pointers are equal, so later calls skip this block; without the leftSiren2
  // test a missing blue light would leave leftSiren null.
  if (isPolice && playerDrivesPolice() && GameStateManager.carMaterialNo == BLUE_LIVERY && leftSiren2 &&
      leftSiren != leftSiren2) {
    // From now on the blue left light and its pool stand in for the red ones.
    show(leftSiren, false);
    show(left_siren_ground, false);
    leftSiren = leftSiren2;
    left_siren_ground = left_siren_ground_alt;
  }
  if (!turnOn) {
    show(leftSiren, false);
    show(rightSiren, false);
    if (poolsShow()) {
      show(left_siren_ground, false);
      show(right_siren_ground, false);
    }
  }
}

eng::Routine AmbulanceController::runSiren() {
  if (isRunning) co_await eng::nextFrame();
  while (sirenOn) {
    isRunning = true;
    // Flipped before use: from the initial false, the first pass lights the left, and the right
    // follows half a second later.
    isLeftOn = !isLeftOn;
    show(leftSiren, isLeftOn);
    show(rightSiren, !isLeftOn);
    if (poolsShow()) {
      show(left_siren_ground, isLeftOn);
      show(right_siren_ground, !isLeftOn);
    }
    // Switching off darkens the lights at once, but the loop notices only after this wait.
    co_await eng::seconds(FLASH_TIME);
  }
  isRunning = false;
  co_await eng::nextFrame();
}

void AmbulanceController::blinkStarted() { showHousings(false); }
void AmbulanceController::blinkFinished() { showHousings(true); }

void AmbulanceController::showHousings(bool on) {
  show(left_siren_obj, on);
  show(left_siren_obj_alt, on);
  show(right_siren_obj, on);
}
