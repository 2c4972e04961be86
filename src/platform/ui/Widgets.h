// The UI widgets: components on scene objects under a UIRoot, laid out by their Transform.
//
// Coordinates are virtual pixels of the UI root (720 high, origin at the screen centre, +y
// up): a widget's local position is relative to its parent object, and its rect is `size`
// around that point by `pivot`. Each widget has an "update" half (pointer events, state
// changes, run by the UI root and the component's update) and a "draw" half (draw(), which
// only appends quads).
//
// Rules the UI root applies to every widget:
// - draw order is by (panel depth, widget depth), then creation order; later draws on top;
// - the effective alpha is the widget's own alpha times the alphas of the widgets and panels
//   on the objects above it;
// - inactive objects and disabled widgets draw nothing and get no events;
// - `isEnabled` false keeps the widget drawn (interactive ones show their disabled look) but
//   nothing on its object gets pointer events; it still blocks the widgets beneath.
// Object rotation is not applied to UI widgets; position and scale are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"
#include "platform/core/Weak.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Font.h"

namespace eng {

class UIRoot;
class GameObject;

// Axis-aligned rect in virtual pixels; min is the bottom-left corner.
struct UiRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
  // Edges count as inside, so a touch on the shared edge of two buttons hits one of them.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  UiRect intersect(const UiRect& o) const;
};

// Pointer events. Any component on a widget's object may inherit this; the UI root sends
// each event to every enabled receiver on the object the pointer belongs to, in component
// order. The touch being delivered is UIRoot::currentEvent().
class UIEventReceiver {
 public:
  virtual ~UIEventReceiver() = default;
  // true when a touch goes down on the object, false when that touch is lifted (wherever
  // it is by then).
  virtual void onPress(bool /*pressed*/) {}
  // At lift, when the touch is still over the object it pressed.
  virtual void onClick() {}
  // Each frame the touch that pressed the object moves; delta in virtual pixels, +y up.
  virtual void onDrag(Vec2 /*delta*/) {}
  // A touch (or the mouse) came over the object (true) or left it (false).
  virtual void onHover(bool /*over*/) {}
};

// Screen edge or corner a widget sticks to. The layout is written for 1280 x 720; on a
// wider (narrower) window the virtual width grows (shrinks) and an anchored object moves
// with its edge, by half the difference. The height is always 720, so only the horizontal
// part of an anchor moves anything; Top, Bottom and Center say "stays centred".
enum class Anchor : uint8_t { None, Center, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// What a widget's draw() needs: its rect and alpha resolved for this frame, and the
// mapping to window pixels.
struct UiDrawContext {
  UiRect rect;              // virtual pixels
  Vec2 scale{1.0f};         // product of the object scales down to the widget
  float alpha = 1.0f;       // effective alpha
  float pixelsPerUnit = 1.0f;  // window pixels per virtual pixel
  Vec2 window{1280.0f, 720.0f};
  Vec4 clip{0.0f};          // window pixels (x0, y0, x1, y1); all 0: none

  // Virtual point to window pixels (origin top-left, +y down).
  Vec2 toWindow(Vec2 v) const;
  // A flat (or vertical-gradient) quad over a virtual rect; colour alphas are multiplied by
  // the effective alpha. cornerRadius is in virtual pixels.
  UiQuad quad(const UiRect& r, Vec4 top, Vec4 bottom, float cornerRadius = 0.0f) const;
};

class Widget : public Component, public UIEventReceiver {
 public:
  Vec2 size{100.0f, 100.0f};  // virtual pixels
  Vec2 pivot{0.5f, 0.5f};     // (0, 0) bottom-left of the rect sits on the position, (1, 1) top-right
  Vec4 color{1.0f};
  Vec4 tint{1.0f};            // multiplies `color`; buttons drive it for their state look
  float alpha = 1.0f;
  int depth = 0;
  bool raycastTarget = false;  // takes pointer events (and blocks them from widgets beneath)
  bool isEnabled = true;
  // The first widget on an object with an anchor decides the object's anchor.
  Anchor anchor = Anchor::None;
  // The width follows the virtual width: size.x + (virtualWidth - 1280) (full-screen faders).
  bool stretchWidth = false;
  // Keyboard focus (UIRoot::keyboardFocus): when the focus has to be placed anew, the
  // focusable widget with the highest priority takes it.
  int focusPriority = 0;

  Widget();
  Widget(const Widget& o);

  // Rect on the UI root now, in virtual pixels (for the current Screen size).
  UiRect worldRect() const;
  float effectiveAlpha() const;
  // The UI root above this widget, or nullptr.
  UIRoot* root() const;
  Vec4 drawColor() const { return color * tint; }
  uint64_t creationIndex() const { return creationIndex_; }

  // Size used for the rect; labels measure their text when their size is 0.
  virtual Vec2 layoutSize() const { return size; }
  // Appends the widget's quads. Called in draw order, only for visible widgets.
  virtual void draw(const UiDrawContext& /*ctx*/, std::vector<UiQuad>& /*out*/) const {}

 private:
  uint64_t creationIndex_;
};

// Groups a subtree: its depth orders the subtree's widgets against other panels, its alpha
// fades the whole subtree, and with `clipping` the subtree is cut to the panel's rect.
// Draws nothing itself. A raycast-target panel blocks the pointer beneath all its content.
// Its size defaults to the 1280 x 720 design screen (set stretchWidth to follow the window).
class Panel : public Widget {
 public:
  bool clipping = false;
  Panel();
};

enum class SpriteShape : uint8_t { Rect, Circle, Ring, Triangle, Chevron };
enum class Direction : uint8_t { Up, Down, Left, Right };

// Flat colour, vertical gradient, rounded rect, a procedural shape or an image.
class Sprite : public Widget {
 public:
  float cornerRadius = 0.0f;  // virtual pixels
  bool gradient = false;      // `color` at the top fading to `colorBottom`
  Vec4 colorBottom{1.0f};
  std::shared_ptr<Texture> texture;  // an image instead of a flat fill
  Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // (u0, v0, u1, v1); v0 is the image's top
  SpriteShape shape = SpriteShape::Rect;
  Direction direction = Direction::Up;  // where a triangle or chevron points
  float ringThickness = 0.2f;           // of the radius
  float fillAmount = 1.0f;              // drawn part from the left (progress fills)

  Sprite();
  void draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const override;
};

// Text with the inline colour markup. With a localization key the text follows the
// language. A size of 0 on an axis takes the measured text's size on that axis; the text
// is aligned inside the rect by align and valign.
class Label : public Widget {
 public:
  float fontSize = 28.0f;  // virtual pixels
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  float maxWidth = 0.0f;   // wrap width in virtual pixels; 0: no wrapping
  float lineSpacing = 0.0f;
  TextEffect effect = TextEffect::None;
  Vec4 effectColor{0.0f, 0.0f, 0.0f, 1.0f};
  Vec2 effectOffset{2.0f, 2.0f};
  const Font* font = nullptr;  // nullptr: Font::ui()

  Label();
  explicit Label(std::string text);

  const std::string& text() const { return text_; }
  // Sets the text; code-written text replaces a localization key.
  void setText(std::string text);
  const std::string& key() const { return key_; }
  // Shows Localization's text for the key, now and whenever the language changes.
  void setKey(std::string key);
  // Size of the laid-out text in virtual pixels.
  Vec2 printedSize() const;

  Vec2 layoutSize() const override;
  void onEnable() override;
  void update() override;
  void draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const override;

 private:
  const Font& usedFont() const { return font ? *font : Font::ui(); }
  void refreshFromKey();

  std::string text_;
  std::string key_;
  uint64_t keyRevision_ = 0;
  // Measured size and what it was measured for.
  mutable Vec2 measured_{0.0f};
  mutable bool measureValid_ = false;
  mutable float measuredFor_[3] = {0.0f, 0.0f, 0.0f};
  mutable const Font* measuredFont_ = nullptr;
};

// Press, release and click, with a style table by state that tints a target widget.
class Button : public Widget {
 public:
  enum class State : uint8_t { Normal, Hover, Pressed, Disabled };
  // Tints per state, multiplied onto the target's colour.
  struct Style {
    Vec4 normal{1.0f};
    Vec4 hover{1.12f, 1.12f, 1.12f, 1.0f};
    Vec4 pressed{0.72f, 0.72f, 0.72f, 1.0f};
    Vec4 disabled{0.5f, 0.5f, 0.5f, 0.6f};
    const Vec4& of(State s) const;
  };

  Style style;
  // Widget whose tint follows the state; empty: the first other widget on this object.
  Weak<Widget> target;
  float fadeTime = 0.08f;  // real seconds from one state's tint to another's; 0 snaps
  std::vector<std::function<void()>> onClickHandlers;
  std::vector<std::function<void(bool)>> onPressHandlers;

  Button();
  void addOnClick(std::function<void()> fn) { onClickHandlers.push_back(std::move(fn)); }

  State state() const;
  bool isPressed() const { return pointer_.presses > 0; }
  bool isHovered() const { return pointer_.hovers > 0; }
  Widget* targetWidget() const;

  void onPress(bool pressed) override;
  void onClick() override;
  void onHover(bool over) override;
  void update() override;
  void onDisable() override;

 private:
  // Counts, so that two fingers on one button release it only when both lift. Not copied
  // into clones.
  struct PointerState {
    int presses = 0;
    int hovers = 0;
    PointerState() = default;
    PointerState(const PointerState&) {}
    PointerState& operator=(const PointerState&) { return *this; }
  };
  PointerState pointer_;
};

// Horizontal slider: value 0..1 across its rect; a press jumps the thumb to the touch and a
// drag follows it.
class Slider : public Widget {
 public:
  int steps = 0;  // 0: continuous; n >= 2: n evenly spaced values
  Vec4 trackColor{0.0f, 0.0f, 0.0f, 0.55f};
  Vec4 fillColor{0.9f, 1.0f, 0.0f, 1.0f};
  Vec4 thumbColor{1.0f};
  float trackHeight = 12.0f;  // virtual pixels
  float thumbSize = 40.0f;    // diameter; 0: no thumb
  std::vector<std::function<void(float)>> onChange;

  Slider();
  float value() const { return value_; }
  // Clamped to 0..1 and snapped to the steps; onChange runs when the value changes.
  void setValue(float v, bool notify = true);

  void onPress(bool pressed) override;
  void onDrag(Vec2 delta) override;
  void draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const override;

 private:
  void followPointer();
  float value_ = 0.0f;
};

// Checkbox; toggles in the same group (non-zero) under one UI root act as radio buttons:
// switching one on switches the others off, and clicking the one that is on keeps it on.
class Toggle : public Widget {
 public:
  int group = 0;
  Vec4 boxColor{0.0f, 0.0f, 0.0f, 0.55f};
  Vec4 checkColor{0.3f, 0.9f, 0.35f, 1.0f};
  float cornerRadius = 8.0f;
  // Custom check mark: its alpha becomes 1 when on and 0 when off; the internal one is
  // then not drawn.
  Weak<Widget> checkmark;
  std::vector<std::function<void(bool)>> onChange;

  Toggle();
  bool value() const { return value_; }
  void setValue(bool on, bool notify = true);

  void onEnable() override;
  void onClick() override;
  void draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const override;

 private:
  void apply(bool on, bool notify);
  bool value_ = false;
};

// Bar filled from the left by value 0..1: drawn itself, or by driving a fill sprite's
// fillAmount.
class ProgressBar : public Widget {
 public:
  Vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.55f};
  Vec4 fillColor{0.3f, 0.9f, 0.35f, 1.0f};
  float cornerRadius = 6.0f;
  float padding = 3.0f;   // between the background and the fill, virtual pixels
  Weak<Sprite> fill;      // when set, the bar draws nothing and sets fill->fillAmount

  ProgressBar();
  float value() const { return value_; }
  void setValue(float v);

  void update() override;
  void draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const override;

 private:
  float value_ = 0.0f;
};

// Shows a texture (a picture made at start-up, a car render), optionally letterboxed to
// keep the texture's aspect ratio.
class TextureWidget : public Widget {
 public:
  std::shared_ptr<Texture> texture;
  Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  bool preserveAspect = false;

  TextureWidget();
  void draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const override;
};

// Alpha tween from the widget's current alpha (taken when the tween begins).
TweenHandle tweenAlpha(Widget* widget, float to, TweenParams params);
// Scale tween of a widget's object (pop-ins, pulses).
TweenHandle tweenScale(GameObject* object, Vec3 to, TweenParams params);

}  // namespace eng
