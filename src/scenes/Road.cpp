#include "scenes/Road.h"

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/TextureGen.h"
#include "world/MeshCombiner.h"
#include "world/YolManager2.h"
#include "assets/scenery/Dressing.h"
#include "assets/scenery/LocationLook.h"
#include "assets/scenery/Props.h"

namespace scenes::world {
namespace {

using eng::Vec3;
using eng::Vec4;

std::shared_ptr<eng::Material> roadMaterial(bool twoWay, Level level) {
  eng::texgen::LaneMarkings lm;
  lm.centre = twoWay ? eng::texgen::CentreLine::DoubleYellow : eng::texgen::CentreLine::Dashed;
  lm.roadWidth = kRoadHalfWidth * 2.0f;
  if (level == Level::SNOW) lm.wear = 0.45f;
  auto m = std::make_shared<eng::Material>();
  m->name = std::string("road/asphalt_") + (twoWay ? "twoway" : "oneway");
  m->texture = eng::texgen::laneMarkingsTexture(lm);
  if (level == Level::RAINY) {
    m->specular = 0.7f;
    m->shininess = 60.0f;
    m->reflectivity = 0.35f;
    m->color = Vec4(0.75f, 0.75f, 0.8f, 1.0f);
  }
  return m;
}

// One 400-unit stretch. Its static scenery (the asphalt, the location's roadside from the
// scenery library and an overpass or a junction) sits under the child "static", whose
// MeshCombiner merges it at scene load into one mesh per material set, so the piece costs one
// draw call per material however its parts were built. Lamp flares and lights stay separate.
enum class Feature { None, Overpass, Junction };

// As many merge targets as there are material sets under `root`.
void addMergeTargets(eng::Scene& s, eng::GameObject* root, MeshCombiner* combiner) {
  std::vector<MeshCombiner::MaterialSet> sets;
  for (const eng::MeshRenderer* r : root->getAllInChildren<eng::MeshRenderer>(false)) {
    bool known = false;
    for (const auto& set : sets) known = known || MeshCombiner::sameSet(set, r->materials);
    if (!known) sets.push_back(r->materials);
  }
  eng::GameObject* holder = s.create("merged", root);
  for (size_t k = 0; k < sets.size(); ++k)
    combiner->MergedObjects.push_back(s.create("merged" + std::to_string(k), holder));
}

eng::GameObject* buildPiece(eng::Scene& s, eng::GameObject* parent, const std::string& name, Level level,
                            const std::shared_ptr<eng::Material>& asphalt, uint32_t seed, Feature feature) {
  eng::GameObject* piece = s.create(name, parent);
  eng::GameObject* fixed = s.create("static", piece);
  eng::GameObject* road = s.create("asphalt", fixed);
  auto* r = road->add<eng::MeshRenderer>();
  r->mesh = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*r->mesh).quadStrip({{-kRoadHalfWidth, 0, 0}, {-kRoadHalfWidth, 0, kPieceLength}},
                                       {{kRoadHalfWidth, 0, 0}, {kRoadHalfWidth, 0, kPieceLength}}, 84.0f);
  r->mesh->recalculateBounds();
  r->materials = {asphalt};

  const scenery::LocationLook& look = scenery::locationLook(level);
  scenery::PropBatch roadside(look.lightsOn);
  scenery::Stretch stretch;
  stretch.zStart = 0.0f;
  stretch.zEnd = kPieceLength;
  stretch.seed = seed;
  scenery::dressStretch(roadside, level, stretch);
  roadside.addTo(s, s.create("roadside", fixed));

  scenery::PropBatch extra(look.lightsOn);
  if (feature == Feature::Overpass) {
    scenery::Overpass o;
    o.z = kPieceLength * 0.5f;
    o.groundColor = look.groundColor;
    scenery::overpass(extra, o, seed);
  } else if (feature == Feature::Junction) {
    scenery::Junction j;
    j.zStart = 20.0f;
    scenery::junction(extra, j, seed);
  }
  extra.addTo(s, s.create("feature", fixed));

  auto* combiner = fixed->add<MeshCombiner>();
  combiner->ReleaseSources = true;
  addMergeTargets(s, fixed, combiner);

  std::vector<scenery::LampAnchor> lamps = roadside.lamps();
  lamps.insert(lamps.end(), extra.lamps().begin(), extra.lamps().end());
  if (!lamps.empty()) scenery::addLampLights(s, piece, lamps, scenery::LampLights{});
  return piece;
}

// The night level's decorative parked cars: a few of each side, all waiting out of sight under
// `piece` until the treadmill shows one per side.
std::vector<eng::Transform*> buildNightCars(eng::Scene& s, eng::GameObject* piece, const char* side, uint32_t seed) {
  std::vector<eng::Transform*> cars;
  for (int i = 0; i < kNightCarsPerSide; ++i) {
    eng::GameObject* car = s.create(std::string("nightcar_") + side + std::to_string(i), piece);
    scenery::PropBatch batch(true);
    scenery::parkedCar(batch, scenery::Place{}, seed + static_cast<uint32_t>(i) * 131u);
    batch.addTo(s, car);
    car->transform().setLocalPosition({0.0f, 0.0f, -10000.0f});
    cars.push_back(&car->transform());
  }
  return cars;
}

}  // namespace

void applyLocationLook(Level level) {
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  env = eng::EnvironmentData{};
  scenery::locationLook(level).apply(env);
}

YolManager2* buildRoad(eng::Scene& s, Level level, bool twoWay, eng::GameObject* camera) {
  scenery::registerMaterials();
  const std::shared_ptr<eng::Material> asphalt = roadMaterial(twoWay, level);
  eng::GameObject* road = s.create("Road");
  std::vector<YolSet*> sets;
  for (int setNo = 0; setNo < 2; ++setNo) {
    eng::GameObject* setObj = s.create("YolSet" + std::to_string(setNo), road);
    auto* set = setObj->add<YolSet>();
    for (int i = 0; i < kPiecesPerSet; ++i) {
      // The second set is the one with an overpass and an exit.
      const Feature f = setNo == 1 && i == 1 ? Feature::Overpass : setNo == 1 && i == 4 ? Feature::Junction : Feature::None;
      const uint32_t seed = static_cast<uint32_t>(1 + setNo * 100 + i) * 7919u + static_cast<uint32_t>(level) * 31u;
      eng::GameObject* p = buildPiece(s, setObj, "yol" + std::to_string(setNo) + "_" + std::to_string(i), level,
                                      asphalt, seed, f);
      // Set 0 starts just behind the car; set 1 waits out of sight until it is laid.
      p->transform().setPosition({0, 0, setNo == 0 ? -kPieceLength : -100000.0f});
      set->yolParcalari.push_back(&p->transform());
    }
    sets.push_back(set);
  }
  auto* yol = s.create("YolManager2")->add<YolManager2>();
  yol->yolSetleri = sets;
  yol->yolRepeats = {2, 1};
  yol->yollarArasiFark = kPieceLength;
  // A piece goes once it is fully behind the camera (which trails the car by about 60).
  yol->yolFarkToPass = kPieceLength + 40.0f;
  yol->snowOn = level == Level::SNOW;
  yol->rainOn = level == Level::RAINY;
  yol->isNight = level == Level::CITY_NIGHT;
  if (yol->isNight) {
    // On the pavement of the first piece, nose first on the right and facing the oncoming
    // way on the left. That piece is behind the camera whenever the cars change.
    eng::GameObject* first = &sets[0]->yolParcalari[0]->gameObject();
    yol->leftCars = buildNightCars(s, first, "left", 11u);
    yol->rightCars = buildNightCars(s, first, "right", 29u);
    for (eng::Transform* t : yol->leftCars) t->setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    yol->leftCarPosition = kNightCarLeft;
    yol->rightCarPosition = kNightCarRight;
  }
  yol->cameraTransform = camera ? &camera->transform() : nullptr;
  return yol;
}

}  // namespace scenes::world
