/*
 * Builds the garage scene in code: a lit hall with a turntable, a camera rig, one platform per
 * catalogue car, and the screens, dialogs and overlays of the UI. buildGarage is the entry point.
 * It creates the MUICarSelect, MUIShop and MUIFrees components first, because the builders that
 * follow write widget pointers into their fields and capture them in click handlers. The garage's
 * vectors cars, carProperties, platforms and mat_cars_body are filled together and share one
 * index, the garage position. Car models are not made during the build: buildScreen installs a
 * preparePosition callback that builds the model for a position when it is called and sets the
 * name shown above it.
 */
#include "scenes/GarageScene.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "assets/cars/CarDesign.h"
#include "assets/cars/CarMesh.h"
#include "assets/cars/GarageCatalogue.h"
#include "audio/SoundManager.h"
#include "car/CarMover.h"
#include "car/ShadowMover.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "core/GameRegistry.h"
#include "core/SceneFlow.h"
#include "frontend/CarProperties.h"
#include "frontend/MUICarSelect.h"
#include "frontend/MUIColorPicker.h"
#include "frontend/MUIFrees.h"
#include "frontend/MUIShop.h"
#include "frontend/MoneyText.h"
#include "frontend/RTSCam.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/TextureGen.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "scenes/CarPrefabs.h"
#include "scenes/SoundManagerPrefab.h"
#include "scenes/UiKit.h"
#include "services/SponsoredBreak.h"
#include "traffic/AmbulanceController.h"

namespace scenes {
namespace {

using eng::Anchor;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kCaption{0.74f, 0.79f, 0.9f, 1.0f};
const Vec4 kOrange{1.0f, 0.643f, 0.0f, 1.0f};

using ui::Face;
using ui::node;
using ui::rect;
const Face kGreenFace = ui::GREEN_FACE;
const Face kBlueFace = ui::BLUE_FACE;
const Face kGreyFace = ui::GREY_FACE;
const Face kOrangeFace = ui::ORANGE_FACE;

// Panel depths: the garage screen, the dialogs over the backdrop (50), the messages over a
// raised backdrop (100), the sponsored break on top.
constexpr int DEPTH_SCREEN = 0;
constexpr int DEPTH_DIALOG = 60;
constexpr int DEPTH_MESSAGE = 110;
// Above the messages, so that the blocker covers the garage's own panels, yet below the sponsored
// break, whose skip button has to stay reachable.
constexpr int DEPTH_BLOCKER = 120;
constexpr int DEPTH_BREAK = 130;

// The colour picker's area: wide enough for the stored places at x = +-244.
constexpr float kPickerW = 520.0f, kPickerH = 200.0f;

eng::Panel* panelNode(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos, int depth) {
  return ui::panelAt(s, parent, name, pos, depth);
}

// Callers give the card depth 0 or 1 and put a panel's contents at 3 or higher, so that it stays
// behind them.
void card(eng::Scene& s, eng::GameObject* parent, Vec2 pos, Vec2 size, int depth, float radius = 22.0f) {
  ui::cardAt(s, parent, pos, size, depth, radius, 0.94f);
}

eng::Label* text(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& markup, Vec2 pos,
                 float px, int depth, Vec4 color = kWhite, eng::TextAlign align = eng::TextAlign::Center) {
  return ui::outlinedText(s, parent, name, markup, pos, px, depth, color, align);
}

// Shows a localization key on `l`; `box` bounds its text in every language (the fit test).
eng::Label* keyedAs(eng::Label* l, const std::string& key, Vec2 box) {
  // The box is set before the key, here as in the other builders, so the label already has its
  // bounds when the text arrives. Returning the label lets the call wrap text() and still be
  // assigned.
  l->size = box;
  l->setKey(key);
  return l;
}

// The stat rows' captions, as keys.
const char* const kStatKeys[4] = {"label_stat_top_speed", "label_stat_acceleration", "label_stat_handling",
                                  "label_stat_braking"};

// An empty caption gives a bare button, which callers then fill with their own coin, price or
// arrow; px has no effect in that case. The handler is stored in the button and outlives the
// builder, so it should capture component pointers by value and not refer to a builder's locals.
eng::Button* button(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& caption,
                    Vec2 pos, Vec2 size, const Face& face, std::function<void()> onClick, int depth, float px = 28.0f) {
  eng::Button* b = ui::buttonBody(s, parent, name, pos, size, face, std::move(onClick), depth, 18.0f);
  if (!caption.empty()) {
    // The caption is a localization key; its box bounds the text in every language.
    eng::Label* l = text(s, &b->gameObject(), "caption", "", {0.0f, 0.0f}, px, depth + 2);
    // The box is 16 narrower and 6 lower than the button: a 240 by 52 button leaves its caption
    // 224 by 46, that is 8 units free at each side and 3 above and below.
    l->size = size - Vec2(16.0f, 6.0f);
    l->setKey(caption);
  }
  return b;
}

// Uses two depths, the disc at `depth` and the ring one above it, so whatever has to cover the
// coin needs at least depth + 2. The ring is scaled with the coin: a diameter of 50 gives a ring
// of 33.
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

// --- The showroom ------------------------------------------------------------------------------

std::shared_ptr<eng::Material> litMaterial(const std::string& name, Vec4 color, float specular = 0.0f) {
  // Each call makes a new material, so a caller may change blend, texture or unlit on the result
  // without touching another object. Sharing happens only when the same pointer is handed on, as
  // with the glass and the rims.
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->color = color;
  m->specular = specular;
  m->fog = false;
  return m;
}

eng::GameObject* meshObject(eng::Scene& s, eng::GameObject* parent, const std::string& name,
                            std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> mat, Vec3 pos) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition(pos);
  auto* r = o->add<eng::MeshRenderer>();
  // The mesh has to be complete by now, since its bounds are taken from the geometry it holds at
  // this point. This must also stay ahead of the std::move below, which leaves `mesh` null.
  mesh->recalculateBounds();
  r->mesh = std::move(mesh);
  r->materials.push_back(std::move(mat));
  r->castShadows = false;
  return o;
}

// The hall: a dark floor with a lit circle, the turntable, a back wall of light strips.
void buildHall(eng::Scene& s) {
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  // The environment is a shared setting reached by reference, not an object of this scene.
  // Resetting it to the defaults first keeps values that an earlier scene set, and that are not
  // assigned below, from carrying over.
  env = eng::EnvironmentData{};
  env.ambient = {0.3f, 0.31f, 0.36f};
  env.sunDirection = glm::normalize(Vec3(0.35f, -1.0f, 0.55f));
  env.sunColor = {1.0f, 0.97f, 0.92f};
  env.sunIntensity = 0.8f;
  env.fogEnabled = false;
  env.skyEnabled = true;
  env.skyTop = {0.02f, 0.025f, 0.04f};
  env.skyHorizon = {0.1f, 0.11f, 0.15f};
  env.skyBottom = {0.03f, 0.03f, 0.05f};

  eng::GameObject* hall = s.create("hall");
  {
    auto mesh = std::make_shared<eng::Mesh>();
    eng::MeshBuilder b(*mesh);
    b.color({1, 1, 1, 1});
    b.disc({0, 0, 0}, {0, 1, 0}, 400.0f, 0.0f, 64);
    // The floor lies 0.05 below zero because the glow disc is at height 0; two surfaces in one
    // plane would flicker against each other.
    meshObject(s, hall, "floor", mesh, litMaterial("garage/floor", {0.07f, 0.075f, 0.09f, 1.0f}, 0.3f), {0, -0.05f, 0});
  }
  {
    // The pool of light the platform stands in.
    auto mesh = std::make_shared<eng::Mesh>();
    eng::MeshBuilder b(*mesh);
    b.color({1, 1, 1, 1});
    b.disc({0, 0, 0}, {0, 1, 0}, 70.0f, 0.0f, 64);
    auto glow = litMaterial("garage/floor_glow", {0.45f, 0.5f, 0.65f, 0.25f});
    glow->blend = eng::BlendMode::Alpha;
    // Unlit, so the disc keeps its own tint whatever the point lights do, and alpha blending lets
    // the floor show through its 0.25 opacity.
    glow->unlit = true;
    glow->texture = eng::texgen::circleTexture(128, 0.0f);
    meshObject(s, hall, "floor_glow", mesh, glow, {0, 0.0f, 0});
  }
  {
    // The turntable: a low drum with a bright rim.
    auto mesh = std::make_shared<eng::Mesh>();
    eng::MeshBuilder b(*mesh);
    b.color({1, 1, 1, 1});
    b.cylinder({0, 0.6f, 0}, {0, 1, 0}, 30.0f, 1.2f, 72, true);
    meshObject(s, hall, "turntable", mesh, litMaterial("garage/turntable", {0.13f, 0.135f, 0.16f, 1.0f}, 0.6f), {0, 0, 0});
    auto rim = std::make_shared<eng::Mesh>();
    eng::MeshBuilder r(*rim);
    r.color({1, 1, 1, 1});
    // A flat ring 1.4 wide, from radius 29.2 to 30.6, so it straddles the drum's edge at 30. Its
    // height of 1.25 equals the local height of the platforms in buildGarage; change the two
    // together or the cars no longer stand level with the rim.
    r.disc({0, 1.25f, 0}, {0, 1, 0}, 30.6f, 29.2f, 72);
    auto lit = litMaterial("garage/turntable_rim", {1.0f, 0.55f, 0.1f, 1.0f});
    lit->unlit = true;
    meshObject(s, hall, "turntable_rim", rim, lit, {0, 0, 0});
  }
  eng::GameObject* key = s.create("key_light", hall);
  key->transform().setLocalPosition({-30.0f, 45.0f, 30.0f});
  auto* l = key->add<eng::Light>();
  l->type = eng::LightType::Point;
  l->color = {1.0f, 0.95f, 0.88f};
  l->intensity = 0.9f;
  l->range = 140.0f;
  eng::GameObject* fill = s.create("rim_light", hall);
  fill->transform().setLocalPosition({35.0f, 30.0f, -35.0f});
  auto* f = fill->add<eng::Light>();
  f->type = eng::LightType::Point;
  f->color = {0.55f, 0.7f, 1.0f};
  f->intensity = 0.8f;
  f->range = 120.0f;
}

// The flare starts switched off, so it shows nothing until other code activates the returned
// object or finds it by its name.
eng::GameObject* flare(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec3 pos, float size, Vec4 color) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition(pos);
  auto* f = o->add<eng::Flare>();
  f->size = size;
  f->color = color;
  o->setActive(false);
  return o;
}

// Builds the model of a garage position the first time it is shown: the car's own body
// material becomes that position's paint, its glass and rims take the shared ones.
void buildCarModel(eng::Scene& s, MUICarSelect* garage, int position) {
  // The index is not checked, so `position` must be a valid garage position, from 0 to one less
  // than the number of catalogue entries.
  eng::GameObject* slot = garage->cars[static_cast<size_t>(position)];
  CarProperties* props = garage->carProperties[static_cast<size_t>(position)];
  // carTransform doubles as the "already built" mark: it is set further down once the rig exists,
  // so a second call for the same position returns here. If no design matches the car's id, the
  // mark stays null and the next call looks again.
  if (!slot || !props || props->carTransform) return;
  const assets::cars::CarDesign* design = assets::cars::findDesign(std::to_string(props->carID));
  if (!design) return;
  cars::CarRig rig;
  s.beginBuild();
  eng::GameObject* car = cars::buildCar(s, *design, &rig);
  car->transform().setParent(&slot->transform(), false);
  // Zeroed after the reparenting, because a local position counts from the current parent. The car
  // then sits at the slot's origin, on the platform.
  car->transform().setLocalPosition({0.0f, 0.0f, 0.0f});
  // A display model: nothing of it drives, skids or moves its shadow.
  if (auto* m = rig.body->get<CarMover>()) m->setEnabled(false);
  // Each component is looked up and passed over when absent, since a rig need not carry them all.
  // A new component that moves the car or its parts needs the same treatment, before endBuild, or
  // the display model would start to behave like a driven one.
  if (auto* w = rig.body->get<WheelMover>()) w->setEnabled(false);
  if (auto* k = rig.body->get<SkidManager>()) k->setEnabled(false);
  if (rig.lightGround)
    if (auto* sh = rig.lightGround->get<ShadowMover>()) sh->setEnabled(false);
  if (auto* a = rig.body->get<AmbulanceController>()) a->setEnabled(false);
  s.endBuild();
  props->carTransform = rig.body;
  if (rig.bodyRenderer) {
    // Instancing comes before the loop, so that the pointer kept in mat_cars_body is the material
    // the renderer really holds afterwards. Storing it earlier could leave the paint code with a
    // material that this car no longer uses.
    rig.bodyRenderer->instanceMaterials();
    for (auto& mat : rig.bodyRenderer->materials) {
      if (!mat) continue;
      // Materials are recognised by a part of their name, so renaming them where the car is built
      // breaks the painting without any error. If several names contain "body", the last one is
      // kept.
      if (mat->name.find("body") != std::string::npos) garage->mat_cars_body[static_cast<size_t>(position)] = mat;
      // `mat` is a reference into the renderer's list, so this assignment swaps the material on
      // the car itself. With a plain copy the loop would change nothing.
      if (mat->name.find("glass") != std::string::npos && garage->mat_glass) mat = garage->mat_glass;
    }
  }
  // The first renderer under each wheel takes the shared rim material in slot 0 and keeps its
  // other slots. A pointer is assigned, not a copy, so a new colour on that material shows on the
  // wheels of each car built so far.
  if (!garage->mat_wheels.empty())
    for (eng::GameObject* w : rig.wheels)
      if (w)
        if (auto* r = w->getInChildren<eng::MeshRenderer>(true); r && !r->materials.empty())
          r->materials[0] = garage->mat_wheels[0];
  // Headlamp glows, lit a moment after the car arrives.
  const assets::cars::CarGeometry& g = *rig.geometry;
  // The lamps sit at 62 percent of the half width on either side of the headlamp centre: a half
  // width of 10 puts them at -6.2 and +6.2.
  const float side = design->halfWidth * 0.62f;
  const Vec4 lamp{1.0f, 0.95f, 0.82f, 1.0f};
  // No pointer to these two near flares is kept, so their names are the handle this function
  // leaves; the far lenses below are stored in the car's properties instead. They hang on the slot
  // beside the car, not on the car.
  flare(s, slot, "leflare", g.headlampCentre + Vec3(-side, 0.0f, 0.4f), 5.0f, lamp);
  flare(s, slot, "riflare", g.headlampCentre + Vec3(side, 0.0f, 0.4f), 5.0f, lamp);
  // The far lenses lie further forward than the near flares, 1.0 against 0.4, and are larger, 11
  // against 5.
  props->leftFarLens = flare(s, slot, "left_far_lens", g.headlampCentre + Vec3(-side, 0.0f, 1.0f), 11.0f, lamp);
  props->rightFarLens = flare(s, slot, "right_far_lens", g.headlampCentre + Vec3(side, 0.0f, 1.0f), 11.0f, lamp);
}

// --- The screen ------------------------------------------------------------------------------

struct Refs {
  // Refs is passed by value and may go out of scope after the build. Builders therefore copy the
  // pointer they need into a local such as `g` and let click handlers capture that, never the Refs
  // parameter.
  MUICarSelect* garage;
  MUIShop* shop;
  MUIFrees* frees;
  MUIColorPicker* picker;
};

// Fills the slider, marker and current-value fields of the four StatRow entries; buildUpgradePanel
// fills the level, cost and button fields of the same entries. Both rely on the order top speed,
// acceleration, handling, braking, which kStatKeys follows too.
void buildStats(eng::Scene& s, eng::GameObject* parent, MUICarSelect* g) {
  eng::GameObject* panel = node(s, parent, "panel_car_properties", {-400.0f, -210.0f});
  card(s, panel, {8.0f, 0.0f}, {490.0f, 200.0f}, 1);
  // These strings only name the nodes. The captions the player sees come from kStatKeys.
  static const char* const names[4] = {"TOP SPEED", "ACCELERATION", "HANDLING", "BRAKING"};
  for (int i = 0; i < 4; ++i) {
    MUICarSelect::StatRow& row = g->stats[i];
    // The rows are 44 apart and centred on the panel: their heights are 66, 22, -22 and -66.
    eng::GameObject* r = node(s, panel, std::string("stat_") + names[i], {0.0f, 66.0f - 44.0f * static_cast<float>(i)});
    keyedAs(text(s, r, "caption", "", {-212.0f, 0.0f}, 16.0f, 4, kCaption, eng::TextAlign::Left), kStatKeys[i],
            {120.0f, 24.0f});
    // The bar's left end is at -92 and its full scale 250 to the right (the markers' span).
    auto* base = node(s, r, "slider_base", {33.0f, 0.0f})->add<eng::ProgressBar>();
    // Centred at 33 and 250 wide, the bar runs from 33 - 125 = -92 to 33 + 125 = 158, which is
    // where the two markers start. A new width or centre needs new marker positions as well.
    base->size = {250.0f, 16.0f};
    base->depth = 4;
    base->fillColor = {0.95f, 0.95f, 1.0f, 0.95f};
    base->backgroundColor = {1.0f, 1.0f, 1.0f, 0.1f};
    base->padding = 0.0f;
    auto* up = node(s, r, "slider_upgraded", {33.0f, 0.0f})->add<eng::ProgressBar>();
    up->size = {250.0f, 16.0f};
    // One depth behind the base bar, so orange shows only where the upgraded value exceeds the
    // base. With a base of 0.5 and an upgraded value of 0.7, the base fill covers the first 125
    // units and orange is seen from 125 to 175.
    up->depth = 3;
    up->fillColor = kOrange;
    // Fully transparent, because the base bar already draws the faint track that both bars share.
    up->backgroundColor = {0.0f, 0.0f, 0.0f, 0.0f};
    up->padding = 0.0f;
    row.slider_base = base;
    row.slider_upgraded = up;
    row.sprite_base_indicator = &rect(s, r, "base_marker", {-92.0f, 0.0f}, {4.0f, 26.0f}, kWhite, 1.0f, 6)->gameObject();
    row.sprite_max_indicator =
        &rect(s, r, "max_marker", {158.0f, 0.0f}, {4.0f, 26.0f}, {0.45f, 1.0f, 0.35f, 1.0f}, 1.0f, 6)->gameObject();
    row.value_cur = text(s, r, "value_cur", "", {222.0f, 0.0f}, 22.0f, 4, kWhite, eng::TextAlign::Right);
  }
  g->panel_car_properties = panel;
}

void buildUpgradePanel(eng::Scene& s, eng::GameObject* parent, MUICarSelect* g) {
  eng::GameObject* panel = node(s, parent, "panel_upgrade", {300.0f, 60.0f});
  card(s, panel, {0.0f, 0.0f}, {430.0f, 330.0f}, 1);
  eng::Label* title = text(s, panel, "title", "", {0.0f, 138.0f}, 26.0f, 4, kOrange);
  title->size = {460.0f, 40.0f};
  title->setKey("label_garage_upgrades");
  static const char* const names[4] = {"TOP SPEED", "ACCELERATION", "HANDLING", "BRAKING"};
  // The order has to match names, kStatKeys and g->stats, since one index picks from all of them
  // in the loop; swapping two handlers would sell the wrong upgrade. `g` is captured by value
  // because the buttons keep these functions after this one returns.
  const std::function<void()> handlers[4] = {[g] { g->PressedUpgradeMaxSpeed(); },
                                             [g] { g->PressedUpgradeAcceleration(); },
                                             [g] { g->PressedUpgradeHandling(); }, [g] { g->PressedUpgradeBraking(); }};
  for (int i = 0; i < 4; ++i) {
    MUICarSelect::StatRow& row = g->stats[i];
    // Rows are 56 apart, at heights 80, 24, -32 and -88, which leaves the lower part of the card
    // to the Done button at -135.
    eng::GameObject* r = node(s, panel, std::string("upgrade_") + names[i], {0.0f, 80.0f - 56.0f * static_cast<float>(i)});
    keyedAs(text(s, r, "caption", "", {-195.0f, 10.0f}, 19.0f, 4, kCaption, eng::TextAlign::Left), kStatKeys[i],
            {200.0f, 28.0f});
    row.value_level = text(s, r, "value_level", "", {-195.0f, -14.0f}, 20.0f, 4, kWhite, eng::TextAlign::Left);
    // The buy button hangs on `not_max` and the maximum label on `max`, both at the same spot in
    // the row. Neither is switched off here, so whoever updates the row has to keep just one of
    // the two active.
    eng::GameObject* notMax = node(s, r, "not_max", {0.0f, 0.0f});
    row.button_upgrade = button(s, notMax, "button_upgrade", "", {105.0f, 0.0f}, {190.0f, 46.0f}, kGreenFace,
                                handlers[i], 4);
    coin(s, &row.button_upgrade->gameObject(), {-60.0f, 0.0f}, 24.0f, 7);
    row.label_upgrade_cost = text(s, &row.button_upgrade->gameObject(), "cost", "", {15.0f, 0.0f}, 22.0f, 7);
    row.panel_upgrade_not_max = notMax;
    eng::GameObject* max = node(s, r, "max", {0.0f, 0.0f});
    keyedAs(text(s, max, "label", "", {105.0f, 0.0f}, 24.0f, 4, {0.45f, 1.0f, 0.35f, 1.0f}), "label_garage_max",
            {190.0f, 36.0f});
    row.panel_upgrade_max = max;
  }
  eng::Button* done = button(s, panel, "panel_cancel_upgrade", "label_garage_done", {0.0f, -135.0f}, {200.0f, 50.0f}, kGreyFace,
                             [g] { g->PressedUpgradeCancel(); }, 4, 24.0f);
  g->panel_cancel_upgrade = &done->gameObject();
  g->panel_upgrade = panel;
}

// Builds the column of paint choices with its Apply and Done buttons, then the colour picker as a
// separate panel beside it under the same parent. Hiding the paint column alone therefore does not
// hide the picker.
void buildPaintPanel(eng::Scene& s, eng::GameObject* parent, Refs r) {
  MUICarSelect* g = r.garage;
  eng::GameObject* panel = node(s, parent, "panel_customize_paint", {-470.0f, 0.0f});
  card(s, panel, {0.0f, 0.0f}, {300.0f, 380.0f}, 1);
  eng::Label* title = text(s, panel, "title", "", {0.0f, 160.0f}, 26.0f, 4, kOrange);
  title->size = {460.0f, 40.0f};
  title->setKey("label_garage_paint");
  g->button_customize_paint_body =
      button(s, panel, "button_paint_body", "label_garage_body", {0.0f, 100.0f}, {240.0f, 52.0f}, kBlueFace,
             [g] { g->PressedPaintBody(); }, 4, 24.0f);
  g->button_customize_paint_wheel =
      button(s, panel, "button_paint_wheel", "label_garage_wheels", {0.0f, 36.0f}, {240.0f, 52.0f}, kBlueFace,
             [g] { g->PressedPaintWheel(); }, 4, 24.0f);
  g->button_customize_paint_glass =
      button(s, panel, "button_paint_glass", "label_garage_glass", {0.0f, -28.0f}, {240.0f, 52.0f}, kBlueFace,
             [g] { g->PressedPaintGlass(); }, 4, 24.0f);
  // The Apply buttons take the close button's place while a colour is previewed.
  auto apply = [&](const std::string& name, std::function<void()> fn, eng::Label** price) {
    // The enclosing lambda captures by reference, which holds because it is called only while this
    // function runs. The handler passed in as `fn` is kept by the button and so captures `g` by
    // value.
    eng::Button* b = button(s, panel, name, "", {0.0f, -120.0f}, {240.0f, 64.0f}, kGreenFace, std::move(fn), 4);
    text(s, &b->gameObject(), "caption", "APPLY", {-50.0f, 0.0f}, 24.0f, 7);
    coin(s, &b->gameObject(), {25.0f, 0.0f}, 24.0f, 7);
    *price = text(s, &b->gameObject(), "cost", "", {48.0f, 0.0f}, 22.0f, 7, kWhite, eng::TextAlign::Left);
    b->gameObject().setActive(false);
    return &b->gameObject();
  };
  g->panel_apply_color_body = apply("panel_apply_color_body", [g] { g->PressedApplyColorBody(); },
                                    &g->label_cost_apply_color_body);
  g->panel_apply_color_wheel = apply("panel_apply_color_wheel", [g] { g->PressedApplyColorWheel(); },
                                     &g->label_cost_apply_color_wheel);
  g->panel_apply_color_glass = apply("panel_apply_color_glass", [g] { g->PressedApplyColorGlass(); },
                                     &g->label_cost_apply_color_glass);
  eng::Button* close = button(s, panel, "panel_cancel_customize_paint", "label_garage_done", {0.0f, -120.0f}, {240.0f, 64.0f},
                              kGreyFace, [g] { g->PressedCustomizePaintCancel(); }, 4);
  g->panel_cancel_customize_paint = &close->gameObject();
  // The three Apply buttons start inactive too, and they share this button's place and size.
  // Nothing stands at (0, -120) until one of the four is activated, and two active at once would
  // overlap.
  close->gameObject().setActive(false);
  g->panel_customize_paint = panel;
  g->panel_customize_wheels = node(s, parent, "panel_customize_wheels", {0.0f, 0.0f});
  g->panel_customize_wheels->setActive(false);
  g->panel_customize_decals = node(s, parent, "panel_customize_decals", {0.0f, 0.0f});
  g->panel_customize_decals->setActive(false);

  // The picker, designed in view and parked below the screen.
  eng::GameObject* pickerPanel = &panelNode(s, parent, "panel_color_picker", {150.0f, -220.0f}, 5)->gameObject();
  // The card is 24 larger than the picker in both directions, 544 by 224, which gives a border of
  // 12 on each side.
  card(s, pickerPanel, {0.0f, 0.0f}, {kPickerW + 24.0f, kPickerH + 24.0f}, 1, 16.0f);
  eng::GameObject* area = node(s, pickerPanel, "color_picker", {0.0f, 0.0f});
  auto* spectrum = area->add<eng::TextureWidget>();
  spectrum->size = {kPickerW, kPickerH};
  spectrum->depth = 4;
  // Lets the spectrum receive the pointer; without it a press on the colours would not reach this
  // widget.
  spectrum->raycastTarget = true;
  // Half the displayed 520 by 200 in each direction, so one texel covers 2 by 2 units.
  spectrum->texture = MUIColorPicker::makeSpectrum(260, 100);
  auto* picker = area->add<MUIColorPicker>();
  picker->muiCarSelect = g;
  picker->colorSpectrum = spectrum;
  // The same widget serves as the picture to show and as the area to measure, so the thumb's range
  // and the visible colours cannot drift apart.
  picker->uiWidget = spectrum;
  // A child of the picker area, so its local position is in picker coordinates: x runs from -260
  // to 260 around the centre, the same measure as the stored places.
  eng::GameObject* thumb = node(s, area, "color_picker_thumb", {0.0f, 0.0f});
  eng::Sprite* ring = thumb->add<eng::Sprite>();
  ring->shape = eng::SpriteShape::Ring;
  ring->size = {34.0f, 34.0f};
  ring->ringThickness = 0.28f;
  ring->depth = 6;
  // The dark ring is 40 across against 34 for the thumb's ring and lies one depth lower. It shows
  // 3 units beyond it all round, which keeps the thumb visible over pale colours.
  rect(s, thumb, "outline", {0.0f, 0.0f}, {40.0f, 40.0f}, {0.0f, 0.0f, 0.0f, 0.7f}, 0.0f, 5)->shape =
      eng::SpriteShape::Ring;
  picker->thumbTrans = thumb;
  g->panel_color_picker = pickerPanel;
  g->color_picker_thumb = thumb;
  g->muiColorPicker = picker;
}

// Builds the backdrop and the three message boxes. None of them is switched off in this function,
// so their state at the start is left to the components that receive the pointers.
void buildDialogs(eng::Scene& s, eng::GameObject* root, Refs r) {
  MUICarSelect* g = r.garage;
  MUIShop* shop = r.shop;
  // The modal backdrop: dims and blocks everything beneath its depth.
  eng::Panel* modal = panelNode(s, root, "sprite_modal_background", {0.0f, 0.0f}, static_cast<int>(MUIShop::MODAL_LEVEL_1));
  eng::Sprite* dim = rect(s, &modal->gameObject(), "dim", {0.0f, 0.0f}, {1280.0f, 720.0f}, {0.0f, 0.0f, 0.0f, 0.6f}, 0.0f, 0);
  // 1280 by 720 is the design size; stretching lets the dimming reach the sides of a wider view.
  dim->stretchWidth = true;
  dim->raycastTarget = true;
  // The shop and the free-coins page hold the same backdrop, so a depth or state set through one
  // also applies to the other. Closing one dialog must take into account whether the other still
  // needs it.
  shop->sprite_modal_background = modal;
  r.frees->sprite_modal_background = modal;

  {
    eng::GameObject* d = &panelNode(s, root, "panel_are_you_sure_to_buy", {0.0f, 0.0f}, DEPTH_DIALOG)->gameObject();
    card(s, d, {0.0f, 0.0f}, {640.0f, 280.0f}, 0);
    g->label_are_you_sure_to_buy = text(s, d, "label", "", {0.0f, 50.0f}, 30.0f, 3);
    // Longer text wraps at 560, which leaves 40 units to each side of the 640 wide card.
    g->label_are_you_sure_to_buy->maxWidth = 560.0f;
    button(s, d, "button_yes", "label_menu_yes", {-130.0f, -70.0f}, {220.0f, 76.0f}, kGreenFace,
           [g] { g->PressedAreYouSureToBuyYes(); }, 3);
    button(s, d, "button_no", "label_menu_no", {130.0f, -70.0f}, {220.0f, 76.0f}, kGreyFace,
           [g] { g->PressedAreYouSureToBuyNo(); }, 3);
    g->panel_are_you_sure_to_buy = d;
  }
  {
    eng::GameObject* d = &panelNode(s, root, "panel_popup_warning", {0.0f, 0.0f}, DEPTH_DIALOG)->gameObject();
    card(s, d, {0.0f, 0.0f}, {640.0f, 280.0f}, 0);
    coin(s, d, {0.0f, 88.0f}, 52.0f, 3);
    shop->label_need_cash = text(s, d, "label_need_cash", "", {0.0f, 10.0f}, 28.0f, 3);
    shop->label_need_cash->maxWidth = 560.0f;
    button(s, d, "button_ok", "label_ok", {0.0f, -85.0f}, {220.0f, 76.0f}, kGreyFace, [shop] { shop->PressedNeedCoinNo(); },
           3);
    shop->panel_popup_warning = d;
  }
  {
    eng::GameObject* d = &panelNode(s, root, "panel_purchase_success", {0.0f, 0.0f}, DEPTH_MESSAGE)->gameObject();
    card(s, d, {0.0f, 0.0f}, {640.0f, 260.0f}, 0);
    coin(s, d, {0.0f, 80.0f}, 52.0f, 3);
    shop->label_purchase_success = text(s, d, "label_purchase_success", "", {0.0f, 8.0f}, 28.0f, 3);
    shop->label_purchase_success->maxWidth = 560.0f;
    // The panel belongs to the shop and the free-coins page, but its OK button goes to the car
    // selection, which thus handles the closing for both.
    button(s, d, "button_ok", "label_ok", {0.0f, -80.0f}, {220.0f, 72.0f}, kGreenFace,
           [g] { g->PressedPurchaseCompletedBack(); }, 3);
    shop->panel_purchase_success = d;
    // One success panel and one label serve two components, so the text has to be set each time
    // before showing it; otherwise the message of the last use would still be there.
    r.frees->panel_purchase_success = d;
    r.frees->label_purchase_success = shop->label_purchase_success;
  }
}

void buildFreeCoins(eng::Scene& s, eng::GameObject* root, MUIFrees* f) {
  eng::GameObject* page = &panelNode(s, root, "panel_free_stuff", {0.0f, 0.0f}, DEPTH_DIALOG)->gameObject();
  card(s, page, {0.0f, 0.0f}, {760.0f, 560.0f}, 0);
  keyedAs(text(s, page, "title", "", {0.0f, 236.0f}, 40.0f, 3, kOrange), "label_garage_free_coins_title",
          {900.0f, 60.0f});
  struct RewardRow {
    const char* caption;
    int reward;
    eng::Button** button;
    // The double pointers are addresses of MUIFrees fields. The loop writes each widget through
    // them as it is created, so one loop body serves four differently named sets of fields. A null
    // `check` means the row has no tick mark.
    eng::Sprite** background;
    eng::GameObject** check;
    std::function<void()> fn;
  };
  // The pairing follows the field names MUIFrees uses: the Instagram row fills the sprite_facebook
  // fields, and the Twitter row the rate button, its sprites and its reward. The loop below
  // expects four rows with the video first.
  RewardRow rows[] = {
      {"WATCH A VIDEO", MUIFrees::REWARD_WATCH_VIDEO, &f->watchButton, &f->sprite_watch_background, nullptr,
       [f] { f->PressedWatchVideoButton(); }},
      {"FOLLOW ON INSTAGRAM", MUIFrees::REWARD_INSTAGRAM_FOLLOW, &f->instagramFollowButton,
       &f->sprite_facebook_background, &f->sprite_facebook_check, [f] { f->PressedIns(); }},
      {"FOLLOW ON TWITTER", MUIFrees::REWARD_RATE_FOLLOW, &f->rateButton, &f->sprite_rate_background,
       &f->sprite_rate_check, [f] { f->PressedRate(); }},
      {"SUBSCRIBE ON YOUTUBE", MUIFrees::REWARD_YOUTUBE_SUBSCRIBE, &f->youtubeSubscribeButton,
       &f->sprite_youtube_background, &f->sprite_youtube_check, [f] { f->PressedYT(); }},
  };
  for (int i = 0; i < 4; ++i) {
    RewardRow& row = rows[i];
    // Rows are 95 apart, at heights 140, 45, -50 and -145. At 78 high they leave a gap of 17
    // between neighbours.
    const Vec2 at{0.0f, 140.0f - 95.0f * static_cast<float>(i)};
    eng::GameObject* o = node(s, page, std::string("reward_") + std::to_string(i), at);
    eng::Sprite* bg = rect(s, o, "background", {0.0f, 0.0f}, {660.0f, 78.0f}, {0.2f, 0.42f, 0.85f, 1.0f}, 16.0f, 3);
    auto* b = o->add<eng::Button>();
    b->size = {660.0f, 78.0f};
    b->depth = 3;
    b->raycastTarget = true;
    // The button component sits on the row's node and takes the background as its target, so the
    // whole 660 by 78 row can be clicked and not just the caption.
    b->target = bg;
    b->addOnClick(row.fn);
    text(s, o, "caption", row.caption, {-300.0f, 0.0f}, 26.0f, 5, kWhite, eng::TextAlign::Left);
    coin(s, o, {170.0f, 0.0f}, 34.0f, 5);
    // The amount shown comes from the MUIFrees constant, so changing a reward there needs no edit
    // here.
    text(s, o, "reward", "+" + frontend::IntToStr(row.reward), {196.0f, 0.0f}, 28.0f, 5, kWhite, eng::TextAlign::Left);
    *row.button = b;
    *row.background = bg;
    if (row.check) {
      eng::GameObject* check = node(s, o, "check", {296.0f, 0.0f});
      eng::Sprite* c = check->add<eng::Sprite>();
      c->shape = eng::SpriteShape::Circle;
      c->size = {44.0f, 44.0f};
      c->color = {0.35f, 0.85f, 0.3f, 1.0f};
      c->depth = 6;
      text(s, check, "tick", "OK", {0.0f, 0.0f}, 18.0f, 7);
      *row.check = check;
    }
    // Belongs to the video row alone. That row spans heights 101 to 179 and the next one ends at
    // 84, so the label, at 140 - 50 = 90, falls in the gap between them.
    if (i == 0) f->label_try_again = &text(s, o, "label_try_again", "NO VIDEO READY, TRY AGAIN SOON", {0.0f, -50.0f}, 18.0f, 5, kCaption)->gameObject();
  }
  eng::Button* back = button(s, page, "button_free_stuff_back", "label_garage_close", {0.0f, -232.0f}, {240.0f, 70.0f}, kGreyFace,
                             [f] { f->freeStuffBackPressed_WithADS(); }, 3);
  // The way back starts hidden; MUIFrees receives the object below and has to activate it, or the
  // page offers no Close button.
  back->gameObject().setActive(false);
  f->button_free_stuff_back = &back->gameObject();
  f->panel_free_stuff = page;
}

void buildSponsoredBreak(eng::Scene& s, eng::GameObject* root, MUIFrees* frees) {
  // The component lives on this host and not on the overlay, so switching the overlay off hides
  // the picture without deactivating the object that runs the break.
  eng::GameObject* host = node(s, root, "SponsoredBreak", {0.0f, 0.0f});
  auto* brk = host->add<services::SponsoredBreak>();
  eng::GameObject* overlay = &panelNode(s, host, "sponsored_break", {0.0f, 0.0f}, DEPTH_BREAK)->gameObject();
  eng::Sprite* bg = rect(s, overlay, "bg", {0.0f, 0.0f}, {1280.0f, 720.0f}, {0.1f, 0.13f, 0.26f, 1.0f}, 0.0f, 0);
  bg->stretchWidth = true;
  bg->gradient = true;
  bg->colorBottom = {0.01f, 0.01f, 0.03f, 1.0f};
  // The full-screen background takes the pointer, so clicks during the break do not reach the
  // garage beneath it. The skip button stays usable because its depth is higher.
  bg->raycastTarget = true;
  text(s, overlay, "title", "SPONSORED BREAK", {0.0f, 300.0f}, 22.0f, 2, kCaption);
  eng::GameObject* logo = node(s, overlay, "logo", {0.0f, 80.0f});
  // The tag's FFA400 is the same orange as kOrange: 0.643 * 255 is about 164, hex A4.
  text(s, logo, "wordmark", "[FFA400]RED[-]LINE", {0.0f, 0.0f}, 110.0f, 3);
  text(s, overlay, "tagline", "NEW CARS AND UPGRADES\nWAIT FOR YOU IN THE GARAGE", {0.0f, -60.0f}, 28.0f, 3);
  auto* bar = node(s, overlay, "progress", {0.0f, -170.0f})->add<eng::ProgressBar>();
  bar->size = {560.0f, 24.0f};
  bar->depth = 3;
  bar->fillColor = kOrange;
  bar->backgroundColor = {1.0f, 1.0f, 1.0f, 0.12f};
  bar->cornerRadius = 12.0f;
  eng::Label* remaining = text(s, overlay, "remaining", "", {0.0f, -212.0f}, 22.0f, 3, kCaption);
  button(s, overlay, "button_skip", "label_break_skip", {548.0f, 292.0f}, {150.0f, 80.0f}, kGreyFace, [brk] { brk->skip(); }, 4,
         26.0f);
  overlay->setActive(false);
  brk->overlay = overlay;
  brk->bar = bar;
  brk->remaining = remaining;
  brk->logo = logo;
  // Makes this break the video source by default. buildGarage may replace it afterwards, so this
  // function has to run before that assignment.
  frees->rewardedVideo = brk;
}

void buildScreen(eng::Scene& s, eng::GameObject* root, Refs r) {
  MUICarSelect* g = r.garage;
  // Everything of the browsing screen; the showroom fades it out.
  eng::Panel* closed = panelNode(s, root, "panel_showroom_closed", {0.0f, 0.0f}, DEPTH_SCREEN);
  eng::GameObject* c = &closed->gameObject();
  g->panel_showroom_closed = closed;

  g->backButton = button(s, c, "button_back", "label_menu_back", {-555.0f, 305.0f}, {150.0f, 66.0f}, kGreyFace,
                         [g] { g->PressedBack(); }, 4, 24.0f);
  // Positions are design units from the centre: -555 less half of 150 gives -630, 10 units inside
  // the left edge at -640. The anchor ties the button to its corner when the view has another
  // width; it is set on the sprite that sits on the button's own object.
  g->backButton->gameObject().get<eng::Sprite>()->anchor = Anchor::TopLeft;

  // The wallet: coins at the top right, the free-coins button beside them with its badge.
  eng::GameObject* wallet = node(s, c, "wallet", {500.0f, 305.0f});
  rect(s, wallet, "chip", {0.0f, 0.0f}, {230.0f, 62.0f}, {0.02f, 0.03f, 0.06f, 0.65f}, 20.0f, 2)->anchor =
      Anchor::TopRight;
  coin(s, wallet, {-85.0f, 0.0f}, 38.0f, 3);
  r.shop->totalMoneyLabel = text(s, wallet, "totalMoneyLabel", "0", {95.0f, 0.0f}, 30.0f, 4, {0.9f, 1.0f, 0.0f, 1.0f},
                                 eng::TextAlign::Right);
  MUIFrees* frees = r.frees;
  eng::Button* free = button(s, c, "button_free_coins", "label_garage_free_coins", {290.0f, 305.0f}, {180.0f, 62.0f}, kOrangeFace,
                             [frees] { frees->freeStuffPressed(); }, 4, 22.0f);
  free->gameObject().get<eng::Sprite>()->anchor = Anchor::TopRight;
  // A child of the button, so the badge follows it. The place (84, 28) is just inside the upper
  // right corner of the 180 by 62 button, which lies at (90, 31).
  eng::GameObject* badge = node(s, &free->gameObject(), "panel_notification", {84.0f, 28.0f});
  eng::Sprite* dot = badge->add<eng::Sprite>();
  dot->shape = eng::SpriteShape::Circle;
  dot->size = {34.0f, 34.0f};
  dot->color = {0.9f, 0.12f, 0.1f, 1.0f};
  dot->depth = 8;
  frees->label_notification = text(s, badge, "label_notification", "0", {0.0f, 0.0f}, 20.0f, 9);
  frees->panel_notification = badge;

  // The car's name, its lock and price, the "new" badge.
  eng::Label* name = text(s, c, "label_car_name", "", {0.0f, 300.0f}, 40.0f, 4);
  g->sprite_background = name->gameObject().parent();
  eng::GameObject* lock = node(s, c, "panel_car_lock", {0.0f, 250.0f});
  rect(s, lock, "chip", {0.0f, 0.0f}, {220.0f, 48.0f}, {0.02f, 0.03f, 0.06f, 0.7f}, 16.0f, 2);
  keyedAs(text(s, lock, "caption", "", {0.0f, 0.0f}, 24.0f, 4, {1.0f, 0.45f, 0.35f, 1.0f}), "label_garage_locked",
          {210.0f, 40.0f});
  g->panel_car_lock = lock;
  eng::GameObject* fresh = node(s, c, "sprite_new_red", {150.0f, 300.0f});
  rect(s, fresh, "badge", {0.0f, 0.0f}, {76.0f, 34.0f}, {0.9f, 0.12f, 0.1f, 1.0f}, 10.0f, 5);
  keyedAs(text(s, fresh, "caption", "", {0.0f, 0.0f}, 20.0f, 6), "label_garage_new", {72.0f, 32.0f});
  fresh->setActive(false);
  g->sprite_new_red = fresh;

  g->prevCarButton = button(s, c, "button_prev_car", "", {-580.0f, 40.0f}, {90.0f, 120.0f}, kGreyFace,
                            [g] { g->PressedLeft(); }, 4);
  rect(s, &g->prevCarButton->gameObject(), "arrow", {0.0f, 0.0f}, {40.0f, 56.0f}, kWhite, 0.0f, 7)->shape =
      eng::SpriteShape::Chevron;
  // The arrow is fetched again by its node name, so the name given to rect above and the one
  // searched for here must stay the same; a mismatch would dereference null.
  g->prevCarButton->gameObject().findChild("arrow")->get<eng::Sprite>()->direction = eng::Direction::Left;
  g->prevCarButton->gameObject().get<eng::Sprite>()->anchor = Anchor::Left;
  g->nextCarButton = button(s, c, "button_next_car", "", {580.0f, 40.0f}, {90.0f, 120.0f}, kGreyFace,
                            [g] { g->PressedRight(); }, 4);
  rect(s, &g->nextCarButton->gameObject(), "arrow", {0.0f, 0.0f}, {40.0f, 56.0f}, kWhite, 0.0f, 7)->shape =
      eng::SpriteShape::Chevron;
  g->nextCarButton->gameObject().findChild("arrow")->get<eng::Sprite>()->direction = eng::Direction::Right;
  g->nextCarButton->gameObject().get<eng::Sprite>()->anchor = Anchor::Right;

  buildStats(s, c, g);

  // Upgrade and paint, shown for an owned car.
  eng::GameObject* row = node(s, c, "panel_buttons_customize_upgrade", {0.0f, 0.0f});
  button(s, row, "button_upgrade", "label_garage_upgrade", {110.0f, -300.0f}, {180.0f, 70.0f}, kBlueFace,
         [g] { g->PressedUpgrade(); }, 4, 24.0f);
  button(s, row, "button_paint", "label_garage_paint", {300.0f, -300.0f}, {160.0f, 70.0f}, kBlueFace,
         [g] { g->PressedCustomizePaint(); }, 4, 24.0f);
  g->panel_buttons_customize_upgrade = row;
  g->button_showroom_open = button(s, c, "button_showroom_open", "label_garage_view", {-555.0f, 230.0f}, {150.0f, 60.0f},
                                   kGreyFace, [g] { g->PressedShowroomOpen(); }, 4, 22.0f);
  g->button_showroom_open->gameObject().get<eng::Sprite>()->anchor = Anchor::TopLeft;

  // Buy, for a locked car, where Play stands for an owned one.
  eng::Button* buy = button(s, c, "button_buy_car_game_money", "", {300.0f, -300.0f}, {180.0f, 70.0f}, kOrangeFace,
                            [g] { g->PressedBuy(); }, 4);
  keyedAs(text(s, &buy->gameObject(), "caption", "", {0.0f, 14.0f}, 22.0f, 7), "label_buy", {170.0f, 30.0f});
  coin(s, &buy->gameObject(), {-45.0f, -14.0f}, 22.0f, 7);
  g->label_car_cost = text(s, &buy->gameObject(), "label_car_cost", "", {-28.0f, -14.0f}, 22.0f, 7, kWhite,
                           eng::TextAlign::Left);
  g->button_buy_car_game_money = &buy->gameObject();

  g->playButton = button(s, c, "button_play", "label_menu_play", {515.0f, -290.0f}, {220.0f, 96.0f}, kGreenFace,
                         [g] { g->PressedPlay_WithADS(); }, 4, 36.0f);
  g->playButton->gameObject().get<eng::Sprite>()->anchor = Anchor::BottomRight;

  // The upgrade and paint panels hang under the browsing screen's panel, so they fade out with it
  // when the close-up opens.
  buildUpgradePanel(s, c, g);
  buildPaintPanel(s, c, r);

  // The close-up's own screen: only the way back.
  eng::Panel* opened = panelNode(s, root, "panel_showroom_opened", {0.0f, 0.0f}, DEPTH_SCREEN);
  g->button_showroom_back = button(s, &opened->gameObject(), "button_showroom_back", "label_menu_back", {-555.0f, 305.0f},
                                   {150.0f, 66.0f}, kGreyFace, [g] { g->PressedShowroomClose(); }, 4, 24.0f);
  g->button_showroom_back->gameObject().get<eng::Sprite>()->anchor = Anchor::TopLeft;
  opened->alpha = 0.0f;
  // Hidden in two ways, by zero alpha and by being inactive. Opening the close-up has to undo
  // both, or its Back button stays invisible or absent.
  opened->gameObject().setActive(false);
  g->panel_showroom_opened = opened;

  eng::GameObject* blocker = &panelNode(s, root, "showroom_blocker", {0.0f, 0.0f}, DEPTH_BLOCKER)->gameObject();
  eng::Sprite* block = rect(s, blocker, "block", {0.0f, 0.0f}, {1280.0f, 720.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0);
  block->stretchWidth = true;
  // With a colour of alpha 0 the sprite draws nothing, yet as a raycast target it takes the clicks
  // meant for panels at lower depths. It works only while the blocker object is active.
  block->raycastTarget = true;
  blocker->setActive(false);
  g->showroom_blocker = blocker;

  // The car's name follows the shown position.
  g->preparePosition = [&s, g, name](int position) {
    buildCarModel(s, g, position);
    // If no design matches the id, no model is built and the label keeps the previous name.
    if (const auto* d = assets::cars::findDesign(std::to_string(g->carProperties[static_cast<size_t>(position)]->carID)))
      name->setText(d->name);
  };
}

}  // namespace

// Builds the whole scene and returns its car selection component. A non-null `video` replaces the
// built-in sponsored break; it is kept as a plain pointer, so the service must stay valid for as
// long as the free-coins page can use it.
MUICarSelect* buildGarage(eng::Scene& s, RewardedVideoService* video) {
  s.beginBuild();
  // Has to run before the lookup of "SoundManager" further down.
  addSoundManager(s);
  s.create("GlobalMenuManager")->add<GlobalMenuManagerTicker>();
  buildHall(s);

  // The camera rig: a pivot over the turntable, the camera behind it looking at the car.
  eng::GameObject* pivot = s.create("CameraPivot");
  pivot->transform().setLocalPosition({0.0f, 6.0f, 0.0f});
  pivot->transform().setLocalEulerAngles({14.0f, 215.0f, 0.0f});
  eng::GameObject* camObj = s.create("Main Camera", pivot);
  camObj->setTag("MainCamera");
  // The camera is a child of the pivot, 54 units back along its local z axis. Turning the pivot
  // swings the camera around the car at a constant distance without moving the camera object
  // itself.
  camObj->transform().setLocalPosition({0.0f, 0.0f, -54.0f});
  auto* cam = camObj->add<eng::Camera>();
  cam->fieldOfView = MUICarSelect::ZOOMED_OUT_FOV;
  cam->clearColor = {0.02f, 0.025f, 0.04f, 1.0f};
  auto* rts = camObj->add<RTSCam>();

  eng::GameObject* root = s.create("MUICarSelect");
  auto* ui = root->add<eng::UIRoot>();
  rts->ui = ui;
  auto* garage = root->add<MUICarSelect>();
  auto* shop = root->add<MUIShop>();
  auto* frees = root->add<MUIFrees>();
  // The three controllers share the root object and refer to one another. The links are set here,
  // before any screen is built and before endBuild, so no handler can meet a half-connected set.
  garage->muiShop = shop;
  garage->muiFrees = frees;
  garage->garageCamera = cam;
  shop->muiCarSelect = garage;
  shop->rtsCam = rts;
  frees->carSelector = garage;
  frees->muiShop = shop;
  frees->rtsCam = rts;
  // If there is no such object, both soundManager fields are simply not assigned here and the
  // build goes on.
  if (eng::GameObject* sm = s.find("SoundManager")) {
    garage->soundManager = sm->get<SoundManager>();
    frees->soundManager = garage->soundManager;
  }

  // Shared paint: the glass of every car and one rim material per wheel number.
  garage->mat_glass = litMaterial("garage/glass", {0.16f, 0.2f, 0.26f, 1.0f}, 0.9f);
  garage->mat_wheels.push_back(litMaterial("garage/rim0", {0.82f, 0.83f, 0.86f, 1.0f}, 0.7f));

  // One platform per position, each carrying its car (built when first shown).
  // The catalogue entries stay active (their saved data loads with the scene); the platforms
  // show one car at a time.
  eng::GameObject* showroom = s.create("cars");
  eng::GameObject* catalogue = s.create("catalogue");
  for (const assets::cars::GarageEntry& e : assets::cars::garageCatalogue()) {
    eng::GameObject* platform = s.create("platform_" + std::to_string(e.carID), showroom);
    platform->transform().setLocalPosition({0.0f, 1.25f, 0.0f});
    // The slot is what cars[position] points to. The model and its flares are attached to it
    // later, so they appear and vanish with the platform above it.
    eng::GameObject* slot = s.create("car_" + std::to_string(e.carID), platform);
    auto* p = s.create("entry_" + std::to_string(e.carID), catalogue)->add<CarProperties>();
    p->carID = e.carID;
    p->isPremium = e.isPremium;
    p->available = e.available;
    p->cost = e.cost;
    // The offer price starts equal to the normal price, so there is no discount until something
    // changes it.
    p->offerCost = e.cost;
    p->newCar = e.newCar;
    p->baseUpgradeCost = e.baseUpgradeCost;
    p->baseMaxSpeed = e.baseMaxSpeed;
    p->maxMaxSpeedUpgradeLevel = e.maxMaxSpeedUpgradeLevel;
    p->baseAcceleration = e.baseAcceleration;
    p->maxAccelerationUpgradeLevel = e.maxAccelerationUpgradeLevel;
    p->baseHandling = e.baseHandling;
    p->maxHandlingUpgradeLevel = e.maxHandlingUpgradeLevel;
    p->baseBraking = e.baseBraking;
    p->maxBrakingUpgradeLevel = e.maxBrakingUpgradeLevel;
    p->paintBodyCost = e.paintBodyCost;
    p->paintWheelCost = e.paintWheelCost;
    p->paintGlassCost = e.paintGlassCost;
    // Each platform starts hidden, so the car selection has to activate the one it wants to show.
    platform->setActive(false);
    garage->cars.push_back(slot);
    garage->carProperties.push_back(p);
    garage->platforms.push_back(platform);
    // A placeholder that keeps this vector as long as the other three; buildCarModel assigns to it
    // by index. Leaving out any of the four pushes would shift the positions of later cars.
    garage->mat_cars_body.push_back(nullptr);
  }

  Refs refs{garage, shop, frees, nullptr};
  buildScreen(s, root, refs);
  buildDialogs(s, root, refs);
  buildFreeCoins(s, root, frees);
  buildSponsoredBreak(s, root, frees);
  // Comes after buildSponsoredBreak, which sets the same field; in the reverse order the caller's
  // service would be overwritten.
  if (video) frees->rewardedVideo = video;
  s.endBuild();
  return garage;
}

// Has to run before either scene is requested by name. Both names lead to the same builder, so
// what sets them apart must be decided outside this registration.
void registerGarageScenes() {
  eng::Scene::registerScene(SceneNames::GARAGE, [](eng::Scene& s) { buildGarage(s); });
  eng::Scene::registerScene(SceneNames::GARAGE_AT_CAR, [](eng::Scene& s) { buildGarage(s); });
}

}  // namespace scenes
