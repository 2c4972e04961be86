// The traffic car prefab: the templates "traffic/<i>", one per model of the catalogue. This
// builder is the one place that says what a traffic car is made of: its tree (drawn in
// assets/traffic/TrafficCar.h) and the behaviour the traffic drives with.
#include "scenes/TrafficCarPrefab.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "assets/traffic/TrafficCatalogue.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Physics.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"
#include "platform/render/MeshBuilder.h"
#include "traffic/AmbulanceController.h"
#include "traffic/BackTrigger.h"
#include "traffic/FrontTrigger.h"
#include "traffic/SignalBlinker.h"
#include "traffic/TrafficCrashedMover.h"
#include "traffic/TrafficMover.h"

namespace scenes::traffic {
namespace {

using namespace assets::traffic;
using eng::GameObject;
using eng::Vec3;
using eng::Vec4;

// Turns a catalogue index and a paint number into a finished car: a root with the body, a rigid
// body and the settings data, then children for the shadow, lamps, glows, sirens and trigger
// volumes. The small helpers add one kind of child each, and buildTrafficCar calls them in turn.
// It runs addTrafficBehaviour last, because that function reads the settings from the root and
// finds signals, triggers and sirens by child name. registerTrafficTemplates reaches the same
// builder through one factory per model. The switchable lamps and the glows start off, and the
// behaviour lights them.
constexpr float kShadowOffsetX = TRAFFIC_SHADOW_OFFSET_X;
constexpr float kShadowY = 0.2f;  // over the road paint
// Half size of the shadow texture's opaque middle (in texture units: the same as the
// material's), and the soft border's width on the road.
constexpr float kShadowCore = TRAFFIC_SHADOW_CORE;
constexpr float kShadowBorder = 4.0f;

// The shadow blob: an opaque middle under the body and a soft border of fixed width, so
// that a bus and a hatchback fade out alike (nine quads over the soft-rect texture).
std::shared_ptr<eng::Mesh> shadowMesh(float halfWidth, float front, float back, float border) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "traffic shadow";
  eng::MeshBuilder b(*mesh);
  // front and back arrive as positive lengths and back is negated here, so the tail lies at
  // negative Z. With halfWidth 6.6 and border 4 the cuts across the car are -10.6, -6.6, 6.6 and
  // 10.6.
  const float xs[4] = {-halfWidth - border, -halfWidth, halfWidth, halfWidth + border};
  const float zs[4] = {-back - border, -back, front, front + border};
  // These coordinates serve both U and V. The middle cell takes the opaque range around 0.5, so a
  // longer car stretches the opaque part and not the width of the fade.
  const float us[4] = {0.0f, 0.5f - kShadowCore, 0.5f + kShadowCore, 1.0f};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      // Counter-clockwise seen from above: -X-Z, -X+Z, +X+Z, +X-Z.
      b.quad(Vec3(xs[i], 0, zs[k]), Vec3(xs[i], 0, zs[k + 1]), Vec3(xs[i + 1], 0, zs[k + 1]), Vec3(xs[i + 1], 0, zs[k]),
             eng::Vec2(us[i], us[k]), eng::Vec2(us[i], us[k + 1]), eng::Vec2(us[i + 1], us[k + 1]),
             eng::Vec2(us[i + 1], us[k]));
    }
  mesh->recalculateBounds();
  return mesh;
}

std::shared_ptr<eng::Mesh> quadMesh(const char* name, Vec3 centre, eng::Vec2 size) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = name;
  eng::MeshBuilder(*mesh).plane(centre, size, 1, 1);
  mesh->recalculateBounds();
  return mesh;
}

GameObject* child(eng::Scene& s, GameObject* parent, const char* name, Vec3 pos) {
  GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition(pos);
  return o;
}

// The renderer is returned so that a caller can switch it off at once, as addSignal does. Parts
// made here cast no shadows; the body renderer is set up without this helper and keeps its
// default.
eng::MeshRenderer* addRenderer(GameObject* o, std::shared_ptr<eng::Mesh> mesh, const std::string& material) {
  auto* r = o->add<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = {eng::Materials::get(material)};
  r->castShadows = false;
  return r;
}

void addFlare(GameObject* o, Vec4 colour, float size, float brightness) {
  auto* f = o->add<eng::Flare>();
  f->color = colour;
  f->size = size;
  f->brightness = brightness;
}

// Name and tag are separate because they can differ: the nose volume is named FRONT_TRIGGER, which
// addTrafficBehaviour looks up, but carries the COLLISION_FRONT tag.
void addTrigger(eng::Scene& s, GameObject* root, const char* name, const char* tag, Vec3 centre, Vec3 size) {
  GameObject* o = child(s, root, name, centre);
  o->setTag(tag);
  auto* c = o->add<eng::BoxCollider>();
  c->size = size;
  c->isTrigger = true;
}

// The glows at the lamps and their reflections on a wet road; all off until the behaviour
// turns them on (rain at high quality).
void addFlares(eng::Scene& s, GameObject* root, const VehicleGeometry& g, const VehicleSize& size) {
  const Vec4 tail(1.0f, 0.16f, 0.1f, 1.0f), head(1.0f, 0.95f, 0.84f, 1.0f);
  struct Spot {
    const char* name;
    Vec3 pos;
    Vec4 colour;
    float size, brightness;
  };
  // The geometry gives one lamp for each end, and the other side is the same point with X negated.
  // Both points therefore have to be the lamps that belong to the left-hand names.
  const Vec3 t = g.tailLamp, h = g.headLamp;
  const Spot spots[] = {
      {names::LEFT_FLARE, t, tail, 7.0f, 0.9f},
      {names::RIGHT_FLARE, Vec3(-t.x, t.y, t.z), tail, 7.0f, 0.9f},
      {names::LEFT_FLARE_MIRROR, Vec3(t.x, 0.4f, -size.back - 4.0f), tail, 9.0f, 0.45f},
      {names::RIGHT_FLARE_MIRROR, Vec3(-t.x, 0.4f, -size.back - 4.0f), tail, 9.0f, 0.45f},
      {names::FRONT_LEFT_FLARE, h, head, 12.0f, 1.0f},
      {names::FRONT_RIGHT_FLARE, Vec3(-h.x, h.y, h.z), head, 12.0f, 1.0f},
      {names::FRONT_LEFT_FLARE_MIRROR, Vec3(h.x, 0.4f, size.front + 5.0f), head, 13.0f, 0.5f},
      {names::FRONT_RIGHT_FLARE_MIRROR, Vec3(-h.x, 0.4f, size.front + 5.0f), head, 13.0f, 0.5f},
  };
  for (const Spot& sp : spots) {
    GameObject* o = child(s, root, sp.name, sp.pos);
    addFlare(o, sp.colour, sp.size, sp.brightness);
    o->setActive(false);
  }
}

void addSignal(eng::Scene& s, GameObject* root, const char* name, std::shared_ptr<eng::Mesh> lamps, Vec3 rearSignal,
               float back) {
  GameObject* sig = child(s, root, name, Vec3(0.0f));
  // Only the renderer is disabled, so the signal object itself stays active with the SignalBlinker
  // that is added to it later. The mirror below is switched off as a whole object.
  addRenderer(sig, std::move(lamps), "traffic/lamp_on")->setEnabled(false);
  // The reflection streaks back from the rear lamp along the road.
  GameObject* mirror = child(s, sig, names::SIGNAL_MIRROR, Vec3(rearSignal.x, kShadowY + 0.05f, -back - 4.5f));
  addRenderer(mirror, quadMesh("signal mirror", Vec3(0.0f), {2.6f, 9.0f}), "traffic/glow_amber");
  mirror->setActive(false);
}

// One siren lamp with its light and its pool on the road. The red flag picks the colour of flare,
// light and pool; the lens material is the same either way, so any difference in the lens has to
// come from its mesh.
struct SirenSide {
  const char* lamp;
  const char* light;
  const char* ground;
  std::shared_ptr<eng::Mesh> lens;
  Vec3 pos;
  bool red;
  float groundX;
};

void addSirenSide(eng::Scene& s, GameObject* root, const SirenSide& side) {
  const Vec4 colour = side.red ? Vec4(1.0f, 0.12f, 0.08f, 1.0f) : Vec4(0.2f, 0.4f, 1.0f, 1.0f);
  GameObject* lamp = child(s, root, side.lamp, side.pos);
  addRenderer(lamp, side.lens, "traffic/lamp_on");
  addFlare(lamp, colour, 16.0f, 1.0f);
  GameObject* light = child(s, lamp, side.light, Vec3(0.0f, 2.0f, 0.0f));
  auto* l = light->add<eng::Light>();
  l->type = eng::LightType::Point;
  l->color = Vec3(colour);
  l->intensity = 2.5f;
  l->range = 45.0f;
  lamp->setActive(false);
  // The pool hangs on the root and not on the lamp, so it needs its own switch. The light is a
  // child of the lamp and goes off with it.
  GameObject* ground = child(s, root, side.ground, Vec3(side.groundX, kShadowY + 0.08f, 0.0f));
  addRenderer(ground, quadMesh("siren pool", Vec3(0.0f), {24.0f, 46.0f}), side.red ? "traffic/glow_red" : "traffic/glow_blue");
  ground->setActive(false);
}

void addSirens(eng::Scene& s, GameObject* root, const VehicleGeometry& g, const TrafficCarSpec& carSpec) {
  GameObject* siren = child(s, root, names::SIREN, g.sirenLeftPos * Vec3(0, 1, 1));
  auto* audio = siren->add<eng::AudioSource>();
  audio->setLoop(true);
  audio->setPlayOnAwake(false);
  audio->setEnabled(false);
  // The pool quad is 24 wide, so its inner edge lies at halfWidth - 8 from the centre line. At a
  // half width of 7 the pool is centred 11 out and reaches 1 past the middle.
  const float gx = carSpec.halfWidth + 4.0f;
  addSirenSide(s, root, {names::LEFT_SIREN, names::LEFT_SIREN_LIGHT, names::LEFT_SIREN_GROUND, g.sirenLeft,
                         g.sirenLeftPos, true, -gx});
  addSirenSide(s, root, {names::RIGHT_SIREN, names::RIGHT_SIREN_LIGHT, names::RIGHT_SIREN_GROUND, g.sirenRight,
                         g.sirenRightPos, false, gx});
  // A police car gets a second, blue lamp at the same place as the red left one, under its own
  // names, so that each can be switched by itself.
  if (carSpec.isPolice)
    addSirenSide(s, root, {names::LEFT_SIREN_ALT, names::LEFT_SIREN_LIGHT_ALT, names::LEFT_SIREN_GROUND_ALT,
                           g.sirenLeftAlt, g.sirenLeftPos, false, -gx});
}


}  // namespace

// An index outside the catalogue is logged and gives nullptr before anything is created in the
// scene, so a refused call leaves no half-built car behind.
GameObject* buildTrafficCar(eng::Scene& s, int index, int paint) {
  if (index < 0 || index >= trafficTemplateCount()) {
    eng::log::error("traffic template " + std::to_string(index) + " does not exist (there are " +
                    std::to_string(trafficTemplateCount()) + ")");
    return nullptr;
  }
  registerTrafficMaterials();
  const TrafficCarSpec& carSpec = trafficSpec(index);
  const VehicleSize& size = trafficSize(index);
  const VehicleGeometry& g = trafficGeometry(index);
  const int paints = std::max(1, carSpec.paintCount);
  // Wraps in two steps, since % keeps the sign of a negative paint in C++: with 4 paints, -1 stays
  // -1 and then becomes 3, while 5 gives 1.
  const int wear = ((paint % paints) + paints) % paints;

  GameObject* root = s.create("traffic_" + std::to_string(index) + " " + carSpec.name);
  root->setTag(names::TRAFFIC_TAG);
  // The body renderer sits on the root so that it is the car's first renderer.
  auto* body = root->add<eng::MeshRenderer>();
  body->mesh = g.body;
  body->materials = {eng::Materials::get("traffic/lamps"), eng::Materials::get(trafficPaintPath(index, wear)),
                     eng::Materials::get("traffic/trim"), eng::Materials::get("traffic/glass")};
  root->add<eng::Rigidbody>();
  auto* data = root->add<TrafficCarData>();
  data->carSpec = carSpec;
  data->templateIndex = index;
  data->paint = wear;

  const float hw = size.bodyHalfWidth;
  GameObject* shadow = child(s, root, names::SHADOW, Vec3(kShadowOffsetX, kShadowY, 0.0f));
  addRenderer(shadow, shadowMesh(hw + 0.6f, carSpec.frontLength - 0.5f, carSpec.backLength - 0.5f, kShadowBorder),
              "traffic/shadow");

  GameObject* stops = child(s, root, names::STOP_LIGHTS, Vec3(0.0f));
  addRenderer(stops, g.stop, "traffic/lamp_on");
  for (float sx : {1.0f, -1.0f}) {
    GameObject* glow = child(s, stops, "stop_glow", Vec3(g.tailLamp.x * sx, g.tailLamp.y, g.tailLamp.z - 0.2f));
    addFlare(glow, Vec4(1.0f, 0.12f, 0.08f, 1.0f), 5.0f, 0.6f);
  }
  stops->setActive(false);

  addSignal(s, root, names::LEFT_SIGNAL, g.signalLeft, g.rearSignal, carSpec.backLength);
  addSignal(s, root, names::RIGHT_SIGNAL, g.signalRight, Vec3(-g.rearSignal.x, g.rearSignal.y, g.rearSignal.z),
            carSpec.backLength);
  addFlares(s, root, g, size);
  if (carSpec.isAmbulance && g.hasSiren) addSirens(s, root, g, carSpec);

  // Trigger volumes. Sides run between the tail and nose blocks; the tail volume spans
  // inside the sides so that a hit from behind is never taken for a side hit.
  const float len = carSpec.frontLength + carSpec.backLength;
  const float midZ = (carSpec.frontLength - carSpec.backLength) * 0.5f;
  const float y = 4.5f, h = 8.0f;
  // With hw at 6, and sizes read as full extents, the side volumes cover X from 4.2 to 6.2 on
  // either side, and the tail and nose volumes reach 4.7. These ranges overlap, so it is the gap
  // along Z that keeps the volumes apart.
  addTrigger(s, root, names::COLLISION_LEFT, names::COLLISION_LEFT, Vec3(-(hw - 0.8f), y, midZ + 0.5f),
             Vec3(2.0f, h, len - 5.5f));
  addTrigger(s, root, names::COLLISION_RIGHT, names::COLLISION_RIGHT, Vec3(hw - 0.8f, y, midZ + 0.5f),
             Vec3(2.0f, h, len - 5.5f));
  addTrigger(s, root, names::COLLISION_BACK, names::COLLISION_BACK, Vec3(0.0f, y, -carSpec.backLength + 1.1f),
             Vec3(hw * 2.0f - 2.6f, h, 2.4f));
  addTrigger(s, root, names::FRONT_TRIGGER, names::COLLISION_FRONT, Vec3(0.0f, y, carSpec.frontLength - 0.7f),
             Vec3(hw * 2.0f - 2.6f, h, 1.8f));
  addTrigger(s, root, names::BACK_TRIGGER, "Untagged", Vec3(0.0f, y, -carSpec.backLength - 0.35f),
             Vec3(hw * 2.0f - 2.6f, h, 1.1f));
  // Has to stay after the children and the data: a part added below this call would not be found
  // by name and would get no behaviour.
  addTrafficBehaviour(*root);
  return root;
}

TrafficMover* addTrafficBehaviour(GameObject& car) {
  TrafficMover* tm = car.get<TrafficMover>();
  const auto* data = car.get<TrafficCarData>();
  if (!tm) {
    // Settings are copied only into a mover made here; one that is already on the car keeps its
    // own values. A car without TrafficCarData gets a mover with its default settings.
    tm = car.add<TrafficMover>();
    if (data) {
      const TrafficCarSpec& model = data->carSpec;
      tm->finishPos = model.finishPos;
      tm->halfWidth = model.halfWidth;
      tm->frontLength = model.frontLength;
      tm->backLength = model.backLength;
      tm->hornType = model.hornType;
      tm->twoWayShadowPosX = model.twoWayShadowPosX;
      tm->twoWayShadowPosZ = model.twoWayShadowPosZ;
      tm->twoWayShadowPosY = model.twoWayShadowPosY;
      tm->isSpeedy = model.isSpeedy;
      tm->isAmbulance = model.isAmbulance;
    }
  }
  for (const char* name : {names::LEFT_SIGNAL, names::RIGHT_SIGNAL})
    if (GameObject* sig = car.findChild(name); sig && !sig->get<SignalBlinker>()) sig->add<SignalBlinker>();
  if (!car.get<TrafficCrashedMover>()) car.add<TrafficCrashedMover>()->setEnabled(false);
  if (GameObject* front = car.findChild(names::FRONT_TRIGGER); front && !front->get<FrontTrigger>())
    front->add<FrontTrigger>();
  if (GameObject* back = car.findChild(names::BACK_TRIGGER); back && !back->get<BackTrigger>())
    back->add<BackTrigger>();
  // Either the settings or a siren child is enough. A car with no data still gets the controller
  // when the child is there, with isPolice false.
  const bool hasSiren = (data && data->carSpec.isAmbulance) || car.findChild(names::LEFT_SIREN);
  if (hasSiren && !car.get<AmbulanceController>()) car.add<AmbulanceController>()->isPolice = data && data->carSpec.isPolice;
  return tm;
}

void registerTrafficTemplates() {
  static bool done = false;
  if (done) return;
  done = true;
  registerTrafficMaterials();
  for (int i = 0; i < trafficTemplateCount(); ++i) {
    // The index is captured by value because the factory outlives the loop. The paint is drawn
    // inside the factory, so it is chosen per copy and not at registration.
    eng::Resources::registerTemplate(trafficTemplatePath(i), [i](eng::Scene& s) {
      // Each new copy of a model wears the next of its paints.
      return buildTrafficCar(s, i, nextTrafficPaint(i));
    });
  }
}

}  // namespace scenes::traffic
