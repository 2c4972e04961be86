// A sprite-sheet flipbook: flips the frames of a sheet on its renderer's material by moving
// the texture offset (the player car's exhaust flame). The sheet is read left to right, top
// row first.
#pragma once

#include "platform/core/Component.h"

namespace eng {
class MeshRenderer;
}

class SpriteManager : public eng::Component {
 public:
  int row = 1;
  int column = 1;
  float fps = 30.0f;
  bool destroyable = true;  // remove the object after the last frame

  void start() override;
  void update() override;

  // Restarts the flipbook from the first frame and shows it.
  void Play();

  bool isPlaying() const { return playing; }
  // Texture offset of the current frame in sheet terms: curY counts rows up from the bottom.
  float getCurX() const { return curX; }
  float getCurY() const { return curY; }

 private:
  eng::Routine removeRoutine();
  void applyOffset();
  void showRenderer(bool on);

  float frameDelay = 0.0f;
  double nextFrameTime = 0.0;  // game time; double so that hours of play keep frame steps exact
  float curX = 0.0f;
  float curY = 0.0f;
  float hDist = 0.0f;
  float vDist = 0.0f;
  bool playing = false;
  eng::MeshRenderer* renderer_ = nullptr;
};
