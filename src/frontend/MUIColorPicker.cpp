/*
 * Turns a thumb's place on a spectrum image into a paint colour and passes it to the garage. A
 * press or drag moves the thumb to the pointer, samples the texture under it, then stores the
 * result and calls the handler that matches paintType. Restoring a stored place sets paintType
 * itself and ends in the garage's offline handler instead. Sampling needs the texture that awake
 * takes from colorSpectrum; before that the last colour is kept.
 */
#include "frontend/MUIColorPicker.h"

#include <algorithm>
#include <cmath>

#include "frontend/MUICarSelect.h"
#include "platform/core/GameObject.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UIRoot.h"

namespace {

using eng::Vec3;
using eng::Vec4;

Vec3 hueColor(float h) {
  // h in [0, 1): red, yellow, green, cyan, blue, magenta and back to red.
  const float k = h * 6.0f;
  // Each channel is a clamped ramp over k in [0, 6). For h = 1/6, k is 1: red 2 - 1 = 1, green 2 -
  // 1 = 1, blue 2 - 3 clamped to 0, which is yellow.
  const float r = std::clamp(std::fabs(k - 3.0f) - 1.0f, 0.0f, 1.0f);
  const float g = std::clamp(2.0f - std::fabs(k - 2.0f), 0.0f, 1.0f);
  const float b = std::clamp(2.0f - std::fabs(k - 4.0f), 0.0f, 1.0f);
  return {r, g, b};
}

// The spectrum's colour at (u, v), v = 0 at the bottom.
Vec3 spectrumAt(float u, float v) {
  constexpr float kBand = 0.08f;
  if (u < kBand) return Vec3(0.35f + 0.63f * v) + Vec3(0.0f, 0.005f, 0.02f) * (1.0f - v);  // light greys
  if (u > 1.0f - kBand) return Vec3(0.02f + 0.55f * v) + Vec3(0.0f, 0.02f, 0.05f) * v;     // dark greys
  // Stretches the middle 84% of the width over the whole hue circle: u = 0.5 gives 0.42 / 0.84 =
  // 0.5, cyan.
  const float h = (u - kBand) / (1.0f - 2.0f * kBand);
  const Vec3 pure = hueColor(std::min(h, 0.9999f));
  // Both branches give the pure hue at v = 0.5, so no seam shows. The top row ends near 85% white,
  // the bottom near 12% brightness.
  if (v > 0.5f) return glm::mix(pure, Vec3(1.0f), (v - 0.5f) * 2.0f * 0.85f);  // towards white
  return pure * (0.12f + 0.88f * v * 2.0f);                                  // towards black
}

}  // namespace

std::shared_ptr<eng::Texture> MUIColorPicker::makeSpectrum(int width, int height) {
  auto t = std::make_shared<eng::Texture>();
  t->name = "ui/color_spectrum";
  t->width = width;
  t->height = height;
  t->repeat = false;
  t->mipmaps = false;
  t->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Row 0 is the image's top.
    const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const Vec3 c = spectrumAt(u, v);
      uint8_t* p = &t->rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
      p[3] = 255;
    }
  }
  return t;
}

void MUIColorPicker::awake() {
  if (colorSpectrum) texture_ = colorSpectrum->texture;
}

eng::Vec2 MUIColorPicker::areaSize() const {
  if (!uiWidget) return {0.0f, 0.0f};
  return {std::floor(uiWidget->size.x), std::floor(uiWidget->size.y)};
}

void MUIColorPicker::OnPress(bool pressed) {
  // A release changes nothing, since the last press or drag has already set the colour.
  if (!pressed) return;
  UpdateThumbPosition();
  SetValue(GetColor());
}

// The delta is unused: the thumb follows the pointer's absolute position, so no error builds up
// over a drag.
void MUIColorPicker::OnDrag(eng::Vec2) {
  UpdateThumbPosition();
  SetValue(GetColor());
}

void MUIColorPicker::SetValue(Vec4 color) {
  // Stored before the garage is called, so a handler that reads GetValue gets the new colour.
  mValue = color;
  if (!muiCarSelect) return;
  switch (paintType) {
    case PaintType::BODY: muiCarSelect->OnMultiColorChangeBody(); break;
    case PaintType::WHEEL: muiCarSelect->OnMultiColorChangeWheel(); break;
    case PaintType::GLASS: muiCarSelect->OnMultiColorChangeGlass(); break;
    case PaintType::NONE: break;
  }
}

Vec3 MUIColorPicker::GetThumbPosition() const {
  return thumbTrans ? thumbTrans->transform().localPosition() : Vec3(0.0f);
}

void MUIColorPicker::SetThumbPosition(Vec3 pos) {
  if (thumbTrans) thumbTrans->transform().setLocalPosition(pos);
  // Goes to the handler of the current paintType, so that must be chosen beforehand; with NONE the
  // colour is only stored.
  SetValue(GetColor());
}

void MUIColorPicker::SetThumbPositionOffline(Vec3 pos, PaintType ptype) {
  paintType = ptype;
  if (thumbTrans) thumbTrans->transform().setLocalPosition(pos);
  mValue = GetColor();
  if (muiCarSelect) muiCarSelect->OnMultiColorChangeOffline();
}

Vec4 MUIColorPicker::GetColor() const {
  const eng::Texture* t = texture_.get();
  const eng::Vec2 wh = areaSize();
  // Without a texture or a usable area the current colour stays, which also avoids dividing by
  // zero below.
  if (!t || t->width <= 0 || t->height <= 0 || wh.x <= 0.0f || wh.y <= 0.0f) return mValue;
  const Vec3 p = GetThumbPosition();
  // The thumb's origin is the centre: with a width of 200, x = 50 gives u = 150 / 200 = 0.75.
  const float u = std::clamp((p.x + wh.x * 0.5f) / wh.x, 0.0f, 1.0f);
  const float v = std::clamp((p.y + wh.y * 0.5f) / wh.y, 0.0f, 1.0f);
  // Texel centres; row 0 is the top, so v counts from the last row.
  const float fx = std::clamp(u * static_cast<float>(t->width) - 0.5f, 0.0f, static_cast<float>(t->width - 1));
  const float fy =
      std::clamp((1.0f - v) * static_cast<float>(t->height) - 0.5f, 0.0f, static_cast<float>(t->height - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  // On the last column or row the neighbour is the texel itself, so nothing is read past the edge.
  const int x1 = std::min(x0 + 1, t->width - 1), y1 = std::min(y0 + 1, t->height - 1);
  const float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
  auto texel = [t](int x, int y) {
    const uint8_t* q = &t->rgba[(static_cast<size_t>(y) * static_cast<size_t>(t->width) + static_cast<size_t>(x)) * 4];
    return Vec4(q[0], q[1], q[2], q[3]) / 255.0f;
  };
  const Vec4 top = glm::mix(texel(x0, y0), texel(x1, y0), ax);
  const Vec4 bottom = glm::mix(texel(x0, y1), texel(x1, y1), ax);
  return glm::mix(top, bottom, ay);
}

void MUIColorPicker::moveThumbToVirtual(eng::Vec2 point) {
  if (!thumbTrans || !uiWidget) return;
  const eng::Vec2 centre = uiWidget->worldRect().center();
  const eng::Vec2 wh = areaSize();
  const float x = std::clamp(point.x - centre.x, -wh.x * 0.5f, wh.x * 0.5f);
  const float y = std::clamp(point.y - centre.y, -wh.y * 0.5f, wh.y * 0.5f);
  thumbTrans->transform().setLocalPosition({x, y, 0.0f});
}

void MUIColorPicker::UpdateThumbPosition() {
  // With no event being delivered the thumb stays put, and the callers sample its old place again.
  const eng::PointerEvent* e = eng::UIRoot::currentEvent();
  if (!e) return;
  moveThumbToVirtual(e->virtualPosition);
}
