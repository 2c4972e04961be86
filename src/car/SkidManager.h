// SkidManager: the skid marks, skid smoke and skid sounds of a car. While the car brakes hard,
// launches hard or steers fully at speed, two strips stretch out behind its rear wheels; when
// the skid ends they are left lying on the road as the car drives on, and the next skid starts
// fresh strips. Skidding above 120 costs some speed.
//
// The strips are the path of the rear wheels on the road: the car's "skidmark_left" and
// "skidmark_right" objects mark where the wheels touch it, and each skid draws into a strip
// mesh taken in turn from a small pool made when the car starts, so old marks stay in place
// until their strip is needed again and nothing is allocated while driving.
//
// A police-chase suspect's copy (isAI) draws nothing; it loses the speed and makes the sound.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class GameObject;
class ParticleSystem;
class Transform;
struct Mesh;
}  // namespace eng
class CarMover;
class SoundManager;

class SkidManager : public eng::Component {
 public:
  // Strip pairs in the pool: marks of this many skids can lie on the road at once.
  static constexpr int POOL_PAIRS = 4;
  // Corners of one strip's path; a longer skid goes on straight from its last corner.
  static constexpr int MAX_STRIP_POINTS = 128;

  bool isAI = false;
  // The strips the current or next skid draws into.
  eng::GameObject* skidLeft = nullptr;
  eng::GameObject* skidRight = nullptr;
  // Smoke from the rear wheels while their strips grow; made at start when not given.
  eng::ParticleSystem* particleSmokeLeft = nullptr;
  eng::ParticleSystem* particleSmokeRight = nullptr;
  CarMover* carMover = nullptr;
  float carSpeed = 0.0f;
  SoundManager* soundManager = nullptr;
  bool canSkidSmoke = true;  // gate of the side skids and of the sounds: 0.5 s on, 0.5 s off
  bool canSkidSound = true;  // a skid sound may start (at most every 0.5 s)
  bool skidding = false;
  bool bothShouldSkid = false;
  bool leftShouldSkid = false;
  bool rightShouldSkid = false;
  bool brakeToSkid = false;
  bool rightToSkid = false;
  bool leftToSkid = false;
  bool atLaunchToSkid = false;
  // Where each rear wheel meets the road: the marker's position in its parent when first
  // active (its height keeps the marks on the road however the body rolls).
  eng::Vec3 initPosLeft{0.0f};
  eng::Vec3 initPosRight{0.0f};
  eng::Transform* initParentLeft = nullptr;
  eng::Transform* initParentRight = nullptr;
  bool canReset = false;  // the next skid starts fresh strips

  SkidManager() = default;
  // A copy keeps the settings only: the pool and the car belong to the original.
  SkidManager(const SkidManager& o);

  void start() override;
  void fixedUpdate() override;

  // Moves on to the next pair of strips in the pool, empty and hidden, for the next skid.
  void resetSkid();

  // Length along the road of the mark in a strip object of the pool (0 for an empty strip
  // or an object that is not one of them).
  float markLength(const eng::GameObject* strip) const;
  // Every strip object of the pool, left and right of each pair in turn.
  std::vector<eng::GameObject*> poolStrips() const;

 private:
  struct Strip {
    eng::GameObject* object = nullptr;
    std::shared_ptr<eng::Mesh> mesh;
    std::vector<eng::Vec3> points;  // the wheel's path, oldest first; the last is the wheel
  };
  struct Wheel {
    eng::Transform* marker = nullptr;
    float halfWidth = 1.2f;    // of the mark
    float startLength = 0.4f;  // a fresh mark already reaches this far behind the wheel
  };

  void findParts();
  void makePool();
  void makeSmoke();
  // The skid rules of one physics step while the run is running.
  void skidStep(float dt, double now);
  void updateGates(double now);
  void growStrip(Strip& s, const Wheel& w, const eng::Vec3& initPos, eng::Transform* parent);
  void rebuild(Strip& s, float halfWidth);
  void clearStrip(Strip& s);
  void smokeOn(eng::ParticleSystem* smoke, bool on);
  const Strip* stripOf(const eng::GameObject* o) const;

  Wheel left_, right_;
  std::array<Strip, 2 * POOL_PAIRS> pool_;
  int pair_ = 0;
  bool poolMade_ = false;
  // Scratch for the strip edges, kept between rebuilds.
  std::vector<eng::Vec3> edgeLeft_, edgeRight_;
  // The two gates as times of game time (stand still while the game is paused).
  bool smokeGateRunning_ = false;
  double smokeGateStart_ = 0.0;
  double soundGateEnd_ = 0.0;
};
