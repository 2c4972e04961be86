// The run scene's state component (one per run scene). At creation it builds the player's car
// from the selected car and dresses it for the location: the registry's paint by day, the
// night materials at CITY_NIGHT and RAINY, the police car's livery; then, in the police chase,
// the suspects. When first active it starts the car and the run.
//
// The registry itself is GameStateManager's class-level state (core/GameRegistry.h); this
// component is the per-scene part.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "core/Enums.h"
#include "platform/core/Math.h"

class CarMover;
namespace eng {
class GameObject;
class Light;
struct Material;
struct Mesh;
}  // namespace eng

class GameStateManagerComponent : public eng::Component {
 public:
  eng::GameObject* ourCar = nullptr;   // the created car (its root)
  eng::GameObject* carBody = nullptr;  // the object tagged "vcontroller" inside it
  CarMover* carMover = nullptr;        // taken when the component becomes active
  // Declared for the scene's sake; nothing reads them.
  std::shared_ptr<eng::Mesh> loadedTekerMesh;
  std::shared_ptr<eng::Material> loadedTekerMat;
  eng::GameObject* lightGroundObj = nullptr;
  eng::GameObject* farLightsObj = nullptr;
  eng::Light* spotLight = nullptr;

  // Night self-light of the car's materials ("_EmissionFactor").
  static constexpr float RAINY_POLICE_BODY_EMISSION = 0.22f;
  static constexpr float RAINY_POLICE_GLASS_EMISSION = 0.3f;
  static constexpr float NIGHT_POLICE_BODY_EMISSION = 0.06f;
  static constexpr float NIGHT_POLICE_GLASS_EMISSION = 0.06f;
  static constexpr float RAINY_BODY_EMISSION = 0.11f;
  static constexpr float NIGHT_BODY_EMISSION = 0.06f;
  // The police chase: the first suspect starts this far ahead; the others wait this far
  // apart behind the start, out of the way for the whole run.
  static constexpr float SUSPECT_START_Z = 750.0f;
  static constexpr float SUSPECT_PARK_STEP = -5000.0f;

  void awake() override;
  void start() override;

  // Builds the player car and dresses it (materials, paint, lights).
  void initCar();
  // The police chase: builds the five suspect cars and summons the first 750 ahead.
  void initAI();
  // Builds suspect car aiNo at Z -5000 x aiNo, dressed for the location and painted.
  void instantiateAI(int aiNo);
  // Puts the next suspect on the road at initPosZ and starts it.
  void summonAI(float initPosZ, PoliceState state);
  // The first wheel's first material gets the registry's wheel colour.
  void setTekerMaterialOnlyColor();

  // "_daily1" in DAILY mode, otherwise the selected car id.
  static std::string carKey();
  // "carsprefabs/car" + carKey().
  static std::string carResource();
  // The car built when the selected one has no model.
  static constexpr const char* FALLBACK_CAR = "carsprefabs/car0";

 private:
  void applyNightMaterials(const std::string& key);
  void applyDayMaterials(const std::string& key);
};

// A registry colour the garage has set: one it never touched reads (0, 0, 0, 0).
bool isChosenColor(const eng::Vec4& c);
