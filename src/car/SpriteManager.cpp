#include "car/SpriteManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/RenderTypes.h"

namespace {
constexpr double REMOVE_DELAY = 2.0;  // seconds the finished sheet lingers, hidden, before removal
// Steps of 1/column or 1/row summed in float can land a hair short of 1 or above 0.
constexpr float SHEET_EPSILON = 1e-4f;
}

void SpriteManager::start() {
  renderer_ = gameObject().get<eng::MeshRenderer>();
  // Each flame flips its own frames, so it needs its own copy of the shared material.
  if (renderer_) renderer_->instanceMaterials();
  playing = true;
  curX = 0.0f;
  frameDelay = 1.0f / fps;
  hDist = 1.0f / static_cast<float>(column);
  vDist = 1.0f / static_cast<float>(row);
  curY = static_cast<float>(row - 1) / static_cast<float>(row);
  applyOffset();
  nextFrameTime = eng::Time::time() + frameDelay;
}

void SpriteManager::update() {
  const double now = eng::Time::time();
  if (!playing || now <= nextFrameTime) return;
  nextFrameTime = now + frameDelay;
  curX += hDist;
  if (curX >= 1.0f - SHEET_EPSILON) {
    if (curY <= SHEET_EPSILON) {  // the last row is done
      if (destroyable) {
        startRoutine(removeRoutine());
      } else {
        playing = false;
        showRenderer(false);
      }
    }
    curX -= 1.0f;
    curY -= vDist;
  }
  applyOffset();
}

void SpriteManager::Play() {
  showRenderer(true);
  curX = 0.0f;
  curY = static_cast<float>(row - 1) / static_cast<float>(row);
  applyOffset();
  playing = true;
}

eng::Routine SpriteManager::removeRoutine() {
  showRenderer(false);
  co_await eng::seconds(REMOVE_DELAY);
  eng::GameObject::destroy(&gameObject());
}

void SpriteManager::applyOffset() {
  if (!renderer_) return;
  eng::Material* m = renderer_->material();
  if (!m) return;
  // Our textures put v = 0 on the sheet's top row, while curY counts rows up from the
  // bottom, so the row offset is mirrored.
  m->textureOffset = eng::Vec2(curX, 1.0f - vDist - curY);
  ++m->version;
}

void SpriteManager::showRenderer(bool on) {
  if (renderer_) renderer_->setEnabled(on);
}
