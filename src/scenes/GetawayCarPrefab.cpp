/*
 * Builds the getaway cars of the chase and registers each one as a template under its prefab path.
 * For each design, registerSuspectCars registers the materials and then a factory that runs
 * buildSuspectCar when the template is instantiated. The builder takes sizes and anchor points
 * from the design's geometry, hangs colliders, lamps and effects on the body and the parts that
 * stay on the road on the root, and hands the pointers to one CarMover. That component and the
 * WheelMover are left disabled until other code enables them.
 */
#include "scenes/GetawayCarPrefab.h"

#include <string>

#include "assets/cars/CarMaterials.h"
#include "assets/cars/CarMesh.h"
#include "assets/cars/GetawayCars.h"
#include "assets/sounds/SoundLibrary.h"
#include "audio/CarSounds.h"
#include "car/CarCollisionDetectorAI.h"
#include "car/CarMover.h"
#include "car/ShadowMover.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Physics.h"
#include "platform/core/Resources.h"
#include "platform/render/TextureGen.h"
#include "scenes/PrefabParts.h"
#include "traffic/BackTrigger.h"
#include "traffic/FrontTrigger.h"

namespace scenes::suspects {
namespace {

using namespace assets::cars;
using namespace parts;
using eng::GameObject;
using eng::Vec3;
using eng::Vec4;

const Vec4 TAIL_MIRROR{1.0f, 0.16f, 0.1f, 1.0f};
// Trigger volumes: as tall as a car, the sides between the tail and nose blocks.
constexpr float TRIGGER_Y = 4.5f;
constexpr float TRIGGER_H = 8.0f;

// Both lists run front left, front right, rear left, rear right. The axle, side and wheels arrays
// in buildSuspectCar use the same index, so a change of order has to be made in all of them.
constexpr const char* WHEEL_MARKERS[4] = {"front_left_dummy_opponent", "front_right_dummy_opponent",
                                          "rear_left_dummy_opponent", "rear_right_dummy_opponent"};
constexpr const char* WHEEL_HOLDERS[4] = {"front_left_opponent", "front_right_opponent", "rear_left_opponent",
                                          "rear_right_opponent"};

// Name and tag are separate because they differ for two of the volumes: front_trigger is tagged
// collision_front and back_trigger stays Untagged.
void addTrigger(eng::Scene& s, GameObject* body, const char* name, const char* tag, Vec3 centre, Vec3 size) {
  GameObject* o = child(s, body, name, centre);
  o->setTag(tag);
  auto* c = o->add<eng::BoxCollider>();
  c->size = size;
  c->isTrigger = true;
}

// Sparks and paint dust where the suspect is rammed, all at once.
eng::ParticleSystem* impact(eng::Scene& s, GameObject* body, const char* name, Vec3 pos, Vec3 push) {
  auto* p = child(s, body, name, pos)->add<eng::ParticleSystem>();
  // Sparks live in world space, so they stay at the place of the hit while the car drives on.
  p->worldSpace = true;
  p->emissionRate = 0.0f;
  p->playOnAwake = false;
  p->lifetime = 0.45f;
  p->velocity = push;
  p->velocityRandom = {10.0f, 8.0f, 10.0f};
  p->gravity = {0.0f, -30.0f, 0.0f};
  p->startColor = {1.0f, 0.8f, 0.35f, 1.0f};
  p->endColor = {1.0f, 0.35f, 0.1f, 0.0f};
  p->startSize = 1.2f;
  p->endSize = 0.3f;
  p->shapeBox = {1.0f, 2.0f, 6.0f};
  p->maxParticles = 32;
  p->blend = eng::BlendMode::Additive;
  return p;
}

// The dust the fleeing car kicks up from the shoulder.
eng::ParticleSystem* chaseDust(eng::Scene& s, GameObject* body, float rearZ) {
  auto* p = child(s, body, "chase_effect", {0.0f, 1.0f, rearZ})->add<eng::ParticleSystem>();
  p->worldSpace = true;
  // 30 particles a second living 0.9 seconds give about 27 at a time, well below the cap of 48.
  // Raising either value needs a look at maxParticles too.
  p->emissionRate = 30.0f;
  p->playOnAwake = false;
  p->lifetime = 0.9f;
  p->velocity = {0.0f, 3.0f, -6.0f};
  p->velocityRandom = {4.0f, 1.5f, 3.0f};
  p->startColor = {0.55f, 0.52f, 0.48f, 0.5f};
  p->endColor = {0.6f, 0.58f, 0.55f, 0.0f};
  p->startSize = 3.0f;
  p->endSize = 9.0f;
  p->shapeBox = {10.0f, 0.5f, 1.0f};
  p->maxParticles = 48;
  return p;
}

void registerMaterials(int n, const CarDesign& d) {
  registerCarMaterials(d);
  // The night look under the suspect's own names: this car's night material of each kind.
  for (const char* kind : {"body", "matte", "glass", "krom"}) {
    const std::string night = materialPath(d.key, std::string(kind) + "_n");
    // The factory looks the night material up when it is asked for, not now, and hands on nullptr
    // if there is none. The path is captured by value, as the loop's string is gone by then.
    eng::Materials::registerFactory(suspectNightMaterialPath(n, kind), [night] {
      std::shared_ptr<eng::Material> m = eng::Materials::get(night);
      return m ? eng::Materials::instance(*m) : nullptr;
    });
  }
}

}  // namespace

GameObject* buildSuspectCar(eng::Scene& s, int n) {
  // The range is checked before anything is created, so a bad index such as -1 leaves no
  // half-built car in the scene. Callers have to expect nullptr.
  if (n < 0 || n >= static_cast<int>(suspectDesigns().size())) {
    eng::log::error("suspect car " + std::to_string(n) + " does not exist");
    return nullptr;
  }
  const CarDesign& d = suspectDesigns()[static_cast<size_t>(n)];
  const CarGeometry& g = geometryFor(d);
  const auto lamps = eng::Materials::get(sharedMaterialPath("lamps"));
  const float midZ = (g.frontZ + g.rearZ) * 0.5f;

  GameObject* root = s.create("aiCar" + std::to_string(n));
  GameObject* body = child(s, root, suspectBodyName(n), {});
  body->setTag("npccontroller");
  auto* renderer = body->add<eng::MeshRenderer>();
  renderer->mesh = g.body;
  renderer->materials = {own(materialPath(d.key, "body")), eng::Materials::get(materialPath(d.key, "matte")),
                         own(materialPath(d.key, "glass")), eng::Materials::get(materialPath(d.key, "krom")), lamps};
  body->add<eng::Rigidbody>();

  // The volumes the player rams and the traffic meets.
  const float hw = d.halfWidth;
  const float len = g.frontZ - g.rearZ;
  // The side volumes run from 3.25 ahead of the tail to 2.25 behind the nose. For a car from -11
  // to 11 that is 16.5 long, centred on 0.5, so from -7.75 to 8.75. The tail block ends at -8.7
  // and the nose block begins at 9.4, so side and end volumes do not overlap.
  addTrigger(s, body, "collision_left", "collision_left", {-(hw - 0.8f), TRIGGER_Y, midZ + 0.5f},
             {2.0f, TRIGGER_H, len - 5.5f});
  addTrigger(s, body, "collision_right", "collision_right", {hw - 0.8f, TRIGGER_Y, midZ + 0.5f},
             {2.0f, TRIGGER_H, len - 5.5f});
  addTrigger(s, body, "collision_back", "collision_back", {0.0f, TRIGGER_Y, g.rearZ + 1.1f},
             {hw * 2.0f - 2.6f, TRIGGER_H, 2.4f});
  addTrigger(s, body, "front_trigger", "collision_front", {0.0f, TRIGGER_Y, g.frontZ - 0.7f},
             {hw * 2.0f - 2.6f, TRIGGER_H, 1.8f});
  // Reaches from 0.9 behind the tail to 0.2 inside it, so it meets a follower before
  // collision_back does, which sticks out only 0.1.
  addTrigger(s, body, "back_trigger", "Untagged", {0.0f, TRIGGER_Y, g.rearZ - 0.35f}, {hw * 2.0f - 2.6f, TRIGGER_H, 1.1f});

  // Wheels: holders on the road follow markers on the body, as on the player's car.
  const float axle[4] = {g.axleFront, g.axleFront, g.axleRear, g.axleRear};
  const float side[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
  const auto rim = own(materialPath(d.key, "rim"));
  eng::Transform* wheels[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Marker and holder start at the same point, since the body sits at the root's origin; from
    // there on the marker moves with the body and the holder does not.
    const Vec3 p(side[i] * g.wheelX, 0.0f, axle[i]);
    child(s, body, WHEEL_MARKERS[i], p);
    GameObject* holder = child(s, root, WHEEL_HOLDERS[i], p);
    GameObject* wheel = child(s, holder, "wheel", {0.0f, g.wheelRest, 0.0f});
    wheel->setTag("wheel");
    // One wheel mesh serves both sides; half a turn about the vertical axis points its outer face
    // outwards on the right.
    if (side[i] > 0) wheel->transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    show(wheel, g.wheel, rim);
    wheels[i] = &wheel->transform();
  }
  child(s, body, "shadow_dummy_opponent", {SHADOW_OFFSET_X, 0.0f, midZ});
  GameObject* shadow = child(s, root, "shadow_car_opponent", {SHADOW_OFFSET_X, ON_ROAD, midZ});
  show(shadow, g.shadow, eng::Materials::get(sharedMaterialPath("shadow")));

  // Brake lamps: the right one hangs under the left, so that one switch lights both.
  GameObject* stopLeft = child(s, body, "stop_left_opponent", g.stopLeftPos);
  show(stopLeft, g.stopLeft, lamps);
  glowOn(stopLeft, STOP_GLOW, 6.0f, 0.9f);
  // The lamp's own height is subtracted because the flare is its child: for a lamp at height 5 the
  // offset brings the flare back to 0.2 above ON_ROAD.
  glowOn(child(s, stopLeft, "left_flare_mirror", {0.0f, ON_ROAD - g.stopLeftPos.y + 0.2f, -4.0f}), TAIL_MIRROR,
         9.0f, 0.45f);
  // As a child of the left lamp it needs a relative position: with lamps at x -3 and 3 the local x
  // is 6.
  GameObject* stopRight = child(s, stopLeft, "stop_right_opponent", g.stopRightPos - g.stopLeftPos);
  show(stopRight, g.stopRight, lamps);
  glowOn(stopRight, STOP_GLOW, 6.0f, 0.9f);
  glowOn(child(s, stopRight, "right_flare_mirror", {0.0f, ON_ROAD - g.stopRightPos.y + 0.2f, -4.0f}), TAIL_MIRROR,
         9.0f, 0.45f);
  stopLeft->setActive(false);
  // The middle lamp is not under stopLeft and so has to be switched on its own.
  GameObject* stopMiddle = child(s, body, "stop_middle_opponent", g.stopMiddlePos);
  show(stopMiddle, g.stopMiddle, lamps);
  glowOn(stopMiddle, STOP_GLOW, 3.5f, 0.7f);
  stopMiddle->setActive(false);
  // The tail lamps' own reflections on a wet road.
  for (const Vec3& p : g.tailGlows) {
    const char* name = p.x < 0.0f ? "left_flare_mirror" : "right_flare_mirror";
    glowOn(child(s, body, name, {p.x, ON_ROAD + 0.2f, g.rearZ - 4.0f}), TAIL_MIRROR, 8.0f, 0.4f);
  }

  // Headlights: the summon switches them with the location.
  GameObject* farLights = child(s, body, "far_lights_opponent", {0.0f, ON_ROAD + 0.06f, g.frontZ + 0.5f});
  show(farLights, g.farLights, eng::Materials::get(sharedMaterialPath("far_lights")));
  GameObject* glowAnchor = child(s, body, "light_ground_dummy_opponent", {0.0f, 0.0f, g.frontZ});
  GameObject* lightGround = child(s, root, "light_ground_opponent", {0.0f, ON_ROAD + 0.04f, g.frontZ});
  show(lightGround, g.lightGround, eng::Materials::get(sharedMaterialPath("light_ground")));
  lightGround->add<ShadowMover>()->setDummy(&glowAnchor->transform());
  GameObject* spot = child(s, body, "Spotlight_opponent", g.headlampCentre + Vec3(0.0f, 0.0f, -0.5f));
  spot->transform().setLocalEulerAngles({12.0f, 0.0f, 0.0f});
  auto* light = spot->add<eng::Light>();
  light->type = eng::LightType::Spot;
  light->color = HEADLIGHT;
  light->intensity = 1.8f;
  light->range = 150.0f;
  light->spotAngle = 60.0f;

  // A car with one muzzle gets only muzzle_ref_1, and muzzles past the second are ignored.
  for (size_t i = 0; i < g.muzzles.size() && i < 2; ++i)
    child(s, body, i == 0 ? "muzzle_ref_1" : "muzzle_ref_2", g.muzzles[i]);
  auto* engine = child(s, body, "aiEngineAudioSource", {0.0f, 3.0f, g.frontZ * 0.5f})->add<eng::AudioSource>();
  engine->setLoop(true);
  engine->setPlayOnAwake(false);

  // What it drives with, off until the chase summons it.
  auto* m = body->add<CarMover>();
  m->isAI = true;
  m->powerConstant = d.powerConstant;
  m->hasBlowOff = d.hasBlowOff;
  m->extraCameraDistance = d.extraCameraDistance;
  m->defaultOneEgiklik = d.defaultOneEgiklik;
  m->engineVolume = d.engineVolume;
  m->extraPitch = d.extraPitch;
  m->hornPitch = d.hornPitch;
  // Despite its name this field receives half the width.
  m->carWidth = d.halfWidth;
  m->frontLength = d.frontLength;
  m->oneArkayaYatmaAcisi = d.oneArkayaYatmaAcisi;
  m->yanaYatmaKatsayisi = d.yanaYatmaKatsayisi;
  m->wheelFL = wheels[0];
  m->wheelFR = wheels[1];
  m->wheelRL = wheels[2];
  m->wheelRR = wheels[3];
  m->lightGround = lightGround;
  // Copied from the light, so the light has to be set up before this point.
  m->originalSpotLightIntensity = light->intensity;
  m->originalSpotLightRange = light->range;
  m->aiColor = d.paint;
  m->engineSound = assets::sounds::SoundLibrary::get().clip(audio::engineClipFor(d.style));
  m->hornSound = assets::sounds::SoundLibrary::get().clip(audio::hornClipFor(d.style));
  m->chaseEffect = chaseDust(s, body, g.rearZ);
  m->impactEffectLeft = impact(s, body, "impact_left", {-hw, 4.0f, midZ}, {-12.0f, 8.0f, 0.0f});
  m->impactEffectRight = impact(s, body, "impact_right", {hw, 4.0f, midZ}, {12.0f, 8.0f, 0.0f});
  m->impactEffectBack = impact(s, body, "impact_back", {0.0f, 4.0f, g.rearZ}, {0.0f, 8.0f, -12.0f});
  m->setEnabled(false);
  auto* wheelMover = body->add<WheelMover>();
  wheelMover->isAI = true;
  wheelMover->setEnabled(false);
  body->add<SkidManager>()->isAI = true;
  body->add<CarCollisionDetectorAI>();
  // Both triggers are looked up by the names given to addTrigger above, so the names must stay the
  // same in both places.
  body->findChild("front_trigger")->add<FrontTrigger>()->isAI = true;
  body->findChild("back_trigger")->add<BackTrigger>();
  return root;
}

void registerSuspectCars() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int n = 0; n < static_cast<int>(suspectDesigns().size()); ++n) {
    // Materials come first, so that the builder finds them whenever the template is used.
    registerMaterials(n, suspectDesigns()[static_cast<size_t>(n)]);
    eng::Resources::registerTemplate(suspectPrefabPath(n), [n](eng::Scene& s) { return buildSuspectCar(s, n); });
  }
}

}  // namespace scenes::suspects
