/*
 * Builds the whole interface of a run scene in code: driving HUD, countdown, black fader, pause
 * and options pages, result screen and the full-screen break. buildRunHud creates the root and its
 * MUIGame controller first, then hands both to one builder per section. Each builder creates its
 * widgets through the small helpers at the top, stores the ones the controller needs in its
 * fields, and binds buttons to lambdas that call back into it. Sections overlap on screen and are
 * ordered by the DEPTH_ constants. The order matters at the end: the stick is linked through a
 * panel that the HUD step must already have stored.
 */
#include "scenes/RunHud.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "car/AnalogStickView.h"
#include "car/HudButtons.h"
#include "car/SteeringController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "run/OptionsSliderManager.h"
#include "scenes/UiKit.h"
#include "services/SponsoredBreak.h"

namespace scenes {
namespace {

using eng::Anchor;
using eng::Vec2;
using eng::Vec4;

// Palette: dark translucent panels, white bold text with an outline, one money accent.
const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kCaption{0.74f, 0.79f, 0.9f, 1.0f};
const Vec4 kMoney{0.902f, 1.0f, 0.0f, 1.0f};   // E6FF00
// The same orange is also written out by hand in the title rules of the pause and options pages
// (with alpha 0.8) and as the FFA400 tag in the break's wordmark, so a change here has to be
// repeated there.
const Vec4 kOrange{1.0f, 0.643f, 0.0f, 1.0f};  // FFA400
const Vec4 kGreen{0.4f, 0.86f, 0.3f, 1.0f};
const Vec4 kChip{0.02f, 0.03f, 0.06f, 0.55f};
// The two card colours are for panels that carry their own background sprite because they need an
// anchor; card() takes no anchor and gets its look from the shared UI kit.
const Vec4 kCardTop{0.11f, 0.13f, 0.21f, 0.96f};
const Vec4 kCardBottom{0.05f, 0.06f, 0.11f, 0.96f};

// The smallest text of the HUD and the result screen: capitals 18 px tall at 720 lines, about
// the least that reads at a glance on a phone held at arm's length.
constexpr float CAPTION_PX = 30.0f;

using ui::Face;
using ui::node;
using ui::rect;
const Face kGreenFace = ui::GREEN_FACE;
const Face kBlueFace = ui::BLUE_FACE;
const Face kGreyFace = ui::GREY_FACE;
const Face kOrangeFace = ui::ORANGE_FACE;

// Panel depths: the HUD under the fader, the pages over it, the dialogs on top.
constexpr int DEPTH_HUD = 0;
constexpr int DEPTH_FADER = 6;
constexpr int DEPTH_PAGE = 10;
constexpr int DEPTH_OPTIONS = 12;
// Above the fader, so the digits can be read while the screen behind them is still black.
constexpr int DEPTH_COUNTDOWN = 20;
// Over the pages, so the result screen's blocker gets presses before the end buttons at 10 do, but
// under the dialogs, which must stay pressable while it is on.
constexpr int DEPTH_HELPER = 45;
constexpr int DEPTH_DIALOG = 60;
// The highest depth, so the break covers even an open dialog.
constexpr int DEPTH_BREAK = 90;

// An object whose subtree draws at its own depth.
eng::GameObject* panelNode(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos, int depth) {
  return &ui::panelAt(s, parent, name, pos, depth)->gameObject();
}

// A rounded card: a faint light edge around a dark vertical gradient.
void card(eng::Scene& s, eng::GameObject* parent, Vec2 pos, Vec2 size, int depth, float radius = 22.0f) {
  ui::cardAt(s, parent, pos, size, depth, radius, 0.96f);
}

// For numbers and for text that the controller writes while running; the string is shown as given,
// markup included. Fixed captions go through keyed() instead, so that they follow the language.
eng::Label* text(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& markup, Vec2 pos,
                 float px, int depth, Vec4 color = kWhite, eng::TextAlign align = eng::TextAlign::Center) {
  return ui::outlinedText(s, parent, name, markup, pos, px, depth, color, align);
}

// A label showing a localization key, bounded by a box of `box` virtual pixels at `pos`: the
// box only bounds the text (the fit test checks every language against it); the layout is
// that of text().
eng::Label* keyed(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& key, Vec2 pos,
                  Vec2 box, float px, int depth, Vec4 color = kWhite, eng::TextAlign align = eng::TextAlign::Center) {
  eng::Label* l = text(s, parent, name, "", pos, px, depth, color, align);
  // One-line captions get their box from line(): a 30 px caption in a width of 236 has a box of
  // 236 by 45.
  l->size = box;
  l->setKey(key);
  return l;
}

// The box of a one-line caption `width` wide.
Vec2 line(float width, float px) { return {width, px * 1.5f}; }

// A gradient button with a drop shadow and a keyed caption; `onClick` runs on release over it.
eng::Button* button(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& caption,
                    Vec2 pos, Vec2 size, const Face& face, std::function<void()> onClick, int depth, float px = 30.0f) {
  eng::Button* b = ui::buttonBody(s, parent, name, pos, size, face, std::move(onClick), depth, 18.0f);
  // An empty caption means the caller puts its own label on the button, as the option rows and the
  // video offer do. The caption box keeps 12 free at each side and 4 above and below, so a 220 by
  // 80 button leaves 196 by 72 for the text. Two depths above the body keep the caption in front
  // of it.
  if (!caption.empty())
    keyed(s, &b->gameObject(), "caption", caption, {0.0f, 0.0f}, size - Vec2(24.0f, 8.0f), px, depth + 2);
  return b;
}

// A HUD driving button: a translucent rounded pad with the press look of a button; the HUD
// button component passes its presses to the run controller.
template <class T>
T* padButton(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Vec4 color,
             Anchor anchor, MUIGame* mui) {
  // Picture, button and the driving component T all sit on one object, so switching that object
  // off removes the look and the input together. T is returned rather than the object because the
  // steering pads still have to be linked to each other.
  eng::GameObject* o = node(s, parent, name, pos);
  auto* face = o->add<eng::Sprite>();
  face->size = size;
  face->color = color;
  face->cornerRadius = 26.0f;
  face->depth = 2;
  face->anchor = anchor;
  auto* b = o->add<eng::Button>();
  // The touch area is set separately from the sprite's size; keep the two equal or the pad will
  // react outside its picture or ignore part of it.
  b->size = size;
  b->depth = 2;
  b->raycastTarget = true;
  b->style.pressed = {1.6f, 1.6f, 1.6f, 1.35f};  // a held pad lights up
  b->fadeTime = 0.0f;
  // The edge is 4 larger than the pad and lies one depth below it, so 2 show on every side: a 170
  // pad has a 174 edge. Its radius is 26 + 2, which keeps the rim equally wide around the corners.
  rect(s, o, "edge", {0.0f, 0.0f}, size + Vec2(4.0f), {1.0f, 1.0f, 1.0f, 0.18f}, 28.0f, 1);
  T* t = o->add<T>();
  t->muiGame = mui;
  return t;
}

// Starts as a plain rectangle with no rounding and is then switched to the wanted shape; `size` is
// the box the shape is drawn in.
eng::Sprite* icon(eng::Scene& s, eng::GameObject* parent, eng::SpriteShape shape, eng::Direction dir, Vec2 pos,
                  Vec2 size, Vec4 color, int depth) {
  eng::Sprite* sp = rect(s, parent, "icon", pos, size, color, 0.0f, depth);
  sp->shape = shape;
  sp->direction = dir;
  return sp;
}

// A coin is two sprites, a shaded disc and a lighter ring of 0.66 of its diameter, so it takes up
// `depth` and `depth + 1`. A coin of 34 gets a ring of about 22.4.
void coin(eng::Scene& s, eng::GameObject* parent, Vec2 pos, float d, int depth) {
  eng::Sprite* c = rect(s, parent, "coin", pos, {d, d}, {1.0f, 0.76f, 0.12f, 1.0f}, 0.0f, depth);
  c->shape = eng::SpriteShape::Circle;
  c->gradient = true;
  c->colorBottom = {0.93f, 0.5f, 0.05f, 1.0f};
  eng::Sprite* r = rect(s, parent, "coin_ring", pos, {d * 0.66f, d * 0.66f}, {1.0f, 0.93f, 0.55f, 0.9f}, 0.0f,
                        depth + 1);
  r->shape = eng::SpriteShape::Ring;
  r->ringThickness = 0.22f;
}

// --- HUD -------------------------------------------------------------------------------------

// A bonus panel: a chip with a coloured edge, a caption and a value. It slides 256 off its
// screen edge to hide, so it may be no wider than that (less a margin) to hide entirely.
constexpr float BONUS_PANEL_WIDTH = 254.0f;
// With a half width of 127 the panel spans 384 to 638, ending 2 short of the edge of the 1280 wide
// layout. Slid out by 256 its inner edge lands on 384 + 256 = 640, exactly off the screen.
// Changing the width, this position or the slide distance alone breaks that sum.
constexpr float BONUS_PANEL_X = 511.0f;  // centre distance from the middle of the screen

// Returns the panel, which the controller moves in and out, and gives back the value label through
// `value`, which must not be null. The label starts empty.
eng::GameObject* bonusPanel(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos,
                            const std::string& caption, Vec4 accent, Anchor anchor, eng::Label** value) {
  eng::GameObject* o = node(s, parent, name, pos);
  auto* bg = o->add<eng::Sprite>();
  bg->size = {BONUS_PANEL_WIDTH, 84.0f};
  bg->color = {0.03f, 0.04f, 0.08f, 0.72f};
  bg->cornerRadius = 16.0f;
  bg->depth = 2;
  bg->anchor = anchor;
  // The accent goes on the outer edge: +1 for a right panel, -1 for any other anchor. Its centre
  // is 127 - 7 = 120 out, so the bar covers 116 to 124. The texts shift 5 the other way: on the
  // right, the 232 wide caption box runs from -121 to 111 and clears the bar.
  const float side = anchor == Anchor::Right ? 1.0f : -1.0f;
  const float accentX = side * (BONUS_PANEL_WIDTH * 0.5f - 7.0f);
  rect(s, o, "accent", {accentX, 0.0f}, {8.0f, 66.0f}, accent, 4.0f, 3);
  // The texts centre on what the accent leaves free.
  keyed(s, o, "caption", caption, {-side * 5.0f, 20.0f}, line(BONUS_PANEL_WIDTH - 22.0f, CAPTION_PX), CAPTION_PX, 4,
        kCaption);
  *value = text(s, o, "value", "", {-side * 5.0f, -16.0f}, 36.0f, 4, accent);
  return o;
}

// Builds the controls of all steering and pedal modes at once, many of them in the same place, and
// stores each group in its own field. Nothing here picks a mode; the groups have to be switched on
// and off afterwards so that only those of the current mode show.
void buildSteering(eng::Scene& s, eng::GameObject* hud, MUIGame* mui) {
  const Vec4 pad{0.05f, 0.06f, 0.1f, 0.42f};
  const Vec4 brakePad{0.42f, 0.07f, 0.07f, 0.5f};
  const Vec4 gasPad{0.08f, 0.36f, 0.12f, 0.5f};
  const Vec4 arrow{1.0f, 1.0f, 1.0f, 0.92f};
  const float bottom = -255.0f;

  // Makes a left and a right pad, square with the given side, under a panel of their own, so a
  // whole pair is shown or hidden through one object.
  auto steerPair = [&](const std::string& name, float leftX, float rightX, float side) {
    eng::GameObject* panel = node(s, hud, name, {0.0f, 0.0f});
    auto* left = padButton<ButtonLeft>(s, panel, "button_left", {leftX, bottom}, {side, side}, pad, Anchor::Left, mui);
    icon(s, &left->gameObject(), eng::SpriteShape::Chevron, eng::Direction::Left, {0, 0}, {78, 78}, arrow, 3);
    auto* right =
        padButton<ButtonRight>(s, panel, "button_right", {rightX, bottom}, {side, side}, pad, Anchor::Left, mui);
    icon(s, &right->gameObject(), eng::SpriteShape::Chevron, eng::Direction::Right, {0, 0}, {78, 78}, arrow, 3);
    // Each pad holds the other's object, so the links can only be set once both exist.
    left->buttonRight = &right->gameObject();
    right->buttonLeft = &left->gameObject();
    return panel;
  };
  // Both pairs start at x = -630 and leave a gap of 15: here the pads span -630 to -460 and -445
  // to -275. The pair for automatic gas is larger, 190 instead of 170, and spans -630 to -440 and
  // -425 to -235.
  mui->touchSteerPanel = steerPair("touchSteerPanel", -545.0f, -360.0f, 170.0f);
  mui->touchSteerAutoAccPanel = steerPair("touchSteerAutoAccPanel", -535.0f, -330.0f, 190.0f);

  // A lambda cannot be called with a type in angle brackets like padButton, so the component type
  // travels in the `type` member of an empty tag object. The tag's value is never used.
  auto pedal = [&](eng::GameObject* panel, auto tag, const std::string& name, Vec2 pos, Vec2 size, Vec4 color,
                   const std::string& caption, eng::Direction dir) {
    using T = typename decltype(tag)::type;
    auto* b = padButton<T>(s, panel, name, pos, size, color, Anchor::Right, mui);
    icon(s, &b->gameObject(), eng::SpriteShape::Chevron, dir, {0.0f, 22.0f}, {56.0f, 56.0f}, arrow, 3);
    keyed(s, &b->gameObject(), "caption", caption, {0.0f, -40.0f}, line(size.x - 16.0f, CAPTION_PX), CAPTION_PX, 4);
    return &b->gameObject();
  };
  struct GasTag {
    using type = ButtonGas;
  };
  struct BrakeTag {
    using type = ButtonBrake;
  };
  mui->touchGasBrakePanel = node(s, hud, "touchGasBrakePanel", {0.0f, 0.0f});
  pedal(mui->touchGasBrakePanel, BrakeTag{}, "button_brake", {360.0f, bottom}, {170.0f, 170.0f}, brakePad, "label_hud_brake",
        eng::Direction::Down);
  // The gas pad is 20 taller than the brake and is raised by half of that, so their lower edges
  // line up: -255 - 85 and -245 - 95 are both -340.
  pedal(mui->touchGasBrakePanel, GasTag{}, "button_gas", {545.0f, bottom + 10.0f}, {170.0f, 190.0f}, gasPad, "label_hud_gas",
        eng::Direction::Up);

  // With automatic gas only the brake is a button; in the stick mode the whole lower right
  // brakes too (the helper, an invisible pad under the button).
  {
    // Covers x from 0 to 640 and y from -370 to -130, the lower right part of the layout. Depth 0
    // keeps it under the visible pads at depth 2. It carries the same brake component as the
    // visible button, but no button widget and so no press look.
    eng::GameObject* helper = node(s, hud, "button_brakeForAuto_Helper", {320.0f, -250.0f});
    auto* area = helper->add<eng::Sprite>();
    area->size = {640.0f, 240.0f};
    // Fully transparent, yet still a raycast target: the sprite exists only to catch presses.
    area->color = {0.0f, 0.0f, 0.0f, 0.0f};
    area->raycastTarget = true;
    area->depth = 0;
    area->anchor = Anchor::Right;
    helper->add<ButtonBrake>()->muiGame = mui;
    mui->button_brakeForAuto_Helper = helper;
  }
  // Hangs directly on the HUD and not in a pedal panel, so the controller holds the button object
  // itself.
  mui->button_brakeForAuto = pedal(hud, BrakeTag{}, "button_brakeForAuto", {545.0f, bottom}, {180.0f, 180.0f},
                                   brakePad, "label_hud_brake", eng::Direction::Down);

  // Tilt with manual gas: the lower screen halves are the pedals; these only mark them.
  {
    eng::GameObject* tilt = node(s, hud, "tiltSteerPanel", {0.0f, 0.0f});
    auto zone = [&](const std::string& name, float x, Anchor anchor, Vec4 tint, const std::string& caption,
                    eng::Direction dir) {
      eng::GameObject* z = node(s, tilt, name, {x, -272.0f});
      auto* bg = z->add<eng::Sprite>();
      bg->size = {250.0f, 150.0f};
      bg->color = tint;
      bg->cornerRadius = 30.0f;
      bg->depth = 1;
      bg->anchor = anchor;
      icon(s, z, eng::SpriteShape::Chevron, dir, {0.0f, 22.0f}, {50.0f, 50.0f}, {1, 1, 1, 0.75f}, 2);
      keyed(s, z, "caption", caption, {0.0f, -32.0f}, line(240.0f, CAPTION_PX), CAPTION_PX, 3, {1, 1, 1, 0.85f});
    };
    zone("tilt_brake_zone", -480.0f, Anchor::Left, {0.5f, 0.08f, 0.08f, 0.28f}, "label_hud_hold_brake", eng::Direction::Down);
    zone("tilt_gas_zone", 480.0f, Anchor::Right, {0.08f, 0.42f, 0.12f, 0.28f}, "label_hud_hold_gas", eng::Direction::Up);
    mui->tiltSteerPanel = tilt;
  }

  // The stick: a track with a knob, placed by AnalogStickView.
  {
    // The track's bright edge is 4 larger than the dark track on it, which leaves a rim of 2. The
    // knob is a child of this panel, so its position is relative to the track's centre.
    eng::GameObject* analog = node(s, hud, "analogSteerPanel", {-320.0f, -250.0f});
    rect(s, analog, "track_edge", {0, 0}, {400.0f, 44.0f}, {1, 1, 1, 0.2f}, 22.0f, 1);
    rect(s, analog, "track", {0, 0}, {396.0f, 40.0f}, {0.03f, 0.04f, 0.08f, 0.55f}, 20.0f, 2);
    icon(s, analog, eng::SpriteShape::Chevron, eng::Direction::Left, {-168.0f, 0}, {28, 28}, {1, 1, 1, 0.6f}, 3);
    icon(s, analog, eng::SpriteShape::Chevron, eng::Direction::Right, {168.0f, 0}, {28, 28}, {1, 1, 1, 0.6f}, 3);
    eng::GameObject* knob = node(s, analog, "knob", {0, 0});
    auto* k = knob->add<eng::Sprite>();
    k->shape = eng::SpriteShape::Circle;
    k->size = {92.0f, 92.0f};
    k->gradient = true;
    k->color = {0.96f, 0.97f, 1.0f, 0.95f};
    k->colorBottom = {0.62f, 0.66f, 0.76f, 0.95f};
    k->depth = 4;
    rect(s, knob, "knob_ring", {0, 0}, {60, 60}, {0.1f, 0.12f, 0.2f, 0.5f}, 0.0f, 5)->shape = eng::SpriteShape::Ring;
    auto* view = analog->add<AnalogStickView>();
    view->knob = knob;
    // Repeats the panel's own y above, since the view places the panel; keep the two in step. The
    // view's `stick` is filled in by buildRunHud, after the SteeringController has been created.
    view->y = -250.0f;
    mui->analogSteerPanel = analog;
  }
}

void buildHud(eng::Scene& s, eng::GameObject* root, MUIGame* mui) {
  eng::GameObject* hud = panelNode(s, root, "hudPanel", {0.0f, 0.0f}, DEPTH_HUD);
  mui->hudPanel = hud;

  // Score, top left.
  {
    // On the 1280 by 720 layout the chip's left and top edges are at -630 and 350, 10 from the
    // screen's edges, and the anchor keeps it in that corner on other shapes of screen. Its texts
    // are left-aligned, so a growing score extends to the right and its first digit stays put.
    eng::GameObject* chip = node(s, hud, "score_chip", {-500.0f, 300.0f});
    auto* bg = chip->add<eng::Sprite>();
    bg->size = {260.0f, 100.0f};
    bg->color = kChip;
    bg->cornerRadius = 18.0f;
    bg->anchor = Anchor::TopLeft;
    keyed(s, chip, "caption", "label_hud_score", {-112.0f, 26.0f}, line(236.0f, CAPTION_PX), CAPTION_PX, 2, kCaption,
          eng::TextAlign::Left);
    mui->scoreText = text(s, chip, "scoreText", "0", {-112.0f, -15.0f}, 44.0f, 2, kWhite, eng::TextAlign::Left);
  }
  // Distance, top centre.
  {
    eng::GameObject* chip = node(s, hud, "distance_chip", {0.0f, 300.0f});
    auto* bg = chip->add<eng::Sprite>();
    bg->size = {260.0f, 100.0f};
    bg->color = kChip;
    bg->cornerRadius = 18.0f;
    keyed(s, chip, "caption", "label_hud_distance", {0.0f, 26.0f}, line(244.0f, CAPTION_PX), CAPTION_PX, 2, kCaption);
    // Set left of the middle to share the line with the unit. The number is centred on -22 and
    // grows both ways, while the unit's box begins at 86 - 35 = 51.
    mui->distanceText = text(s, chip, "distanceText", "0.00", {-22.0f, -15.0f}, 40.0f, 2);
    keyed(s, chip, "unit", "label_hud_km", {86.0f, -17.0f}, line(70.0f, CAPTION_PX), CAPTION_PX, 2, kCaption);
  }
  // Speed, bottom centre under the car.
  {
    eng::GameObject* chip = node(s, hud, "speed_chip", {0.0f, -294.0f});
    auto* bg = chip->add<eng::Sprite>();
    bg->size = {200.0f, 116.0f};
    bg->color = kChip;
    bg->cornerRadius = 26.0f;
    mui->speedText = text(s, chip, "speedText", "", {0.0f, 14.0f}, 60.0f, 2);
    keyed(s, chip, "unit", "label_hud_kmh", {0.0f, -37.0f}, line(184.0f, CAPTION_PX), CAPTION_PX, 2, kCaption);
  }
  // Pause, top right.
  {
    eng::GameObject* pause = node(s, hud, "button_pause", {588.0f, 304.0f});
    auto* bg = pause->add<eng::Sprite>();
    bg->size = {88.0f, 88.0f};
    bg->color = kChip;
    bg->cornerRadius = 22.0f;
    bg->anchor = Anchor::TopRight;
    auto* b = pause->add<eng::Button>();
    b->size = {88.0f, 88.0f};
    b->raycastTarget = true;
    // The resume button of the pause page calls the same method, so a change to PressedPause
    // affects both. The lambda keeps a bare pointer to the controller, which sits on the root
    // above every button here.
    b->addOnClick([mui] { mui->PressedPause(); });
    rect(s, pause, "bar_left", {-11.0f, 0.0f}, {12.0f, 38.0f}, kWhite, 3.0f, 2);
    rect(s, pause, "bar_right", {11.0f, 0.0f}, {12.0f, 38.0f}, kWhite, 3.0f, 2);
    mui->button_pause = pause;
  }
  // Flash (high beams and horn), right side.
  {
    // Fits between its neighbours on the right: it spans y 136 to 220, under the pause button,
    // which ends at 260, and over the top speed panel, which begins at 114.
    auto* flash = padButton<ButtonBlink>(s, hud, "button_blink", {572.0f, 178.0f}, {120.0f, 84.0f},
                                         {0.05f, 0.06f, 0.1f, 0.5f}, Anchor::Right, mui);
    keyed(s, &flash->gameObject(), "caption", "label_hud_flash", {0.0f, 0.0f}, line(112.0f, CAPTION_PX), CAPTION_PX,
          3);
  }

  // The two left panels are 84 high and 93 apart, leaving 9 between them. The lower one shares its
  // height with the top speed panel on the right.
  mui->combo_panel = bonusPanel(s, hud, "combo_panel", {-BONUS_PANEL_X, 165.0f}, "label_hud_combo", kOrange, Anchor::Left,
                                &mui->combo_text);
  mui->opposite_panel = bonusPanel(s, hud, "opposite_panel", {-BONUS_PANEL_X, 72.0f}, "label_hud_opposite", kGreen,
                                   Anchor::Left, &mui->opposite_text);
  mui->high_speed_panel = bonusPanel(s, hud, "high_speed_panel", {BONUS_PANEL_X, 72.0f}, "label_hud_top_speed", kMoney,
                                     Anchor::Right, &mui->high_speed_text);

  // Close-overtake labels rise from just above the car.
  eng::GameObject* wow = node(s, hud, "wow", {0.0f, 60.0f});
  // A fixed set of labels, as many as the controller's array holds, made once for the controller
  // to reuse. They wait at x = 5000, far outside the layout, and need no hiding until one is moved
  // in.
  for (size_t i = 0; i < mui->wowTexts.size(); ++i) {
    mui->wowTexts[i] = text(s, wow, "wowText" + std::to_string(i), "", {5000.0f, 0.0f}, 48.0f, 6);
    mui->wowTexts[i]->effectColor = {0.0f, 0.0f, 0.0f, 0.5f};  // light: the label fades as it rises
  }
  // Its text is fixed, unlike the others; one depth higher, it draws over them where they cross.
  mui->wowDouble = text(s, wow, "wowDouble", "+2000", {5000.0f, 0.0f}, 58.0f, 7);
  mui->wowDouble->effectColor = {0.0f, 0.0f, 0.0f, 0.5f};

  buildSteering(s, hud, mui);
}

// --- Pause and options ------------------------------------------------------------------------

void buildPause(eng::Scene& s, eng::GameObject* root, MUIGame* mui) {
  // Laid out where it shows beside the cross-promotion; alone it stops 140 lower, centred.
  eng::GameObject* buttons = panelNode(s, root, "buttonsPanel", {0.0f, 140.0f}, DEPTH_PAGE);
  // At 140 the card spans y -65 to 345 and clears the promotion card, which spans -340 to -140.
  // Centred, it would reach down to -205 and overlap it, so the panel may move there only while
  // the promotion is hidden.
  card(s, buttons, {0.0f, 0.0f}, {640.0f, 410.0f}, 0);
  keyed(s, buttons, "title", "label_pause_title", {0.0f, 150.0f}, line(600.0f, 52.0f), 52.0f, 3);
  rect(s, buttons, "rule", {0.0f, 112.0f}, {420.0f, 3.0f}, {1.0f, 0.643f, 0.0f, 0.8f}, 1.5f, 3);
  button(s, buttons, "button_resume", "label_pause_resume", {0.0f, 45.0f}, {460.0f, 88.0f}, kGreenFace,
         [mui] { mui->PressedPause(); }, 3, 34.0f);
  // Two buttons of 220 with a gap of 20 add up to 460, the width of the resume button above them.
  button(s, buttons, "button_options", "label_pause_options", {-120.0f, -60.0f}, {220.0f, 80.0f}, kBlueFace,
         [mui] { mui->PressedOptions_WithAds(); }, 3);
  button(s, buttons, "button_restart", "label_pause_restart", {120.0f, -60.0f}, {220.0f, 80.0f}, kBlueFace,
         [mui] { mui->PressedRestart_WithAds(); }, 3);
  button(s, buttons, "button_garage", "label_pause_garage", {-120.0f, -155.0f}, {220.0f, 80.0f}, kGreyFace,
         [mui] { mui->PressedGarage_WithAds(); }, 3);
  button(s, buttons, "button_main_menu", "label_pause_main_menu", {120.0f, -155.0f}, {220.0f, 80.0f}, kGreyFace,
         [mui] { mui->PressedMainMenu_WithAds(); }, 3);
  mui->buttonsPanel = buttons;

  // The cross-promotion's place under the pause buttons; its adverts fill it.
  eng::GameObject* more = panelNode(s, root, "moreGamesPanel", {0.0f, -240.0f}, DEPTH_PAGE);
  card(s, more, {0.0f, 0.0f}, {640.0f, 200.0f}, 0);
  keyed(s, more, "title", "label_menu_more_games", {0.0f, 72.0f}, line(600.0f, 26.0f), 26.0f, 3, kCaption);
  mui->moreGamesPanel = more;
}

void buildOptions(eng::Scene& s, eng::GameObject* root, MUIGame* mui) {
  eng::GameObject* page = panelNode(s, root, "optionsPanel", {0.0f, 0.0f}, DEPTH_OPTIONS);
  card(s, page, {0.0f, 0.0f}, {780.0f, 580.0f}, 0);
  keyed(s, page, "title", "label_pause_options", {0.0f, 240.0f}, line(680.0f, 50.0f), 50.0f, 3);
  rect(s, page, "rule", {0.0f, 204.0f}, {520.0f, 3.0f}, {1.0f, 0.643f, 0.0f, 0.8f}, 1.5f, 3);

  // The manager hangs on the root and not on the page, so hiding the page does not switch it off
  // with it. The rows below fill its fields through the pointers they are given.
  auto* sliders = node(s, root, "OptionsSliderManager", {0.0f, 0.0f})->add<OptionsSliderManager>();
  // One volume row, laid out from the left: caption box -330 to -160, checkbox -150 to -70, slider
  // -65 to 315. The card ends at 390. The slider, its fill sprite and the checkbox go back through
  // the three pointers, none of which may be null.
  auto volumeRow = [&](const std::string& name, const std::string& caption, float y, eng::Slider** slider,
                       eng::Sprite** fill, eng::Toggle** box) {
    keyed(s, page, name + "_caption", caption, {-330.0f, y}, line(170.0f, 30.0f), 30.0f, 3, kWhite,
          eng::TextAlign::Left);
    eng::Toggle* t = node(s, page, name + "_checkbox", {-110.0f, y})->add<eng::Toggle>();
    t->size = {80.0f, 80.0f};
    t->depth = 3;
    t->raycastTarget = true;
    t->boxColor = {0.0f, 0.0f, 0.0f, 0.6f};
    t->checkColor = {0.42f, 0.9f, 0.36f, 1.0f};
    t->cornerRadius = 16.0f;
    *box = t;
    eng::GameObject* so = node(s, page, name + "_slider", {125.0f, y});
    eng::Slider* sl = so->add<eng::Slider>();
    sl->size = {380.0f, 80.0f};  // the touch area; the bar itself is thinner
    sl->depth = 5;
    sl->raycastTarget = true;
    sl->trackColor = {0.0f, 0.0f, 0.0f, 0.0f};  // drawn below by the track and fill sprites
    sl->fillColor = {0.0f, 0.0f, 0.0f, 0.0f};
    sl->thumbColor = {0.97f, 0.98f, 1.0f, 1.0f};
    sl->thumbSize = 46.0f;
    // Track and fill are the same bar at depths 3 and 4, under the slider at 5, whose own bars are
    // transparent; only its thumb shows on top. The fill starts at full width and is handed to the
    // manager.
    rect(s, so, "track", {0.0f, 0.0f}, {380.0f, 18.0f}, {0.0f, 0.0f, 0.0f, 0.6f}, 9.0f, 3);
    eng::Sprite* f = rect(s, so, "fill", {0.0f, 0.0f}, {380.0f, 18.0f}, {1.0f, 1.0f, 0.1f, 1.0f}, 9.0f, 4);
    *slider = sl;
    *fill = f;
  };
  volumeRow("sound", "label_menu_sound", 130.0f, &sliders->soundSlider, &sliders->soundSliderForeground, &sliders->soundCheckBox);
  volumeRow("music", "label_menu_music", 40.0f, &sliders->musicSlider, &sliders->musicSliderForeground, &sliders->musicCheckBox);

  // One mode row: a caption and a button that names the current choice. The button is made without
  // a caption because its text changes; the returned label, empty for now, is what the controller
  // writes to.
  auto modeRow = [&](const std::string& name, const std::string& key, float y, std::function<void()> onClick) {
    keyed(s, page, "caption", key, {-330.0f, y}, line(300.0f, 30.0f), 30.0f, 3, kWhite, eng::TextAlign::Left);
    eng::Button* b = button(s, page, "button_" + name, "", {150.0f, y}, {320.0f, 80.0f}, kBlueFace,
                            std::move(onClick), 3);
    return text(s, &b->gameObject(), "value", "", {0.0f, 0.0f}, 30.0f, 5);
  };
  mui->label_steering_type = modeRow("STEERING", "label_menu_steering", -60.0f, [mui] { mui->PressedSteeringType(); });
  // Reuses the text of the gas pedal, so a translation has to suit both places. The pedal is the
  // tighter one, with a box of 154 against 300 here.
  mui->label_acceleration_type = modeRow("GAS", "label_hud_gas", -150.0f, [mui] { mui->PressedAccelerationType(); });

  button(s, page, "button_options_ok", "label_ok", {0.0f, -238.0f}, {280.0f, 82.0f}, kGreenFace,
         [mui] { mui->PressedOptionsOK(); }, 3, 34.0f);
  mui->optionsPanel = page;
  mui->optionsSliderManager = sliders;
}

// --- Game over --------------------------------------------------------------------------------

// One tally row: caption, the statistic and the coins it earned.
eng::GameObject* resultRow(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& caption,
                           float y, eng::Label** value, eng::Label** earned, const std::string& valueText = "0",
                           const std::string& earnedText = "2 x 0") {
  eng::GameObject* row = node(s, parent, name, {0.0f, y});
  rect(s, row, "band", {0.0f, 0.0f}, {548.0f, 48.0f}, {1.0f, 1.0f, 1.0f, 0.05f}, 10.0f, 3);
  keyed(s, row, "caption", caption, {-258.0f, 0.0f}, line(300.0f, CAPTION_PX), CAPTION_PX, 4, kCaption,
        eng::TextAlign::Left);
  // `value` may be null for a row without a statistic, as in the no-crash bonus; `earned` is
  // written in every case and must be valid. Both figures are right-aligned, at 100 and 258, so
  // the digits of all rows line up in columns.
  if (value) *value = text(s, row, "value", valueText, {100.0f, 0.0f}, CAPTION_PX, 4, kWhite, eng::TextAlign::Right);
  *earned = text(s, row, "earned", earnedText, {258.0f, 0.0f}, CAPTION_PX, 4, kMoney, eng::TextAlign::Right);
  return row;
}

// Everything of the result screen hangs under one object, so it can be shown or hidden as a whole,
// while each group is its own panel and can move separately. The reward dialog hangs on the root
// instead and does not depend on the result being visible.
void buildGameOver(eng::Scene& s, eng::GameObject* root, MUIGame* mui) {
  eng::GameObject* all = node(s, root, "gameOver_All", {0.0f, 0.0f});
  mui->gameOver_All = all;

  // The final score; DAILY hides it (the label carries its card).
  {
    eng::GameObject* level = panelNode(s, all, "gameOver_LevelScore", {0.0f, 262.0f}, DEPTH_PAGE);
    eng::Label* score = text(s, level, "finalScore", "0", {0.0f, -14.0f}, 64.0f, 3, kMoney);
    eng::GameObject* so = &score->gameObject();
    // The card is a child of the score label, so hiding the label removes the card and caption
    // too. Its offset of 14 cancels the label's -14 and centres the card on the panel.
    card(s, so, {0.0f, 14.0f}, {460.0f, 118.0f}, 0);
    keyed(s, so, "caption", "label_tally_final_score", {0.0f, 50.0f}, line(400.0f, CAPTION_PX), CAPTION_PX, 3, kCaption);
    mui->gameOver_LevelScore = level;
    mui->finalScore = score;
  }
  // The tally rows; the police rows take the places of the endless ones.
  {
    eng::GameObject* result = panelNode(s, all, "gameOver_Result", {0.0f, -15.0f}, DEPTH_PAGE);
    card(s, result, {0.0f, 0.0f}, {580.0f, 340.0f}, 0);
    // The rows are 55 apart and their bands 48 high, which leaves 7 between them. The lower three
    // places are each used twice, and all seven rows are built, so one of the two sets has to be
    // hidden or their texts overlap. The distance row at the top is common to both.
    const float rows[4] = {125.0f, 70.0f, 15.0f, -40.0f};
    mui->gover_miles_driven = resultRow(s, result, "gover_miles_driven", "label_hud_distance", rows[0], &mui->value_miles_driven,
                                        &mui->value_earned_miles_driven, "0.00");
    mui->gover_close_overtakes = resultRow(s, result, "gover_close_overtakes", "label_tally_close_overtakes", rows[1],
                                           &mui->value_close_overtakes, &mui->value_earned_close_overtakes);
    mui->gover_time_at_top_speed = resultRow(s, result, "gover_time_at_top_speed", "label_hud_top_speed", rows[2],
                                             &mui->value_time_at_top_speed, &mui->value_earned_time_at_top_speed,
                                             "0.0 s");
    mui->gover_time_at_opposite = resultRow(s, result, "gover_time_at_opposite", "label_hud_opposite", rows[3],
                                            &mui->value_time_at_opposite_direction,
                                            &mui->value_earned_time_at_opposite_direction, "-", "-");
    mui->gover_neutralized_suspects = resultRow(s, result, "gover_neutralized_suspects", "label_tally_suspects", rows[1],
                                                &mui->value_neutralized_suspects,
                                                &mui->value_earned_neutralized_suspects);
    mui->gover_close_chase_time = resultRow(s, result, "gover_close_chase_time", "label_tally_close_chase", rows[2],
                                            &mui->value_close_chase_time, &mui->value_earned_close_chase_time, "0.0");
    mui->gover_no_crash_bonus = resultRow(s, result, "gover_no_crash_bonus", "label_tally_no_crash", rows[3], nullptr,
                                          &mui->value_earned_no_crash_bonus);
    rect(s, result, "rule", {0.0f, -80.0f}, {540.0f, 2.0f}, {1.0f, 1.0f, 1.0f, 0.22f}, 1.0f, 3);
    keyed(s, result, "total_caption", "label_tally_total", {-258.0f, -122.0f}, line(300.0f, 32.0f), 32.0f, 4, kWhite,
          eng::TextAlign::Left);
    // Right-aligned to end at 218, so the amount grows to the left and never runs into the coin,
    // which covers 231 to 265.
    mui->value_total_money =
        text(s, result, "value_total_money", "0", {218.0f, -122.0f}, 40.0f, 4, kOrange, eng::TextAlign::Right);
    coin(s, result, {248.0f, -122.0f}, 34.0f, 4);
    mui->gameOver_Result = result;
  }
  // The coin balance, right.
  {
    eng::GameObject* money = panelNode(s, all, "gameOver_Right_Money", {488.0f, 262.0f}, DEPTH_PAGE);
    auto* bg = money->add<eng::Sprite>();
    bg->size = {256.0f, 104.0f};
    bg->color = kCardTop;
    bg->gradient = true;
    bg->colorBottom = kCardBottom;
    bg->cornerRadius = 20.0f;
    bg->anchor = Anchor::Right;
    keyed(s, money, "caption", "label_tally_balance", {0.0f, 26.0f}, line(230.0f, CAPTION_PX), CAPTION_PX, 3, kCaption);
    coin(s, money, {-92.0f, -14.0f}, 38.0f, 3);
    mui->label_top_right_money = text(s, money, "label_top_right_money", "0", {-64.0f, -14.0f}, 36.0f, 3, kOrange,
                                      eng::TextAlign::Left);
    mui->gameOver_Right_Money = money;
  }
  // The end buttons.
  {
    eng::GameObject* buttons = panelNode(s, all, "gameOver_Buttons", {0.0f, -288.0f}, DEPTH_PAGE);
    // The three end buttons call the same methods as their twins on the pause page, so those
    // methods have to work both in the middle of a run and after it.
    button(s, buttons, "button_restart", "label_pause_restart", {-235.0f, 0.0f}, {220.0f, 86.0f}, kGreenFace,
           [mui] { mui->PressedRestart_WithAds(); }, 3);
    button(s, buttons, "button_garage", "label_pause_garage", {0.0f, 0.0f}, {220.0f, 86.0f}, kBlueFace,
           [mui] { mui->PressedGarage_WithAds(); }, 3);
    button(s, buttons, "button_main_menu", "label_pause_main_menu", {235.0f, 0.0f}, {220.0f, 86.0f}, kGreyFace,
           [mui] { mui->PressedMainMenu_WithAds(); }, 3);
    mui->gameOver_Buttons = buttons;
  }
  // Blocks presses while the end buttons slide in.
  {
    eng::GameObject* helper = panelNode(s, all, "gameover_collider_helper", {0.0f, 0.0f}, DEPTH_HELPER);
    auto* block = helper->add<eng::Sprite>();
    block->size = {1280.0f, 720.0f};
    block->stretchWidth = true;
    block->color = {0.0f, 0.0f, 0.0f, 0.0f};
    block->raycastTarget = true;
    // Starts switched off. While active it covers the whole screen and takes every press meant for
    // the result pages, so whoever turns it on has to turn it off again.
    helper->setActive(false);
    mui->gameover_collider_helper = helper;
  }
  // The post-run offers: the cross-promotion's place on the left, the video on the right.
  {
    eng::GameObject* xpr = panelNode(s, all, "gameover_xpr", {-488.0f, -15.0f}, DEPTH_PAGE);
    auto* bg = xpr->add<eng::Sprite>();
    bg->size = {250.0f, 300.0f};
    bg->color = kCardTop;
    bg->gradient = true;
    bg->colorBottom = kCardBottom;
    bg->cornerRadius = 20.0f;
    bg->anchor = Anchor::Left;
    keyed(s, xpr, "title", "label_menu_more_games", {0.0f, 118.0f}, line(256.0f, CAPTION_PX), CAPTION_PX, 3, kCaption);
    mui->gameover_xpr = xpr;

    eng::GameObject* video = panelNode(s, all, "gameover_watch_video", {488.0f, -15.0f}, DEPTH_PAGE);
    eng::Button* b = button(s, video, "button_watch_video", "", {0.0f, 0.0f}, {256.0f, 230.0f}, kOrangeFace,
                            [mui] { mui->PressedWatchVideo(); }, 2);
    // button() takes no anchor, so it is set afterwards on the body sprite, which sits on the
    // button's own object. The break's skip button does the same.
    b->gameObject().get<eng::Sprite>()->anchor = Anchor::Right;
    eng::Sprite* disc = rect(s, &b->gameObject(), "play_disc", {0.0f, 52.0f}, {84.0f, 84.0f},
                             {0.0f, 0.0f, 0.0f, 0.35f}, 0.0f, 4);
    disc->shape = eng::SpriteShape::Circle;
    // Shifted 6 to the right to look centred in the disc: a triangle pointing right has its centre
    // of mass a sixth of its width left of the middle, about 6.7 for a width of 40.
    icon(s, &b->gameObject(), eng::SpriteShape::Triangle, eng::Direction::Right, {6.0f, 52.0f}, {40.0f, 40.0f},
         kWhite, 5);
    eng::Label* l = text(s, &b->gameObject(), "gameover_watch_video_label", "", {0.0f, -50.0f}, CAPTION_PX, 5);
    l->lineSpacing = 2.0f;
    mui->gameover_watch_video = video;
    mui->gameover_watch_video_label = l;
  }
  // The reward dialog, over the fader.
  {
    eng::GameObject* dialog = panelNode(s, root, "panel_reward_info", {0.0f, 0.0f}, DEPTH_DIALOG);
    card(s, dialog, {0.0f, 0.0f}, {660.0f, 290.0f}, 0);
    coin(s, dialog, {0.0f, 96.0f}, 56.0f, 3);
    eng::Label* info = text(s, dialog, "label_reward_info", "", {0.0f, 14.0f}, 30.0f, 3);
    // Longer texts wrap at 580, which keeps 40 free at each side of the 660 wide card.
    info->maxWidth = 580.0f;
    button(s, dialog, "button_reward_ok", "label_ok", {0.0f, -90.0f}, {240.0f, 80.0f}, kGreenFace,
           [mui] { mui->PressedDisplayRewardDialogBack(); }, 3, 32.0f);
    mui->panel_reward_info = dialog;
    mui->label_reward_info = info;
  }
}

void buildSponsoredBreak(eng::Scene& s, eng::GameObject* root, MUIGame* mui) {
  eng::GameObject* host = node(s, root, "SponsoredBreak", {0.0f, 0.0f});
  // The component sits on the host and not on the overlay, because the overlay starts switched off
  // and a component on it would be off as well. The host stays active, and the component gets the
  // overlay to show and hide.
  auto* brk = host->add<services::SponsoredBreak>();
  eng::GameObject* overlay = panelNode(s, host, "sponsored_break", {0.0f, 0.0f}, DEPTH_BREAK);
  auto* bg = overlay->add<eng::Sprite>();
  bg->size = {1280.0f, 720.0f};
  bg->stretchWidth = true;
  bg->gradient = true;
  bg->color = {0.1f, 0.13f, 0.26f, 1.0f};
  bg->colorBottom = {0.01f, 0.01f, 0.03f, 1.0f};
  bg->raycastTarget = true;  // the run beneath takes no presses meanwhile
  keyed(s, overlay, "title", "label_break_title", {0.0f, 300.0f}, line(900.0f, 22.0f), 22.0f, 2, kCaption);
  eng::GameObject* logo = node(s, overlay, "logo", {0.0f, 80.0f});
  text(s, logo, "wordmark", "[FFA400]RED[-]LINE", {0.0f, 0.0f}, 110.0f, 3);
  rect(s, logo, "stripe", {0.0f, -70.0f}, {430.0f, 6.0f}, kOrange, 3.0f, 3);
  // The box is three times the text size high, room for two lines at the 1.5 that line() allows
  // for one.
  keyed(s, overlay, "tagline", "label_break_tagline", {0.0f, -60.0f}, {1200.0f, 28.0f * 3.0f}, 28.0f, 3);
  auto* bar = node(s, overlay, "progress", {0.0f, -170.0f})->add<eng::ProgressBar>();
  bar->size = {560.0f, 24.0f};
  bar->depth = 3;
  bar->fillColor = kMoney;
  bar->backgroundColor = {1.0f, 1.0f, 1.0f, 0.12f};
  bar->cornerRadius = 12.0f;
  eng::Label* remaining = text(s, overlay, "remaining", "", {0.0f, -212.0f}, 22.0f, 3, kCaption);
  button(s, overlay, "button_skip", "label_break_skip", {548.0f, 292.0f}, {150.0f, 80.0f}, kGreyFace, [brk] { brk->skip(); }, 4,
         26.0f)
      ->gameObject()
      .get<eng::Sprite>()
      ->anchor = Anchor::TopRight;
  overlay->setActive(false);
  brk->overlay = overlay;
  brk->bar = bar;
  brk->remaining = remaining;
  brk->logo = logo;
  mui->rewardedVideo = brk;
}

}  // namespace

// Returns the controller with all its widgets attached; the scene owns the objects. Creation and
// wiring all happen between beginBuild and endBuild, so new widgets and links belong before
// endBuild, and a return in between would leave the pair open.
MUIGame* buildRunHud(eng::Scene& s) {
  s.beginBuild();
  eng::GameObject* root = s.create("MUIGame");
  root->add<eng::UIRoot>();
  auto* mui = root->add<MUIGame>();

  buildHud(s, root, mui);

  eng::GameObject* countdown = panelNode(s, root, "countdown", {0.0f, 110.0f}, DEPTH_COUNTDOWN);
  mui->countDownText = text(s, countdown, "countDownText", "", {0.0f, 0.0f}, 120.0f, 1);
  mui->countDownText->effectOffset = {4.0f, 4.0f};
  // Only the label is switched off; its panel stays active, so showing the countdown takes no more
  // than activating the label.
  mui->countDownText->gameObject().setActive(false);

  // Opaque at the start: the traffic warms up in front of the camera behind it.
  eng::GameObject* faderObj = panelNode(s, root, "sprite_black_fader", {0.0f, 0.0f}, DEPTH_FADER);
  auto* fader = faderObj->add<eng::Sprite>();
  fader->size = {1280.0f, 720.0f};
  fader->stretchWidth = true;
  fader->color = {0.0f, 0.0f, 0.0f, 1.0f};
  // While active, the fader also keeps presses from the HUD beneath it. The pages and dialogs lie
  // above it and can still be pressed.
  fader->raycastTarget = true;
  mui->sprite_black_fader = fader;

  buildPause(s, root, mui);
  buildOptions(s, root, mui);
  buildGameOver(s, root, mui);
  buildSponsoredBreak(s, root, mui);

  auto* stick = s.create("SteeringController")->add<SteeringController>();
  // The view was made with the HUD and the stick only now, so this is the first point where they
  // can be joined. The check covers a panel without a view; the panel pointer itself is used
  // unchecked, so buildHud must have run before.
  if (auto* view = mui->analogSteerPanel->get<AnalogStickView>()) view->stick = stick;
  s.endBuild();
  return mui;
}

}  // namespace scenes
