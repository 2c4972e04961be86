/*
 * Drives an endless road from the camera's Z on each fixed step. awake copies the first set,
 * chains its pieces and places the weather emitters on them; fixedUpdate then lets recycle handle
 * at most one passed piece. activeYol is the index of the next piece to be passed and sonYol that
 * of the farthest, from which new road is measured. On a set's last lap its pieces are no longer
 * moved ahead one by one; the following set is laid instead.
 */
#include "world/YolManager2.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace {
void setZ(eng::Transform* t, float z) {
  eng::Vec3 p = t->position();
  p.z = z;
  t->setPosition(p);
}
void setXZ(eng::Transform* t, float x, float z) {
  eng::Vec3 p = t->position();
  p.x = x;
  p.z = z;
  t->setPosition(p);
}
}  // namespace

void YolManager2::awake() {
  activeYolSetNo = 0;
  activeYol = 0;
  curYolRepeat = 1;
  activefxNo = 0;
  // With no first set activeYolSet stays empty, which recycle checks for, and no weather or night
  // cars are set up.
  if (yolSetleri.empty() || !yolSetleri[0]) return;
  // The current and the next set are copied as the road goes; room for the largest set now
  // keeps those copies off the heap during the run.
  size_t largest = 0;
  for (const YolSet* set : yolSetleri)
    if (set) largest = std::max(largest, set->yolParcalari.size());
  activeYolSet.reserve(largest);
  nextActiveYolSet.reserve(largest);
  activeYolSet = yolSetleri[0]->yolParcalari;
  sonYol = static_cast<int>(activeYolSet.size()) - 1;
  initYol(activeYolSet);
  const char* fx = nullptr;
  if (snowOn) fx = "particles/snow_low_2";
  if (rainOn) fx = "particles/my_rain";  // rain replaces snow when both are set
  if (fx && eng::Resources::hasTemplate(fx)) {
    for (eng::GameObject*& e : fxParticles) {
      e = eng::Resources::instantiateIn(scene(), fx);
      if (e) {
        eng::Vec3 p(0.0f, WEATHER_HEIGHT, 0.0f);
        e->transform().setPosition(p);
      }
    }
    // Needs initYol to have run: the emitters take their places from the laid pieces.
    initParticlePositions();
  }
  if (isNight) initNightCars();
}

void YolManager2::start() {
  if (eng::GameObject* s = eng::GameObject::find("SoundManager")) soundManager = s->get<SoundManager>();
}

// Works front to back, because each piece reads the Z just given to the one before. The first
// keeps its place: with a spacing of 400, a start at 100 gives 100, 500, 900.
void YolManager2::initYol(const std::vector<eng::Transform*>& pieces) {
  for (size_t i = 1; i < pieces.size(); ++i) setXZ(pieces[i], 0.0f, pieces[i - 1]->position().z + yollarArasiFark);
}

void YolManager2::setActive(const std::vector<eng::Transform*>& pieces) {
  // Must come before activeYolSet and sonYol are replaced: they still name the old set's far end.
  setXZ(pieces[0], 0.0f, activeYolSet[static_cast<size_t>(sonYol)]->position().z + yollarArasiFark);
  activeYol = 0;
  activeYolSet = pieces;
  sonYol = static_cast<int>(pieces.size()) - 1;
  initYol(activeYolSet);
}

void YolManager2::recycle(float c) {
  if (activeYolSet.empty()) return;
  eng::Transform* piece = activeYolSet[static_cast<size_t>(activeYol)];
  if (c < piece->position().z + yolFarkToPass) return;
  const int n = static_cast<int>(activeYolSet.size());
  const int sets = static_cast<int>(yolSetleri.size());
  // A set without an entry in yolRepeats is laid once.
  const int r = static_cast<size_t>(activeYolSetNo) < yolRepeats.size() ? yolRepeats[static_cast<size_t>(activeYolSetNo)] : 1;
  // On an earlier lap the passed piece goes beyond the farthest and becomes the farthest itself.
  // With pieces at 0, 400 and 800, a camera at 200 sends the first to 1200.
  if (curYolRepeat < r) {
    setZ(piece, activeYolSet[static_cast<size_t>(sonYol)]->position().z + yollarArasiFark);
    sonYol = (sonYol + 1) % n;
  } else {
    // The last lap lays the next set as soon as its first piece is passed, so that there is road
    // ahead before this set runs out.
    if (activeYol == 0) {
      nextActiveYolSetNo = (activeYolSetNo + 1) % sets;
      nextActiveYolSet = yolSetleri[static_cast<size_t>(nextActiveYolSetNo)]->yolParcalari;
      setXZ(nextActiveYolSet[0], 0.0f, activeYolSet[static_cast<size_t>(sonYol)]->position().z + yollarArasiFark);
      initYol(nextActiveYolSet);
    }
    if (activeYol == 1 && isNight) initNightCars();
  }
  if (++activeYol >= n) {
    activeYol = 0;
    if (++curYolRepeat > r) {
      curYolRepeat = 1;
      activeYolSetNo = (activeYolSetNo + 1) % sets;
      setActive(yolSetleri[static_cast<size_t>(activeYolSetNo)]->yolParcalari);
    }
  }
}

float YolManager2::farEndZ() const {
  float z = -1e30f;
  for (eng::Transform* t : activeYolSet) z = std::max(z, t->position().z);
  for (eng::Transform* t : nextActiveYolSet) z = std::max(z, t->position().z);
  return z + yollarArasiFark;
}

void YolManager2::initParticlePositions() {
  for (int i = 0; i < 2; ++i) {
    if (!fxParticles[i] || static_cast<size_t>(i) >= activeYolSet.size()) continue;
    const eng::Vec3 piece = activeYolSet[static_cast<size_t>(i)]->position();
    eng::Vec3 p = fxParticles[i]->transform().position();
    fxParticles[i]->transform().setPosition({piece.x, p.y, piece.z});
  }
}

void YolManager2::stepWeather(float c) {
  eng::GameObject* near = fxParticles[activefxNo];
  eng::GameObject* far = fxParticles[1 - activefxNo];
  if (!near || !far) return;
  // With near at 0 and far at 400, a camera at 200 sends near to 800 and the two swap roles.
  if (c >= near->transform().position().z + yolFarkToPass) {
    setZ(&near->transform(), far->transform().position().z + yollarArasiFark);
    activefxNo = 1 - activefxNo;
  }
}

eng::Routine YolManager2::thunderAfterDelay() {
  co_await eng::seconds(THUNDER_SOUND_DELAY);
  ++thundersPlayed;
  if (soundManager) soundManager->playRandomThunder();
}

void YolManager2::stepThunder(double dt) {
  thunderTimer += dt;
  if (thunderTimer > thunderInterval) {
    startRoutine(thunderAfterDelay());
    // Reset at once, not after the delayed sound: LightningFlash takes the drop as its cue to
    // strike.
    thunderTimer = 0.0;
    thunderInterval = eng::Random::range(4, 20);  // 4..19 seconds
  }
}

void YolManager2::fixedUpdate() {
  if (!cameraTransform) return;
  const float c = cameraTransform->position().z;
  recycle(c);
  if (snowOn || rainOn) stepWeather(c);
  if (rainOn) stepThunder(eng::Time::fixedDeltaTime());
}

void YolManager2::initNightCars() {
  // Clears the previous pick first, so that one car per side at most stands at its spot.
  for (eng::Transform* t : leftCars) t->setLocalPosition({0.0f, 0.0f, -10000.0f});
  for (eng::Transform* t : rightCars) t->setLocalPosition({0.0f, 0.0f, -10000.0f});
  if (!leftCars.empty())
    leftCars[static_cast<size_t>(eng::Random::range(0, static_cast<int>(leftCars.size())))]->setLocalPosition(leftCarPosition);
  if (!rightCars.empty())
    rightCars[static_cast<size_t>(eng::Random::range(0, static_cast<int>(rightCars.size())))]->setLocalPosition(rightCarPosition);
}
