#include "car/CarCrashedMover.h"

#include <algorithm>

#include "core/WorldUnits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"

namespace {
constexpr float SPEED_FACTOR = world_units::SPEED_FACTOR;
constexpr float NEAR_REACH = 20.0f;  // around the car's own box: the struck car touches it
constexpr float SURFACE_GAP = 0.01f;  // left between the bodies held together

const VehicleBox* findBox(const std::vector<VehicleBox>& boxes, const void* vehicle) {
  for (const VehicleBox& b : boxes)
    if (b.vehicle == vehicle) return &b;
  return nullptr;
}
}  // namespace

void CarCrashedMover::awake() { carTransform = &transform(); }

bool CarCrashedMover::findParts() {
  if (!carTransform) carTransform = &transform();
  if (!body_) body_ = get<eng::MeshRenderer>();
  if (!spawner_)
    if (eng::GameObject* o = eng::GameObject::find("RandomCarSpawner")) spawner_ = o->get<TrafficSpawnerLink>();
  return body_ && body_->mesh && spawner_;
}

void CarCrashedMover::onEnable() {
  struck_ = nullptr;
  if (findParts()) {
    // The struck car: of those whose bodies touch ours, the one with the largest overlap.
    const eng::Bounds me = body_->worldBounds();
    spawner_->getVehicleBoxesNear(me.center(), NEAR_REACH + (me.max.z - me.min.z), -1e30f, near_);
    float largest = 0.0f;
    const VehicleBox* struck = nullptr;
    for (const VehicleBox& b : near_) {
      const float x = std::min(me.max.x, b.max.x + STRUCK_TOLERANCE) - std::max(me.min.x, b.min.x - STRUCK_TOLERANCE);
      const float z = std::min(me.max.z, b.max.z + STRUCK_TOLERANCE) - std::max(me.min.z, b.min.z - STRUCK_TOLERANCE);
      if (x > 0.0f && z > 0.0f && x * z > largest) {
        largest = x * z;
        struck = &b;
      }
    }
    if (struck) {
      struck_ = struck->vehicle;
      // End on when they share more width than length (a hit from behind or head-on).
      const float sharedX = std::min(me.max.x, struck->max.x) - std::max(me.min.x, struck->min.x);
      const float sharedZ = std::min(me.max.z, struck->max.z) - std::max(me.min.z, struck->min.z);
      endOn_ = sharedX >= sharedZ;
      const eng::Vec3 mine = me.center(), theirs = (struck->min + struck->max) * 0.5f;
      behindOrLeft_ = endOn_ ? mine.z < theirs.z : mine.x < theirs.x;
      // The crash is found a physics step late, with the bodies already run into each other.
      holdAtStruckSurface();
    }
  }
  // A carrier enabled for the first time ticks from the next frame on (the engine starts new
  // components a frame late), while the struck car moves on in this one: go with it now.
  if (!everUpdated_) carry(eng::Time::unscaledDeltaTime() * eng::Time::timeScale());
}

void CarCrashedMover::update() {
  everUpdated_ = true;
  carry(eng::Time::deltaTime());
}

void CarCrashedMover::lateUpdate() { holdAtStruckSurface(); }

void CarCrashedMover::carry(float dt) {
  if (!carTransform) carTransform = &transform();
  carTransform->translate({0.0f, 0.0f, crashedTrafficSpeed * dt * SPEED_FACTOR});
}

void CarCrashedMover::holdAtStruckSurface() {
  if (!struck_ || !findParts()) return;
  const eng::Bounds me = body_->worldBounds();
  spawner_->getVehicleBoxesNear(me.center(), NEAR_REACH + (me.max.z - me.min.z), -1e30f, near_);
  const VehicleBox* b = findBox(near_, struck_);
  if (!b) return;  // gone: recycled, or left behind
  const bool sharesX = me.max.x > b->min.x && b->max.x > me.min.x;
  const bool sharesZ = me.max.z > b->min.z && b->max.z > me.min.z;
  eng::Vec3 p = carTransform->position();
  if (endOn_) {
    // Nose to its tail (or to its nose, oncoming): kept there, pushed or pulled, until it
    // has slid out of line; then the carry goes on by itself.
    if (!sharesX) return;
    p.z += behindOrLeft_ ? b->min.z - SURFACE_GAP - me.max.z : b->max.z + SURFACE_GAP - me.min.z;
  } else {
    if (!sharesX || !sharesZ) return;
    p.x += behindOrLeft_ ? b->min.x - SURFACE_GAP - me.max.x : b->max.x + SURFACE_GAP - me.min.x;
  }
  carTransform->setPosition(p);
}

void CarCrashedMover::setCrashSpeed(float trafficSpeed, float) { crashedTrafficSpeed = trafficSpeed; }
