/*
 * A run scene gets its surroundings here: a table of colours and distances per location feeds both
 * the global render environment and the materials of the road. applyLocationLook() writes the
 * environment, while buildRoad() creates two sets of six identical pieces and hands them to a
 * YolManager2 with its spacing, weather flags and camera. The two are independent calls, so a
 * scene needs both, with the same level, for ground and sky to match.
 */
#include "content/world/Road.h"

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/TextureGen.h"
#include "world/YolManager2.h"

namespace content::world {
namespace {

using eng::Vec3;
using eng::Vec4;

// One row of the location table. Fields are filled by position in lookOf(), so their order here
// must match the order of the values there. The sun direction need not have unit length;
// applyLocationLook() normalizes it.
struct Look {
  Vec3 skyTop, skyHorizon, fog, ambient, sunColor, sunDir;
  float sunIntensity, fogStart, fogEnd, discSize;
  Vec4 ground, shoulder;
};

Look lookOf(Level level) {
  switch (level) {
    case Level::DESERT:
      return {{0.45f, 0.62f, 0.85f}, {0.93f, 0.86f, 0.72f}, {0.9f, 0.82f, 0.68f}, {0.55f, 0.5f, 0.45f},
              {1.0f, 0.93f, 0.8f}, {-0.3f, -1.0f, 0.5f}, 1.05f, 350.0f, 1300.0f, 2.5f,
              {0.83f, 0.66f, 0.42f, 1}, {0.66f, 0.55f, 0.42f, 1}};
    case Level::SNOW:
      return {{0.55f, 0.65f, 0.78f}, {0.85f, 0.88f, 0.92f}, {0.86f, 0.89f, 0.93f}, {0.6f, 0.64f, 0.7f},
              {0.92f, 0.95f, 1.0f}, {-0.2f, -1.0f, 0.6f}, 0.8f, 200.0f, 1050.0f, 0.0f,
              {0.93f, 0.95f, 0.98f, 1}, {0.75f, 0.77f, 0.8f, 1}};
    case Level::CITY_NIGHT:
      return {{0.02f, 0.03f, 0.08f}, {0.1f, 0.1f, 0.2f}, {0.06f, 0.07f, 0.13f}, {0.2f, 0.2f, 0.28f},
              {0.5f, 0.55f, 0.8f}, {0.2f, -1.0f, 0.3f}, 0.25f, 250.0f, 1150.0f, 1.2f,
              {0.12f, 0.13f, 0.16f, 1}, {0.16f, 0.16f, 0.18f, 1}};
    case Level::RAINY:
      return {{0.28f, 0.31f, 0.36f}, {0.5f, 0.53f, 0.57f}, {0.45f, 0.48f, 0.52f}, {0.38f, 0.4f, 0.45f},
              {0.6f, 0.64f, 0.7f}, {-0.2f, -1.0f, 0.4f}, 0.45f, 120.0f, 1000.0f, 0.0f,
              {0.22f, 0.3f, 0.2f, 1}, {0.22f, 0.23f, 0.25f, 1}};
    case Level::AUTUMN:
      return {{0.42f, 0.55f, 0.78f}, {0.98f, 0.8f, 0.55f}, {0.9f, 0.75f, 0.58f}, {0.5f, 0.42f, 0.36f},
              {1.0f, 0.8f, 0.55f}, {-0.7f, -0.45f, 0.55f}, 1.1f, 300.0f, 1250.0f, 3.0f,
              {0.55f, 0.45f, 0.22f, 1}, {0.42f, 0.38f, 0.32f, 1}};
    // SUBURB doubles as the fallback, so a value outside the enumeration still gets a complete
    // look.
    case Level::SUBURB:
    default:
      return {{0.25f, 0.48f, 0.88f}, {0.72f, 0.84f, 0.96f}, {0.74f, 0.84f, 0.94f}, {0.5f, 0.52f, 0.56f},
              {1.0f, 0.97f, 0.9f}, {-0.35f, -1.0f, 0.45f}, 1.0f, 350.0f, 1300.0f, 2.2f,
              {0.35f, 0.62f, 0.28f, 1}, {0.45f, 0.44f, 0.42f, 1}};
  }
}

std::shared_ptr<eng::Material> flat(const std::string& name, Vec4 color) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->color = color;
  return m;
}

// The materials every piece of one scene shares (so pieces merge into few draw calls).
struct RoadMaterials {
  std::shared_ptr<eng::Material> asphalt, shoulder, verge, rail;
};

// Only the asphalt depends on traffic direction and weather. Snow changes the wear of the painted
// markings; rain makes the surface glossy and slightly darker.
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

// One 400-unit stretch: asphalt, shoulders, verges and guard rails, merged by material.
eng::GameObject* buildPiece(eng::Scene& s, eng::GameObject* parent, const std::string& name,
                            const RoadMaterials& mats) {
  eng::GameObject* piece = s.create(name, parent);
  // Adds one child object with its own mesh and a single material. The callback fills the mesh
  // first, since the bounds are computed from the finished vertices.
  auto part = [&](const char* partName, std::shared_ptr<eng::Material> mat, auto&& build) {
    eng::GameObject* o = s.create(partName, piece);
    auto* r = o->add<eng::MeshRenderer>();
    r->mesh = std::make_shared<eng::Mesh>();
    eng::MeshBuilder b(*r->mesh);
    build(b);
    r->mesh->recalculateBounds();
    r->materials = {std::move(mat)};
  };
  // Geometry runs from z = 0 to L, so a piece's origin is its near end and a piece placed at z =
  // -400 ends at z = 0.
  const float L = kPieceLength;
  part("asphalt", mats.asphalt, [&](eng::MeshBuilder& b) {
    b.quadStrip({{-kRoadHalfWidth, 0, 0}, {-kRoadHalfWidth, 0, L}}, {{kRoadHalfWidth, 0, 0}, {kRoadHalfWidth, 0, L}},
                84.0f);
  });
  part("shoulder", mats.shoulder, [&](eng::MeshBuilder& b) {
    // The 8-wide box is centred 4 beyond the asphalt edge, so it spans x 42.25 to 50.25 with its
    // top at y = 0, flush with the road.
    b.box({-(kRoadHalfWidth + 4.0f), -0.05f, L * 0.5f}, {8.0f, 0.1f, L});
    b.box({kRoadHalfWidth + 4.0f, -0.05f, L * 0.5f}, {8.0f, 0.1f, L});
  });
  part("verge", mats.verge, [&](eng::MeshBuilder& b) {
    // Continues where the shoulder stops: centred at 450.25 and 800 wide, it covers x 50.25 to
    // 850.25. Its top lies at y = -0.1, level with the underside of the shoulder, so the two
    // surfaces do not overlap.
    b.box({-(kRoadHalfWidth + 8.0f + 400.0f), -0.3f, L * 0.5f}, {800.0f, 0.4f, L});
    b.box({kRoadHalfWidth + 8.0f + 400.0f, -0.3f, L * 0.5f}, {800.0f, 0.4f, L});
  });
  part("rails", mats.rail, [&](eng::MeshBuilder& b) {
    for (float side : {-1.0f, 1.0f}) {
      // The rail stands at x = 49.25, just inside the shoulder's outer edge at 50.25.
      const float x = side * (kRoadHalfWidth + 7.0f);
      b.box({x, 4.2f, L * 0.5f}, {0.6f, 2.2f, L});
      // Posts stand every 25 units from z = 12.5 to 387.5, 16 on each side. The half-step offset
      // keeps the 25-unit rhythm across the joint when pieces are laid end to end. They sit 0.6
      // outside the rail and reach from the ground to y = 4.8.
      for (float z = 0; z < L; z += 25.0f) b.box({x + side * 0.6f, 2.4f, z + 12.5f}, {0.7f, 4.8f, 0.7f});
    }
  });
  // Must come after the last part, as it works on the children the piece has by now.
  eng::combineStatic(piece);
  return piece;
}

}  // namespace

void applyLocationLook(Level level) {
  const Look l = lookOf(level);
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  // Starting from defaults keeps settings of a previous location from leaking into this one.
  env = eng::EnvironmentData{};
  env.skyTop = l.skyTop;
  env.skyHorizon = l.skyHorizon;
  // Below the horizon the sky takes the fog colour, the same colour distant geometry fades to.
  env.skyBottom = l.fog;
  env.fogColor = l.fog;
  env.fogStart = l.fogStart;
  env.fogEnd = l.fogEnd;
  env.ambient = l.ambient;
  env.sunColor = l.sunColor;
  env.sunDirection = glm::normalize(l.sunDir);
  env.sunIntensity = l.sunIntensity;
  env.skyDiscSize = l.discSize;
  // The disc is placed for view rather than opposite the light: x is mirrored, height is fixed and
  // z is pushed forward. For SUBURB, (-0.35, -1, 0.45) gives (0.35, 0.25, 1.05) before
  // normalizing. Each sunDir.z in the table is below 1.5, so the disc stays ahead, towards +z.
  env.skyDiscDirection = glm::normalize(Vec3(-l.sunDir.x, 0.25f, -l.sunDir.z + 1.5f));
  env.skyDiscColor = level == Level::CITY_NIGHT ? Vec3(0.85f, 0.88f, 1.0f) : Vec3(1.0f, 0.95f, 0.8f);
}

YolManager2* buildRoad(eng::Scene& s, Level level, bool twoWay, eng::GameObject* camera) {
  const Look look = lookOf(level);
  // Created once per road and shared by all twelve pieces; making them inside the loop would give
  // every piece its own materials.
  const RoadMaterials mats{roadMaterial(twoWay, level), flat("road/shoulder", look.shoulder),
                           flat("road/verge", look.ground), flat("road/rail", {0.78f, 0.8f, 0.83f, 1})};
  eng::GameObject* road = s.create("Road");
  std::vector<YolSet*> sets;
  for (int setNo = 0; setNo < 2; ++setNo) {
    eng::GameObject* setObj = s.create("YolSet" + std::to_string(setNo), road);
    auto* set = setObj->add<YolSet>();
    // All six pieces of a set start at the same position; spreading them along the road is left to
    // the manager.
    for (int i = 0; i < kPiecesPerSet; ++i) {
      eng::GameObject* p = buildPiece(s, setObj, "yol" + std::to_string(setNo) + "_" + std::to_string(i), mats);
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
  // A null camera is accepted here and passed on as a null transform.
  yol->cameraTransform = camera ? &camera->transform() : nullptr;
  return yol;
}

}  // namespace content::world
