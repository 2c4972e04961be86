// The garage's colour picker: a spectrum image we draw ourselves with a thumb dragged over
// it. The colour under the thumb previews on the car at once; a stored paint is only the
// thumb's place (per car and part), turned back into a colour by sampling the spectrum.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Widgets.h"

namespace eng {
class GameObject;
class TextureWidget;
struct Texture;
}  // namespace eng

class MUICarSelect;

enum class PaintType : int32_t { NONE = 0, BODY = 1, WHEEL = 2, GLASS = 3 };

class MUIColorPicker : public eng::Component, public eng::UIEventReceiver {
 public:
  MUICarSelect* muiCarSelect = nullptr;
  eng::TextureWidget* colorSpectrum = nullptr;
  eng::GameObject* thumbTrans = nullptr;  // local position in UI pixels from the picker's centre
  eng::Vec4 mValue{1.0f};
  eng::Widget* uiWidget = nullptr;  // the picker area: its size bounds the thumb
  PaintType paintType = PaintType::NONE;

  // The spectrum: hues across the middle, light above and dark below; a band of light
  // greys down the left edge and of dark greys down the right.
  static std::shared_ptr<eng::Texture> makeSpectrum(int width, int height);

  void awake() override;

  void onPress(bool pressed) override { OnPress(pressed); }
  void onDrag(eng::Vec2 delta) override { OnDrag(delta); }
  void OnPress(bool pressed);
  void OnDrag(eng::Vec2 delta);

  eng::Vec4 GetValue() const { return mValue; }
  // Sets the colour and tells the garage which part it paints.
  void SetValue(eng::Vec4 color);
  eng::Vec3 GetThumbPosition() const;
  void SetThumbPosition(eng::Vec3 pos);
  // Paints a stored place without the preview's Apply offer.
  void SetThumbPositionOffline(eng::Vec3 pos, PaintType ptype);
  // The spectrum colour under the thumb (bilinear).
  eng::Vec4 GetColor() const;
  // The thumb to the pointer of the event being delivered, kept inside the area.
  void UpdateThumbPosition();
  // The same for a point in UI pixels (the virtual screen).
  void moveThumbToVirtual(eng::Vec2 virtualPoint);

 private:
  eng::Vec2 areaSize() const;
  std::shared_ptr<eng::Texture> texture_;
};
