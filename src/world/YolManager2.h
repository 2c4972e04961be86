// The endless road: a treadmill of road pieces grouped into sets. Each time the camera has
// gone `yolFarkToPass` past a piece, that piece moves to the far end; each set is laid
// `yolRepeats` times before the next set follows. Also leapfrogs the two weather emitters,
// times the thunder of the rainy level and re-places the night level's parked cars.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class SoundManager;

// The pieces of one road set, in road order (at least two).
class YolSet : public eng::Component {
 public:
  std::vector<eng::Transform*> yolParcalari;
};

class YolManager2 : public eng::Component {
 public:
  static constexpr float WEATHER_HEIGHT = 47.0f;
  static constexpr double FIRST_THUNDER = 10.0;
  static constexpr double THUNDER_SOUND_DELAY = 0.75;

  // Scene-set values.
  std::vector<int> yolRepeats;
  std::vector<YolSet*> yolSetleri;
  float yolFarkToPass = 200.0f;
  float yollarArasiFark = 400.0f;
  bool snowOn = false;
  bool rainOn = false;
  bool isNight = false;
  std::vector<eng::Transform*> leftCars;
  std::vector<eng::Transform*> rightCars;
  eng::Vec3 leftCarPosition{0.0f};
  eng::Vec3 rightCarPosition{0.0f};
  eng::Transform* cameraTransform = nullptr;

  // Code-set state.
  eng::GameObject* fxParticles[2] = {nullptr, nullptr};
  int activeYol = 0;
  int sonYol = 0;
  int activeYolSetNo = 0;
  int nextActiveYolSetNo = 0;
  std::vector<eng::Transform*> activeYolSet;
  std::vector<eng::Transform*> nextActiveYolSet;
  int curYolRepeat = 1;
  int activefxNo = 0;
  SoundManager* soundManager = nullptr;
  double thunderInterval = FIRST_THUNDER;
  double thunderTimer = 0.0;
  int thundersPlayed = 0;  // thunders whose sound was asked for (for the run's own checks)

  void awake() override;
  void start() override;
  void fixedUpdate() override;

  // One treadmill step for a camera at Z = cameraZ (fixedUpdate calls it with the camera).
  void recycle(float cameraZ);
  void initYol(const std::vector<eng::Transform*>& pieces);
  void setActive(const std::vector<eng::Transform*>& pieces);
  void initParticlePositions();
  void initNightCars();
  // The Z of the far end of the road right now (the farthest laid piece).
  float farEndZ() const;

 private:
  void stepWeather(float cameraZ);
  void stepThunder(double dt);
  eng::Routine thunderAfterDelay();
};
