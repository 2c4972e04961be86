// The UI root: the object whose subtree holds a screen's widgets. It maps its virtual screen
// (720 pixels high, as wide as the window's aspect makes it: 1280 at 16:9; origin at the
// centre, +y up) onto the window, routes touches to widgets and builds the UI quads.
//
// Pointer routing (update half, in update()):
// - a touch that begins goes to the topmost raycast-target widget under it (draw order);
//   its object's receivers get onPress(true);
// - while it moves, that object gets onDrag(delta) every frame, after the hover under the
//   touch is brought up to date (so onDrag can ask objectUnderTouch() where the finger is);
// - at lift the same object gets onPress(false), even when the touch has moved off it,
//   then onClick() if the touch is still over it;
// - objects the touch enters and leaves get onHover(true/false); on desktop the mouse
//   hovers too while no touch is down;
// - each finger is routed on its own; a touch that was down before the root saw it, or
//   that began on nothing, presses nothing.
// Drawing (draw half, buildQuads): widgets in draw order append their quads.
//
// Keyboard and controller focus (with keyboardFocus on, for menus): one focusable widget
// (an enabled, visible, raycast-target Button, Toggle or Slider that nothing covers at its
// centre) holds the focus and is drawn with a ring. The arrow keys move it to the nearest
// focusable widget ahead in their direction, the next row or column first (Left and Right
// change a focused slider instead); Enter presses and releases it, as a tap would. The focus
// starts on the widget with the highest focusPriority (then the topmost, then the leftmost).
// When a dialog covers the focused widget the focus goes to the dialog's default, and back to
// the covered widget once it is in reach again. The mouse or a touch hides the ring
// until the next arrow key. The back key is left to the screens' controllers.
//
// A scene normally has one root. Several roots route and draw independently (buildSceneQuads
// draws them by `order`); they do not block each other's touches.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Weak.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Widgets.h"

namespace eng {

class Scene;

// The window as the UI sees it.
struct UiViewport {
  float width = 1280.0f;   // window pixels
  float height = 720.0f;
  float scale = 1.0f;      // window pixels per virtual pixel
  float virtualWidth = 1280.0f;

  static UiViewport of(int windowWidth, int windowHeight);
  // Screen pixels (origin bottom-left, like touches) to virtual pixels.
  Vec2 screenToVirtual(Vec2 screen) const;
  // Virtual pixels to window pixels (origin top-left).
  Vec2 virtualToWindow(Vec2 v) const;
  // A virtual rect as a UiQuad clip rect (x0, y0, x1, y1) in window pixels.
  Vec4 windowClip(const UiRect& r) const;
};

// Where an object of the UI tree sits this frame, and what it passes to its children.
struct UiPlacement {
  Vec2 position{0.0f};      // virtual pixels
  Vec2 scale{1.0f};
  Vec2 anchorOffset{0.0f};  // the anchor shift already contained in position
  float alpha = 1.0f;       // for the widgets on the object (their own alpha comes on top)
  float childAlpha = 1.0f;  // for the children's widgets
  int panelDepth = 0;
  const Panel* objectPanel = nullptr;  // the panel on this very object
  bool clipped = false;
  UiRect clip;
};

// The touch whose event is being delivered.
struct PointerEvent {
  int touchId = 0;
  Vec2 screenPosition{0.0f};   // screen pixels, origin bottom-left
  Vec2 virtualPosition{0.0f};
  Vec2 delta{0.0f};            // virtual pixels moved this frame
};

class UIRoot : public Component {
 public:
  static constexpr float kVirtualHeight = 720.0f;
  static constexpr float kDesignWidth = 1280.0f;  // the width the layout is written for

  int order = 0;           // among several roots: higher draws later
  bool mouseHover = true;  // the mouse hovers widgets (desktop) while no touch is down
  bool keyboardFocus = false;  // arrows and Enter drive the widgets (see above)
  Vec4 focusColor{1.0f, 0.82f, 0.25f, 1.0f};
  float sliderKeyStep = 0.1f;  // a focused slider's change per Left or Right

  UIRoot() = default;
  UIRoot(const UIRoot& o);
  ~UIRoot() override;

  // The virtual screen's width for the current Screen size (1280 at 16:9).
  float virtualWidth() const;
  // The current Screen size as the UI sees it.
  static UiViewport viewport();

  // Appends the quads of every visible widget under this root, in draw order.
  void buildQuads(std::vector<UiQuad>& out, int windowWidth, int windowHeight);
  // Every enabled root of the scene, lowest order first.
  static void buildSceneQuads(Scene& scene, std::vector<UiQuad>& out, int windowWidth, int windowHeight);

  // Topmost raycast-target widget at a virtual point now, or nullptr.
  Widget* widgetAt(Vec2 virtualPos);
  // The object holding the keyboard focus (nullptr: none), and whether its ring shows.
  GameObject* focusedObject() const { return focus_.get(); }
  bool focusShown() const { return focusShown_ && focus_.get(); }
  // Puts the focus on an object with a focusable widget; false (nothing changes) otherwise.
  bool setFocus(GameObject* obj);

  // The object that got this touch's press (nullptr: none or lifted).
  GameObject* pressedObject(int touchId) const;
  // The object under this touch as of this root's last pointer pass.
  GameObject* hoveredObject(int touchId) const;
  // The widget object under the touch now, across the scene's roots (topmost root first).
  static GameObject* objectUnderTouch(int touchId);
  // The same for the touch whose event is being delivered (nullptr outside events).
  static GameObject* objectUnderTouch();
  // The event being delivered, or nullptr.
  static const PointerEvent* currentEvent();

  // Sends an event to the receivers of an object as the root would (game code that presses
  // one button from another). Inactive objects get nothing; an object whose widget is not
  // isEnabled gets only releases.
  static void sendPress(GameObject* obj, bool pressed);
  static void sendClick(GameObject* obj);
  static void sendDrag(GameObject* obj, Vec2 delta);
  static void sendHover(GameObject* obj, bool over);

  // Engine side: placement of an object and rect of a widget for a viewport.
  static UiPlacement placementOf(const GameObject& obj, const UiViewport& vp);
  static UiRect rectOf(const Widget& w, const UiPlacement& p, const UiViewport& vp);
  static float alphaOf(const Widget& w, const UiPlacement& p);

  void awake() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;

 private:
  struct Entry {
    Widget* widget;
    UiRect rect;
    UiRect clip;
    Vec2 scale;
    float alpha;
    int panelDepth;
    int depth;
    uint64_t order;
    bool clipped;
  };
  struct TouchRecord {
    int id = 0;
    Weak<GameObject> pressed;
    Weak<GameObject> hover;
    bool seen = false;
  };
  enum class EventKind : uint8_t { Press, Click, Drag, Hover };

  void collect(const UiViewport& vp);
  void walk(const GameObject& obj, const UiPlacement& parent, const UiViewport& vp);
  void addWidgets(const GameObject& obj, const UiPlacement& p, const UiViewport& vp);
  Widget* hitTest(Vec2 virtualPos) const;
  GameObject* objectAt(Vec2 virtualPos) const;
  void processTouch(const Touch& t, const UiViewport& vp);
  void updateMouseHover(const UiViewport& vp);
  void setHover(Weak<GameObject>& slot, GameObject* now);
  void setTouchHover(int id, GameObject* now);
  TouchRecord* findRecord(int id);
  static void deliver(GameObject* obj, EventKind kind, bool flag, Vec2 delta);
  void updateFocus(const UiViewport& vp);
  // The focusable widget of this pass's entries on `obj`, or nullptr.
  const Entry* focusEntry(const GameObject* obj) const;
  bool focusable(const Entry& e) const;
  GameObject* defaultFocus() const;
  GameObject* focusToward(Vec2 dir) const;
  void moveFocus(GameObject* to);
  void drawFocus(const UiDrawContext& base, std::vector<UiQuad>& out) const;

  std::vector<Entry> entries_;
  std::vector<TouchRecord> records_;
  Weak<GameObject> mouseHover_;
  Vec2 lastMouse_{0.0f};
  bool mouseMoved_ = false;
  bool inPass_ = false;  // entries_ are fresh for this pass
  Weak<GameObject> focus_;
  Weak<GameObject> coveredFocus_;  // where the focus was when a cover took it
  bool focusShown_ = true;
  Vec2 focusMouse_{0.0f};
  bool registered_ = false;
};

}  // namespace eng
