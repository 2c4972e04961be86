// RandomCarSpawner: the pool of traffic cars of a run scene (the scene object
// "RandomCarSpawner") and the lane questions that traffic, the player car and the police
// opponent ask about the road.
//
// One car is built for every template when the scene starts; nothing is created or destroyed
// during the run. Idle cars wait in the passive list at Z -2000; while the run is RUNNING, every
// 0.2 s of game time an idle car is put 1100 to 1324 ahead of the player in a random lane, as
// long as fewer cars than the cap are on the road. Cars hand themselves back when they are
// recycled (TrafficMover::reset).
//
// Invariants: every pool car is in exactly one of the active and passive lists; the ghost list
// (cars half-way through a lane change that still occupy the lane they leave) is a subset of
// the active list; the cap is only tested before a spawn.
#pragma once

#include <string>
#include <vector>

#include "car/CarLinks.h"
#include "platform/core/Component.h"
#include "traffic/TrafficMover.h"

class CarMover;

class RandomCarSpawner : public eng::Component, public TrafficSpawnerLink {
 public:
  // isLaneEmptyV2: the lane is blocked by a traffic car, by the player ahead, or by the
  // player alongside or behind. Anything above BLOCKED_BY_PLAYER_AHEAD means free.
  static constexpr float NOTHING_AHEAD = 9999.0f;

  // Scene settings ---------------------------------------------------------------------------
  // Template paths; the index is the car number. Empty: every registered "traffic/<i>".
  std::vector<std::string> traffics;
  // X of each lane centre, lanes 0..3 with X increasing (lanes 0-1 and 2-3 on opposite sides
  // of the centre line).
  std::vector<float> lanes{-31.5f, -10.5f, 10.5f, 31.5f};

  // State ------------------------------------------------------------------------------------
  double nextSpawnTime = 0.0;  // game time
  float spawnInterval = 0.2f;
  CarMover* carMover = nullptr;
  int maxActiveTrafficNo = 6;
  std::vector<TrafficMover*> activeTrafficList;
  std::vector<TrafficMover*> passiveTrafficList;
  std::vector<TrafficMover*> ghostSwitchingTrafficList;
  float carMaxSpeed = 0.0f;
  float trafficMinSpeed = 0.0f;
  float trafficMaxSpeed = 0.0f;
  // From the pool's build until its warm-up frames are over (the count-in waits for them).
  bool poolWarmingUp = false;

  // Engine hooks -----------------------------------------------------------------------------
  void awake() override;
  void start() override;
  void fixedUpdate() override;

  // Operations -------------------------------------------------------------------------------
  // Builds the pool: one car per template, parked and idle.
  void initTraffic();
  void setTrafficMaterial2Night(int carNo, eng::GameObject& car);
  // One frame per pool car. In the process's first run each car is shown for its frame, off
  // to the side, and parked again; Globals.trafficWarmedUp is then set. Later runs show
  // nothing but take the same frames, so that every count-in is as long.
  eng::Routine warmUpGraphics();
  // Puts an idle car on the road randomZAhead ahead of the player.
  void SpawnCar(TrafficMover* traffic, int laneNo, float speed, float randomZAhead);
  // The spawn site: no car of laneNo within 5 of our extent around checkPosZ.
  bool isAreaEmpty(int laneNo, float checkPosZ, const TrafficMover* ourTrafficMover) const;
  // The nearest car ahead towards +Z in laneNo: the one with the lowest tail among those
  // from `from` beyond our nose (behind our tail when negative) to `to` beyond our nose;
  // none when that tail lies at negative Z.
  TrafficMover* getTrafficAhead(int laneNo, float ourPosZ, float frontLength, float backLength, float from,
                                float to) override;
  // The same for a car driving towards -Z.
  TrafficMover* getTrafficAhead_Karsi_Yon(int laneNo, const TrafficMover* ourTrafficMover, float from, float to);
  // The speed of the car getTrafficAhead finds, or -1.
  float getTrafficSpeedAheadV2(int laneNo, float ourPosZ, float frontLength, float backLength, float from,
                               float to);
  // May a car at (carPosX, carPosZ) at carSpeed move into laneNo? The free distance ahead of
  // its front (NOTHING_AHEAD when clear), or one of the BLOCKED_ codes.
  float isLaneEmptyV2(int laneNo, float carPosZ, float carPosX, float frontLength, float carSpeed) const override;
  const std::vector<float>& getLanes() const override { return lanes; }
  void getVehicleBoxesNear(const eng::Vec3& point, float reach, float minTop,
                           std::vector<VehicleBox>& out) const override;
  void disableTraffic(TrafficMover* tm);
  void addTrafficToGhost(TrafficMover* tm);
  void removeTrafficFromGhost(TrafficMover* tm);

  int MaxActiveTrafficNo() const { return maxActiveTrafficNo; }
  void setMaxActiveTrafficNo(int n) { maxActiveTrafficNo = n; }

 private:
  float playerPosZ() const;
};
