/*
 * Moves a fixed pool of traffic cars between an idle and an on-road list, and answers questions
 * about the lanes from the latter. awake clears the lists and picks the cap, so it must precede
 * start, which reads the player's top speed, builds the pool and launches the warm-up. During the
 * run fixedUpdate draws a car and a site, isAreaEmpty judges the site and SpawnCar makes the move;
 * disableTraffic is the way back. The lane queries compare extents along Z, and isLaneEmptyV2 also
 * weighs speeds, the ghost list and the player.
 */
#include "traffic/RandomCarSpawner.h"

#include <algorithm>
#include <cmath>

#include "car/CarMover.h"
#include "assets/traffic/TrafficCatalogue.h"
#include "core/GameRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"
#include "core/WorldUnits.h"


namespace {

constexpr int LANE_COUNT = 4;
constexpr int POLICE_TRAFFIC_CAP = 4;
constexpr int DEFAULT_TRAFFIC_CAP = 6;

// New cars: 1100 to 1324 ahead of the player; speeds from the player's top speed.
constexpr int SPAWN_AHEAD_MIN = 1100;
constexpr int SPAWN_AHEAD_END = 1325;  // excluded
constexpr float SPEEDY_SPEED = 105.0f;
constexpr float ONCOMING_MIN_SPEED = 25.0f;
constexpr float ONCOMING_MAX_SPEED = 35.0f;
constexpr int NEVER_SWITCH = 5;           // setCanSwitchLane: any value but 0
constexpr int SWITCH_DRAW_END = 7;        // 0..6: a lane change with probability 1/7
constexpr int SIREN_DRAW_END = 22;        // 0..21 ...
constexpr int SIREN_DRAW_HIT = 5;         // ... and this one turns the siren on
constexpr float SITE_MARGIN = 5.0f;       // between a new car and one already in its lane

// Warm-up: cars shown one at a time, off to the side.
constexpr float WARM_UP_X = -80.0f;
constexpr double WARM_UP_WAIT = 0.0005;

constexpr float SPEED_FACTOR = world_units::SPEED_FACTOR;

}  // namespace

// --- Creation ------------------------------------------------------------------------------

void RandomCarSpawner::awake() {
  activeTrafficList.clear();
  passiveTrafficList.clear();
  ghostSwitchingTrafficList.clear();
  nextSpawnTime = eng::Time::time() + spawnInterval;
  switch (GameStateManager.gameMode) {
    case GameMode::POLICE:
      maxActiveTrafficNo = POLICE_TRAFFIC_CAP;
      break;
    case GameMode::RELAX:
      maxActiveTrafficNo = GameStateManager.trafficDensity;
      break;
    default:
      maxActiveTrafficNo = DEFAULT_TRAFFIC_CAP;
      break;
  }
}

void RandomCarSpawner::start() {
  if (auto* o = eng::GameObject::findWithTag("vcontroller")) carMover = o->get<CarMover>();
  if (carMover) {
    carMaxSpeed = carMover->getMaxSpeed();
    // Both limits grow with the player's top speed: 285 gives 285 / 5.7 + 9 = 59 and 285 / 5.5 +
    // 51.5 = about 103.3.
    trafficMinSpeed = carMaxSpeed / 5.7f + 9.0f;
    trafficMaxSpeed = carMaxSpeed / 5.5f + 51.5f;
  } else {
    eng::log::warn("RandomCarSpawner: no player car (tag \"vcontroller\"); no traffic will be spawned");
  }
  // Spawning draws a lane from 0 to 3 and indexes this vector without a check, so fewer than four
  // entries must not get past here. Extra entries are kept but receive no new cars.
  if (lanes.size() < LANE_COUNT) {
    eng::log::error("RandomCarSpawner: " + std::to_string(lanes.size()) +
                    " lane positions given, four are needed; using the standard lanes");
    lanes = fixedLanesUntilSpawner();
  }
  initTraffic();
}

void RandomCarSpawner::initTraffic() {
  if (traffics.empty()) {
    for (int i = 0; i < assets::traffic::trafficTemplateCount(); ++i)
      traffics.push_back(assets::traffic::trafficTemplatePath(i));
  }
  const size_t n = traffics.size();
  activeTrafficList.reserve(n);
  passiveTrafficList.reserve(n);
  ghostSwitchingTrafficList.reserve(n);

  // One build for the whole pool: each car wakes with its settings in place. Every pool wears
  // the same paints, whatever pools came before in the process.
  assets::traffic::restartPaints();
  eng::Scene& s = scene();
  s.beginBuild();
  for (size_t carNo = 0; carNo < n; ++carNo) {
    eng::GameObject* car = eng::Resources::instantiateIn(s, traffics[carNo]);
    if (!car) {
      eng::log::error("RandomCarSpawner: traffic template \"" + traffics[carNo] + "\" could not be built; the pool goes on without it");
      continue;
    }
    TrafficMover* tm = car->get<TrafficMover>();
    if (!tm) {
      eng::log::error("RandomCarSpawner: traffic template \"" + traffics[carNo] + "\" has no TrafficMover; the pool goes on without it");
      eng::GameObject::destroy(car);
      continue;
    }
    tm->setPosZ(TrafficMover::PARKED_Z);
    // carNo is the template's index, not the place in the passive list, so a template that was
    // skipped does not shift the night materials of the cars after it.
    if (GameStateManager.selectedLevel == Level::CITY_NIGHT) setTrafficMaterial2Night(static_cast<int>(carNo), *car);
    passiveTrafficList.push_back(tm);
  }
  s.endBuild();

  // The flag goes up before the routine is started because the routine is what clears it, and with
  // an empty pool it does so without waiting once.
  poolWarmingUp = true;
  startRoutine(warmUpGraphics());
}

void RandomCarSpawner::setTrafficMaterial2Night(int carNo, eng::GameObject& car) {
  eng::MeshRenderer* r = car.getInChildren<eng::MeshRenderer>(true);
  if (!r) return;
  std::shared_ptr<eng::Material> night =
      eng::Materials::get(assets::traffic::names::NIGHT_MATERIAL_PREFIX + std::to_string(carNo));
  if (!night) return;  // the day look stays (Materials reports the missing path)
  // Only the first material slot is replaced; further slots keep their day materials.
  if (r->materials.empty())
    r->materials.push_back(std::move(night));
  else
    r->materials[0] = std::move(night);
}

eng::Routine RandomCarSpawner::warmUpGraphics() {
  // Read once, before the loop, so that the whole pool is treated alike; the global flag changes
  // only after the last car.
  const bool show = !Globals.trafficWarmedUp;
  for (size_t i = 0; i < passiveTrafficList.size(); ++i) {
    TrafficMover* car = passiveTrafficList[i];
    const float parkedX = car->getCurPosX();
    if (show) {
      car->setPosZ(TrafficMover::PARKED_Z);
      car->setPosX(WARM_UP_X);
    }
    co_await eng::seconds(WARM_UP_WAIT);
    if (show) car->setPosX(parkedX);
  }
  Globals.trafficWarmedUp = true;
  poolWarmingUp = false;
}

// --- Spawning --------------------------------------------------------------------------------

float RandomCarSpawner::playerPosZ() const { return carMover ? carMover->getPosZ() : 0.0f; }

void RandomCarSpawner::fixedUpdate() {
  if (GameStateManager.gameState != GameState::RUNNING || !carMover) return;
  // The test for an empty idle list also protects the draw below, which needs at least one index
  // to choose from. Lowering the cap during a run removes no car; it only holds back new ones
  // until enough have returned.
  if (static_cast<int>(activeTrafficList.size()) >= maxActiveTrafficNo || passiveTrafficList.empty()) return;
  const double now = eng::Time::time();
  // The next due time counts from now, not from the previous due time, so a long pause leads to
  // one spawn attempt and not to a burst of overdue ones.
  if (!(now > nextSpawnTime)) return;
  // A rejected site waits for the next interval; there is no retry in another lane.
  nextSpawnTime = now + spawnInterval;
  // The integer draws exclude their upper bound, so lane is 0 to 3 and index is a valid place in
  // the idle list.
  const int lane = eng::Random::range(0, LANE_COUNT);
  const int index = eng::Random::range(0, static_cast<int>(passiveTrafficList.size()));
  const int ahead = eng::Random::range(SPAWN_AHEAD_MIN, SPAWN_AHEAD_END);
  TrafficMover* tm = passiveTrafficList[static_cast<size_t>(index)];
  if (isAreaEmpty(lane, playerPosZ() + static_cast<float>(ahead), tm))
    SpawnCar(tm, lane, eng::Random::range(trafficMinSpeed, trafficMaxSpeed), static_cast<float>(ahead));
}

void RandomCarSpawner::SpawnCar(TrafficMover* traffic, int laneNo, float speed, float randomZAhead) {
  if (traffic->isAmbulance) traffic->setSiren(eng::Random::range(0, SIREN_DRAW_END) == SIREN_DRAW_HIT);
  // Provisional for oncoming cars: their branch below sets the speed again from the drawn value,
  // so a speedy car going that way does not keep 105.
  traffic->setInitSpeed(traffic->isSpeedy ? SPEEDY_SPEED : speed);
  traffic->setLaneNo(laneNo);
  traffic->setPosX(lanes[static_cast<size_t>(laneNo)]);
  traffic->setPosZ(playerPosZ() + randomZAhead);
  traffic->setLaneSwitched(false);

  traffic->setOnRoad(true);
  // The car joins one list and leaves the other within the same call, which keeps it in exactly
  // one of them for the queries that follow.
  activeTrafficList.push_back(traffic);
  if (auto it = std::find(passiveTrafficList.begin(), passiveTrafficList.end(), traffic);
      it != passiveTrafficList.end())
    passiveTrafficList.erase(it);

  // Two-way: lanes 0-1 carry the oncoming traffic, or lanes 2-3 where traffic keeps left.
  const bool oncoming = GameStateManager.difficultyMode == DifficultyMode::CIFT_YON &&
                        (GameStateManager.leftHandTrafficEnabled ? laneNo >= 2 : laneNo <= 1);
  if (oncoming) {
    traffic->setDirection(-1);
    traffic->setCanSwitchLane(NEVER_SWITCH);
    traffic->setShadowPosTwoWay();
    // A drawn speed of 59 becomes 35 and one of 20 becomes 25; values between the limits pass
    // unchanged.
    traffic->setInitSpeed(std::clamp(speed, ONCOMING_MIN_SPEED, ONCOMING_MAX_SPEED));
    if (GameStateManager.canShowFlares()) traffic->turnOnFrontFlares(true);
  } else {
    traffic->setDirection(1);
    traffic->setShadowPosOneWay();
    // Only a draw of 0 permits a lane change. The width test at the end must stay after this call,
    // since it overrides the draw.
    traffic->setCanSwitchLane(eng::Random::range(0, SWITCH_DRAW_END));
    if (GameStateManager.canShowFlares()) traffic->turnOnBackFlares(true);
  }
  // Wide vehicles never change lanes.
  if (traffic->getHalfWidth() > assets::traffic::WIDE_HALF_WIDTH) traffic->setCanSwitchLane(NEVER_SWITCH);
}

bool RandomCarSpawner::isAreaEmpty(int laneNo, float checkPosZ, const TrafficMover* ourTrafficMover) const {
  const float front = ourTrafficMover->getFrontLength();
  const float back = ourTrafficMover->getBackLength();
  for (const TrafficMover* tm : activeTrafficList) {
    if (tm->getLaneNo() != laneNo) continue;
    const float z = tm->getPosZ();
    // Two extents overlap when each one starts before the other ends; touching counts as overlap.
    // With all lengths 10 and a site at 1200, a car at 1225 blocks (1210 >= 1210) and one at 1226
    // does not.
    if (checkPosZ - back <= z + tm->getFrontLength() + SITE_MARGIN &&
        checkPosZ + front >= z - tm->getBackLength() - SITE_MARGIN)
      return false;
  }
  return true;
}

// --- Queries ---------------------------------------------------------------------------------

TrafficMover* RandomCarSpawner::getTrafficAhead(int laneNo, float ourPosZ, float frontLength, float backLength,
                                                float from, float to) {
  // With ourPosZ 100, front 10 and back 12, a from of 5 starts the search at 115 and a from of -5
  // starts it at 83. A positive from leaves the asking car's own nose short of the start, which
  // keeps that car out of a search in its own lane.
  const float start = (from >= 0.0f ? ourPosZ + frontLength : ourPosZ - backLength) + from;
  const float reach = ourPosZ + frontLength + to;
  TrafficMover* best = nullptr;
  float bestTail = 0.0f;
  for (TrafficMover* tm : activeTrafficList) {
    if (tm->getLaneNo() != laneNo) continue;
    const float z = tm->getPosZ();
    const float tail = z - tm->getBackLength();
    if (start <= z + tm->getFrontLength() && tail <= reach && (!best || tail < bestTail)) {
      best = tm;
      bestTail = tail;
    }
  }
  // The sign is tested after the choice, not during it: tails at -3 and 40 give no car, because
  // the nearest one is the one at -3.
  return best && bestTail >= 0.0f ? best : nullptr;
}

TrafficMover* RandomCarSpawner::getTrafficAhead_Karsi_Yon(int laneNo, const TrafficMover* ourTrafficMover, float from,
                                                          float to) {
  const float p = ourTrafficMover->getPosZ();
  const float front = ourTrafficMover->getFrontLength();
  // Mirrored signs, as the nose now points to lower Z: at 1000 with front 10 and back 12, a from
  // of 5 starts at 985 and a from of -5 at 1017. The nearest car is then the one with the highest
  // tail.
  const float start = (from >= 0.0f ? p - front : p + ourTrafficMover->getBackLength()) - from;
  const float reach = p - front - to;
  TrafficMover* best = nullptr;
  float bestTail = 0.0f;
  for (TrafficMover* tm : activeTrafficList) {
    if (tm->getLaneNo() != laneNo) continue;
    const float z = tm->getPosZ();
    const float tail = z + tm->getBackLength();
    if (z - tm->getFrontLength() <= start && tail >= reach && (!best || tail > bestTail)) {
      best = tm;
      bestTail = tail;
    }
  }
  return best && bestTail >= 0.0f ? best : nullptr;
}

float RandomCarSpawner::getTrafficSpeedAheadV2(int laneNo, float ourPosZ, float frontLength, float backLength,
                                               float from, float to) {
  const TrafficMover* tm = getTrafficAhead(laneNo, ourPosZ, frontLength, backLength, from, to);
  // Negative, so that it cannot be mistaken for a stationary car, whose speed is 0.
  return tm ? tm->getSpeed() : -1.0f;
}

// Projects each car by its speed difference times k and tests the result against a padded zone
// around the asking car. Before SPEED_FACTOR, k is 0.336 at speed 0 and 0.272 at speed 100.
// Traffic is tested first and returns at once, so its code wins over the player's; otherwise the
// smallest gap found is returned.
float RandomCarSpawner::isLaneEmptyV2(int laneNo, float carPosZ, float carPosX, float frontLength,
                                      float carSpeed) const {
  // How far ahead the prediction looks: shorter the faster the asking car goes.
  const float k = SPEED_FACTOR * (1.0f - 0.0016f * (carSpeed + 100.0f)) / 2.5f;
  // frontLength serves for both ends of the asking car. At 500 with a length of 10 the zone runs
  // from 478 to 520.
  const float ownBack = carPosZ - frontLength - 12.0f;
  const float ownFront = carPosZ + frontLength + 10.0f;
  float result = NOTHING_AHEAD;

  // Traffic in the lane, then cars still leaving it.
  auto blocks = [&](const TrafficMover& tm) {
    const float dv = tm.getSpeed() - carSpeed;
    const float e = tm.getPosZ() + k * dv;
    const float nose = e + tm.getFrontLength();
    // The speed difference is added once more to the tail alone: a car 20 slower has its tail
    // drawn 20 closer, so it blocks sooner, while a faster one clears sooner.
    const float tail = e - tm.getBackLength() + dv;
    if (nose >= ownBack && tail <= ownFront) return true;
    // A car wholly behind the zone yields a negative gap and is ignored.
    const float gap = tail - ownFront;
    if (gap > 0.0f && gap < result) result = gap;
    return false;
  };
  for (const TrafficMover* tm : activeTrafficList)
    if (tm->getLaneNo() == laneNo && blocks(*tm)) return BLOCKED_BY_TRAFFIC;
  for (const TrafficMover* tm : ghostSwitchingTrafficList)
    if (tm->getGhostLaneNo() == laneNo && blocks(*tm)) return BLOCKED_BY_TRAFFIC;

  // The player car.
  if (!carMover) return result;
  const float u = carMover->getSpeed();
  const float x = carMover->getPosX();
  const float z = carMover->getPosZ();
  const float l = carMover->getFrontLength();
  const float h = carMover->getHorizontal();
  const float w = carMover->getVertical();
  const float du = u - carSpeed;
  const float predicted = z + k * du;
  const float nose = predicted + l;
  const float tail = predicted - l + du;
  // The band the player may sweep sideways, wider on the side it steers to.
  float right = x + std::max(15.0f - 5.0f * h, 15.0f);
  // A horizontal input of 1 gives a band from x - 20 to x + 15, and -1 gives x - 15 to x + 20;
  // neither side shrinks below 15.
  float left = x + std::min(-15.0f - 5.0f * h, -15.0f);
  // When the projected player is within 27 of the asking car, the band gains 20 on the side facing
  // away from that car.
  if (std::fabs(predicted - carPosZ) < 27.0f) {
    if (carPosX >= x)
      left -= 20.0f;
    else
      right += 20.0f;
  }
  const float margin = std::max(18.0f, 18.0f - 13.0f * w);  // longer when the player brakes
  // An index outside the lanes has no X to compare, so the traffic result stands; this test must
  // precede the lookup.
  if (laneNo < 0 || static_cast<size_t>(laneNo) >= lanes.size()) return result;
  const float laneX = lanes[static_cast<size_t>(laneNo)];
  if (!(laneX > left && laneX < right)) return result;
  // The overlap uses the projected player, but the choice of code uses its present Z against the
  // asking car's front.
  if (ownBack <= nose + margin && ownFront >= tail - margin)
    return z < carPosZ + frontLength ? BLOCKED_BY_PLAYER_BESIDE : BLOCKED_BY_PLAYER_AHEAD;
  const float gap = tail - ownFront;
  if (gap > 0.0f && gap < result) result = gap;
  return result;
}

// --- Pool bookkeeping ---------------------------------------------------------------------------

void RandomCarSpawner::disableTraffic(TrafficMover* tm) {
  // A second call for the same car finds nothing and returns, so a car cannot enter the idle list
  // twice.
  auto it = std::find(activeTrafficList.begin(), activeTrafficList.end(), tm);
  if (it == activeTrafficList.end()) return;  // not on the road: already idle
  activeTrafficList.erase(it);
  passiveTrafficList.push_back(tm);
}

// Duplicates are not checked and removal erases a single entry, so each add needs one matching
// remove.
void RandomCarSpawner::addTrafficToGhost(TrafficMover* tm) { ghostSwitchingTrafficList.push_back(tm); }

void RandomCarSpawner::removeTrafficFromGhost(TrafficMover* tm) {
  if (auto it = std::find(ghostSwitchingTrafficList.begin(), ghostSwitchingTrafficList.end(), tm);
      it != ghostSwitchingTrafficList.end())
    ghostSwitchingTrafficList.erase(it);
}

// --- Where the cars are ------------------------------------------------------------------------

void RandomCarSpawner::getVehicleBoxesNear(const eng::Vec3& point, float reach, float minTop,
                                           std::vector<VehicleBox>& out) const {
  out.clear();
  for (const TrafficMover* tm : activeTrafficList) {
    // A car whose every part (spun round or not) is out of reach needs no bounds: this keeps
    // the camera's query cheap on every frame.
    const eng::Vec3 p = tm->transform().position();
    // Length plus half width is at least as long as the diagonal to a corner, so the bound holds
    // at any spin angle: 12 and 5 give 17, while the corner lies 13 away.
    const float extent = std::max(tm->getFrontLength(), tm->getBackLength()) + tm->getHalfWidth() + reach;
    if (std::fabs(point.x - p.x) > extent || std::fabs(point.z - p.z) > extent) continue;
    if (tm->worldTop() <= minTop) continue;
    const VehicleBox b = tm->worldBox();
    if (point.x < b.min.x - reach || point.x > b.max.x + reach || point.z < b.min.z - reach || point.z > b.max.z + reach)
      continue;
    out.push_back(b);
  }
}
