// Thirty game minutes of a run at speed: the road ahead never ends before the fog does.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "../support/autoplay_drive.h"
#include "world/YolManager2.h"

namespace {

TEST(LongDriveTest, TheNextRoadPieceIsAlwaysAheadOfTheCamera) {
  test_support::AutoplayDrive drive;
  // Time trial: a crash only resets the car, so the drive goes the distance.
  ASSERT_TRUE(drive.start(GameMode::TIME_ATTACK, Level::DESERT, 21));
  YolManager2* yol = eng::GameObject::find("YolManager2")->get<YolManager2>();
  ASSERT_NE(yol, nullptr);
  const float fogEnd = eng::RenderSettings::environment().fogEnd;
  float nearest = 1e9f;
  float travelled = 0.0f;
  const float startZ = eng::Camera::main()->transform().position().z;
  for (int f = 0; f < 60 * 60 * 30; ++f) {
    drive.frame();
    const float camZ = eng::Camera::main()->transform().position().z;
    nearest = std::min(nearest, yol->farEndZ() - camZ);
    ASSERT_GT(yol->farEndZ() - camZ, fogEnd) << "the road ends in sight at frame " << f;
    travelled = camZ - startZ;
  }
  // Far enough to have gone round both road sets many times.
  EXPECT_GT(travelled, 100000.0f);
  EXPECT_GT(nearest, fogEnd);
}

}  // namespace
