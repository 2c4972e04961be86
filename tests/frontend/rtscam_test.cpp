// The garage's orbit camera: drags away from the edges swing it, the swing dies away, the
// pitch stays between its limits.
#include <gtest/gtest.h>

#include "frontend/RTSCam.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace {

// Runs the camera as a child of a pivot, mostly by calling orbit directly with a fixed step, so
// each speed and angle can be worked out.
class RTSCamTest : public ::testing::Test {
 protected:
  RTSCamTest() {
    // A square screen of 1000 lets the drag positions below be read as tenths of a percent of each
    // side.
    eng::Screen::setSize(1000, 1000);
    pivot = engine.scene().create("pivot");
    eng::GameObject* camObj = engine.scene().create("camera", pivot);
    cam = camObj->add<RTSCam>();
  }
  // The screen size is static and outlives the fixture, so it is set to 1280 by 720 again for the
  // tests that follow.
  ~RTSCamTest() override { eng::Screen::setSize(1280, 720); }
  // Turns an angle of 0 to 360 into a signed one: 350 reads as -10, while 70 stays 70.
  float pitch() const {
    float p = cam->transform().eulerAngles().x;
    return p > 180.0f ? p - 360.0f : p;
  }

  eng::Engine engine;
  eng::GameObject* pivot = nullptr;
  RTSCam* cam = nullptr;
};

TEST_F(RTSCamTest, DragsNearTheEdgesAreIgnored) {
  struct Case {
    eng::Vec2 pos;
    bool taken;
  } cases[] = {{{100, 500}, false}, {{900, 500}, false}, {{500, 800}, false}, {{500, 250}, false},
               {{500, 500}, true},  {{160, 310}, true},  {{840, 740}, true}};
  for (const Case& c : cases) {
    // OnDragging leaves its marks on the camera, so both fields are reset before each case.
    cam->dragged = false;
    cam->orbitSpeedY = 4.0f;
    cam->OnDragging({0, c.pos, {10.0f, 0.0f}});
    EXPECT_EQ(cam->dragged, c.taken) << c.pos.x << "," << c.pos.y;
    // A drag of 10 adds 50 to the idle speed of 4. An ignored drag leaves the 4 alone.
    EXPECT_FLOAT_EQ(cam->orbitSpeedY, c.taken ? 54.0f : 4.0f);
  }
}

TEST_F(RTSCamTest, ADragSetsTheSwingWhichThenDecays) {
  cam->orbit(1.0f / 60.0f);  // idle: 4 degrees a second, no decay
  EXPECT_FLOAT_EQ(cam->orbitSpeedY, 4.0f);
  cam->OnDragging({0, {500, 500}, {10.0f, 0.0f}});
  EXPECT_FLOAT_EQ(cam->orbitSpeedY, 54.0f);
  EXPECT_FLOAT_EQ(cam->orbitSpeedX, 0.0f);
  const float yaw0 = cam->transform().eulerAngles().y;
  cam->orbit(1.0f / 60.0f);
  // One step keeps 97 percent of the speed: 54 x 0.97 = 52.38. The turn itself used the speed from
  // before the decay, as the next check shows.
  EXPECT_NEAR(cam->orbitSpeedY, 52.38f, 0.01f);
  EXPECT_NEAR(cam->transform().eulerAngles().y - yaw0, 54.0f / 60.0f, 1e-3f);
  // A second-button drag marks the drag and changes no speed.
  cam->OnDragging({2, {500, 500}, {40.0f, 40.0f}});
  EXPECT_NEAR(cam->orbitSpeedY, 52.38f, 0.01f);
  for (int i = 0; i < 600; ++i) cam->orbit(1.0f / 60.0f);
  EXPECT_LT(std::abs(cam->orbitSpeedY), 0.01f) << "comes to rest, not back to the idle turn";
}

TEST_F(RTSCamTest, PitchStaysBetweenItsLimits) {
  for (float dy : {-30.0f, 30.0f}) {
    for (int i = 0; i < 300; ++i) {
      // The drag is repeated at every step because the speed decays between drags. The second
      // direction starts from the first limit, so the camera crosses the whole range.
      cam->OnDragging({1, {500, 500}, {0.0f, dy}});
      cam->orbit(1.0f / 60.0f);
    }
    if (dy < 0) EXPECT_NEAR(pitch(), 70.0f, 1e-3f) << "dragging down tilts over the car";
    else EXPECT_NEAR(pitch(), -20.0f, 1e-3f);
  }
}

TEST_F(RTSCamTest, APitchOf350ReadsAsMinus10) {
  // The camera inherits the pivot's tilt. Taken as 350, the pitch would lie above the upper limit
  // of 70 and be pulled there.
  pivot->transform().setEulerAngles({350.0f, 0.0f, 0.0f});
  cam->orbitSpeedY = 0.0f;
  cam->orbit(1.0f / 60.0f);
  EXPECT_NEAR(pitch(), -10.0f, 1e-3f);
}

TEST_F(RTSCamTest, ADisabledCameraStandsStill) {
  cam->OnDragging({0, {500, 500}, {10.0f, 0.0f}});
  cam->setEnabled(false);
  const float yaw = cam->transform().eulerAngles().y;
  // Goes through engine frames instead of calling orbit, since it is the frame loop that has to
  // pass over a disabled component.
  for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
  EXPECT_FLOAT_EQ(cam->transform().eulerAngles().y, yaw);
  EXPECT_FLOAT_EQ(cam->orbitSpeedY, 54.0f) << "the swing waits";
  cam->setEnabled(true);
  engine.frame(1.0 / 60.0);
  engine.frame(1.0 / 60.0);
  EXPECT_NE(cam->transform().eulerAngles().y, yaw);
}

}  // namespace
