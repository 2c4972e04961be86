#include "car/SkidManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"

namespace {


constexpr const char* SKID_LEFT = "skidmark_left";
constexpr const char* SKID_RIGHT = "skidmark_right";

constexpr float BRAKE_SKID_SPEED = 80.0f;  // hard braking marks the road above this
constexpr float SIDE_SKID_SPEED = 100.0f;  // full steer marks it above this
// Skidding fast scrubs off speed: 12 per second, 20 per second above 200.
constexpr float SKID_SLOW_FROM = 120.0f;
constexpr float SKID_FAST_FROM = 200.0f;
constexpr float SKID_LOSS = 12.0f;
constexpr float SKID_LOSS_FAST = 20.0f;
constexpr double GATE_TIME = 0.5;  // each gate phase, seconds of game time
// Routine waits end on the frame whose time reaches them; a step time a hair short of the
// same instant counts as reached.
constexpr double GATE_SLACK = 1e-6;

// The path keeps a corner where it bends by more than this sideways, and at least every
// MAX_SEGMENT units, so a long smooth curve never drifts off the wheel's real path.
constexpr float BEND_TOLERANCE = 0.05f;
constexpr float MAX_SEGMENT = 60.0f;
// When the car gives no mark to copy the size from.
constexpr float DEFAULT_HALF_WIDTH = 1.2f;
constexpr float DEFAULT_START_LENGTH = 0.4f;

// Smoke puffs drift up and are dragged a little after the car.
constexpr float SMOKE_RISE = 4.0f;
constexpr float SMOKE_DRAG = 0.35f;

eng::Transform* findPart(const eng::Component& self, const char* name) {
  if (eng::Transform* own = self.transform().root()->findDeep(name)) return own;
  eng::GameObject* o = eng::GameObject::find(name);
  return o ? &o->transform() : nullptr;
}

// Sideways distance in the road plane of p from the line a..b.
float offLine(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& p) {
  const eng::Vec2 ab(b.x - a.x, b.z - a.z);
  const eng::Vec2 ap(p.x - a.x, p.z - a.z);
  const float len = glm::length(ab);
  if (len < 1e-4f) return glm::length(ap);
  return std::abs(ab.x * ap.y - ab.y * ap.x) / len;
}

// Length along the road of a path.
float pathLength(const std::vector<eng::Vec3>& pts) {
  float len = 0.0f;
  for (size_t k = 1; k < pts.size(); ++k)
    len += glm::length(eng::Vec2(pts[k].x - pts[k - 1].x, pts[k].z - pts[k - 1].z));
  return len;
}

}  // namespace

SkidManager::SkidManager(const SkidManager& o) : Component(o), isAI(o.isAI) {}

// --- Start -----------------------------------------------------------------------------------

void SkidManager::start() {
  canSkidSmoke = true;
  canSkidSound = true;
  if (isAI) {
    carMover = GameStateManager.activeAIMover.get();
    if (!carMover) carMover = gameObject().getInParent<CarMover>();
  } else if (eng::GameObject* body = eng::GameObject::findWithTag("vcontroller")) {
    carMover = body->get<CarMover>();
  }
  if (eng::GameObject* o = eng::GameObject::find("SoundManager")) soundManager = o->get<SoundManager>();
  if (!isAI) {
    findParts();
    makePool();
    makeSmoke();
  }
}

// The car's own marks show where the rear wheels meet the road; they are hidden and the pool
// draws the marks.
void SkidManager::findParts() {
  auto take = [this](const char* name, Wheel& w, eng::Vec3& initPos, eng::Transform*& initParent) {
    w.marker = findPart(*this, name);
    if (!w.marker) return;
    w.marker->gameObject().setActive(false);
    initPos = w.marker->localPosition();
    initParent = w.marker->parent();
    if (const auto* r = w.marker->gameObject().get<eng::MeshRenderer>(); r && r->mesh) {
      const eng::Vec3 scale = w.marker->lossyScale();
      const eng::Bounds& b = r->mesh->bounds;
      w.halfWidth = std::max(0.05f, (b.max.x - b.min.x) * 0.5f * std::abs(scale.x));
      w.startLength = std::max(0.0f, (b.max.z - b.min.z) * std::abs(scale.z));
    } else {
      w.halfWidth = DEFAULT_HALF_WIDTH;
      w.startLength = DEFAULT_START_LENGTH;
    }
  };
  take(SKID_LEFT, left_, initPosLeft, initParentLeft);
  take(SKID_RIGHT, right_, initPosRight, initParentRight);
}

void SkidManager::makePool() {
  if (poolMade_) return;
  poolMade_ = true;
  eng::Scene& s = scene();
  for (size_t i = 0; i < pool_.size(); ++i) {
    const bool isLeft = i % 2 == 0;
    const Wheel& w = isLeft ? left_ : right_;
    Strip& strip = pool_[i];
    strip.object = s.create(std::string(isLeft ? SKID_LEFT : SKID_RIGHT) + " mark " + std::to_string(i / 2));
    auto* r = strip.object->add<eng::MeshRenderer>();
    if (w.marker)
      if (const auto* look = w.marker->gameObject().get<eng::MeshRenderer>()) r->materials = look->materials;
    r->castShadows = false;
    strip.mesh = std::make_shared<eng::Mesh>();
    strip.mesh->name = "skid mark";
    strip.mesh->dynamic = true;
    // Room for the longest path, so that drawing never allocates.
    strip.mesh->vertices.reserve(4 * (MAX_STRIP_POINTS - 1));
    strip.mesh->indices.reserve(6 * (MAX_STRIP_POINTS - 1));
    strip.points.reserve(MAX_STRIP_POINTS);
    r->mesh = strip.mesh;
    strip.object->setActive(false);
  }
  edgeLeft_.reserve(MAX_STRIP_POINTS);
  edgeRight_.reserve(MAX_STRIP_POINTS);
  pair_ = 0;
  skidLeft = pool_[0].object;
  skidRight = pool_[1].object;
}

void SkidManager::makeSmoke() {
  auto make = [this](const char* name, const Wheel& w, eng::Transform* parent, const eng::Vec3& at) {
    if (!w.marker || !parent) return static_cast<eng::ParticleSystem*>(nullptr);
    eng::GameObject* o = scene().create(name, &parent->gameObject());
    o->transform().setLocalPosition(at);
    auto* p = o->add<eng::ParticleSystem>();
    p->playOnAwake = false;
    p->worldSpace = true;
    p->emissionRate = 36.0f;
    p->lifetime = 0.9f;
    p->velocity = {0.0f, SMOKE_RISE, 0.0f};
    p->velocityRandom = {2.5f, 1.5f, 2.5f};
    p->shapeBox = {1.5f, 0.3f, 1.5f};
    p->startColor = {0.86f, 0.86f, 0.88f, 0.42f};
    p->endColor = {0.9f, 0.9f, 0.92f, 0.0f};
    p->startSize = 2.0f;
    p->endSize = 9.0f;
    p->maxParticles = 48;
    return p;
  };
  if (!particleSmokeLeft) particleSmokeLeft = make("skid_smoke_left", left_, initParentLeft, initPosLeft);
  if (!particleSmokeRight) particleSmokeRight = make("skid_smoke_right", right_, initParentRight, initPosRight);
}

// --- Every physics step ----------------------------------------------------------------------

void SkidManager::fixedUpdate() {
  if (!carMover) return;
  carSpeed = carMover->getSpeed();
  const double now = eng::Time::time();
  updateGates(now);
  const bool running = GameStateManager.gameState == GameState::RUNNING;
  if (running) skidStep(eng::Time::fixedDeltaTime(), now);
  if (!running || !skidding) {
    smokeOn(particleSmokeLeft, false);
    smokeOn(particleSmokeRight, false);
  }
}

// The smoke gate opens for 0.5 s from the first skidding step and then closes for 0.5 s; the
// sound gate closes for 0.5 s after each skid sound.
void SkidManager::updateGates(double now) {
  if (smokeGateRunning_) {
    if (now + GATE_SLACK >= smokeGateStart_ + 2.0 * GATE_TIME) {
      canSkidSmoke = true;
      smokeGateRunning_ = false;
    } else if (now + GATE_SLACK >= smokeGateStart_ + GATE_TIME) {
      canSkidSmoke = false;
    }
  }
  if (!canSkidSound && now + GATE_SLACK >= soundGateEnd_) canSkidSound = true;
}

void SkidManager::skidStep(float dt, double now) {
  brakeToSkid = carMover->getBrakeToSkid();
  rightToSkid = carMover->getRightToSkid();
  leftToSkid = carMover->getLeftToSkid();
  atLaunchToSkid = carMover->getAtLaunchToSkid();
  bothShouldSkid = atLaunchToSkid || (brakeToSkid && carSpeed > BRAKE_SKID_SPEED);
  if (canSkidSmoke) {
    leftShouldSkid = leftToSkid && carSpeed > SIDE_SKID_SPEED;
    rightShouldSkid = rightToSkid && carSpeed > SIDE_SKID_SPEED;
  } else {
    leftShouldSkid = rightShouldSkid = false;
  }

  if (!(bothShouldSkid || leftShouldSkid || rightShouldSkid)) {
    if (skidding) {
      // The marks stay where they lie; the next skid draws fresh ones.
      skidding = false;
      canReset = true;
    }
    return;
  }

  if (!isAI && canReset) {
    resetSkid();
    canReset = false;
  }
  skidding = true;

  if (!isAI && poolMade_) {
    const bool growLeft = bothShouldSkid || leftShouldSkid;
    const bool growRight = bothShouldSkid || rightShouldSkid;
    Strip& l = pool_[static_cast<size_t>(2 * pair_)];
    Strip& r = pool_[static_cast<size_t>(2 * pair_ + 1)];
    if (growLeft && left_.marker) growStrip(l, left_, initPosLeft, initParentLeft);
    if (growRight && right_.marker) growStrip(r, right_, initPosRight, initParentRight);
    smokeOn(particleSmokeLeft, growLeft);
    smokeOn(particleSmokeRight, growRight);
  }

  if (carSpeed > SKID_SLOW_FROM)
    carMover->setSpeed(carSpeed - (carSpeed > SKID_FAST_FROM ? SKID_LOSS_FAST : SKID_LOSS) * dt);

  if (canSkidSmoke) {
    if (!smokeGateRunning_) {
      smokeGateRunning_ = true;
      smokeGateStart_ = now;
    }
    if (canSkidSound) {
      if (soundManager) {
        if (!isAI && atLaunchToSkid)
          soundManager->playLaunchSkidAudio();
        else
          soundManager->playSkidAudio();
      }
      canSkidSound = false;
      soundGateEnd_ = now + GATE_TIME;
    }
  }
}

// --- Strips ----------------------------------------------------------------------------------

void SkidManager::resetSkid() {
  if (!poolMade_) return;
  pair_ = (pair_ + 1) % POOL_PAIRS;
  Strip& l = pool_[static_cast<size_t>(2 * pair_)];
  Strip& r = pool_[static_cast<size_t>(2 * pair_ + 1)];
  clearStrip(l);
  clearStrip(r);
  skidLeft = l.object;
  skidRight = r.object;
}

void SkidManager::clearStrip(Strip& s) {
  s.points.clear();
  s.mesh->vertices.clear();
  s.mesh->indices.clear();
  s.mesh->recalculateBounds();
  s.mesh->markChanged();
  s.object->setActive(false);
}

// Extends the mark to where the wheel is now.
void SkidManager::growStrip(Strip& s, const Wheel& w, const eng::Vec3& initPos, eng::Transform* parent) {
  if (!s.object->activeSelf()) s.object->setActive(true);
  eng::Vec3 head = w.marker->position();
  // On the road, not lifted or sunk by the body's roll.
  head.y = (parent ? parent->position().y : 0.0f) + initPos.y;
  std::vector<eng::Vec3>& pts = s.points;
  if (pts.empty()) {
    pts.push_back(head - eng::Vec3(0.0f, 0.0f, w.startLength));
    pts.push_back(head);
  } else {
    eng::Vec3& last = pts.back();
    const eng::Vec3& corner = pts[pts.size() - 2];
    const bool keepCorner = offLine(corner, head, last) > BEND_TOLERANCE ||
                            glm::length(eng::Vec2(last.x - corner.x, last.z - corner.z)) > MAX_SEGMENT;
    if (keepCorner && pts.size() < static_cast<size_t>(MAX_STRIP_POINTS))
      pts.push_back(head);
    else
      last = head;
  }
  rebuild(s, w.halfWidth);
}

// The strip's mesh from its path: a band of the mark's width, in world space.
void SkidManager::rebuild(Strip& s, float halfWidth) {
  eng::Mesh& m = *s.mesh;
  m.vertices.clear();
  m.indices.clear();
  const std::vector<eng::Vec3>& pts = s.points;
  const size_t n = pts.size();
  edgeLeft_.clear();
  edgeRight_.clear();
  for (size_t k = 0; k < n; ++k) {
    const eng::Vec3& a = pts[k == 0 ? 0 : k - 1];
    const eng::Vec3& b = pts[k + 1 < n ? k + 1 : n - 1];
    eng::Vec2 dir(b.x - a.x, b.z - a.z);
    const float len = glm::length(dir);
    dir = len > 1e-4f ? dir / len : eng::Vec2(0.0f, 1.0f);
    const eng::Vec3 side(dir.y * halfWidth, 0.0f, -dir.x * halfWidth);  // to the right
    edgeLeft_.push_back(pts[k] - side);
    edgeRight_.push_back(pts[k] + side);
  }
  if (n >= 2 && pathLength(pts) > 1e-4f) {
    eng::MeshBuilder(m).quadStrip(edgeLeft_, edgeRight_, 0.0f);
  } else {
    m.recalculateBounds();
    m.markChanged();
  }
}

void SkidManager::smokeOn(eng::ParticleSystem* smoke, bool on) {
  if (!smoke) return;
  if (on) {
    // Puffs trail the wheel a little rather than standing still on the road.
    smoke->velocity = {0.0f, SMOKE_RISE, carSpeed * (carMover ? carMover->speedFactor : 0.0f) * SMOKE_DRAG};
    if (!smoke->isPlaying()) smoke->play();
  } else if (smoke->isPlaying()) {
    smoke->stop();
  }
}

// --- Queries ---------------------------------------------------------------------------------

const SkidManager::Strip* SkidManager::stripOf(const eng::GameObject* o) const {
  for (const Strip& s : pool_)
    if (o && s.object == o) return &s;
  return nullptr;
}

float SkidManager::markLength(const eng::GameObject* strip) const {
  const Strip* s = stripOf(strip);
  return s ? pathLength(s->points) : 0.0f;
}

std::vector<eng::GameObject*> SkidManager::poolStrips() const {
  std::vector<eng::GameObject*> out;
  if (!poolMade_) return out;
  for (const Strip& s : pool_) out.push_back(s.object);
  return out;
}
