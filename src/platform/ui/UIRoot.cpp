#include "platform/ui/UIRoot.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace eng {
namespace {

// The mouse's own pointer id for hover events; touch ids are never negative.
constexpr int kMousePointerId = -1;

const PointerEvent*& eventSlot() {
  static const PointerEvent* current = nullptr;
  return current;
}

// Makes an event current for the receivers it reaches; nested sends keep the outer one.
class EventScope {
 public:
  explicit EventScope(const PointerEvent& e) : previous_(eventSlot()) { eventSlot() = &e; }
  ~EventScope() { eventSlot() = previous_; }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  const PointerEvent* previous_;
};

// How far an anchored object moves from where the 1280-wide layout put it.
Vec2 anchorShift(Anchor a, float virtualWidth) {
  const float half = (virtualWidth - UIRoot::kDesignWidth) * 0.5f;
  switch (a) {
    case Anchor::Left:
    case Anchor::TopLeft:
    case Anchor::BottomLeft: return Vec2(-half, 0.0f);
    case Anchor::Right:
    case Anchor::TopRight:
    case Anchor::BottomRight: return Vec2(half, 0.0f);
    case Anchor::None:
    case Anchor::Center:
    case Anchor::Top:
    case Anchor::Bottom: break;
  }
  return Vec2(0.0f);
}

// One step down the tree: an object's placement from its parent's. The root object's own
// transform is not used: the root is the virtual screen.
UiPlacement place(const UiPlacement& parent, const GameObject& obj, const UiViewport& vp, bool isRoot) {
  const Panel* panel = nullptr;
  Anchor anchor = Anchor::None;
  float widgetsAlpha = 1.0f;
  for (const auto& c : obj.components()) {
    const auto* w = dynamic_cast<const Widget*>(c.get());
    if (!w || !w->enabled() || w->destroyed()) continue;
    if (!panel) panel = dynamic_cast<const Panel*>(w);
    if (anchor == Anchor::None) anchor = w->anchor;
    widgetsAlpha *= w->alpha;
  }
  UiPlacement p = parent;
  if (!isRoot) {
    const Vec3& lp = obj.transform().localPosition();
    const Vec3& ls = obj.transform().localScale();
    p.position = parent.position + parent.scale * Vec2(lp.x, lp.y);
    if (anchor != Anchor::None) {
      // Relative to the shift the parent already has, so nested anchors do not add up.
      const Vec2 shift = anchorShift(anchor, vp.virtualWidth);
      p.position += shift - parent.anchorOffset;
      p.anchorOffset = shift;
    }
    p.scale = parent.scale * Vec2(ls.x, ls.y);
  }
  p.alpha = parent.childAlpha * (panel ? panel->alpha : 1.0f);
  p.childAlpha = parent.childAlpha * widgetsAlpha;
  p.objectPanel = panel;
  if (panel) {
    p.panelDepth = panel->depth;
    if (panel->clipping) {
      const UiRect r = UIRoot::rectOf(*panel, p, vp);
      p.clip = parent.clipped ? r.intersect(parent.clip) : r;
      p.clipped = true;
    }
  }
  return p;
}

bool live(const GameObject* o) { return o && o->activeInHierarchy() && !o->pendingDestroy(); }

// An object with a widget whose isEnabled is off ignores the pointer.
bool acceptsPointer(const GameObject& o) {
  for (const auto& c : o.components())
    if (const auto* w = dynamic_cast<const Widget*>(c.get()); w && w->enabled() && !w->destroyed() && !w->isEnabled)
      return false;
  return true;
}

}  // namespace

// --- UiViewport -------------------------------------------------------------------------

UiViewport UiViewport::of(int windowWidth, int windowHeight) {
  UiViewport v;
  v.width = static_cast<float>(std::max(windowWidth, 1));
  v.height = static_cast<float>(std::max(windowHeight, 1));
  // Scaled by height: the 720 virtual pixels always fill the window's height.
  v.scale = v.height / UIRoot::kVirtualHeight;
  v.virtualWidth = v.width / v.scale;
  return v;
}

Vec2 UiViewport::screenToVirtual(Vec2 s) const {
  return Vec2((s.x - width * 0.5f) / scale, (s.y - height * 0.5f) / scale);
}

Vec2 UiViewport::virtualToWindow(Vec2 v) const {
  return Vec2(width * 0.5f + v.x * scale, height * 0.5f - v.y * scale);
}

Vec4 UiViewport::windowClip(const UiRect& r) const {
  const Vec2 a = virtualToWindow(Vec2(r.min.x, r.max.y));
  const Vec2 b = virtualToWindow(Vec2(r.max.x, r.min.y));
  return Vec4(a.x, a.y, b.x, b.y);
}

// --- placement ----------------------------------------------------------------------------

UiPlacement UIRoot::placementOf(const GameObject& obj, const UiViewport& vp) {
  if (obj.get<UIRoot>()) return place(UiPlacement{}, obj, vp, true);
  const GameObject* parent = obj.parent();
  if (!parent) return place(UiPlacement{}, obj, vp, false);
  return place(placementOf(*parent, vp), obj, vp, false);
}

UiRect UIRoot::rectOf(const Widget& w, const UiPlacement& p, const UiViewport& vp) {
  Vec2 size = w.layoutSize();
  if (w.stretchWidth) size.x += vp.virtualWidth - kDesignWidth;
  size = glm::max(size, Vec2(0.0f)) * glm::abs(p.scale);
  UiRect r;
  r.min = p.position - w.pivot * size;
  r.max = r.min + size;
  return r;
}

float UIRoot::alphaOf(const Widget& w, const UiPlacement& p) {
  // The object's panel is already inside p.alpha.
  return &w == p.objectPanel ? p.alpha : p.alpha * w.alpha;
}

// --- lifecycle ------------------------------------------------------------------------------

UIRoot::UIRoot(const UIRoot& o)
    : Component(o), order(o.order), mouseHover(o.mouseHover), keyboardFocus(o.keyboardFocus),
      focusColor(o.focusColor), sliderKeyStep(o.sliderKeyStep) {}

UIRoot::~UIRoot() {
  if (registered_) unregisterFrom(scene().registry<UIRoot>(), this);
}

void UIRoot::awake() {
  if (registered_) return;
  scene().registry<UIRoot>().push_back(this);
  registered_ = true;
}

void UIRoot::onDestroy() {
  if (!registered_) return;
  unregisterFrom(scene().registry<UIRoot>(), this);
  registered_ = false;
}

void UIRoot::onDisable() {
  // Whatever the fingers held is let go, so nothing stays pressed while the root is off.
  // The records stay (holding nothing): when the root comes back while those fingers are
  // still down, their lift must not count as a fresh tap.
  for (size_t i = 0; i < records_.size(); ++i) {
    GameObject* pressed = records_[i].pressed.get();
    GameObject* over = records_[i].hover.get();
    records_[i].pressed.reset();
    records_[i].hover.reset();
    deliver(pressed, EventKind::Press, false, Vec2(0.0f));
    deliver(over, EventKind::Hover, false, Vec2(0.0f));
  }
  setHover(mouseHover_, nullptr);
}

float UIRoot::virtualWidth() const { return viewport().virtualWidth; }

UiViewport UIRoot::viewport() { return UiViewport::of(Screen::width(), Screen::height()); }

// --- the widget list --------------------------------------------------------------------

void UIRoot::collect(const UiViewport& vp) {
  entries_.clear();
  const GameObject& me = gameObject();
  if (!me.activeInHierarchy()) return;
  const UiPlacement rootPlacement = place(UiPlacement{}, me, vp, true);
  addWidgets(me, rootPlacement, vp);
  walk(me, rootPlacement, vp);
  // Draw order: panel depth, widget depth, then creation; a full key, so the unstable
  // (allocation-free) sort is deterministic.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.order < b.order;
  });
}

void UIRoot::walk(const GameObject& obj, const UiPlacement& parent, const UiViewport& vp) {
  for (const Transform* ch : obj.transform().children()) {
    const GameObject& c = ch->gameObject();
    if (!c.activeSelf() || c.pendingDestroy()) continue;
    if (c.get<UIRoot>()) continue;  // a nested root looks after its own subtree
    const UiPlacement p = place(parent, c, vp, false);
    addWidgets(c, p, vp);
    walk(c, p, vp);
  }
}

void UIRoot::addWidgets(const GameObject& obj, const UiPlacement& p, const UiViewport& vp) {
  for (const auto& c : obj.components()) {
    auto* w = dynamic_cast<Widget*>(c.get());
    if (!w || !w->enabled() || w->destroyed()) continue;
    // A panel sorts below everything it holds.
    const int depth = w == p.objectPanel ? INT_MIN : w->depth;
    entries_.push_back({w, rectOf(*w, p, vp), p.clip, p.scale, alphaOf(*w, p), p.panelDepth, depth,
                        w->creationIndex(), p.clipped});
  }
}

Widget* UIRoot::hitTest(Vec2 v) const {
  for (size_t i = entries_.size(); i-- > 0;) {
    const Entry& e = entries_[i];
    Widget* w = e.widget;
    // Re-checked: an event earlier in this pass may have switched things off.
    if (!w->raycastTarget || !w->enabled() || w->destroyed() || !live(&w->gameObject())) continue;
    if (!e.rect.contains(v) || (e.clipped && !e.clip.contains(v))) continue;
    return w;
  }
  return nullptr;
}

GameObject* UIRoot::objectAt(Vec2 v) const {
  Widget* w = hitTest(v);
  return w ? &w->gameObject() : nullptr;
}

Widget* UIRoot::widgetAt(Vec2 virtualPos) {
  if (!inPass_) collect(viewport());
  return hitTest(virtualPos);
}

// --- pointer routing --------------------------------------------------------------------

void UIRoot::update() {
  const UiViewport vp = viewport();
  if (keyboardFocus) updateFocus(vp);
  // Nothing to route with no touch down, none held and the mouse never moved (headless runs,
  // most frames of a keyboard game): skip walking the widget tree.
  if (Input::touches().empty() && records_.empty() && !mouseMoved_ && Input::mousePosition() == lastMouse_ &&
      !mouseHover_.get())
    return;
  collect(vp);
  inPass_ = true;
  for (TouchRecord& r : records_) r.seen = false;
  // By index, re-reading the list: a receiver could feed input while we walk it.
  for (size_t i = 0; i < Input::touches().size() && isActiveAndEnabled(); ++i) {
    const Touch t = Input::touches()[i];
    processTouch(t, vp);
  }
  // Touches that vanished without ending (an input reset) let go without a click.
  for (size_t i = 0; i < records_.size();) {
    if (records_[i].seen) {
      ++i;
      continue;
    }
    const TouchRecord gone = records_[i];
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
    deliver(gone.pressed.get(), EventKind::Press, false, Vec2(0.0f));
    deliver(gone.hover.get(), EventKind::Hover, false, Vec2(0.0f));
  }
  if (isActiveAndEnabled()) updateMouseHover(vp);
  inPass_ = false;
}

UIRoot::TouchRecord* UIRoot::findRecord(int id) {
  for (TouchRecord& r : records_)
    if (r.id == id) return &r;
  return nullptr;
}

void UIRoot::processTouch(const Touch& t, const UiViewport& vp) {
  const int id = t.fingerId;
  const bool ending = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  const PointerEvent ev{id, t.position, vp.screenToVirtual(t.position), t.deltaPosition / vp.scale};
  EventScope scope(ev);

  // Receivers may do anything, even switch this root off (which lets every touch go), so
  // the record is looked up again after each delivery.
  if (TouchRecord* found = findRecord(id)) {
    found->seen = true;
    setTouchHover(id, objectAt(ev.virtualPosition));
    if (ev.delta != Vec2(0.0f))
      if (TouchRecord* r = findRecord(id)) deliver(r->pressed.get(), EventKind::Drag, false, ev.delta);
  } else {
    // A touch seen for the first time while already down (it was down before this root
    // looked) presses nothing; one that began and ended within the frame is a tap.
    GameObject* hit = objectAt(ev.virtualPosition);
    // Only what takes the press holds the touch (and later gets its release).
    const bool presses = (t.phase == TouchPhase::Began || ending) && hit && acceptsPointer(*hit);
    records_.push_back({id, presses ? hit : nullptr, {}, true});
    setTouchHover(id, hit);
    if (presses) deliver(hit, EventKind::Press, true, Vec2(0.0f));
  }
  if (!ending) return;

  TouchRecord* r = findRecord(id);
  if (!r) return;  // already let go
  const TouchRecord done = *r;
  records_.erase(records_.begin() + (r - records_.data()));
  GameObject* pressed = done.pressed.get();
  GameObject* over = done.hover.get();
  deliver(pressed, EventKind::Press, false, Vec2(0.0f));
  if (t.phase == TouchPhase::Ended && pressed && pressed == over) deliver(pressed, EventKind::Click, false, Vec2(0.0f));
  deliver(over, EventKind::Hover, false, Vec2(0.0f));
}

void UIRoot::setTouchHover(int id, GameObject* now) {
  TouchRecord* r = findRecord(id);
  if (!r) return;
  GameObject* before = r->hover.get();
  if (before == now) return;
  r->hover = now;
  deliver(before, EventKind::Hover, false, Vec2(0.0f));
  deliver(now, EventKind::Hover, true, Vec2(0.0f));
}

void UIRoot::updateMouseHover(const UiViewport& vp) {
  // Only once the mouse has moved: headless runs and tests never touch it, and its resting
  // place (0, 0) must not hover the bottom-left corner.
  const Vec2 m = Input::mousePosition();
  if (m != lastMouse_) {
    lastMouse_ = m;
    mouseMoved_ = true;
  }
  const PointerEvent ev{kMousePointerId, m, vp.screenToVirtual(m), Vec2(0.0f)};
  EventScope scope(ev);
  GameObject* now = nullptr;
  if (mouseHover && mouseMoved_ && Input::touches().empty()) now = objectAt(ev.virtualPosition);
  setHover(mouseHover_, now);
}

void UIRoot::setHover(Weak<GameObject>& slot, GameObject* now) {
  GameObject* before = slot.get();
  if (before == now) return;
  slot = now;
  deliver(before, EventKind::Hover, false, Vec2(0.0f));
  deliver(now, EventKind::Hover, true, Vec2(0.0f));
}

void UIRoot::deliver(GameObject* obj, EventKind kind, bool flag, Vec2 delta) {
  if (!live(obj)) return;
  // A release always reaches what took the press, so that nothing stays pressed when a
  // button was disabled meanwhile; everything else needs an enabled widget.
  const bool letGo = kind == EventKind::Press && !flag;
  if (!letGo && !acceptsPointer(*obj)) return;
  // By index: a receiver may add components to the object while we go.
  for (size_t i = 0; i < obj->components().size(); ++i) {
    Component* c = obj->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    auto* r = dynamic_cast<UIEventReceiver*>(c);
    if (!r) continue;
    switch (kind) {
      case EventKind::Press: r->onPress(flag); break;
      case EventKind::Click: r->onClick(); break;
      case EventKind::Drag: r->onDrag(delta); break;
      case EventKind::Hover: r->onHover(flag); break;
    }
  }
}

void UIRoot::sendPress(GameObject* obj, bool pressed) { deliver(obj, EventKind::Press, pressed, Vec2(0.0f)); }
void UIRoot::sendClick(GameObject* obj) { deliver(obj, EventKind::Click, false, Vec2(0.0f)); }
void UIRoot::sendDrag(GameObject* obj, Vec2 delta) { deliver(obj, EventKind::Drag, false, delta); }
void UIRoot::sendHover(GameObject* obj, bool over) { deliver(obj, EventKind::Hover, over, Vec2(0.0f)); }

// --- keyboard focus -------------------------------------------------------------------------

namespace {
bool isFocusKind(const Widget* w) {
  return dynamic_cast<const Button*>(w) || dynamic_cast<const Toggle*>(w) || dynamic_cast<const Slider*>(w);
}
}  // namespace

bool UIRoot::focusable(const Entry& e) const {
  const Widget* w = e.widget;
  if (!isFocusKind(w) || !w->raycastTarget || !w->isEnabled || !w->enabled() || w->destroyed()) return false;
  if (e.alpha <= 0.0f || e.rect.empty() || !live(&w->gameObject()) || !acceptsPointer(w->gameObject())) return false;
  // Something drawn over its centre (a dialog, an input blocker) takes it out of reach.
  const Widget* top = hitTest(e.rect.center());
  return top && &top->gameObject() == &w->gameObject();
}

const UIRoot::Entry* UIRoot::focusEntry(const GameObject* obj) const {
  if (!obj) return nullptr;
  for (const Entry& e : entries_)
    if (&e.widget->gameObject() == obj && focusable(e)) return &e;
  return nullptr;
}

GameObject* UIRoot::defaultFocus() const {
  const Entry* best = nullptr;
  for (const Entry& e : entries_) {
    if (!focusable(e)) continue;
    if (!best) {
      best = &e;
      continue;
    }
    const Vec2 c = e.rect.center(), b = best->rect.center();
    if (e.widget->focusPriority != best->widget->focusPriority) {
      if (e.widget->focusPriority > best->widget->focusPriority) best = &e;
    } else if (c.y > b.y + 0.5f || (std::fabs(c.y - b.y) <= 0.5f && c.x < b.x)) {
      best = &e;
    }
  }
  return best ? &best->widget->gameObject() : nullptr;
}

// The nearest focusable widget whose centre lies ahead in the direction. Nearness is the gap
// between the two rects along the direction plus twice their sideways gap (0 where they
// overlap sideways), so a key goes to the next row or column before a farther one straight
// ahead; ties go to the nearer centre.
GameObject* UIRoot::focusToward(Vec2 dir) const {
  const Entry* from = focusEntry(focus_.get());
  if (!from) return defaultFocus();
  const Vec2 origin = from->rect.center();
  const bool vertical = dir.x == 0.0f;
  // Extent of a rect along an axis: 0 is x, 1 is y.
  auto lo = [](const UiRect& r, int axis) { return axis == 0 ? r.min.x : r.min.y; };
  auto hi = [](const UiRect& r, int axis) { return axis == 0 ? r.max.x : r.max.y; };
  const int along = vertical ? 1 : 0, side = vertical ? 0 : 1;
  const float sign = vertical ? dir.y : dir.x;
  const Entry* best = nullptr;
  float bestScore = 0.0f, bestCentre = 0.0f;
  for (const Entry& e : entries_) {
    if (&e.widget->gameObject() == focus_.get() || !focusable(e)) continue;
    const Vec2 d = e.rect.center() - origin;
    if (glm::dot(d, dir) <= 0.5f) continue;
    const float gap = std::max(0.0f, sign > 0.0f ? lo(e.rect, along) - hi(from->rect, along)
                                                  : lo(from->rect, along) - hi(e.rect, along));
    const float aside = std::max({0.0f, lo(e.rect, side) - hi(from->rect, side), lo(from->rect, side) - hi(e.rect, side)});
    const float score = gap + 2.0f * aside;
    const float centre = glm::length(d);
    if (!best || score < bestScore - 0.01f || (std::fabs(score - bestScore) <= 0.01f && centre < bestCentre)) {
      best = &e;
      bestScore = score;
      bestCentre = centre;
    }
  }
  return best ? &best->widget->gameObject() : nullptr;
}

void UIRoot::moveFocus(GameObject* to) {
  GameObject* before = focus_.get();
  if (before == to) return;
  focus_ = to;
  // The focused button shows its hover look, as under the mouse.
  if (before && before != mouseHover_.get()) deliver(before, EventKind::Hover, false, Vec2(0.0f));
  if (to && to != mouseHover_.get()) deliver(to, EventKind::Hover, true, Vec2(0.0f));
}

bool UIRoot::setFocus(GameObject* obj) {
  if (!inPass_) collect(viewport());
  if (!focusEntry(obj)) return false;
  moveFocus(obj);
  focusShown_ = true;
  return true;
}

void UIRoot::updateFocus(const UiViewport& vp) {
  // The mouse or a finger takes over from the keys: the ring hides until the next arrow.
  const Vec2 m = Input::mousePosition();
  if (m != focusMouse_) {
    focusMouse_ = m;
    focusShown_ = false;
  }
  if (!Input::touches().empty()) focusShown_ = false;

  Vec2 dir(0.0f);
  if (Input::getKeyDown(Key::Up)) dir = Vec2(0.0f, 1.0f);
  else if (Input::getKeyDown(Key::Down)) dir = Vec2(0.0f, -1.0f);
  else if (Input::getKeyDown(Key::Left)) dir = Vec2(-1.0f, 0.0f);
  else if (Input::getKeyDown(Key::Right)) dir = Vec2(1.0f, 0.0f);
  const bool enter = Input::getKeyDown(Key::Enter);

  collect(vp);
  inPass_ = true;
  const bool wasShown = focusShown_;
  if (dir != Vec2(0.0f) || enter) focusShown_ = true;
  if (!focusEntry(focus_.get())) {
    // Covered (a dialog opened) or gone (the dialog closed): back to the widget the last
    // cover took it from once that is in reach again, else to the default.
    GameObject* lost = focus_.get();
    GameObject* back = coveredFocus_.get();
    if (back && focusEntry(back)) {
      coveredFocus_.reset();
      moveFocus(back);
    } else {
      if (lost && !back) coveredFocus_ = lost;
      moveFocus(defaultFocus());
    }
  }

  // The first key after the mouse only brings the ring back where it was.
  if (wasShown && dir != Vec2(0.0f)) {
    const Entry* at = focusEntry(focus_.get());
    auto* slider = at ? dynamic_cast<Slider*>(at->widget) : nullptr;
    if (slider && dir.y == 0.0f) {
      slider->setValue(slider->value() + dir.x * sliderKeyStep);
    } else if (GameObject* next = focusToward(dir)) {
      moveFocus(next);
    }
  }
  if (enter && wasShown) {
    if (GameObject* target = focus_.get()) {
      deliver(target, EventKind::Press, true, Vec2(0.0f));
      deliver(target, EventKind::Press, false, Vec2(0.0f));
      deliver(target, EventKind::Click, false, Vec2(0.0f));
    }
  }
  inPass_ = false;
}

void UIRoot::drawFocus(const UiDrawContext& base, std::vector<UiQuad>& out) const {
  const Entry* e = focusEntry(focus_.get());
  if (!e) return;
  UiDrawContext ctx = base;
  ctx.alpha = 1.0f;
  ctx.clip = Vec4(0.0f);
  constexpr float kGap = 5.0f, kWidth = 4.0f;
  const UiRect r{e->rect.min - Vec2(kGap), e->rect.max + Vec2(kGap)};
  const Vec4 c = focusColor;
  auto bar = [&](Vec2 a, Vec2 b) { out.push_back(ctx.quad(UiRect{a, b}, c, c)); };
  bar(r.min, Vec2(r.max.x, r.min.y + kWidth));                 // bottom
  bar(Vec2(r.min.x, r.max.y - kWidth), r.max);                 // top
  bar(Vec2(r.min.x, r.min.y + kWidth), Vec2(r.min.x + kWidth, r.max.y - kWidth));  // left
  bar(Vec2(r.max.x - kWidth, r.min.y + kWidth), Vec2(r.max.x, r.max.y - kWidth));  // right
}

// --- queries ------------------------------------------------------------------------------

GameObject* UIRoot::pressedObject(int touchId) const {
  for (const TouchRecord& r : records_)
    if (r.id == touchId) return r.pressed.get();
  return nullptr;
}

GameObject* UIRoot::hoveredObject(int touchId) const {
  for (const TouchRecord& r : records_)
    if (r.id == touchId) return r.hover.get();
  return nullptr;
}

namespace {
GameObject* objectUnderScreenPoint(Vec2 screen) {
  Scene* s = Scene::current();
  if (!s) return nullptr;
  const UiViewport vp = UIRoot::viewport();
  GameObject* best = nullptr;
  const UIRoot* bestRoot = nullptr;
  for (UIRoot* r : s->registry<UIRoot>()) {
    if (!r->isActiveAndEnabled()) continue;
    if (bestRoot && r->order < bestRoot->order) continue;
    if (Widget* w = r->widgetAt(vp.screenToVirtual(screen))) {
      best = &w->gameObject();
      bestRoot = r;
    }
  }
  return best;
}
}  // namespace

GameObject* UIRoot::objectUnderTouch(int touchId) {
  for (const Touch& t : Input::touches())
    if (t.fingerId == touchId) return objectUnderScreenPoint(t.position);
  return nullptr;
}

GameObject* UIRoot::objectUnderTouch() {
  const PointerEvent* e = currentEvent();
  return e ? objectUnderScreenPoint(e->screenPosition) : nullptr;
}

const PointerEvent* UIRoot::currentEvent() { return eventSlot(); }

// --- drawing ------------------------------------------------------------------------------

void UIRoot::buildQuads(std::vector<UiQuad>& out, int windowWidth, int windowHeight) {
  if (!isActiveAndEnabled()) return;
  const UiViewport vp = UiViewport::of(windowWidth, windowHeight);
  collect(vp);
  UiDrawContext ctx;
  ctx.pixelsPerUnit = vp.scale;
  ctx.window = Vec2(vp.width, vp.height);
  for (const Entry& e : entries_) {
    if (e.alpha <= 0.0f) continue;
    if (e.clipped && e.clip.empty()) continue;  // cut away entirely
    ctx.rect = e.rect;
    ctx.scale = e.scale;
    ctx.alpha = e.alpha;
    ctx.clip = e.clipped ? vp.windowClip(e.clip) : Vec4(0.0f);
    e.widget->draw(ctx, out);
  }
  if (keyboardFocus && focusShown_) drawFocus(ctx, out);
}

void UIRoot::buildSceneQuads(Scene& scene, std::vector<UiQuad>& out, int windowWidth, int windowHeight) {
  // Reused so that a frame does not allocate once warmed up.
  static std::vector<UIRoot*> roots;
  roots = scene.registry<UIRoot>();
  // Insertion sort: stable, no allocation, and there are only a few roots.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->order < roots[j - 1]->order; --j) std::swap(roots[j], roots[j - 1]);
  for (UIRoot* r : roots) r->buildQuads(out, windowWidth, windowHeight);
}

}  // namespace eng
