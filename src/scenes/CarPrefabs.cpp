/*
 * Assembles a player car as a tree of game objects from its design and geometry.
 * registerPlayerCars registers the materials and one template per design; the template finds its
 * design by key and hands it to buildCar. buildCar creates the parts and notes them in a CarRig,
 * which buildSirens and addMover then read, so both have to run after the parts they use exist.
 * The driving components go on last, and the collision step comes after the siren bar because it
 * looks for that bar in the finished tree.
 */
#include "scenes/CarPrefabs.h"

#include <vector>

#include "assets/cars/CarMaterials.h"
#include "assets/sounds/SoundLibrary.h"
#include "audio/CarSounds.h"
#include "car/CarCollisionDetector.h"
#include "car/CarCrashedMover.h"
#include "car/CarMover.h"
#include "car/ShadowMover.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "traffic/AmbulanceController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Physics.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"
#include "scenes/PrefabParts.h"

namespace scenes::cars {
namespace {

using namespace assets::cars;
using namespace parts;

using eng::GameObject;
using eng::Vec3;
using eng::Vec4;

const Vec4 TAIL_GLOW{1.0f, 0.1f, 0.06f, 1.0f};
// The two siren glows repeat the red, green and blue of the point lights made in buildSirens;
// change them together, or a lamp and its light will differ in colour.
const Vec4 SIREN_RED_GLOW{1.0f, 0.15f, 0.1f, 1.0f};
const Vec4 SIREN_BLUE_GLOW{0.25f, 0.4f, 1.0f, 1.0f};

// Needs the rig's body and geometry to be set. The housings stay on, while the lamps and road
// pools start off. Each point light hangs under its lamp and is not switched by itself here.
void buildSirens(eng::Scene& s, CarRig& rig) {
  const CarGeometry& g = *rig.geometry;
  const auto lamps = eng::Materials::get(sharedMaterialPath("lamps"));
  auto sirenLight = [&](GameObject* parent, const char* name, Vec3 color) {
    GameObject* o = child(s, parent, name, {0.0f, 0.6f, 0.0f});
    auto* l = o->add<eng::Light>();
    l->type = eng::LightType::Point;
    l->color = color;
    l->intensity = 2.5f;
    l->range = 70.0f;
    return o;
  };
  rig.leftSirenObj = child(s, rig.body, part::LEFT_SIREN_OBJ, g.sirenLeftPos);
  show(rig.leftSirenObj, g.sirenHousingLeft, lamps);
  rig.leftSiren = child(s, rig.leftSirenObj, part::LEFT_SIREN, {});
  show(rig.leftSiren, g.sirenLampRed, lamps);
  glowOn(rig.leftSiren, SIREN_RED_GLOW, 9.0f, 1.0f);
  rig.leftSirenLight = sirenLight(rig.leftSiren, part::LEFT_SIREN_LIGHT, {1.0f, 0.15f, 0.1f});
  rig.leftSiren->setActive(false);
  // The third livery flashes blue on both sides.
  rig.leftSiren2 = child(s, rig.leftSirenObj, part::LEFT_SIREN_ALT, {});
  // Sits in the same housing and at the same spot as the red lamp, so only one of the two is meant
  // to show at a time. The right side needs no second lamp, as its only one is blue already.
  show(rig.leftSiren2, g.sirenLampBlue, lamps);
  glowOn(rig.leftSiren2, SIREN_BLUE_GLOW, 9.0f, 1.0f);
  rig.leftSirenLightAlt = sirenLight(rig.leftSiren2, part::LEFT_SIREN_LIGHT_ALT, {0.25f, 0.4f, 1.0f});
  rig.leftSiren2->setActive(false);
  rig.rightSirenObj = child(s, rig.body, part::RIGHT_SIREN_OBJ, g.sirenRightPos);
  show(rig.rightSirenObj, g.sirenHousingRight, lamps);
  rig.rightSiren = child(s, rig.rightSirenObj, part::RIGHT_SIREN, {});
  show(rig.rightSiren, g.sirenLampBlue, lamps);
  glowOn(rig.rightSiren, SIREN_BLUE_GLOW, 9.0f, 1.0f);
  rig.rightSirenLight = sirenLight(rig.rightSiren, part::RIGHT_SIREN_LIGHT, {0.25f, 0.4f, 1.0f});
  rig.rightSiren->setActive(false);
  // Light pools on the road beside the car.
  const float z = (g.frontZ + g.rearZ) * 0.5f;
  auto pool = [&](const char* name, float x, const char* mat) {
    GameObject* o = child(s, rig.body, name, {x, ON_ROAD + 0.04f, z});
    show(o, g.sirenPool, eng::Materials::get(sharedMaterialPath(mat)));
    o->setActive(false);
    return o;
  };
  // Both left pools lie at the same place, 10 units to the left, one for each colour the left lamp
  // can have.
  rig.leftSirenGround = pool(part::LEFT_SIREN_GROUND, -10.0f, "siren_pool_red");
  rig.leftSirenGroundAlt = pool(part::LEFT_SIREN_GROUND_ALT, -10.0f, "siren_pool_blue");
  rig.rightSirenGround = pool(part::RIGHT_SIREN_GROUND, 10.0f, "siren_pool_blue");
}

// Copies the design's tuning into the mover and links it to the built parts. The wheels and the
// spot light are dereferenced here, so they must exist before this is called.
void addMover(CarRig& rig) {
  const CarDesign& d = *rig.design;
  auto* m = rig.body->add<CarMover>();
  m->powerConstant = d.powerConstant;
  m->hasBlowOff = d.hasBlowOff;
  m->extraCameraDistance = d.extraCameraDistance;
  m->defaultOneEgiklik = d.defaultOneEgiklik;
  m->engineVolume = d.engineVolume;
  m->extraPitch = d.extraPitch;
  m->hornPitch = d.hornPitch;
  // Takes the half width despite the field's name: a design with a halfWidth of 2 gives a carWidth
  // of 2, not 4.
  m->carWidth = d.halfWidth;
  m->frontLength = d.frontLength;
  m->oneArkayaYatmaAcisi = d.oneArkayaYatmaAcisi;
  m->yanaYatmaKatsayisi = d.yanaYatmaKatsayisi;
  // These point at the wheels themselves, not at their holders or markers.
  m->wheelFL = &rig.wheels[FL]->transform();
  m->wheelFR = &rig.wheels[FR]->transform();
  m->wheelRL = &rig.wheels[RL]->transform();
  m->wheelRR = &rig.wheels[RR]->transform();
  m->lightGround = rig.lightGround;
  m->farLights = rig.farLights;
  m->lightGroundDummy = rig.lightGroundDummy;
  m->spotLight = rig.spotLight;
  // Read back from the light, so that the values set in buildCar (1.8 and 150) are written in one
  // place only.
  m->originalSpotLightIntensity = rig.spotLight->intensity;
  m->originalSpotLightRange = rig.spotLight->range;
  const auto& library = assets::sounds::SoundLibrary::get();
  m->engineSound = library.clip(audio::engineClipFor(d.style));
  m->hornSound = library.clip(audio::hornClipFor(d.style));
  // The run starts it (the run scene's state component, when it becomes active).
  m->setEnabled(false);
  rig.mover = m;
}

}  // namespace

void addCollisionComponents(GameObject& body) {
  // Existing components are left as they are, including whether they are enabled, so a repeated
  // call adds nothing.
  if (!body.get<CarCrashedMover>()) body.add<CarCrashedMover>()->setEnabled(false);
  if (!body.get<CarCollisionDetector>()) body.add<CarCollisionDetector>()->setEnabled(false);
  // The siren housing is what marks a siren car, so the bar has to be in the tree before this
  // runs.
  if (body.findDeep(part::LEFT_SIREN_OBJ) && !body.get<AmbulanceController>()) {
    // The player's siren car is the police car.
    body.add<AmbulanceController>()->isPolice = true;
  }
}

GameObject* buildCar(eng::Scene& s, const CarDesign& d, CarRig* parts) {
  const CarGeometry& g = geometryFor(d);
  CarRig rig;
  // The rig keeps addresses, not copies: a caller that asks for the parts may use these two only
  // while the design and its geometry live.
  rig.design = &d;
  rig.geometry = &g;
  const float midZ = (g.frontZ + g.rearZ) * 0.5f;
  const auto lamps = eng::Materials::get(sharedMaterialPath("lamps"));

  rig.root = s.create("car" + d.key);
  rig.root->setTag(part::ROOT_TAG);

  // Body: one renderer for every static part. Paintable materials are this car's own copies,
  // so painting one car never repaints another.
  rig.body = child(s, rig.root, part::BODY, {});
  rig.body->setTag(part::BODY_TAG);
  rig.bodyRenderer = rig.body->add<eng::MeshRenderer>();
  rig.bodyRenderer->mesh = g.body;
  // Both branches list the slots in the same order: body, matte, glass, krom, lamps. A car with a
  // light bar takes its set by plain lookup and gets no copies of its own; on other cars body and
  // glass are copies.
  if (d.lightBar) {
    const std::string m = "_d_1";
    rig.bodyRenderer->materials = {eng::Materials::get(materialPath(d.key, "body" + m)),
                                   eng::Materials::get(materialPath(d.key, "matte" + m)),
                                   eng::Materials::get(materialPath(d.key, "glass" + m)),
                                   eng::Materials::get(materialPath(d.key, "krom" + m)), lamps};
  } else {
    rig.bodyRenderer->materials = {own(materialPath(d.key, "body")), eng::Materials::get(materialPath(d.key, "matte")),
                                   own(materialPath(d.key, "glass")), eng::Materials::get(materialPath(d.key, "krom")),
                                   lamps};
  }
  rig.collider = rig.body->add<eng::BoxCollider>();
  rig.collider->center = g.colliderCentre;
  rig.collider->size = g.colliderSize;
  rig.collider->isTrigger = true;
  rig.body->add<eng::Rigidbody>();

  // Wheels: holders on the road (not under the body, so that the body can roll over them)
  // follow markers fixed to the body. Right wheels are turned round so that their spin,
  // which the mover applies with the opposite sign, rolls them forward too.
  const float axle[4] = {g.axleFront, g.axleFront, g.axleRear, g.axleRear};
  const float side[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
  // One copy serves all four wheels, so painting the rims changes the whole set but no other car.
  const auto rim = own(materialPath(d.key, "rim"));
  for (int i = 0; i < 4; ++i) {
    const Vec3 p(side[i] * g.wheelX, 0.0f, axle[i]);
    rig.markers[i] = child(s, rig.body, part::MARKERS[i], p);
    rig.holders[i] = child(s, rig.root, part::HOLDERS[i], p);
    rig.wheels[i] = child(s, rig.holders[i], part::WHEEL, {0.0f, g.wheelRest, 0.0f});
    rig.wheels[i]->setTag(part::WHEEL_TAG);
    if (side[i] > 0) rig.wheels[i]->transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    show(rig.wheels[i], g.wheel, rim);
    // Hung on the holder rather than the wheel, so the anchor does not spin. A wheel radius of 1
    // puts it 0.7 behind the holder and 0.3 above it.
    rig.snowAnchors[i] = child(s, rig.holders[i], part::SNOW_ANCHORS[i], {0.0f, 0.3f, -g.wheelRadius * 0.7f});
  }

  rig.shadowMarker = child(s, rig.body, part::SHADOW_MARKER, {SHADOW_OFFSET_X, 0.0f, midZ});
  // A child of the root, so the body's roll does not tilt it; the marker on the body starts at the
  // same x and z.
  rig.shadow = child(s, rig.root, part::SHADOW, {SHADOW_OFFSET_X, ON_ROAD, midZ});
  show(rig.shadow, g.shadow, eng::Materials::get(sharedMaterialPath("shadow")));

  // Brake lamps, off until the brake is pressed.
  rig.stopLights = child(s, rig.body, part::STOP_LIGHTS, {});
  GameObject* stopL = child(s, rig.stopLights, part::STOP_LEFT, g.stopLeftPos);
  show(stopL, g.stopLeft, lamps);
  glowOn(stopL, STOP_GLOW, 6.0f, 0.9f);
  GameObject* stopR = child(s, rig.stopLights, part::STOP_RIGHT, g.stopRightPos);
  show(stopR, g.stopRight, lamps);
  glowOn(stopR, STOP_GLOW, 6.0f, 0.9f);
  rig.stopLights->setActive(false);
  rig.stopMiddle = child(s, rig.body, part::STOP_MIDDLE, g.stopMiddlePos);
  show(rig.stopMiddle, g.stopMiddle, lamps);
  glowOn(rig.stopMiddle, STOP_GLOW, 3.5f, 0.7f);
  rig.stopMiddle->setActive(false);

  // Headlights: high-beam spill (shown by the flash button), the pool and the spot (night).
  rig.farLights = child(s, rig.body, part::FAR_LIGHTS, {0.0f, ON_ROAD + 0.06f, g.frontZ + 0.5f});
  // Only what show returns is disabled; the object itself stays active, unlike the brake lamps and
  // the headlight pool.
  show(rig.farLights, g.farLights, eng::Materials::get(sharedMaterialPath("far_lights")))->setEnabled(false);
  rig.lightGroundDummy = child(s, rig.body, part::LIGHT_GROUND_DUMMY, {0.0f, 0.0f, g.frontZ});
  rig.lightGround = child(s, rig.root, part::LIGHT_GROUND, {0.0f, ON_ROAD + 0.04f, g.frontZ});
  show(rig.lightGround, g.lightGround, eng::Materials::get(sharedMaterialPath("light_ground")));
  rig.lightGround->setActive(false);
  GameObject* spot = child(s, rig.body, part::SPOT_LIGHT, g.headlampCentre + Vec3(0.0f, 0.0f, -0.5f));
  spot->transform().setLocalEulerAngles({12.0f, 0.0f, 0.0f});
  rig.spotLight = spot->add<eng::Light>();
  rig.spotLight->type = eng::LightType::Spot;
  rig.spotLight->color = HEADLIGHT;
  // Set before addMover runs, which takes intensity and range as the light's original values.
  rig.spotLight->intensity = 1.8f;
  rig.spotLight->range = 150.0f;
  rig.spotLight->spotAngle = 60.0f;
  rig.spotLight->setEnabled(false);

  rig.nightGlow = child(s, rig.body, part::NIGHT_GLOW, {});
  for (const Vec3& p : g.tailGlows) glowOn(child(s, rig.nightGlow, part::TAIL_GLOW, p), TAIL_GLOW, 3.6f, 0.55f);
  rig.nightGlow->setActive(false);

  // The rig has room for two: with one muzzle the second entry stays null, and a third would be
  // ignored.
  for (size_t i = 0; i < g.muzzles.size() && i < 2; ++i)
    rig.muzzles[i] = child(s, rig.body, part::MUZZLES[i], g.muzzles[i]);

  const auto skid = eng::Materials::get(sharedMaterialPath("skid"));
  rig.skidLeft = child(s, rig.body, part::SKID_LEFT, {-g.wheelX, ON_ROAD + 0.02f, g.axleRear});
  show(rig.skidLeft, g.skid, skid);
  rig.skidRight = child(s, rig.body, part::SKID_RIGHT, {g.wheelX, ON_ROAD + 0.02f, g.axleRear});
  show(rig.skidRight, g.skid, skid);

  // Has to come before addCollisionComponents, which would otherwise find no siren housing and add
  // no AmbulanceController. On other cars the rig's siren fields stay null.
  if (d.lightBar) buildSirens(s, rig);

  // What the car drives with, in the order its components tick: the motion with its engine
  // and horn, the wheels and skid marks that keep it on the road, the glow follower that
  // keeps the headlight pool under its anchor, then the collisions.
  addMover(rig);
  rig.body->add<WheelMover>();
  rig.body->add<SkidManager>();
  rig.lightGround->add<ShadowMover>();
  addCollisionComponents(*rig.body);
  // Copied last, so the caller receives a rig with every part and the mover filled in.
  if (parts) *parts = rig;
  return rig.root;
}

void registerPlayerCars() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const CarDesign& d : allDesigns()) {
    // Registered ahead of the template, since buildCar looks these materials up by path.
    registerCarMaterials(d);
    const std::string key = d.key;
    // The key is captured by value and the design looked up again at build time, so the template
    // holds no reference to the loop's design. A key that is no longer found gives null.
    eng::Resources::registerTemplate(prefabPath(key), [key](eng::Scene& s) -> GameObject* {
      const CarDesign* design = findDesign(key);
      return design ? buildCar(s, *design) : nullptr;
    });
  }
}

}  // namespace scenes::cars
