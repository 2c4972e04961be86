/*
 * Builds the cars of a run. On awake the player's car is instantiated from the selected id, its
 * materials are swapped or painted for day or night and its lamps are switched; in police mode the
 * suspects are then built too and the first one is sent out. Start enables the mover and the
 * collision detector found on the body that awake stored, so awake has to run first. Choices are
 * read from GameStateManager, and the suspects and the active chase state are written back to it.
 */
#include "run/GameStateManagerComponent.h"

#include <array>
#include <vector>

#include "assets/cars/CarMaterials.h"
#include "assets/cars/CarParts.h"
#include "assets/cars/GetawayCars.h"
#include "car/WheelMover.h"
#include "car/CarCollisionDetector.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"

namespace {

namespace cars = assets::cars;

constexpr const char* EMISSION_FACTOR = "_EmissionFactor";
// Slot kinds, told by the material's name; the police car's slots 0-3 are in this order.
constexpr std::array<const char*, 4> KINDS = {"body", "matte", "glass", "krom"};

// Returns the first entry of KINDS found anywhere in the name, so "body_n_2" gives "body"; a name
// holding two kinds counts as the one listed earlier. Null means no kind matched, and callers then
// leave that slot alone. The result points at a string literal, so it stays valid after the name
// is gone.
const char* kindOf(const std::string& materialName) {
  for (const char* k : KINDS)
    if (materialName.find(k) != std::string::npos) return k;
  return nullptr;
}

bool nightLocation() { return GameStateManager.selectedLevel == Level::CITY_NIGHT || GameStateManager.selectedLevel == Level::RAINY; }
bool isPolice() { return GameStateManager.selectedCarNo == GameStateManager.POLICE_ID; }

// The object with `tag` in the car's own tree, else anywhere in the scene.
eng::GameObject* taggedIn(eng::GameObject* root, const char* tag) {
  // A null root goes straight to the scene-wide search, so callers may pass a car that failed to
  // build.
  if (root) {
    std::vector<eng::GameObject*> stack{root};
    while (!stack.empty()) {
      eng::GameObject* o = stack.back();
      stack.pop_back();
      if (o->compareTag(tag)) return o;
      const auto& kids = o->transform().children();
      // Children are pushed last to first so that the first child is popped next. The walk is
      // therefore depth first in child order, and with several matches the earliest in that order
      // wins.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  }
  return eng::GameObject::findWithTag(tag);
}

// Headlights, their pool and spot on or off, and the tail-lamp glow on or off, on a built car.
void setCarLights(eng::GameObject& carRoot, bool headlights, bool tailGlow) {
  if (eng::GameObject* o = carRoot.findDeep(cars::part::LIGHT_GROUND)) o->setActive(headlights);
  // Only the Light component is switched here; the spot's object stays active, unlike the ground
  // pool and the tail glow.
  if (eng::GameObject* o = carRoot.findDeep(cars::part::SPOT_LIGHT))
    if (auto* l = o->get<eng::Light>()) l->setEnabled(headlights);
  if (eng::GameObject* o = carRoot.findDeep(cars::part::NIGHT_GLOW)) o->setActive(tailGlow);
}

}  // namespace

// Alpha doubles as the "colour was chosen" flag: at alpha 0 the paint calls are skipped and the
// model's own colour stays.
bool isChosenColor(const eng::Vec4& c) { return c.a > 0.0f; }

std::string GameStateManagerComponent::carKey() {
  if (GameStateManager.gameMode == GameMode::DAILY) return cars::DAILY_CAR_KEY;
  return std::to_string(GameStateManager.selectedCarNo);
}

std::string GameStateManagerComponent::carResource() { return cars::prefabPath(carKey()); }

void GameStateManagerComponent::awake() {
  GameStateManager.runSceneCreated();
  initCar();
  if (GameStateManager.gameMode == GameMode::POLICE) initAI();
}

void GameStateManagerComponent::start() {
  // carBody is null when the model could not be built or has no tagged body; runSceneStarted() is
  // still called then.
  if (carBody) {
    carMover = carBody->get<CarMover>();
    if (carMover) carMover->setEnabled(true);
    if (auto* detector = carBody->get<CarCollisionDetector>()) detector->setEnabled(true);
  }
  GameStateManager.runSceneStarted();
}

void GameStateManagerComponent::initCar() {
  std::string path = carResource();
  if (!eng::Resources::hasTemplate(path)) {
    // A bad saved car id must not leave the player without a car.
    eng::log::error("car model \"" + path + "\" not found; the run uses " + FALLBACK_CAR);
    // From here on path, not carKey(), names the car. FALLBACK_CAR has to begin with
    // PREFAB_PREFIX, because the material key below is what remains after cutting off that
    // prefix's length.
    path = FALLBACK_CAR;
  }
  ourCar = eng::Resources::instantiate(path, eng::Vec3(0.0f), eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (!ourCar) return;
  carBody = taggedIn(ourCar, cars::part::BODY_TAG);
  // The materials are looked up under the model actually built.
  const std::string key = path.substr(std::string(cars::PREFAB_PREFIX).size());
  if (carBody && carBody->get<eng::MeshRenderer>()) {
    if (nightLocation())
      applyNightMaterials(key);
    else
      applyDayMaterials(key);
  }
  // Headlight pool and spot where the car's night lights run (the mover makes its flash
  // copies from them), tail-lamp glow wherever it is dark.
  const bool headlights = GameStateManager.selectedLevel == Level::CITY_NIGHT || GameStateManager.canShowFlares();
  // The two flags can differ: in the rainy level the tail glow is on, while the headlights depend
  // on canShowFlares().
  setCarLights(*ourCar, headlights, nightLocation());
}

void GameStateManagerComponent::applyNightMaterials(const std::string& key) {
  auto* r = carBody->get<eng::MeshRenderer>();
  // This copies the list of pointers, not the materials. Replaced slots reach the renderer only
  // with the assignment at the end, while setFloat and paintMaterial change the material itself at
  // once.
  std::vector<std::shared_ptr<eng::Material>> mats = r->materials;
  const bool rainy = GameStateManager.selectedLevel == Level::RAINY;
  if (isPolice()) {
    // Police slots are matched by position, not by name: with carMaterialNo 2, slot 0 asks for
    // "body_n_2" and slot 2 for "glass_n_2". A material that is not found leaves the slot as it
    // was.
    const std::string m = "_" + std::to_string(GameStateManager.carMaterialNo);
    for (size_t i = 0; i < KINDS.size() && i < mats.size(); ++i)
      if (auto night = eng::Materials::get(cars::materialPath(key, std::string(KINDS[i]) + "_n" + m))) mats[i] = night;
    // Emission goes to whatever now sits in the slot, which is the previous material if the night
    // one was not found.
    if (!mats.empty() && mats[0])
      mats[0]->setFloat(EMISSION_FACTOR, rainy ? RAINY_POLICE_BODY_EMISSION : NIGHT_POLICE_BODY_EMISSION);
    if (mats.size() > 2 && mats[2])
      mats[2]->setFloat(EMISSION_FACTOR, rainy ? RAINY_POLICE_GLASS_EMISSION : NIGHT_POLICE_GLASS_EMISSION);
  } else {
    for (auto& slot : mats) {
      if (!slot) continue;
      const char* kind = kindOf(slot->name);
      if (!kind) continue;  // lamps and other slots keep their material
      auto night = eng::Materials::get(cars::materialPath(key, std::string(kind) + "_n"));
      if (!night) continue;
      if (std::string(kind) == "body") {
        // The daily car skips the player's paint but still gets the body emission for the level.
        if (GameStateManager.gameMode != GameMode::DAILY && isChosenColor(GameStateManager.car_color_body))
          cars::paintMaterial(*night, GameStateManager.car_color_body);
        night->setFloat(EMISSION_FACTOR, rainy ? RAINY_BODY_EMISSION : NIGHT_BODY_EMISSION);
      }
      slot = night;
    }
  }
  r->materials = mats;
}

void GameStateManagerComponent::applyDayMaterials(const std::string& key) {
  auto* r = carBody->get<eng::MeshRenderer>();
  if (isPolice()) {
    std::vector<std::shared_ptr<eng::Material>> mats = r->materials;
    // The day counterpart of the night suffix: carMaterialNo 2 gives "body_d_2" for slot 0.
    const std::string m = "_d_" + std::to_string(GameStateManager.carMaterialNo);
    for (size_t i = 0; i < KINDS.size() && i < mats.size(); ++i)
      if (auto day = eng::Materials::get(cars::materialPath(key, std::string(KINDS[i]) + m))) mats[i] = day;
    r->materials = mats;
    return;
  }
  if (GameStateManager.gameMode == GameMode::DAILY) return;  // the daily car keeps its own colours
  // The body renderer's materials are this car's own copies (see the car templates).
  for (auto& mat : r->materials) {
    if (!mat) continue;
    if (mat->name.find("body") != std::string::npos && isChosenColor(GameStateManager.car_color_body))
      cars::paintMaterial(*mat, GameStateManager.car_color_body);
    if (mat->name.find("glass") != std::string::npos && isChosenColor(GameStateManager.car_color_glass))
      cars::paintMaterial(*mat, GameStateManager.car_color_glass);
  }
  setTekerMaterialOnlyColor();
}

// Paints only the first material of the object found by the wheel tag, and does nothing if the
// wheel, its renderer, that material or a chosen colour is absent.
void GameStateManagerComponent::setTekerMaterialOnlyColor() {
  eng::GameObject* wheel = taggedIn(ourCar, cars::part::WHEEL_TAG);
  if (!wheel) return;
  auto* r = wheel->get<eng::MeshRenderer>();
  if (!r || r->materials.empty() || !r->materials[0] || !isChosenColor(GameStateManager.car_color_wheel)) return;
  cars::paintMaterial(*r->materials[0], GameStateManager.car_color_wheel);
}

// --- The police chase ------------------------------------------------------------------------

void GameStateManagerComponent::initAI() {
  // Every suspect gets an empty entry first, so the index stays valid and a suspect that fails to
  // build simply leaves its entry empty.
  GameStateManager.aiCars.assign(cars::SUSPECT_COUNT, {});
  for (int i = 0; i < cars::SUSPECT_COUNT; ++i) instantiateAI(i);
  // summonAI() raises the counter before using it, so starting from 0 makes suspect 0 the first
  // one out.
  GameStateManager.curAINo = 0;
  summonAI(SUSPECT_START_Z, PoliceState::IDLE);
}

// Suspects are parked apart along z, number 2 at twice SUSPECT_PARK_STEP, until summonAI() moves
// one to its start.
void GameStateManagerComponent::instantiateAI(int aiNo) {
  eng::GameObject* car = eng::Resources::instantiate(
      cars::suspectPrefabPath(aiNo), eng::Vec3(0.0f, 0.0f, SUSPECT_PARK_STEP * static_cast<float>(aiNo)),
      eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (!car) return;
  GameStateManager.aiCars[static_cast<size_t>(aiNo)] = car;
  eng::GameObject* body = car->findChild(cars::suspectBodyName(aiNo));
  auto* r = body ? body->get<eng::MeshRenderer>() : nullptr;
  if (!r) return;
  if (nightLocation()) {
    std::vector<std::shared_ptr<eng::Material>> mats = r->materials;
    for (auto& slot : mats) {
      if (!slot) continue;
      const char* kind = kindOf(slot->name);
      // A night material that cannot be loaded leaves its slot empty.
      if (kind) slot = eng::Materials::get(cars::suspectNightMaterialPath(aiNo, kind));
    }
    r->materials = mats;
  }
  // Slot 0 is tested again because the night swap above may have emptied it.
  if (auto* mover = body->get<CarMover>(); mover && !r->materials.empty() && r->materials[0])
    cars::paintMaterial(*r->materials[0], mover->aiColor);
}

// curAINo keeps counting up and the index wraps around: were there 4 suspects, the fifth summons
// would give (5 - 1) % 4 = 0 and reuse the first car. The chase state is reset even when that car
// is missing.
void GameStateManagerComponent::summonAI(float initPosZ, PoliceState state) {
  GameStateManager.curAINo += 1;
  const int i = (GameStateManager.curAINo - 1) % cars::SUSPECT_COUNT;
  eng::GameObject* car = static_cast<size_t>(i) < GameStateManager.aiCars.size()
                             ? GameStateManager.aiCars[static_cast<size_t>(i)].get()
                             : nullptr;
  GameStateManager.activeAICar = car;
  GameStateManager.aiCarState = CarState::GOING;
  GameStateManager.aiCarHitState = CarHitState::NONE;
  GameStateManager.policeState = state;
  eng::GameObject* lightGround = nullptr;
  eng::GameObject* farLights = nullptr;
  eng::GameObject* spot = nullptr;
  if (car) {
    eng::GameObject* body = car->findChild(cars::suspectBodyName(i));
    CarMover* mover = body ? body->get<CarMover>() : nullptr;
    GameStateManager.activeAIMover = mover;
    if (mover) {
      mover->myStart();
      mover->setEnabled(true);
    }
    eng::Vec3 p = car->transform().position();
    // Only z is replaced, so the car keeps its x and y.
    p.z = initPosZ;
    car->transform().setPosition(p);
    if (auto* wheels = body ? body->get<WheelMover>() : nullptr) {
      wheels->initWheelsForAI();
      wheels->setEnabled(true);
    }
    // The own car's lights first: every suspect names them alike.
    lightGround = car->findDeep("light_ground_opponent");
    farLights = car->findDeep("far_lights_opponent");
    spot = car->findDeep("Spotlight_opponent");
  }
  // Each light falls back to a scene-wide search on its own, which also covers the case of no car
  // at all.
  if (!lightGround) lightGround = eng::GameObject::find("light_ground_opponent");
  if (!farLights) farLights = eng::GameObject::find("far_lights_opponent");
  if (!spot) spot = eng::GameObject::find("Spotlight_opponent");
  // The same condition as for the player's headlights in initCar(), so both cars are lit or unlit
  // together; change them as a pair.
  const bool lit = GameStateManager.selectedLevel == Level::CITY_NIGHT || GameStateManager.canShowFlares();
  for (eng::GameObject* o : {lightGround, farLights, spot})
    if (o) o->setActive(lit);
}
