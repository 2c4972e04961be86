/*
 * Drives a car, either the player's or the chase opponent's, with isAI choosing the input source
 * and the registry state that is read. In a frame, input becomes the pedal flags and the steer
 * value horizontal; the pedals change curSpeed, the speed picks the gear and rpm, and steering
 * rolls the body, whose roll then moves the car sideways. The road edge is checked last, after the
 * move. Gear changes, launch skids, light flashes and small hits run as routines that talk to the
 * frame code through flags such as changingGear and atLaunchToSkid. awake and myStart must have
 * filled the parts and derived values first.
 */
#include "car/CarMover.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/SoundManager.h"
#include "car/CarLinks.h"
#include "car/SpriteManager.h"
#include "car/SteeringController.h"
#include "core/GameRegistry.h"
#include "platform/core/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "core/WorldUnits.h"
#include "world/Effects.h"

namespace {


// The gear table, indexed by gear (1..7; slot 0 unused). The bottom speeds of gears 2..7 are
// scaled by powerConstant when the car is created (speedAtGear2..7); gear 1 always starts at 25.
constexpr std::array<float, 8> GEAR_BOTTOM_SPEED = {0, 25, 50, 82, 105, 130, 150, 175};
// rpm the gear change drops to when moving up into the gear.
constexpr std::array<float, 8> UPSHIFT_TARGET_RPM = {0, 0, 900, 1200, 1500, 1800, 2100, 2400};
// Divides the acceleration in the gear: gear 7 pulls with a sixteenth of gear 1's force. Slot 0
// holds 0 and must not be used as a divisor.
constexpr std::array<float, 8> ACCELERATION_DIVISOR = {0, 1, 1.9f, 3.6f, 6.5f, 9.5f, 13, 16};
// The rpm a gear starts from at its bottom speed; getRpmForSpeed adds the slope on top of it.
constexpr std::array<float, 8> RPM_AT_GEAR_BOTTOM = {0, 0, 400, 1100, 1600, 2000, 2400, 3150};
// Exhaust flames appear when shifting up into gears 3, 4 and 5, and, by the next table, when
// shifting down into 2, 5 and 6.
constexpr std::array<bool, 8> FLASH_ON_UPSHIFT_INTO = {false, false, false, true, true, true, false, false};
constexpr std::array<bool, 8> FLASH_ON_DOWNSHIFT_INTO = {false, false, true, false, false, true, true, false};
constexpr int TOP_GEAR = 7;
constexpr float FIRST_GEAR_RPM_SLOPE = 85.0f;  // rpm per speed unit in gear 1
constexpr float RPM_SLOPE = 70.0f;             // rpm per speed unit in gears 2..7

constexpr float DRAG = 1.5f;                      // speed units lost per second off the gas
constexpr float ACCELERATION_SCALE = 700.0f;      // maxAcceleration = baseAcceleration^2 / this
constexpr float GEAR_CHANGE_RPM_FACTOR = 175.0f;  // changeGearSpeed = maxAcceleration * this
constexpr float BURN_OUT_LEVEL = 84.0f;           // acceleration levels above this spin at launch
constexpr float LAUNCH_GAS_TIME = 0.65f;          // seconds of gas in gear 1 before a launch skid
constexpr float LAUNCH_SKID_MIN = 0.22f;
constexpr float LAUNCH_SKID_MAX = 0.45f;
constexpr float STEER_SKID = 0.95f;      // steer beyond which the wheels skid sideways
constexpr float ROLL_PER_SPEED = 0.05f;  // extra roll per speed unit

constexpr float HALF_ROAD_WIDTH = world_units::HALF_ROAD_WIDTH;
constexpr float EDGE_REARM = 1.5f;         // back inside the limit by this before a new edge hit
constexpr float EDGE_HIT_SPEED_LOSS = 13.0f;
constexpr float EDGE_SHAKE_AMOUNT = 7.0f;

// Distance along Z, measured from the camera and not from the car, at which resetPosition puts the
// car.
constexpr float RESET_AHEAD_OF_CAMERA = 78.0f;

constexpr float NIGHT_GLOW_SCALE = 1.35f;
constexpr float NIGHT_GLOW_ANCHOR_Z = 1.7f;
constexpr float FLASH_SPOT_INTENSITY = 2.6f;
constexpr float FLASH_SPOT_RANGE = 1.75f;
// The car ahead that the flash asks to make way.
constexpr float FLASH_BACK_LENGTH = 10.0f;
// These two bound the search along the lane for a car to flash at.
constexpr float FLASH_FROM = 1.0f;
constexpr float FLASH_TO = 180.0f;
constexpr float FLASH_REACTION_MIN = 0.3f;
constexpr float FLASH_REACTION_MAX = 0.5f;

constexpr double TINY_HIT_TIME = 0.5;
constexpr float TINY_HIT_AI_SHIFT = 0.2f;
constexpr float TINY_HIT_AI_STRAFE = 110.0f;

constexpr float TOUCH_STEER_RATE = 6.0f;  // steer change per second on the steer buttons
// Pedal zones as fractions of the screen height; awake turns them into pixels.
constexpr float BRAKE_ZONE_HEIGHT = 0.35f;
constexpr float GAS_ZONE_HEIGHT = 0.4f;

void showObject(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// Shows or hides what draws an object: a glow may be a mesh or a flare.
void showRenderers(eng::GameObject* o, bool on) {
  // Accepts null, so callers can pass lights that this car model does not have.
  if (!o) return;
  for (auto* r : o->getAll<eng::MeshRenderer>()) r->setEnabled(on);
  for (auto* f : o->getAll<eng::Flare>()) f->setEnabled(on);
}

bool nightLights() {
  return GameStateManager.selectedLevel == Level::CITY_NIGHT || GameStateManager.canShowFlares();
}

}  // namespace

// Centres lie 21 units apart and symmetric about x = 0. The list is static, so the returned
// reference stays valid after the call.
const std::vector<float>& fixedLanesUntilSpawner() {
  static const std::vector<float> lanes = {-31.5f, -10.5f, 10.5f, 31.5f};
  return lanes;
}

// --- Creation and start ------------------------------------------------------------------

void CarMover::awake() {
  // Gear 1 is left unscaled while the others stretch with powerConstant: at 1.2, gear 2 begins at
  // 60 and gear 3 at 98.4.
  speedAtGear1 = GEAR_BOTTOM_SPEED[1];
  speedAtGear2 = GEAR_BOTTOM_SPEED[2] * powerConstant;
  speedAtGear3 = GEAR_BOTTOM_SPEED[3] * powerConstant;
  speedAtGear4 = GEAR_BOTTOM_SPEED[4] * powerConstant;
  speedAtGear5 = GEAR_BOTTOM_SPEED[5] * powerConstant;
  speedAtGear6 = GEAR_BOTTOM_SPEED[6] * powerConstant;
  speedAtGear7 = GEAR_BOTTOM_SPEED[7] * powerConstant;
  initialYanaYatmaKatsayisi = yanaYatmaKatsayisi;
  // The integer division drops a half pixel on odd widths: 1081 gives 540.
  halfScreenWidth = static_cast<float>(eng::Screen::width() / 2);
  halfScreenHeightForBrake = static_cast<float>(eng::Screen::height()) * BRAKE_ZONE_HEIGHT;
  halfScreenHeightForGas = static_cast<float>(eng::Screen::height()) * GAS_ZONE_HEIGHT;
  // Set here and not in myStart, because the position queries and resets dereference it without a
  // check.
  carTransform = &transform();
  calibOffset = GameStateManager.accOffset;
  if (!isAI) {
    Globals.timesHornUsed = 0;
    leftStop = gameObject().findDeep("stop_lights");
    middleStop = gameObject().findDeep("stop_middle");
  } else {
    findOpponentParts();
  }
}

// Sets up the player's car outside the menu scene only. An opponent is not set up here, so its
// myStart has to be called separately.
void CarMover::start() {
  if (!isAI && scene().name() != "menu") myStart();
}

void CarMover::myStart() {
  // Each lookup may find nothing and leave its pointer unset; the code that uses these parts tests
  // for null before calling them.
  if (auto* o = eng::GameObject::find("SteeringController"))
    if (auto* s = o->get<SteeringController>()) steeringController = s;
  if (eng::Camera* cam = eng::Camera::main())
    if (auto* c = cam->gameObject().get<ChaseCameraLink>()) cameraMover = c;
  if (auto* o = eng::GameObject::find("SoundManager"))
    if (auto* s = o->get<SoundManager>()) soundManager = s;
  if (auto* o = eng::GameObject::find("MUIGame"))
    if (auto* h = o->get<RunHudLink>()) muiGame = h;
  if (auto* o = eng::GameObject::find("RandomCarSpawner"))
    if (auto* s = o->get<TrafficSpawnerLink>()) randomCarSpawner = s;
  if (isAI) {
    // The suspect's lights are found by their own names, so they never mix with the player's.
    // Five suspects wait in a chase scene with the same part names: the own car's come first.
    auto part = [this](const char* name) -> eng::GameObject* {
      if (eng::Transform* own = transform().root()->findDeep(name)) return &own->gameObject();
      return eng::GameObject::find(name);
    };
    farLights = part("far_lights_opponent");
    if (eng::Transform* spot = transform().findDeep("Spotlight_opponent")) spotLight = spot->gameObject().get<eng::Light>();
    lightGroundDummy = part("light_ground_dummy_opponent");
  }
  showObject(leftStop, false);
  showObject(middleStop, false);

  // Has to come after the opponent's lights are looked up above, since the copies are made from
  // farLights, lightGround and lightGroundDummy.
  if (nightLights()) makeNightLightCopies();

  if (soundManager) {
    if (!isAI) {
      soundManager->setCarHornSound(hornSound);
      soundManager->setCarHornPitch(hornPitch);
    } else if (eng::Transform* own = transform().findDeep("aiEngineAudioSource")) {
      // The suspect's engine sounds from the suspect itself.
      soundManager->setAudioAICarEngine(own->gameObject().get<eng::AudioSource>());
    }
    soundManager->setCarEngineSound(engineSound, isAI);
    soundManager->setCarEngineVolume(engineVolume, isAI);
    soundManager->setCarEnginePitch(extraPitch + 1.0f, isAI);
    soundManager->playCarEngine(isAI);
  }

  stopsOn = false;
  changingGear = false;
  brakeToSkid = rightToSkid = leftToSkid = atLaunchToSkid = false;
  curGear = 1;
  initPos = transform().position();
  curRpm = baseRpm;
  // The largest distance from the road's centre line the car's origin may reach; checkBoundary
  // clamps to it on both sides.
  YOL_KENARINA_MESAFE = HALF_ROAD_WIDTH - carWidth;

  if (!isAI) {
    curSpeed = baseSpeed;
    maxSpeed = GameStateManager.getMaxSpeed();
    baseAcceleration = GameStateManager.getAcceleration();
    baseStrafeSpeed = GameStateManager.getBaseStrafeSpeed();
    braking = GameStateManager.getBraking();
    canBurnOut = GameStateManager.carAcceleration > BURN_OUT_LEVEL;
  } else {
    startOpponent();
  }
  curStrafeSpeed = baseStrafeSpeed;
  // Both values derive from baseAcceleration, so they must follow the branch above that sets it. A
  // baseAcceleration of 70 gives 4900 / 700 = 7 speed units per second, and a gear change that
  // sheds 7 * 175 = 1225 rpm per second.
  maxAcceleration = baseAcceleration * baseAcceleration / ACCELERATION_SCALE;
  changeGearSpeed = maxAcceleration * GEAR_CHANGE_RPM_FACTOR;

  attachMuzzles();
}

// At night the high beams and their ground glow are copies that the flash button switches.
void CarMover::makeNightLightCopies() {
  eng::Scene& s = scene();
  if (lightGround) {
    cloneLightGround = s.instantiate(*lightGround);
    // The copy is shown and hidden by its renderer alone (the original may be switched off).
    cloneLightGround->setActive(true);
    showRenderers(cloneLightGround, false);
    cloneLightGround->transform().setLocalScale(lightGround->transform().localScale() * NIGHT_GLOW_SCALE);
  }
  if (farLights) {
    // The copy becomes a child of the car, so the original's local position and scale are written
    // again below to make it sit where the original does.
    cloneFarLights = s.instantiate(*farLights, &gameObject());
    showRenderers(cloneFarLights, false);
    cloneFarLights->transform().setLocalPosition(farLights->transform().localPosition());
    cloneFarLights->transform().setLocalScale(farLights->transform().localScale());
  }
  if (lightGroundDummy) {
    cloneLightGroundDummy = s.instantiate(*lightGroundDummy, &gameObject());
    eng::Vec3 p = lightGroundDummy->transform().localPosition();
    // Moves the anchor 1.7 times as far out along Z, so that the enlarged glow lies further ahead
    // of the car.
    p.z *= NIGHT_GLOW_ANCHOR_Z;
    cloneLightGroundDummy->transform().setLocalPosition(p);
  }
  // The glow copy's follower gets the shifted anchor as its target; a copy without a follower is
  // left as it is.
  if (cloneLightGround) {
    cloneShadowMover = cloneLightGround->get<GlowFollowerLink>();
    if (cloneShadowMover && cloneLightGroundDummy) cloneShadowMover->setDummy(&cloneLightGroundDummy->transform());
  }
}

void CarMover::attachMuzzles() {
  // Creates the flame at the anchor's world pose and then parents it, so it rides with the
  // exhaust. Returns null when the effect could not be created, which playMuzzle tolerates.
  auto attach = [](eng::GameObject* anchor) -> SpriteManager* {
    eng::GameObject* flame =
        eng::Resources::instantiate(effects::MUZZLE, anchor->transform().position(), anchor->transform().rotation());
    if (!flame) return nullptr;
    flame->transform().setParent(&anchor->transform(), true);
    return flame->getInChildren<SpriteManager>(true);
  };
  // The car's own anchors first: every car model names its exhaust anchors alike.
  auto anchor = [this](const char* name) -> eng::GameObject* {
    if (eng::Transform* own = transform().root()->findDeep(name)) return &own->gameObject();
    return eng::GameObject::find(name);
  };
  // A car may have one exhaust, two or none; the managers of missing anchors stay unset.
  if (eng::GameObject* a = anchor("muzzle_ref_1")) {
    muzzle_dummy = a;
    muzzle_manager = attach(a);
  }
  if (eng::GameObject* a = anchor("muzzle_ref_2")) {
    muzzle_dummy_second = a;
    muzzle_manager_second = attach(a);
  }
}

// --- Every frame -----------------------------------------------------------------------------

void CarMover::update() {
  // The order below matters: input sets the pedals, pedals set the speed, speed sets gear and rpm,
  // and the tilt has to be current before it is turned into sideways movement.
  const float dt = eng::Time::deltaTime();
  if (isAI)
    driveOpponent(dt);
  else
    readPlayerInput();

  // Outside a running game the pedals have no effect, but steering, drag and movement go on.
  if (GameStateManager.gameState == GameState::RUNNING) applyPedals(dt);

  if (!isAI ? GameStateManager.carHitState == CarHitState::TINY_HIT_TO_BACK
            : GameStateManager.aiCarHitState == CarHitState::TINY_HIT_FROM_BACK)
    vertical = -1.0f;

  // This applies with the gas down too, so the car gains speed only while its pull exceeds 1.5.
  // With maxAcceleration 12 and powerConstant 1, gear 4 pulls 12 / 6.5 = 1.85 and still gains,
  // while gear 5 pulls 12 / 9.5 = 1.26 and slows. During a gear change neither gas nor drag acts,
  // so the speed holds unless the brake is pressed.
  if (curSpeed > baseSpeed && !changingGear) curSpeed -= DRAG * dt;

  shiftGears();
  // During a change the routine owns curRpm and counts it down; recomputing it here would undo
  // that count.
  if (!changingGear) curRpm = getRpmForSpeed();

  applyTilts(dt);

  // The roll tips the orientation's z component, which carries the car sideways: the
  // drift builds up and dies away with the body roll.
  carTransform->translate(eng::Vec3(carTransform->localRotation().z * curStrafeSpeed * dt, 0.0f, 0.0f));
  // Speed units are converted to world units by speedFactor; curSpeed itself stays in speed units
  // for the gears and limits.
  carTransform->translate(eng::Vec3(0.0f, 0.0f, curSpeed * speedFactor * dt));
  checkBoundary();
}

void CarMover::readPlayerInput() {
  using eng::Input;
  using eng::Key;
  // The registry's flag follows the pads the input layer sees, so plugging one in or out
  // mid-run takes effect in the same frame. The player car is its only reader.
  const bool padWas = GameStateManager.joystickConnected;
  // Read anew each frame, with the previous value kept above so that the moment of unplugging can
  // be told from simply having no pad.
  GameStateManager.joystickConnected = Input::connectedControllers() > 0;
  if (padWas && !GameStateManager.joystickConnected) {
    // A pad pulled out with its trigger held must not leave the pedal down.
    gasPressed = brakePressed = false;
    // Without this the flash and horn would stay on, since the release that ends them can no
    // longer arrive from the pad.
    if (hornHeld_) turnSelektorOn(false);
    hornHeld_ = false;
  }
  if (GameStateManager.joystickConnected) {
    gasPressed = Input::getButton("Gas");
    brakePressed = Input::getButton("Brake1") || Input::getButton("Brake2");
    const bool horn = Input::getButton("Horn");
    // Only the press and the release start a routine; hornHeld_ remembers the last frame so that
    // holding the button does not start one per frame.
    if (Input::getButtonDown("Horn"))
      turnSelektorOn(true);
    else if (hornHeld_ && !horn)
      turnSelektorOn(false);
    hornHeld_ = horn;
  }
  // Comes after the pad is read, so automatic gas overrides a released trigger. Braking still
  // works, because applyPedals tests the brake first.
  if (GameStateManager.accelerationMode == AccelerationMode::AUTO) gasPressed = true;

  // Any arrow key switches the steering to the steer buttons' mode.
  struct ArrowKey {
    Key key;
    bool CarMover::*flag;
  };
  static constexpr std::array<ArrowKey, 4> ARROWS = {{{Key::Left, &CarMover::leftPressed},
                                                       {Key::Right, &CarMover::rightPressed},
                                                       {Key::Up, &CarMover::gasPressed},
                                                       {Key::Down, &CarMover::brakePressed}}};
  for (const ArrowKey& a : ARROWS) {
    if (Input::getKeyDown(a.key)) {
      this->*a.flag = true;
      GameStateManager.controllerMode = ControllerMode::TOUCH;
    }
    if (Input::getKeyUp(a.key)) {
      this->*a.flag = false;
      GameStateManager.controllerMode = ControllerMode::TOUCH;
    }
  }

  // A connected pad takes over the steering whatever controllerMode says, including the mode an
  // arrow key has just set.
  if (GameStateManager.joystickConnected) {
    horizontal = Input::getAxis("Horizontal");
    return;
  }
  switch (GameStateManager.controllerMode) {
    case ControllerMode::TILT:
      // Tilt is measured from the calibrated rest angle. With calibOffset 0.05 and sensH 2, a
      // reading of 0.25 steers at 0.4.
      horizontal = std::clamp((Input::acceleration().x - calibOffset) * sensH, -1.0f, 1.0f);
      break;
    case ControllerMode::TOUCH: {
      const float step = TOUCH_STEER_RATE * eng::Time::deltaTime();
      // At 6 per second, full steer from the centre takes about a sixth of a second. The test
      // comes before the step, so the value can pass 1 by less than one step. Pressing both
      // buttons counts as pressing neither and steers back to the centre.
      if (leftPressed && !rightPressed) {
        if (horizontal > -1.0f) horizontal -= step;
      } else if (rightPressed && !leftPressed) {
        if (horizontal < 1.0f) horizontal += step;
      } else {
        horizontal = eng::moveTowards(horizontal, 0.0f, step);
      }
      break;
    }
    case ControllerMode::ANALOG:
      // Without a steering controller the last steer value is kept.
      if (steeringController) horizontal = steeringController->getHorizontal();
      break;
  }
}

void CarMover::applyPedals(float dt) {
  const CarState state = isAI ? GameStateManager.aiCarState : GameStateManager.carState;
  // The brake wins over the gas when both are held, and it also works during a gear change.
  if (brakePressed) {
    if (curSpeed > baseSpeed) {
      // The player's brake bites harder at low speed: full braking up to twice baseSpeed.
      if (!isAI) braking = GameStateManager.getBraking() * baseSpeed / std::max(curSpeed * 0.5f, baseSpeed);
      vertical = -1.0f;
      curSpeed = std::max(curSpeed - braking * dt, baseSpeed);
      brakeToSkid = true;
      atLaunchToSkid = false;
      timeGasPressed = 0.0f;
      // Tested again each frame, so when braking continues past the end of the blink the lamps
      // come on then.
      if (!stopsOn && state != CarState::BLINKING) turnStopsOn(true);
    } else {
      // Already at baseSpeed: the brake has nothing left to take, so the nose levels out, the skid
      // ends and the lamps go off, though the pedal is still down.
      vertical = 0.0f;
      atLaunchToSkid = brakeToSkid = false;
      timeGasPressed = 0.0f;
      if (stopsOn) turnStopsOn(false);
    }
  } else if (!gasPressed || changingGear) {
    // Coasting or changing gear. Clearing timeGasPressed means a launch skid needs an unbroken
    // stretch of gas.
    vertical = 0.0f;
    atLaunchToSkid = brakeToSkid = false;
    timeGasPressed = 0.0f;
    if (stopsOn) turnStopsOn(false);
  } else {
    // Clamped so that a gear outside 1..7 can neither read past the table nor divide by the 0 in
    // slot 0.
    const float divisor = ACCELERATION_DIVISOR[static_cast<size_t>(std::clamp(curGear, 1, TOP_GEAR))];
    curSpeed = std::min(curSpeed + dt * maxAcceleration / (powerConstant * divisor), maxSpeed);
    vertical = 1.0f;
    brakeToSkid = false;
    if (stopsOn) turnStopsOn(false);
    // Needs a strong car that has been on the gas for more than 0.65 s in gear 1. The flag keeps a
    // second skid from starting while one is marked as running.
    if (canBurnOut && curGear == 1 && timeGasPressed > LAUNCH_GAS_TIME && !atLaunchToSkid) startToSkidBoth(curGear);
    timeGasPressed += dt;
  }

  // Steering hard one way marks the opposite side's wheels as skidding; between -0.95 and 0.95
  // neither side skids.
  if (horizontal > STEER_SKID) {
    leftToSkid = true;
    rightToSkid = false;
  } else if (horizontal < -STEER_SKID) {
    rightToSkid = true;
    leftToSkid = false;
  } else {
    leftToSkid = rightToSkid = false;
  }
}

// One gear change at most per frame, testing the current gear only.
void CarMover::shiftGears() {
  // Both comparisons are strict, so a speed exactly at a gear's bottom causes no shift. After a
  // sudden drop the gears follow one per frame: with powerConstant 1, falling from 140 to 40 in
  // gear 5 takes four frames to reach gear 1.
  if (curGear < TOP_GEAR && curSpeed > speedAtGear(curGear + 1)) {
    ++curGear;
    changeGear(UPSHIFT_TARGET_RPM[static_cast<size_t>(curGear)]);
    if (FLASH_ON_UPSHIFT_INTO[static_cast<size_t>(curGear)]) playMuzzle();
    if (!isAI && hasBlowOff && soundManager) soundManager->playBlowOff();
  } else if (curGear > 1 && curSpeed < speedAtGear(curGear)) {
    // Shifting down starts no gear change routine, so the gas keeps working and the rpm follows
    // the speed at once.
    --curGear;
    if (FLASH_ON_DOWNSHIFT_INTO[static_cast<size_t>(curGear)]) playMuzzle();
  }
}

void CarMover::applyTilts(float dt) {
  // Roll and yaw limits grow with speed: at 100 the roll limit is 5 larger than at rest. They are
  // scaled by the steer value, and the pitch by vertical, which is 1 on the gas and -1 on the
  // brake.
  yanaYatmaAcisi = yanaYatmaKatsayisi + ROLL_PER_SPEED * curSpeed;
  donmeAcisi = DONME_KATSAYISI + DONME_SABITI * curSpeed;
  oneArkayaTilt = vertical * oneArkayaYatmaAcisi;
  yanaTilt = horizontal * yanaYatmaAcisi;
  // A side scrape holds the body straight. (A defeated opponent spins by its own angle.)
  const bool sideHit = GameStateManager.carHitState == CarHitState::TINY_HIT_SIDE;
  donmeTilt = sideHit ? 0.0f : horizontal * donmeAcisi;
  if (isAI && GameStateManager.policeState == PoliceState::DEAD) donmeTilt = aiSpinAngle;
  // The target is built from pitch, yaw and roll, in that order, and approached gradually below.
  // The blend factor is capped at 1 so that a long frame lands on the target and does not swing
  // past it.
  targetRotation = eng::quatFromEuler(eng::Vec3(defaultOneEgiklik - oneArkayaTilt, donmeTilt, yanaTilt));
  if (!sideHit)
    carTransform->setLocalRotation(
        glm::slerp(carTransform->localRotation(), targetRotation, std::clamp(dt * yanaYatmaSmooth, 0.0f, 1.0f)));
}

// --- Every physics step --------------------------------------------------------------------

void CarMover::fixedUpdate() {
  // The angle is applied per physics step without a time factor, so the visible spin depends on
  // the step length. The FR and RR wheels get the opposite sign.
  const eng::Vec3 forwardSpin(curSpeed, 0.0f, 0.0f);
  if (wheelFL) wheelFL->rotateLocal(forwardSpin);
  if (wheelRL) wheelRL->rotateLocal(forwardSpin);
  if (wheelFR) wheelFR->rotateLocal(-forwardSpin);
  if (wheelRR) wheelRR->rotateLocal(-forwardSpin);
  // Pitch rises by 1 from zero rpm to maxRpm, on top of the car's own extraPitch.
  if (soundManager) soundManager->setCarEnginePitch(extraPitch + curRpm / maxRpm + 1.0f, isAI);
  if (!isAI) readTouchZones();
}

void CarMover::readTouchZones() {
  // These screen zones serve tilt steering with manual gas. In the other modes the method must
  // leave the pedal flags alone, because it clears them below.
  if (GameStateManager.controllerMode != ControllerMode::TILT || GameStateManager.accelerationMode != AccelerationMode::MANUAL) return;
  gasPressed = false;
  brakePressed = false;
  for (const eng::Touch& t : eng::Input::touches()) {
    // A finger that is just lifting is still in the list and would otherwise hold the pedal for
    // one more step.
    if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) continue;
    // On a screen 1000 pixels high, a touch in the left half below y = 350 brakes, and one in the
    // right half below 400 gives gas. A touch exactly on the middle line does neither.
    if (t.position.x < halfScreenWidth && t.position.y < halfScreenHeightForBrake) brakePressed = true;
    if (t.position.x > halfScreenWidth && t.position.y < halfScreenHeightForGas) gasPressed = true;
  }
  // A press is counted once when the pedal goes down, not once per physics step it is held.
  if (brakePressed && !brakeZoneHeld_ && GameStateManager.gameState == GameState::RUNNING) ++GameStateManager.timesBrakePressed;
  // Updated even when the game is not running, so a pedal held through the start of play is not
  // counted as a new press.
  brakeZoneHeld_ = brakePressed;
}

// --- Queries ---------------------------------------------------------------------------------

float CarMover::getPosX() const { return carTransform->position().x; }
float CarMover::getPosZ() const { return carTransform->position().z; }

void CarMover::setPosZ(float newPosZ) {
  eng::Vec3 p = carTransform->position();
  p.z = newPosZ;
  carTransform->setPosition(p);
}

float CarMover::getRotX() const { return carTransform->localRotation().x; }
float CarMover::getRotZ() const { return carTransform->localRotation().z; }

bool CarMover::isVisible() const {
  // A car without a renderer on its own object counts as not visible.
  const auto* r = gameObject().get<eng::MeshRenderer>();
  return r && r->isVisible();
}

const std::vector<float>& CarMover::getLanes() const {
  return randomCarSpawner ? randomCarSpawner->getLanes() : fixedLanesUntilSpawner();
}

// Picks the lane whose centre is nearest. At x = 0 on the fixed lanes, -10.5 and 10.5 are equally
// near and lane 1 is returned. An empty list gives 0.
int CarMover::getCurLaneNo() const {
  const std::vector<float>& lanes = getLanes();
  const float x = getPosX();
  int best = 0;
  float bestDistance = 999.0f;
  for (size_t i = 0; i < lanes.size(); ++i) {
    const float d = std::abs(lanes[i] - x);
    if (d < bestDistance) {  // strict: the lower index keeps a tie
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The same product that update uses for the sideways move. For a pure roll, the quaternion's z is
// the sine of half the angle: a 20 degree roll at strafe speed 100 drifts at about 17.4 units per
// second.
float CarMover::getStrafeSpeed() const { return carTransform->localRotation().z * curStrafeSpeed; }

float CarMover::speedAtGear(int gear) const {
  switch (gear) {
    case 1: return speedAtGear1;
    case 2: return speedAtGear2;
    case 3: return speedAtGear3;
    case 4: return speedAtGear4;
    case 5: return speedAtGear5;
    case 6: return speedAtGear6;
    case 7: return speedAtGear7;
    default: return 0.0f;
  }
}

// Linear in the speed above the gear's bottom. With powerConstant 1, speed 100 in gear 3 gives 70
// * (100 - 82) + 1100 = 2360 rpm.
float CarMover::getRpmForSpeed() const {
  if (curGear == 1) return powerConstant * FIRST_GEAR_RPM_SLOPE * (curSpeed - speedAtGear1);
  if (curGear >= 2 && curGear <= TOP_GEAR)
    return powerConstant * RPM_SLOPE * (curSpeed - speedAtGear(curGear)) + RPM_AT_GEAR_BOTTOM[static_cast<size_t>(curGear)];
  return 0.0f;
}

// --- Routines --------------------------------------------------------------------------------

void CarMover::changeGear(float toRpm) {
  // A new change replaces one still running, so that the older one cannot end the new one's
  // hold on acceleration early.
  if (gearChange_) stopRoutine(gearChange_);
  gearChange_ = startRoutine(changeGearRoutine(toRpm));
}

eng::Routine CarMover::changeGearRoutine(float toRpm) {
  // While this is set the gas does not accelerate and update leaves curRpm alone. With
  // powerConstant 1, leaving gear 1 near speed 50 starts from about 85 * 25 = 2125 rpm; down to
  // 900 at 1225 rpm per second takes about one second. If the rpm is already at or below the
  // target, the change ends without waiting.
  changingGear = true;
  while (curRpm > toRpm) {
    curRpm -= changeGearSpeed * eng::Time::deltaTime();
    co_await eng::nextFrame();
  }
  changingGear = false;
}

void CarMover::startToSkidBoth(int) { startRoutine(skidBothRoutine()); }

eng::Routine CarMover::skidBothRoutine() {
  atLaunchToSkid = true;
  co_await eng::seconds(eng::Random::range(LAUNCH_SKID_MIN, LAUNCH_SKID_MAX));
  atLaunchToSkid = false;
  // The gas time starts over, so another skid needs a further 0.65 s of gas in gear 1.
  timeGasPressed = 0.0f;
}

void CarMover::turnSelektorOn(bool isOn) { startRoutine(selektorRoutine(isOn)); }

eng::Routine CarMover::selektorRoutine(bool isOn) {
  if (GameStateManager.selektorEnabled) {
    // At night the flash shows the copies and brightens the spotlight relative to its stored
    // original values, so repeated flashes do not add up. Otherwise the car's own beams and glow
    // are switched on and off directly.
    if (nightLights()) {
      showRenderers(cloneFarLights, isOn);
      showRenderers(cloneLightGround, isOn);
      if (spotLight) {
        spotLight->intensity = originalSpotLightIntensity * (isOn ? FLASH_SPOT_INTENSITY : 1.0f);
        spotLight->range = originalSpotLightRange * (isOn ? FLASH_SPOT_RANGE : 1.0f);
      }
    } else {
      showRenderers(farLights, isOn);
      showObject(lightGround, isOn);
      if (spotLight) spotLight->setEnabled(isOn);
    }
  }
  if (GameStateManager.hornEnabled) turnHornOn(isOn);
  // Releasing the button ends here; only a press asks the car ahead to move over.
  if (!isOn || !randomCarSpawner) co_return;

  TrafficCarLink* ahead = randomCarSpawner->getTrafficAhead(getCurLaneNo(), getPosZ(), frontLength,
                                                            FLASH_BACK_LENGTH, FLASH_FROM, FLASH_TO);
  // A car that has already changed lanes is not asked again.
  if (!ahead || ahead->getLaneSwitched()) co_return;
  co_await eng::seconds(eng::Random::range(FLASH_REACTION_MIN, FLASH_REACTION_MAX));
  // The flashed car may now change lanes, at its raised lane-change speed.
  ahead->increaseSwitchLaneSpeed();
  ahead->setCanSwitchLane(0);
}

void CarMover::tinyHitFront() { startRoutine(tinyHitFrontRoutine()); }

eng::Routine CarMover::tinyHitFrontRoutine() {
  // A hit during another one is dropped, so the half second is not extended.
  if (GameStateManager.carHitState == CarHitState::TINY_HIT) co_return;
  GameStateManager.carHitState = CarHitState::TINY_HIT;
  co_await eng::seconds(TINY_HIT_TIME);
  GameStateManager.carHitState = CarHitState::NONE;
}

// --- Road edges, lights, flashes, resets ------------------------------------------------------

void CarMover::checkBoundary() {
  eng::Vec3 p = carTransform->localPosition();
  // The gap between limit and rearm point keeps a car scraping along the edge from being hit over
  // and over. With a limit of 30, the next edge hit counts only after the car has been inside
  // 28.5.
  const float rearm = YOL_KENARINA_MESAFE - EDGE_REARM;
  if (!canPlayHit && p.x > -rearm && p.x < rearm) canPlayHit = true;
  if (p.x > YOL_KENARINA_MESAFE || p.x < -YOL_KENARINA_MESAFE) {
    p.x = p.x > 0.0f ? YOL_KENARINA_MESAFE : -YOL_KENARINA_MESAFE;
    carTransform->setLocalPosition(p);
    // Clearing the rotation also removes the roll, and with it the sideways drift that pushed the
    // car into the edge.
    carTransform->setLocalRotation(eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (canPlayHit) {
      canPlayHit = false;
      hitBoundary();
    }
  }
}

void CarMover::hitBoundary() {
  if (!isAI) {
    if (soundManager) soundManager->playRandomHit();
    if (muiGame) muiGame->breakCombo();
    // The shake lasts longer at speed: 0.5 s at speed 100.
    if (cameraMover) cameraMover->setShake(EDGE_SHAKE_AMOUNT, curSpeed / 1000.0f + 0.4f);
  }
  // The opponent loses speed at the edge as well; neither car drops below baseSpeed.
  curSpeed = std::max(curSpeed - EDGE_HIT_SPEED_LOSS, baseSpeed);
}

// stopsOn mirrors what is shown, which lets applyPedals switch the lamps only when the state
// changes.
void CarMover::turnStopsOn(bool so) {
  stopsOn = so;
  showObject(leftStop, so);
  showObject(middleStop, so);
}

void CarMover::playMuzzle() {
  if (muzzle_manager) {
    muzzle_manager->Play();
    // The bang is tied to the first exhaust, so a car with two pipes sounds it once per flame.
    if (!isAI && soundManager) soundManager->playBackFire();
  }
  if (muzzle_manager_second) muzzle_manager_second->Play();
}

void CarMover::turnHornOn(bool isOn) {
  if (!soundManager) return;
  if (isOn)
    soundManager->playCarHorn();
  else
    soundManager->stopCarHorn();
}

void CarMover::resetPosition() {
  eng::Vec3 p = carTransform->position();
  p.x = 0.0f;
  // Without a camera the car keeps its place along the road and is only centred across it.
  if (cameraMover) p.z = cameraMover->getPosZ() + RESET_AHEAD_OF_CAMERA;
  carTransform->setPosition(p);
}

void CarMover::resetRotation() { carTransform->setLocalRotation(eng::Quat(1.0f, 0.0f, 0.0f, 0.0f)); }

// Puts the car back in driving state at its base speed. The gear is set directly, since shiftGears
// would need a frame per gear. The rotation is not touched; resetRotation does that separately.
void CarMover::resetCar() {
  resetPosition();
  GameStateManager.carHitState = CarHitState::NONE;
  curGear = 1;
  curSpeed = baseSpeed;
  curStrafeSpeed = baseStrafeSpeed;
  curRpm = baseRpm;
  turnStopsOn(false);
  // Only sound resets follow, so leaving early here skips no driving state.
  if (!soundManager) return;
  if (!isAI) {
    soundManager->resetCarHornSound();
    soundManager->resetOurAmbulanceSiren();
  }
  soundManager->resetCarEngineSound(isAI);
}

void CarMover::resetEnginePitch() {
  // Pitch for zero rpm; the next fixedUpdate replaces it with one that follows curRpm.
  if (soundManager) soundManager->setCarEnginePitch(extraPitch + 1.0f, isAI);
}

void CarMover::tinyHitLeftAI() {
  // Nudges the car towards -X. If it is steering the other way, against the push, it gets the
  // higher strafe speed; otherwise the base value is restored. tinyHitRightAI mirrors this.
  carTransform->translate(eng::Vec3(-TINY_HIT_AI_SHIFT, 0.0f, 0.0f));
  curStrafeSpeed = horizontal > 0.0f ? TINY_HIT_AI_STRAFE : baseStrafeSpeed;
}

void CarMover::tinyHitRightAI() {
  carTransform->translate(eng::Vec3(TINY_HIT_AI_SHIFT, 0.0f, 0.0f));
  curStrafeSpeed = horizontal < 0.0f ? TINY_HIT_AI_STRAFE : baseStrafeSpeed;
}
