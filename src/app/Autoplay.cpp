#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include "audio/AudioWarmUp.h"
#include "car/CarLinks.h"
#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "run/RunStats.h"
#include "traffic/RandomCarSpawner.h"
#include "core/WorldUnits.h"

namespace app {

std::optional<AutoplayTarget> parseAutoplay(const std::string& arg, std::string& error) {
  const size_t colon = arg.find(':');
  AutoplayTarget t;
  t.modeName = arg.substr(0, colon);
  t.locationName = colon == std::string::npos ? "" : arg.substr(colon + 1);
  struct Mode {
    const char* name;
    GameMode mode;
    DifficultyMode difficulty;
  };
  static const Mode modes[] = {{"sprint", GameMode::SPRINT, DifficultyMode::TEK_YON},
                               {"twoway", GameMode::SPRINT, DifficultyMode::CIFT_YON},
                               {"timetrial", GameMode::TIME_ATTACK, DifficultyMode::TEK_YON},
                               {"daily", GameMode::DAILY, DifficultyMode::TEK_YON},
                               {"police", GameMode::POLICE, DifficultyMode::TEK_YON}};
  static const std::pair<const char*, Level> places[] = {
      {"suburb", Level::SUBURB}, {"desert", Level::DESERT}, {"snow", Level::SNOW},
      {"citynight", Level::CITY_NIGHT}, {"rainy", Level::RAINY}, {"autumn", Level::AUTUMN}};
  const Mode* m = nullptr;
  for (const Mode& x : modes)
    if (t.modeName == x.name) m = &x;
  if (!m) {
    error = "unknown autoplay mode \"" + t.modeName + "\" (sprint, twoway, timetrial, daily, police)";
    return std::nullopt;
  }
  bool found = false;
  for (const auto& [name, level] : places)
    if (t.locationName == name) {
      t.level = level;
      found = true;
    }
  if (!found) {
    error = "unknown autoplay location \"" + t.locationName + "\" (suburb, desert, snow, citynight, rainy, autumn)";
    return std::nullopt;
  }
  t.mode = m->mode;
  t.difficulty = m->difficulty;
  return t;
}

namespace {
constexpr float kGarageBoost = 30.0f;
}  // namespace

std::string prepareAutoplay(const AutoplayTarget& t) {
  GameStateManager.gameMode = t.mode;
  GameStateManager.difficultyMode = t.difficulty;
  GameStateManager.selectedLevel = t.level;
  // The car: the daily run's fixed one, as the mode screen sets it; else the car the process
  // starts with, whatever an earlier run of the process chose.
  const GameStateManagerState start;
  GameStateManager.carMaxspeed = start.carMaxspeed;
  GameStateManager.carAcceleration = start.carAcceleration;
  GameStateManager.carHandling = start.carHandling;
  GameStateManager.carBraking = start.carBraking;
  GameStateManager.selectedCarNo = start.selectedCarNo;
  if (t.mode == GameMode::DAILY) {
    GameStateManager.carMaxspeed = 74;
    GameStateManager.carAcceleration = 74;
    GameStateManager.carHandling = 70;
    GameStateManager.carBraking = 45;
    GameStateManager.selectedCarNo = -1;
  }
  // The chase is driven in the police car, as the mode screen asks for, with the +30 on top
  // speed and acceleration that leaving the garage gives: the suspect reaches 118.
  if (t.mode == GameMode::POLICE) {
    GameStateManager.selectedCarNo = GameStateManager.POLICE_ID;
    GameStateManager.carMaxspeed += kGarageBoost;
    GameStateManager.carAcceleration += kGarageBoost;
  }
  GameStateManager.menuToLoad = SceneNames::GAME;
  return SceneNames::MENU_LOADER;
}

void AutoDriver::press(eng::Key k, bool down) {
  bool& h = held_[static_cast<size_t>(k)];
  if (h == down) return;
  h = down;
  if (down)
    eng::Input::keyDown(k);
  else
    eng::Input::keyUp(k);
}

void AutoDriver::poll() {
  if (!car_)  // found once per run scene; the handle empties when the scene goes
    if (eng::GameObject* body = eng::GameObject::findWithTag("vcontroller")) {
      car_ = body->get<CarMover>();
      // A new run: the driver starts it as it started the first.
      preferLeft_ = true;
      targetLane_ = -1;
    }
  if (!spawner_)
    if (eng::GameObject* o = eng::GameObject::find("RandomCarSpawner")) spawner_ = o->get<RandomCarSpawner>();
  CarMover* car = car_.get();
  if (!car || GameStateManager.gameState != GameState::RUNNING) {
    lastX_ = kNoX;
    press(eng::Key::Up, false);
    press(eng::Key::Down, false);
    press(eng::Key::Left, false);
    press(eng::Key::Right, false);
    return;
  }
  RandomCarSpawner* spawner = spawner_.get();
  const std::vector<float>& lanes = spawner ? spawner->getLanes() : fixedLanesUntilSpawner();
  const int laneCount = static_cast<int>(lanes.size());
  if (targetLane_ < 0 || targetLane_ >= laneCount) targetLane_ = std::clamp(car->getCurLaneNo(), 0, laneCount - 1);
  const float v = car->getSpeed();
  const float x = car->getPosX();
  const float z = car->getPosZ();

  bool brake = false;
  if (spawner) {
    // Seconds until we reach the nearest car in a lane (1e9: none in the way). Cars beside
    // us count as zero: that lane is taken.
    const float nose = z + car->getFrontLength();
    constexpr float kUnitsPerSpeed = world_units::SPEED_FACTOR;
    auto timeIn = [&](int lane) {
      float best = 1e9f;
      for (TrafficMover* t : spawner->activeTrafficList) {
        if (t->getLaneNo() != lane && t->getGhostLaneNo() != lane) continue;
        const float gap = t->getPosZ() - t->getBackLength() - nose;
        if (gap < -(car->getFrontLength() * 2.0f + t->getFrontLength() + 6.0f)) continue;  // passed
        if (gap <= 4.0f) return 0.0f;  // beside us
        const float closing = (t->getDirection() < 0 ? v + t->getSpeed() : v - t->getSpeed()) * kUnitsPerSpeed;
        if (closing <= 1.0f) continue;  // pulling away
        best = std::min(best, gap / closing);
      }
      return best;
    };
    const float here = timeIn(targetLane_);
    const bool settled = std::abs(lanes[static_cast<size_t>(targetLane_)] - x) < 2.0f;
    if (here < 3.0f && settled) {
      // Around the slower car: the side with more time, alternating on ties; two-way runs
      // prefer the oncoming side (it pays), one lane at a time.
      const bool twoWay = GameStateManager.difficultyMode == DifficultyMode::CIFT_YON;
      int best = -1;
      // Any lane that buys more time than this one, but it must buy some.
      float bestTime = std::max(here + 0.5f, 1.2f);
      for (int step : {-1, 1}) {
        const int lane = targetLane_ + ((preferLeft_ || (twoWay && targetLane_ >= laneCount / 2)) ? step : -step);
        if (lane < 0 || lane >= laneCount) continue;
        const float t = timeIn(lane);
        if (t > bestTime) {
          bestTime = t;
          best = lane;
        }
      }
      if (best >= 0) {
        targetLane_ = best;
        preferLeft_ = !preferLeft_;
      }
    }
    // The chase: once the suspect is in reach, follow it into its lane and ram it, unless
    // traffic is in the way there.
    if (GameStateManager.gameMode == GameMode::POLICE && GameStateManager.policeState != PoliceState::DEAD)
      if (const CarMover* suspect = GameStateManager.activeAIMover.get()) {
        const float ahead = suspect->getPosZ() - z;
        const int lane = std::clamp(suspect->getCurLaneNo(), 0, laneCount - 1);
        if (ahead > 0.0f && ahead < kChaseReach && (ahead < kRamReach || timeIn(lane) > 1.6f)) targetLane_ = lane;
      }
    // Boxed in: brake rather than run into the car ahead.
    brake = timeIn(targetLane_) < 1.6f;
  }
  // Hold the centre of the target lane. The steering ramps up and the car keeps drifting
  // after a key is let go, so steer on where the car will be a moment from now.
  const float dt = std::max(eng::Time::deltaTime(), 1e-4f);
  const float drift = lastX_ == kNoX ? 0.0f : (x - lastX_) / dt;
  lastX_ = x;
  const float dx = lanes[static_cast<size_t>(targetLane_)] - (x + drift * kLookAhead);
  press(eng::Key::Left, dx < -kSteerBand);
  press(eng::Key::Right, dx > kSteerBand);
  press(eng::Key::Up, !brake);
  press(eng::Key::Down, brake);
}

void AutoplayReport::frame(double wallMs, int drawCalls, uint64_t allocationsThisFrame, double gameTime) {
  frameMs_.add(wallMs);
  drawCalls_.add(static_cast<uint64_t>(std::max(drawCalls, 0)));
  // Allocations count once the run has settled (the first 5 s build and warm up).
  if (gameTime > 5.0) allocs_.add(allocationsThisFrame);
  if (rssAtMinute_ == 0.0 && gameTime >= 60.0) rssAtMinute_ = residentMb();
}

double AutoplayReport::residentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string AutoplayReport::summary(const AutoplayTarget& t, uint64_t seed, double gameSeconds,
                                    double wallSeconds) const {
  RunStats stats;
  if (eng::GameObject* mui = eng::GameObject::find("MUIGame"))
    if (auto* src = mui->get<RunStatsSource>()) stats = src->runStats();
  Saver::flush();
  const bool saved = Saver::allSaved();
  const double endMb = residentMb();
  // The peak includes the music renders, which may still be running when a short run ends.
  audio::waitForWarmUp();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  const double peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  char buf[1280];
  std::snprintf(buf, sizeof buf,
                "{\"mode\":\"%s\",\"location\":\"%s\",\"seed\":%llu,\"game_seconds\":%.2f,\"wall_seconds\":%.3f,"
                "\"frames\":%zu,\"distance\":%.3f,\"score\":%.0f,\"close_overtakes\":%d,\"crashes\":%d,"
                "\"coins_banked\":%d,\"saved\":%s,\"frame_ms\":{\"p50\":%.3f,\"p95\":%.3f,\"p99\":%.3f},\"peak_rss_mb\":%.1f,\"rss_mb\":{\"at_60s\":%.1f,\"end\":%.1f},"
                "\"draw_calls\":{\"p50\":%.0f,\"max\":%.0f},\"allocs_per_frame\":{\"p50\":%.0f,\"max\":%.0f}}",
                t.modeName.c_str(), t.locationName.c_str(), static_cast<unsigned long long>(seed), gameSeconds,
                wallSeconds, frameMs_.size(), stats.distance, stats.score, stats.closeOvertakes, stats.crashes,
                stats.coinsBanked, saved ? "true" : "false", frameMs_.percentile(0.5), frameMs_.percentile(0.95),
                frameMs_.percentile(0.99), peakMb, rssAtMinute_, endMb, drawCalls_.percentile(0.5),
                drawCalls_.max(), allocs_.percentile(0.5), allocs_.max());
  return buf;
}

AutoplaySession::AutoplaySession(const AutoplayTarget& target, double seconds, uint64_t seed)
    : target_(target), seed_(seed), seconds_(seconds) {}

void AutoplaySession::meter(double wallMs, int drawCalls, uint64_t allocations) {
  if (runStart_ >= 0.0) report_.frame(wallMs, drawCalls, allocations, eng::Time::time() - runStart_);
}

bool AutoplaySession::finished(const eng::Scene& scene) {
  const bool inRun = scene.name() == GameStateManager.getSelectedLevelName();
  if (inRun && runStart_ < 0.0) runStart_ = eng::Time::time();
  if (runStart_ < 0.0) return false;
  if (overAt_ < 0.0) runSeconds_ = eng::Time::time() - runStart_;
  if (runSeconds_ >= seconds_) return true;
  if (eng::GameObject* mui = eng::GameObject::find("MUIGame"))
    if (auto* src = mui->get<RunStatsSource>()) {
      const RunStats st = src->runStats();
      const double now = eng::Time::realtimeSinceStartup();
      if (st.over && overAt_ < 0.0) overAt_ = now;
      if (overAt_ >= 0.0 && (st.coinsBanked > 0 || now - overAt_ > kTallyWait)) return true;
    }
  return false;
}

void AutoplaySession::print() const {
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart_).count();
  const double game = runStart_ < 0.0 ? 0.0 : runSeconds_;
  std::printf("%s\n", report_.summary(target_, seed_, game, wall).c_str());
  std::fflush(stdout);
}

}  // namespace app
