/*
 * Gives the UI widgets their state, their reactions to pointer events and the quads they append
 * when drawn. UIRoot works out placement and alpha; a draw() receives them in a UiDrawContext in
 * virtual pixels and converts to window pixels through toWindow() and quad(). Pointer callbacks
 * change counters or values and run the handler lists, and drawing reads the result later without
 * changing it. Button, Toggle and ProgressBar can also drive a linked widget, writing its tint,
 * alpha or fill amount, so those fields are not free for other code to set.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/UIRoot.h"

namespace eng {
namespace {

uint64_t nextCreationIndex() {
  static uint64_t counter = 0;
  // Pre-increment makes the first index 1. The increment is not atomic, so widgets have to be
  // created on one thread.
  return ++counter;
}

// Runs a callback list by index up to its length at the start: a callback that adds
// another one does not invalidate the walk, and the new one waits for the next time.
template <class Fn, class... Args>
void runAll(const std::vector<Fn>& list, Args... args) {
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i)
    if (list[i]) list[i](args...);
}

// The smaller axis keeps radii and thumbs in proportion under uneven scale, and the absolute value
// keeps them positive on mirrored objects: (2, -0.5) gives 0.5.
float minAbs(Vec2 v) { return std::min(std::fabs(v.x), std::fabs(v.y)); }

// Look of a widget that ignores the pointer.
constexpr Vec4 kDisabledLook{0.6f, 0.6f, 0.6f, 0.6f};

}  // namespace

// --- basics -------------------------------------------------------------------------------

UiRect UiRect::intersect(const UiRect& o) const {
  // Rects that do not overlap collapse to zero size instead of a negative one. For x ranges 0..10
  // and 20..30, min becomes 20 and max 10, then max is raised to 20.
  UiRect r;
  r.min = glm::max(min, o.min);
  r.max = glm::min(max, o.max);
  if (r.max.x < r.min.x) r.max.x = r.min.x;
  if (r.max.y < r.min.y) r.max.y = r.min.y;
  return r;
}

Vec2 UiDrawContext::toWindow(Vec2 v) const {
  // The virtual origin is the window's centre with y up, while window y runs down, hence the
  // minus. In a 1920x1080 window at 1.5 pixels per unit, (100, 50) lands on (1110, 465).
  return Vec2(window.x * 0.5f + v.x * pixelsPerUnit, window.y * 0.5f - v.y * pixelsPerUnit);
}

UiQuad UiDrawContext::quad(const UiRect& r, Vec4 top, Vec4 bottom, float cornerRadius) const {
  UiQuad q;
  // The y flip makes the virtual top (max.y) the smaller window y, so the corners are paired
  // crosswise to keep q.min at the top left.
  q.min = toWindow(Vec2(r.min.x, r.max.y));
  q.max = toWindow(Vec2(r.max.x, r.min.y));
  // The context's alpha goes in here, so callers pass colours without it.
  top.a *= alpha;
  bottom.a *= alpha;
  q.color = top;
  q.colorBottom = bottom;
  q.cornerRadius = std::max(cornerRadius, 0.0f) * pixelsPerUnit;
  q.clip = clip;
  return q;
}

// --- Widget -------------------------------------------------------------------------------

Widget::Widget() : creationIndex_(nextCreationIndex()) {}

// A clone is a new widget: it sorts after the widgets that exist.
Widget::Widget(const Widget& o)
    : Component(o), UIEventReceiver(o), size(o.size), pivot(o.pivot), color(o.color), tint(o.tint),
      alpha(o.alpha), depth(o.depth), raycastTarget(o.raycastTarget), isEnabled(o.isEnabled),
      anchor(o.anchor), stretchWidth(o.stretchWidth), focusPriority(o.focusPriority), creationIndex_(nextCreationIndex()) {}

UiRect Widget::worldRect() const {
  const UiViewport vp = UIRoot::viewport();
  return UIRoot::rectOf(*this, UIRoot::placementOf(gameObject(), vp), vp);
}

float Widget::effectiveAlpha() const {
  return UIRoot::alphaOf(*this, UIRoot::placementOf(gameObject(), UIRoot::viewport()));
}

UIRoot* Widget::root() const { return gameObject().getInParent<UIRoot>(); }

Panel::Panel() { size = Vec2(UIRoot::kDesignWidth, UIRoot::kVirtualHeight); }

// --- Sprite -------------------------------------------------------------------------------

Sprite::Sprite() = default;

void Sprite::draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const {
  // std::clamp would let a NaN through into the rect and uvs; a value that is not finite counts as
  // full instead.
  const float fill = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
  if (fill <= 0.0f) return;
  UiRect r = ctx.rect;
  const Texture* tex = texture.get();
  Vec4 uv = uvRect;
  float radius = cornerRadius * minAbs(ctx.scale);
  if (!tex) {
    if (shape == SpriteShape::Circle) {
      radius = 0.5f * std::min(r.size().x, r.size().y);
    } else {
      // Generated shapes use their whole texture, so uvRect is replaced. If no texture comes back,
      // the sprite is drawn as a plain quad with its corner radius.
      tex = uishapes::texture(shape, direction, ringThickness);
      if (tex) uv = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    }
  }
  // Rect and uvs are cut by the same share, so the image is cropped from the right and not
  // squeezed: at 0.25 a 200 wide sprite shows the left quarter of its uv range, 50 wide.
  if (fill < 1.0f) {
    r.max.x = r.min.x + r.size().x * fill;
    uv.z = uv.x + (uv.z - uv.x) * fill;
  }
  const Vec4 top = drawColor();
  const Vec4 bottom = gradient ? colorBottom * tint : top;
  UiQuad q = ctx.quad(r, top, bottom, radius);
  q.texture = tex;
  q.uvMin = Vec2(uv.x, uv.y);
  q.uvMax = Vec2(uv.z, uv.w);
  out.push_back(q);
}

// --- Label --------------------------------------------------------------------------------

Label::Label() { size = Vec2(0.0f); }

Label::Label(std::string text) : text_(std::move(text)) { size = Vec2(0.0f); }

void Label::setText(std::string text) {
  // The key goes even when the text is unchanged; otherwise a later language change would
  // overwrite the text set here.
  key_.clear();
  if (text == text_) return;
  text_ = std::move(text);
  measureValid_ = false;
}

void Label::setKey(std::string key) {
  key_ = std::move(key);
  // Resetting the revision forces a lookup for the new key now, provided the current revision is
  // not 0. An empty key leaves the old text standing.
  keyRevision_ = 0;
  refreshFromKey();
}

void Label::refreshFromKey() {
  if (key_.empty()) return;
  const Localization& loc = Localization::get();
  if (keyRevision_ == loc.revision()) return;
  text_ = loc.text(key_);
  keyRevision_ = loc.revision();
  measureValid_ = false;
}

void Label::onEnable() { refreshFromKey(); }

// The language may change while the label is up.
void Label::update() { refreshFromKey(); }

Vec2 Label::printedSize() const {
  const Font& f = usedFont();
  // Only text changes clear measureValid_; font, size, wrap width and line spacing are compared
  // with the values last measured. Any new property that affects the measurement needs a check
  // here too.
  if (!measureValid_ || measuredFont_ != &f || measuredFor_[0] != fontSize || measuredFor_[1] != maxWidth ||
      measuredFor_[2] != lineSpacing) {
    measured_ = f.measure(text_, fontSize, maxWidth, lineSpacing);
    measuredFont_ = &f;
    measuredFor_[0] = fontSize;
    measuredFor_[1] = maxWidth;
    measuredFor_[2] = lineSpacing;
    measureValid_ = true;
  }
  return measured_;
}

Vec2 Label::layoutSize() const {
  // A size of zero or less on an axis means "as large as the printed text". With size (300, 0) and
  // text measuring 180x40, the layout size is (300, 40).
  if (size.x > 0.0f && size.y > 0.0f) return size;
  const Vec2 m = printedSize();
  return Vec2(size.x > 0.0f ? size.x : m.x, size.y > 0.0f ? size.y : m.y);
}

void Label::draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const {
  if (text_.empty()) return;
  const UiRect& r = ctx.rect;
  Vec2 at = r.center();
  if (align == TextAlign::Left) at.x = r.min.x;
  if (align == TextAlign::Right) at.x = r.max.x;
  if (valign == TextVAlign::Top) at.y = r.max.y;
  if (valign == TextVAlign::Bottom) at.y = r.min.y;
  TextStyle st;
  st.position = ctx.toWindow(at);
  st.size = fontSize;
  st.color = drawColor();
  st.align = align;
  st.valign = valign;
  st.maxWidth = maxWidth;
  st.lineSpacing = lineSpacing;
  st.effect = effect;
  st.effectColor = effectColor;
  st.effectOffset = effectOffset;
  st.alpha = ctx.alpha;
  // Position is already in window pixels, but font size is not, so the scale carries both the
  // window factor and the object's. Only the y scale counts: stretching an object sideways does
  // not widen its letters.
  st.scale = ctx.pixelsPerUnit * std::fabs(ctx.scale.y);
  st.clip = ctx.clip;
  usedFont().layout(text_, st, out);
}

// --- Button -------------------------------------------------------------------------------

const Vec4& Button::Style::of(State s) const {
  switch (s) {
    case State::Hover: return hover;
    case State::Pressed: return pressed;
    case State::Disabled: return disabled;
    case State::Normal: break;
  }
  return normal;
}

Button::Button() {
  raycastTarget = true;
  size = Vec2(240.0f, 90.0f);  // a comfortable touch target
}

// Disabled wins over the counters, and a press over a hover. They are counts because several
// fingers can be on one button: when one of two lifts, presses drops to 1 and the button still
// counts as held.
Button::State Button::state() const {
  if (!isEnabled) return State::Disabled;
  // A press whose finger slid off shows normal: lifting there will not click.
  if (pointer_.presses > 0) return pointer_.hovers > 0 ? State::Pressed : State::Normal;
  return pointer_.hovers > 0 ? State::Hover : State::Normal;
}

// The explicit target comes first, then the first other Sprite on this object, even if another
// widget precedes it, then the first other widget that is not a Panel. The result may be null.
Widget* Button::targetWidget() const {
  if (Widget* t = target.get()) return t;
  Widget* other = nullptr;
  for (const auto& c : gameObject().components()) {
    if (c.get() == this || c->destroyed()) continue;
    if (auto* s = dynamic_cast<Sprite*>(c.get())) return s;
    if (!other)
      if (auto* w = dynamic_cast<Widget*>(c.get()); w && !dynamic_cast<Panel*>(w)) other = w;
  }
  return other;
}

void Button::onPress(bool pressed) {
  // Clamped: game code may send releases of its own (one steering button letting go of
  // the other).
  pointer_.presses = std::max(0, pointer_.presses + (pressed ? 1 : -1));
  // The counter is updated first, so a handler that asks for state() sees the new one. Handlers
  // also run for a release that had no press.
  runAll(onPressHandlers, pressed);
}

void Button::onClick() { runAll(onClickHandlers); }

void Button::onHover(bool over) { pointer_.hovers = std::max(0, pointer_.hovers + (over ? 1 : -1)); }

void Button::update() {
  if (!isEnabled) {
    // Cleared so that a button enabled again does not look held. A finger that stayed on it counts
    // again only after a new press or enter.
    pointer_.presses = 0;
    pointer_.hovers = 0;
  }
  Widget* t = targetWidget();
  if (!t) return;
  const Vec4& want = style.of(state());
  // Also keeps the division below from running with a zero fade time.
  if (fadeTime <= 0.0f) {
    t->tint = want;
    return;
  }
  // Real time, so that pause menus fade while the game stands still.
  const float step = Time::unscaledDeltaTime() / fadeTime;
  // Channels move at one full unit per fadeTime. With fadeTime 0.1 and a 0.02 s frame the step is
  // 0.2, so going from 1.0 to 0.6 takes two frames.
  for (int i = 0; i < 4; ++i) t->tint[i] = moveTowards(t->tint[i], want[i], step);
}

void Button::onDisable() {
  pointer_.presses = 0;
  pointer_.hovers = 0;
  // Set in one step, without a fade, so the target is not left with a hover or pressed tint.
  if (Widget* t = targetWidget()) t->tint = style.normal;
}

// --- Slider -------------------------------------------------------------------------------

Slider::Slider() {
  raycastTarget = true;
  size = Vec2(400.0f, 48.0f);
}

void Slider::setValue(float v, bool notify) {
  if (!std::isfinite(v)) {
    log::warn("Slider \"" + name() + "\": ignored a value that is not a finite number");
    return;
  }
  v = std::clamp(v, 0.0f, 1.0f);
  // Snaps to evenly spaced stops that include both ends: with 5 steps, 0.6 becomes round(2.4) / 4
  // = 0.5. Below 2 steps the slider is continuous.
  if (steps >= 2) {
    const float n = static_cast<float>(steps - 1);
    v = std::round(v * n) / n;
  }
  // Compared after snapping, so dragging within one stop does not call the handlers again.
  if (v == value_) return;
  value_ = v;
  if (notify) runAll(onChange, value_);
}

// Works from the pointer's absolute position, not from drag deltas, so the value cannot drift when
// the finger runs past an end. On a rect from -200 to 200, a pointer at 100 gives 300 / 400 =
// 0.75. Outside event delivery the value stays as it is.
void Slider::followPointer() {
  const PointerEvent* e = UIRoot::currentEvent();
  if (!e) return;
  const UiRect r = worldRect();
  if (r.size().x <= 0.0f) return;
  setValue((e->virtualPosition.x - r.min.x) / r.size().x);
}

void Slider::onPress(bool pressed) {
  if (pressed) followPointer();
}

void Slider::onDrag(Vec2) { followPointer(); }

void Slider::draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const {
  const Vec4 k = isEnabled ? tint : tint * kDisabledLook;
  const UiRect& r = ctx.rect;
  const float s = minAbs(ctx.scale);
  const float cy = r.center().y;
  const float th = std::min(trackHeight * s, r.size().y);
  UiRect track{Vec2(r.min.x, cy - th * 0.5f), Vec2(r.max.x, cy + th * 0.5f)};
  out.push_back(ctx.quad(track, trackColor * k, trackColor * k, th * 0.5f));
  // The thumb's centre travels the full width, so at 0 and 1 half of the thumb sticks out of the
  // rect.
  const float x = r.min.x + r.size().x * value_;
  if (value_ > 0.0f) {
    UiRect filled = track;
    filled.max.x = x;
    out.push_back(ctx.quad(filled, fillColor * k, fillColor * k, th * 0.5f));
  }
  if (thumbSize > 0.0f) {
    const float half = thumbSize * s * 0.5f;
    UiRect thumb{Vec2(x - half, cy - half), Vec2(x + half, cy + half)};
    out.push_back(ctx.quad(thumb, thumbColor * k, thumbColor * k, half));
  }
}

// --- Toggle -------------------------------------------------------------------------------

Toggle::Toggle() {
  raycastTarget = true;
  size = Vec2(56.0f, 56.0f);
}

void Toggle::onEnable() {
  // Brings the checkmark in line with a value or link that was set without going through apply().
  if (Widget* c = checkmark.get()) c->alpha = value_ ? 1.0f : 0.0f;
}

void Toggle::onClick() {
  if (group != 0) {
    // Tapping the toggle that is already on does nothing, so a tap cannot leave the group with
    // none on. Code can still do so with setValue(false).
    if (!value_) setValue(true);
  } else {
    setValue(!value_);
  }
}

void Toggle::setValue(bool on, bool notify) {
  if (on == value_) return;
  if (on && group != 0) {
    // The rest of the group goes off first, so handlers see one toggle on at a time.
    const UIRoot* r = root();
    // The group is searched under the UI root, or under the topmost ancestor when there is no
    // root. Equal group numbers under different roots do not affect each other.
    const GameObject* top = r ? &r->gameObject() : &gameObject();
    if (!r)
      while (top->parent()) top = top->parent();
    for (Toggle* t : top->getAllInChildren<Toggle>(true))
      if (t != this && t->group == group && t->value_) t->apply(false, notify);
  }
  apply(on, notify);
}

// The bare switch, without the group rule or a check for change; setValue() does both before
// calling it. The value is stored before handlers run.
void Toggle::apply(bool on, bool notify) {
  value_ = on;
  if (Widget* c = checkmark.get()) c->alpha = on ? 1.0f : 0.0f;
  if (notify) runAll(onChange, on);
}

void Toggle::draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const {
  const Vec4 k = isEnabled ? tint : tint * kDisabledLook;
  const float s = minAbs(ctx.scale);
  out.push_back(ctx.quad(ctx.rect, boxColor * k, boxColor * k, cornerRadius * s));
  // A linked checkmark is its own widget, shown and hidden through its alpha, so the built-in
  // check is left out.
  if (!value_ || checkmark.get()) return;
  // The check is an inset square: readable at any size without a glyph.
  const float inset = 0.22f * std::min(ctx.rect.size().x, ctx.rect.size().y);
  UiRect in{ctx.rect.min + Vec2(inset), ctx.rect.max - Vec2(inset)};
  out.push_back(ctx.quad(in, checkColor * k, checkColor * k, cornerRadius * 0.6f * s));
}

// --- ProgressBar --------------------------------------------------------------------------

ProgressBar::ProgressBar() { size = Vec2(300.0f, 24.0f); }

void ProgressBar::setValue(float v) {
  if (!std::isfinite(v)) {
    log::warn("ProgressBar \"" + name() + "\": ignored a value that is not a finite number");
    return;
  }
  value_ = std::clamp(v, 0.0f, 1.0f);
  if (Sprite* f = fill.get()) f->fillAmount = value_;
}

void ProgressBar::update() {
  // Repeated each update so that a fill linked after setValue() still gets the value. Anything
  // else written to its fillAmount is overwritten.
  if (Sprite* f = fill.get()) f->fillAmount = value_;
}

void ProgressBar::draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const {
  // With a linked fill sprite the bar draws nothing itself, not even its background.
  if (fill.get()) return;
  const float s = minAbs(ctx.scale);
  const Vec4 bg = backgroundColor * tint;
  out.push_back(ctx.quad(ctx.rect, bg, bg, cornerRadius * s));
  if (value_ <= 0.0f) return;
  const float pad = padding * s;
  UiRect in{ctx.rect.min + Vec2(pad), ctx.rect.max - Vec2(pad)};
  if (in.empty()) return;
  in.max.x = in.min.x + in.size().x * value_;
  const Vec4 fg = fillColor * tint;
  // Taking the padding off the radius keeps the inner corners parallel to the outer ones.
  out.push_back(ctx.quad(in, fg, fg, std::max(0.0f, cornerRadius - padding) * s));
}

// --- TextureWidget ------------------------------------------------------------------------

TextureWidget::TextureWidget() = default;

void TextureWidget::draw(const UiDrawContext& ctx, std::vector<UiQuad>& out) const {
  if (!texture || texture->width <= 0 || texture->height <= 0) return;
  UiRect r = ctx.rect;
  if (preserveAspect) {
    // Only the part of the texture inside uvRect counts, and mirrored uvs work too. Half the width
    // of a 512x256 texture is 256x256; in a 300x100 box k is about 0.39, giving a centred 100x100
    // picture.
    const float texW = static_cast<float>(texture->width) * std::fabs(uvRect.z - uvRect.x);
    const float texH = static_cast<float>(texture->height) * std::fabs(uvRect.w - uvRect.y);
    const Vec2 box = r.size();
    if (texW > 0.0f && texH > 0.0f && box.x > 0.0f && box.y > 0.0f) {
      const float k = std::min(box.x / texW, box.y / texH);
      const Vec2 fit(texW * k, texH * k);
      // Order matters: center() has to be read while both corners are still the old ones, and max
      // then follows from the new min.
      r.min = r.center() - fit * 0.5f;
      r.max = r.min + fit;
    }
  }
  const Vec4 c = drawColor();
  UiQuad q = ctx.quad(r, c, c);
  q.texture = texture.get();
  q.uvMin = Vec2(uvRect.x, uvRect.y);
  q.uvMax = Vec2(uvRect.z, uvRect.w);
  out.push_back(q);
}

// --- tweens ---------------------------------------------------------------------------------

TweenHandle tweenAlpha(Widget* widget, float to, TweenParams params) {
  if (!widget) return {};
  // The lambdas hold a weak reference, so a tween that outlives the widget reads 0 and writes
  // nothing.
  const Weak<Widget> ref(widget);
  return widget->scene().tweens().valueFromCurrent(
      &widget->gameObject(), [ref] { return ref ? ref->alpha : 0.0f; }, to, std::move(params),
      [ref](float a) {
        if (Widget* w = ref.get()) w->alpha = a;
      });
}

TweenHandle tweenScale(GameObject* object, Vec3 to, TweenParams params) {
  if (!object) return {};
  return object->scene().tweens().scale(object, to, std::move(params));
}

}  // namespace eng
