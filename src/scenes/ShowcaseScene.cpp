// "showcase": the engine's look in one place: lit, textured, moving objects in fog, a
// particle plume, flares, every widget kind with markup text, and a looping sound.
#include <cmath>
#include <memory>

#include "scenes/Content.h"
#include "scenes/ShowcaseParts.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/TextureGen.h"

namespace scenes {
namespace {

using eng::Vec3;
using eng::Vec4;

// Starts from the engine's defaults with only name and colour set; callers go on changing the
// returned material, and every object sharing it sees the change.
std::shared_ptr<eng::Material> material(const std::string& name, Vec4 color) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->color = color;
  return m;
}

// Turns its object around Y and bobs it.
class Spinner : public eng::Component {
 public:
  Spinner() = default;
  Spinner(const Spinner&) = default;
  void update() override {
    t += eng::Time::deltaTime();
    // The angle comes from the summed time, not from the previous angle: at 40 degrees per second
    // a full turn takes 9 s, and a negative speed turns the other way.
    transform().setLocalEulerAngles({tilt, t * degreesPerSecond, 0});
    eng::Vec3 p = transform().localPosition();
    // Height is replaced each frame while x and z are kept. With baseHeight 6 and bob 1.5 the
    // object moves between 4.5 and 7.5, one cycle in about 3.7 s.
    p.y = baseHeight + std::sin(t * 1.7f) * bob;
    transform().setLocalPosition(p);
  }
  // baseHeight has to repeat the y the object was placed at; left at 0, the first update would
  // drop the object to y = 0.
  float degreesPerSecond = 40.0f, tilt = 0.0f, baseHeight = 0.0f, bob = 0.0f, t = 0.0f;
};

// Circles its object (a moving light) around the centre.
class Orbit : public eng::Component {
 public:
  void update() override {
    t += eng::Time::deltaTime();
    // The circle's centre is fixed at x = 0, z = 60 in the parent's space. With radius 30, x runs
    // from -30 to 30 and z from 30 to 90, and one round takes 2 pi seconds, about 6.3.
    transform().setLocalPosition({std::cos(t) * radius, height, 60.0f + std::sin(t) * radius});
  }
  float radius = 30.0f, height = 12.0f, t = 0.0f;
};

eng::GameObject* meshObject(eng::Scene& s, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                            std::shared_ptr<eng::Material> mat, Vec3 pos) {
  eng::GameObject* o = s.create(name);
  o->transform().setLocalPosition(pos);
  auto* r = o->add<eng::MeshRenderer>();
  // Bounds are computed here, once the caller has finished the geometry, and before the move
  // below, which leaves this pointer empty.
  mesh->recalculateBounds();
  r->mesh = std::move(mesh);
  r->materials = {std::move(mat)};
  return o;
}

void buildShowcase(eng::Scene& s) {
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  // The environment is shared state reached by reference, so it is reset first; otherwise fields
  // not set below would keep whatever an earlier scene gave them.
  env = eng::EnvironmentData{};
  env.ambient = Vec3(0.42f, 0.45f, 0.52f);
  env.sunDirection = glm::normalize(Vec3(-0.4f, -1.0f, 0.6f));
  env.sunColor = Vec3(1.0f, 0.95f, 0.85f);
  env.sunIntensity = 1.0f;
  env.fogColor = Vec3(0.72f, 0.8f, 0.9f);
  env.fogStart = 60.0f;
  env.fogEnd = 400.0f;
  env.skyTop = Vec3(0.22f, 0.42f, 0.82f);
  // Same colour as the fog, so that distant objects fade into the horizon instead of standing out
  // against it.
  env.skyHorizon = Vec3(0.72f, 0.8f, 0.9f);
  env.skyDiscDirection = glm::normalize(Vec3(0.4f, 0.35f, 1.0f));
  env.skyDiscSize = 2.5f;

  eng::GameObject* cam = s.create("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setLocalPosition({0, 22, -20});
  cam->transform().setLocalEulerAngles({14, 0, 0});
  cam->add<eng::Camera>()->farClip = 1200.0f;

  // Ground: textured asphalt.
  auto groundMat = material("showcase/asphalt", Vec4(1.0f));
  groundMat->texture = eng::texgen::asphaltTexture(256, Vec4(0.32f, 0.32f, 0.34f, 1), 0.6f, 7);
  groundMat->textureScale = {12, 12};
  auto ground = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*ground).plane({0, 0, 150}, {600, 600}, 1, 1, {1, 1});
  meshObject(s, "ground", ground, groundMat, {0, 0, 0});

  // A paint-like rounded box, spinning.
  auto paint = material("showcase/paint", Vec4(0.85f, 0.12f, 0.1f, 1));
  paint->specular = 0.8f;
  paint->shininess = 48.0f;
  auto rbox = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*rbox).roundedBox({0, 0, 0}, {14, 8, 24}, 2.0f, 3);
  eng::GameObject* car = meshObject(s, "rounded", rbox, paint, {-18, 6, 60});
  auto* sp = car->add<Spinner>();
  // Matches the y of 6 passed to meshObject, so the bobbing is centred on the place where the box
  // was put.
  sp->baseHeight = 6.0f;
  sp->bob = 1.5f;

  // A wheel with a rim texture, tumbling.
  auto rim = material("showcase/rim", Vec4(1));
  rim->texture = eng::texgen::rimTexture(128, 5, Vec4(0.85f, 0.86f, 0.9f, 1), Vec4(0.08f, 0.08f, 0.09f, 1));
  rim->specular = 0.6f;
  auto wheel = std::make_shared<eng::Mesh>();
  // The cylinder's axis lies along x while Spinner turns around y, so the wheel turns end over
  // end, like a coin spun on a table, instead of rolling.
  eng::MeshBuilder(*wheel).color(Vec4(0.15f, 0.15f, 0.16f, 1)).cylinder({0, 0, 0}, {1, 0, 0}, 5.0f, 3.5f, 24, true);
  eng::GameObject* w = meshObject(s, "wheel", wheel, rim, {14, 6, 52});
  auto* ws = w->add<Spinner>();
  ws->degreesPerSecond = -90.0f;
  // bob stays 0, so this simply holds the wheel at the height it was placed at.
  ws->baseHeight = 6.0f;

  // Trees and a tower on the fog line.
  auto leaves = material("showcase/leaves", Vec4(1));
  leaves->texture = eng::texgen::foliageTexture(128, Vec4(0.12f, 0.35f, 0.12f, 1), Vec4(0.35f, 0.65f, 0.25f, 1), 3);
  // Even trees stand on the left and odd ones on the right, at 48, 57 or 66 from the middle, one
  // every 35 along z. For i = 4 the side is -1 and 4 % 3 is 1, so the tree stands at x = -57, z =
  // 180.
  for (int i = 0; i < 12; ++i) {
    auto tree = std::make_shared<eng::Mesh>();
    eng::MeshBuilder b(*tree);
    b.color(Vec4(0.45f, 0.3f, 0.18f, 1)).cylinder({0, 4, 0}, {0, 1, 0}, 1.2f, 8.0f, 8, true);
    // The colour is set back to white so the trunk's brown does not carry over to the crown. The
    // crown spans y 6 to 20 and so overlaps the top of the trunk, leaving no gap.
    b.color(Vec4(1)).sphere({0, 13, 0}, 7.0f, 10);
    const float side = i % 2 ? 1.0f : -1.0f;
    meshObject(s, "tree", tree, leaves, {side * (48 + (i % 3) * 9), 0, 40.0f + i * 35.0f});
  }
  auto facade = material("showcase/tower", Vec4(1));
  facade->texture = eng::texgen::windowGridTexture(256, 512, 24, 8, Vec4(1.0f, 0.85f, 0.5f, 1),
                                                   Vec4(0.18f, 0.22f, 0.3f, 1), 0.35f, 11);
  facade->emission = Vec3(0.15f);
  auto tower = std::make_shared<eng::Mesh>();
  // The centre is at half the height, so the tower's foot rests on the ground at y = 0.
  eng::MeshBuilder(*tower).box({0, 60, 0}, {40, 120, 40});
  meshObject(s, "tower", tower, facade, {70, 0, 260});

  // Glass pane (transparent, in front of the wheel).
  auto glass = material("showcase/glass", Vec4(0.3f, 0.55f, 0.8f, 0.45f));
  // The colour's alpha of 0.45 needs this blend mode to let the wheel behind show through.
  glass->blend = eng::BlendMode::Alpha;
  glass->doubleSided = true;
  glass->specular = 1.0f;
  auto pane = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*pane).box({0, 0, 0}, {20, 12, 0.4f});
  // At z = 40 the pane stands between the camera at z = -20 and the wheel at z = 52.
  meshObject(s, "glass", pane, glass, {8, 7, 40});

  // A moving warm point light with a flare on it.
  eng::GameObject* lamp = s.create("lamp");
  auto* l = lamp->add<eng::Light>();
  l->type = eng::LightType::Point;
  l->color = Vec3(1.0f, 0.7f, 0.35f);
  l->intensity = 2.0f;
  l->range = 40.0f;
  // The lamp is given no position of its own: Orbit sets it from its first update on, and the
  // flare on the same object moves with the light.
  lamp->add<Orbit>();
  auto* fl = lamp->add<eng::Flare>();
  fl->color = Vec4(1.0f, 0.75f, 0.4f, 1.0f);
  fl->size = 10.0f;

  // Smoke plume.
  eng::GameObject* smoke = s.create("smoke");
  smoke->transform().setLocalPosition({-4, 1, 80});
  auto* ps = smoke->add<eng::ParticleSystem>();
  ps->emissionRate = 30.0f;
  ps->lifetime = 3.0f;
  ps->velocity = Vec3(0.5f, 6.0f, 0);
  ps->velocityRandom = Vec3(1.5f, 1.0f, 1.5f);
  ps->startColor = Vec4(0.85f, 0.85f, 0.85f, 0.7f);
  // Alpha reaches 0 at the end of the lifetime, so puffs fade away instead of vanishing abruptly.
  ps->endColor = Vec4(0.6f, 0.6f, 0.65f, 0.0f);
  ps->startSize = 3.0f;
  ps->endSize = 9.0f;
  ps->play();
  // 2.5 s at 30 particles per second gives about 75 puffs, and none has yet reached its lifetime
  // of 3 s.
  ps->simulate(2.5f);  // already smoking on the first frame

  buildShowcaseUi(s);
  buildShowcaseSound(s);
}

}  // namespace

// Only registers the builder; the objects are made when the scene is built.
void registerShowcaseScene() { eng::Scene::registerScene("showcase", buildShowcase); }

}  // namespace scenes
