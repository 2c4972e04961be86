// "level2", the main menu: the title over a car turning slowly under showroom lights, the
// main page's buttons, and the settings, About, exit and privacy pages that MUIMain slides in.
// Every text is a localization key, so the whole menu follows the language.
#include <functional>
#include <memory>
#include <string>

#include "assets/cars/CarDesign.h"
#include "car/ShadowMover.h"
#include "car/SkidManager.h"
#include "car/WheelMover.h"
#include "core/GameRegistry.h"
#include "core/SceneFlow.h"
#include "core/Saver.h"
#include "frontend/MUIMain.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"
#include "platform/render/MeshBuilder.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "run/MUIGame.h"  // runtext::groupThousands
#include "run/OptionsSliderManager.h"
#include "scenes/CarPrefabs.h"
#include "scenes/Content.h"
#include "scenes/SoundManagerPrefab.h"
#include "scenes/UiKit.h"

namespace scenes {
namespace {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kOrange{1.0f, 0.643f, 0.0f, 1.0f};
const Vec4 kSoft{0.78f, 0.82f, 0.9f, 1.0f};

using ui::Face;
using ui::node;
using ui::rect;
const Face kRedFace{{0.95f, 0.27f, 0.2f, 1.0f}, {0.66f, 0.08f, 0.07f, 1.0f}};
const Face kGreenFace = ui::GREEN_FACE;
const Face kBlueFace = ui::BLUE_FACE;
const Face kGreyFace{{0.36f, 0.39f, 0.47f, 0.95f}, {0.2f, 0.22f, 0.29f, 0.95f}};

// Panel depths: the main page under the backdrop (MUIMain's modal levels 0 and 10), the
// pages and dialogs above it.
constexpr int DEPTH_MAIN = 0;
// Widgets inside a panel use depths 0 to 5 (a button at 3 puts its caption at 5), so the steps
// between these levels must stay larger than that to keep a page wholly under a dialog.
constexpr int DEPTH_PAGE = 20;
constexpr int DEPTH_DIALOG = 30;

// The main page's widgets draw above the backdrop at depth 0 and below it at depth 10.
constexpr int W_MAIN = 4;

eng::GameObject* panelNode(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos, int depth) {
  return &ui::panelAt(s, parent, name, pos, depth)->gameObject();
}

void card(eng::Scene& s, eng::GameObject* parent, Vec2 pos, Vec2 size, int depth, float radius = 22.0f) {
  eng::Sprite* fill = ui::cardAt(s, parent, pos, size, depth, radius, 0.97f);
  fill->raycastTarget = true;  // a card takes the touches meant for what lies beneath it
}

// A label showing a localization key inside a box of `box` virtual pixels; texts longer than
// the box's width wrap onto further lines.
eng::Label* keyed(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& key, Vec2 pos,
                  Vec2 box, float px, int depth, Vec4 color = kWhite, eng::TextAlign align = eng::TextAlign::Center) {
  eng::Label* l = node(s, parent, name, pos)->add<eng::Label>();
  l->size = box;
  l->maxWidth = box.x;
  l->fontSize = px;
  l->depth = depth;
  l->color = color;
  l->align = align;
  l->effect = eng::TextEffect::Outline;
  l->effectColor = {0.0f, 0.0f, 0.0f, 0.8f};
  // An empty key leaves the label blank for text set at run time, such as the current value beside
  // a setting.
  if (!key.empty()) l->setKey(key);
  return l;
}

eng::Button* button(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& key, Vec2 pos,
                    Vec2 size, const Face& face, std::function<void()> onClick, int depth, float px = 30.0f) {
  eng::Button* b = ui::buttonBody(s, parent, name, pos, size, face, std::move(onClick), depth, 16.0f);
  // The caption box keeps a margin inside the button: a 380 by 72 button gives 356 by 64. Depth +
  // 2 draws it over the button's body. An empty key makes no caption, which valueButton uses to
  // put its own label there.
  if (!key.empty()) keyed(s, &b->gameObject(), "caption", key, {0.0f, 0.0f}, size - Vec2(24.0f, 8.0f), px, depth + 2);
  return b;
}

eng::Toggle* checkbox(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos, int depth) {
  eng::Toggle* t = node(s, parent, name, pos)->add<eng::Toggle>();
  t->size = {70.0f, 70.0f};
  t->depth = depth;
  t->raycastTarget = true;
  t->boxColor = {0.0f, 0.0f, 0.0f, 0.6f};
  t->checkColor = {0.42f, 0.9f, 0.36f, 1.0f};
  t->cornerRadius = 14.0f;
  return t;
}

// A full page: a dark card over most of the screen with a title and a back arrow button.
eng::GameObject* page(eng::Scene& s, eng::GameObject* root, const std::string& name, const std::string& titleKey,
                      Vec2 size, eng::GameObject** back, std::function<void()> onBack) {
  eng::GameObject* p = panelNode(s, root, name, {0.0f, 0.0f}, DEPTH_PAGE);
  card(s, p, {0.0f, 0.0f}, size, 0);
  // Positions are measured from the card's centre. A height of 640 gives top 320, so the title
  // sits at y 268 and the rule at 228, and rows of content have to start below that.
  const float top = size.y * 0.5f;
  keyed(s, p, "title", titleKey, {0.0f, top - 52.0f}, {size.x - 260.0f, 64.0f}, 46.0f, 3);
  rect(s, p, "rule", {0.0f, top - 92.0f}, {size.x - 120.0f, 3.0f}, {1.0f, 0.643f, 0.0f, 0.8f}, 1.5f, 3);
  // For a card 1000 wide the button's centre is at x -390 and its left edge at -475, 25 inside the
  // card.
  eng::Button* b = button(s, p, name + "_back", "label_menu_back", {-size.x * 0.5f + 110.0f, top - 52.0f},
                          {170.0f, 66.0f}, kGreyFace, std::move(onBack), 3, 26.0f);
  *back = &b->gameObject();
  return p;
}

// --- the backdrop: a car turning on a showroom turntable -------------------------------------

class Turntable : public eng::Component {
 public:
  // At 9 degrees a second a full turn takes 40 seconds.
  float degreesPerSecond = 9.0f;
  float angle = 200.0f;
  void update() override {
    // Scaling by the frame time keeps the speed the same at every frame rate.
    angle += degreesPerSecond * eng::Time::deltaTime();
    // Overwrites the whole local rotation each frame, so a tilt set elsewhere on this object would
    // not last.
    transform().setLocalEulerAngles({0.0f, angle, 0.0f});
  }
};

// Makes a new material on each call and does not register it under its name; the renderer's shared
// pointer keeps it alive.
std::shared_ptr<eng::Material> flatMaterial(const std::string& name, Vec4 color, float specular, Vec3 emission) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->color = color;
  m->specular = specular;
  m->shininess = 64.0f;
  m->emission = emission;
  return m;
}

eng::GameObject* meshObject(eng::Scene& s, eng::GameObject* parent, const std::string& name,
                            std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> mat, Vec3 pos) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition(pos);
  auto* r = o->add<eng::MeshRenderer>();
  // Has to follow the mesh building, so that the bounds cover the finished vertices, and come
  // before the next line, which moves the pointer away.
  mesh->recalculateBounds();
  r->mesh = std::move(mesh);
  r->materials = {std::move(mat)};
  return o;
}

void light(eng::Scene& s, const std::string& name, Vec3 pos, Vec3 color, float intensity, float range) {
  eng::GameObject* o = s.create(name);
  o->transform().setLocalPosition(pos);
  auto* l = o->add<eng::Light>();
  l->type = eng::LightType::Point;
  l->color = color;
  l->intensity = intensity;
  l->range = range;
}

// The car last chosen in the garage (the first car when that one has no model).
const assets::cars::CarDesign* displayedCar() {
  const auto& designs = assets::cars::allDesigns();
  // Matches by id, not by place in the list. The result points into that list, so the caller must
  // not delete it, and it is null only when there are no designs at all.
  const int wanted = Saver::getLastSelectedCarID();
  for (const auto& d : designs)
    if (d.id == wanted) return &d;
  return designs.empty() ? nullptr : &designs.front();
}

void buildShowroom(eng::Scene& s) {
  // The environment is shared render state, taken by reference. Assigning a fresh EnvironmentData
  // first drops whatever an earlier scene set, so fields not named below have their defaults.
  eng::EnvironmentData& env = eng::RenderSettings::environment();
  env = eng::EnvironmentData{};
  env.ambient = Vec3(0.16f, 0.17f, 0.22f);
  env.sunDirection = glm::normalize(Vec3(0.35f, -1.0f, 0.45f));
  env.sunColor = Vec3(0.95f, 0.92f, 0.88f);
  env.sunIntensity = 0.55f;
  // Same colour as the camera's clearColor below, so that the fogged floor fades into the
  // background without a visible horizon. Change both together.
  env.fogColor = Vec3(0.03f, 0.035f, 0.06f);
  // The turntable's centre is about 68 units from the camera, just short of where the fog begins,
  // so the car stays nearly clear while the floor behind it fades.
  env.fogStart = 70.0f;
  env.fogEnd = 260.0f;
  env.skyEnabled = false;

  eng::GameObject* cam = s.create("Main Camera");
  cam->setTag("MainCamera");
  // The camera looks along +z from x -4 while the turntable stands at x 12, which puts the car
  // right of centre and leaves the left side to the title and buttons.
  cam->transform().setLocalPosition({-4.0f, 16.0f, -44.0f});
  cam->transform().setLocalEulerAngles({12.0f, 0.0f, 0.0f});
  auto* c = cam->add<eng::Camera>();
  c->clearColor = {0.03f, 0.035f, 0.06f, 1.0f};
  c->fieldOfView = 42.0f;
  c->farClip = 600.0f;

  // The floor and the turntable's disc with its glowing rim.
  auto floor = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*floor).plane({0, 0, 40}, {400, 400}, 1, 1, {1, 1});
  meshObject(s, nullptr, "floor", floor, flatMaterial("menu/floor", {0.09f, 0.1f, 0.13f, 1}, 0.5f, Vec3(0.0f)),
             {0, 0, 0});
  auto rim = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*rim).cylinder({0, 0, 0}, {0, 1, 0}, 25.0f, 0.5f, 48, true);
  meshObject(s, nullptr, "turntable_rim", rim,
             flatMaterial("menu/rim", {1.0f, 0.35f, 0.12f, 1}, 0.2f, Vec3(0.9f, 0.28f, 0.08f)), {12, 0.2f, 20});
  auto disc = std::make_shared<eng::Mesh>();
  eng::MeshBuilder(*disc).cylinder({0, 0, 0}, {0, 1, 0}, 24.0f, 0.7f, 48, true);
  // This disc does not move; only car_turntable below rotates.
  meshObject(s, nullptr, "turntable", disc, flatMaterial("menu/disc", {0.17f, 0.18f, 0.22f, 1}, 0.9f, Vec3(0.0f)),
             {12, 0.25f, 20});

  // Showroom lights: a warm key light, a cool fill and a red rim light behind the car.
  light(s, "key_light", {-20, 34, -6}, {1.0f, 0.9f, 0.78f}, 2.4f, 90.0f);
  light(s, "fill_light", {40, 22, 0}, {0.55f, 0.68f, 1.0f}, 1.5f, 80.0f);
  light(s, "rim_light", {12, 16, 55}, {1.0f, 0.25f, 0.15f}, 2.2f, 70.0f);

  eng::GameObject* turntable = s.create("car_turntable");
  // 0.95 is the top of the disc: its base at 0.25 plus its height of 0.7. Change one alone and the
  // car floats or sinks.
  turntable->transform().setLocalPosition({12.0f, 0.95f, 20.0f});
  turntable->add<Turntable>();
  if (const auto* design = displayedCar()) {
    eng::GameObject* car = cars::buildCar(s, *design);
    car->transform().setParent(&turntable->transform(), false);
    car->transform().setLocalPosition({0.0f, 0.0f, -4.0f});
    // On display only: nothing on it drives, rolls or leaves marks.
    for (auto* part : car->getAllInChildren<WheelMover>(true)) part->setEnabled(false);
    for (auto* part : car->getAllInChildren<SkidManager>(true)) part->setEnabled(false);
    for (auto* part : car->getAllInChildren<ShadowMover>(true)) part->setEnabled(false);
  }
}

// --- the pages ----------------------------------------------------------------------------------

void buildMainPage(eng::Scene& s, eng::GameObject* root, MUIMain* m) {
  eng::GameObject* mainPage = panelNode(s, root, "panel_main", {0.0f, 0.0f}, DEPTH_MAIN);
  // The title, top left, with a red stripe under it.
  eng::GameObject* title = node(s, mainPage, "title", {-370.0f, 250.0f});
  // Positions are written for a screen 1280 wide with its origin in the centre, so x -370 is 270
  // from the left edge; the anchor makes the group keep to that edge on other widths.
  title->add<eng::Widget>()->anchor = eng::Anchor::Left;
  eng::Label* name = node(s, title, "game_name", {0.0f, 0.0f})->add<eng::Label>();
  // The name is fixed text rather than a localization key. The bracketed code colours what follows
  // in the same orange as kOrange (A4 is 164, and 164 / 255 is 0.643), and [-] ends it.
  name->setText("[FFA400]RED[-]LINE");
  name->size = {0.0f, 0.0f};
  name->fontSize = 108.0f;
  name->depth = W_MAIN;
  name->effect = eng::TextEffect::Shadow;
  name->effectOffset = {4.0f, 4.0f};
  name->effectColor = {0.0f, 0.0f, 0.0f, 0.75f};
  rect(s, title, "stripe", {0.0f, -66.0f}, {460.0f, 6.0f}, {0.9f, 0.12f, 0.08f, 1.0f}, 3.0f, W_MAIN);
  keyed(s, title, "tagline", "label_menu_tagline", {0.0f, -100.0f}, {500.0f, 40.0f}, 26.0f, W_MAIN, kSoft);

  // The buttons, in a column under the title.
  eng::GameObject* column = node(s, mainPage, "buttons", {-410.0f, -20.0f});
  column->add<eng::Widget>()->anchor = eng::Anchor::Left;
  // The handlers capture m as a plain pointer, so MUIMain has to live as long as the buttons; both
  // belong to the same scene.
  eng::Button* play = button(s, column, "button_play", "label_menu_play", {0.0f, 60.0f}, {380.0f, 104.0f}, kRedFace,
                             [m] { m->pressedPlay(); }, W_MAIN, 46.0f);
  // Play is the preferred first stop for keyboard focus, which buildMainMenu turns on at the UI
  // root.
  play->focusPriority = 1;
  button(s, column, "button_settings", "label_menu_settings", {0.0f, -52.0f}, {380.0f, 72.0f}, kGreyFace,
         [m] { m->pressedSettings_WithADS(); }, W_MAIN);
  // Two buttons of 186 at x -97 and 97 cover -190 to -4 and 4 to 190: together as wide as the 380
  // of the other buttons, with a gap of 8.
  button(s, column, "button_about", "label_menu_about", {-97.0f, -140.0f}, {186.0f, 64.0f}, kGreyFace,
         [m] { m->PressedAboutUs(); }, W_MAIN, 24.0f);
  button(s, column, "button_more_games", "label_menu_more_games", {97.0f, -140.0f}, {186.0f, 64.0f}, kGreyFace,
         [m] { m->PressedMoreGames(); }, W_MAIN, 24.0f);
  button(s, column, "button_exit", "label_menu_exit", {0.0f, -224.0f}, {380.0f, 64.0f}, kGreyFace,
         [m] { m->PressedExitOpen(); }, W_MAIN, 26.0f);

  // The coin total, top right.
  eng::GameObject* coins = node(s, mainPage, "coins", {470.0f, 300.0f});
  coins->add<eng::Widget>()->anchor = eng::Anchor::Right;
  rect(s, coins, "chip", {0.0f, 0.0f}, {280.0f, 56.0f}, {0.0f, 0.0f, 0.0f, 0.5f}, 28.0f, W_MAIN);
  eng::Sprite* coin = rect(s, coins, "coin", {-108.0f, 0.0f}, {38.0f, 38.0f}, kOrange, 0.0f, W_MAIN + 1);
  coin->shape = eng::SpriteShape::Circle;
  eng::Label* total = node(s, coins, "total", {18.0f, 0.0f})->add<eng::Label>();
  // Read once while the menu is built; nothing here refreshes the label if the total changes while
  // the menu is open.
  total->setText(runtext::groupThousands(Saver::getTotalMoney()));
  total->size = {0.0f, 0.0f};
  total->fontSize = 32.0f;
  total->depth = W_MAIN + 1;
  total->color = kOrange;

  // Hints for keys and controllers, bottom right.
  eng::GameObject* hint = node(s, mainPage, "hint", {330.0f, -326.0f});
  hint->add<eng::Widget>()->anchor = eng::Anchor::Right;
  keyed(s, hint, "keys", "label_menu_keys_hint", {0.0f, 0.0f}, {580.0f, 30.0f}, 20.0f, W_MAIN, kSoft,
        eng::TextAlign::Right);

  // The cross-promotion panels, at the side edges (their content comes with the adverts).
  auto xprPanel = [&](const std::string& panelName, float x, eng::Anchor anchor) {
    eng::GameObject* p = node(s, mainPage, panelName, {x, -40.0f});
    p->add<eng::Widget>()->anchor = anchor;
    card(s, p, {0.0f, 0.0f}, {300.0f, 360.0f}, W_MAIN);
    return p;
  };
  m->panel_xpr_game1 = xprPanel("panel_xpr_game1", -470.0f, eng::Anchor::Left);
  m->panel_xpr_game2 = xprPanel("panel_xpr_game2", 470.0f, eng::Anchor::Right);
}

void buildSettings(eng::Scene& s, eng::GameObject* root, MUIMain* m) {
  eng::GameObject* p = page(s, root, "panel_settings", "label_menu_settings_title", {1000.0f, 640.0f},
                            &m->button_back_settings, [m] { m->pressedSettingsBack(); });
  auto caption = [&](const std::string& key, float y) {
    keyed(s, p, "caption", key, {-235.0f, y}, {430.0f, 60.0f}, 28.0f, 3, kWhite, eng::TextAlign::Left);
  };
  // Returns the label, not the button, so that MUIMain can hold it and show the current choice.
  // The key is empty in both calls, so the button has no caption of its own under the value.
  auto valueButton = [&](const std::string& name, float y, std::function<void()> onClick) {
    eng::Button* b = button(s, p, name, "", {230.0f, y}, {360.0f, 64.0f}, kBlueFace, std::move(onClick), 3);
    return keyed(s, &b->gameObject(), "value", "", {0.0f, 0.0f}, {336.0f, 56.0f}, 28.0f, 5);
  };
  // The seven rows go down by 68 from 172: 104, 36, -32, -100, -168 and -236 for the language. The
  // note at -290 still fits the card, which ends at -320, but an eighth row would land on the
  // note.
  float y = 172.0f;
  const float step = 68.0f;
  caption("label_menu_steering", y);
  m->label_steering_type = valueButton("button_steering", y, [m] { m->pressedSteeringType(); });
  y -= step;
  caption("label_menu_acceleration", y);
  m->label_acceleration_type = valueButton("button_acceleration", y, [m] { m->pressedAccelerationType(); });
  y -= step;
  caption("label_menu_left_hand_traffic", y);
  m->leftHandTrafficCheckbox = checkbox(s, p, "left_hand_traffic", {85.0f, y}, 3);
  m->leftHandTrafficCheckbox->onChange.push_back([m](bool) { m->pressedLeftHandTrafficActivated(); });
  y -= step;
  caption("label_menu_graphics", y);
  // Graphics quality has a label but no button, so this page shows it and offers no way to change
  // it.
  m->label_selected_gfx_quality = keyed(s, p, "gfx_quality", "", {230.0f, y}, {360.0f, 56.0f}, 28.0f, 3, kOrange);

  // The volumes: a check box that mutes and a slider, as on the run's options page.
  auto* sliders = node(s, root, "OptionsSliderManager", {0.0f, 0.0f})->add<OptionsSliderManager>();
  // The manager sits on the UI root, not on the page, so hiding the page does not switch it off.
  // Check box changes go to MUIMain as an event with the text true or false.
  sliders->reportToggle = [m](const std::string& category, bool on) { m->event(category, on ? "true" : "false"); };
  auto volumeRow = [&](const std::string& name, const std::string& key, float rowY, eng::Slider** slider,
                       eng::Sprite** fill, eng::Toggle** box) {
    // slider, fill and box point at the manager's own fields: the row creates the widgets and
    // stores them there, which is how the manager gets to know them.
    caption(key, rowY);
    *box = checkbox(s, p, name + "_checkbox", {85.0f, rowY}, 3);
    eng::GameObject* so = node(s, p, name + "_slider", {290.0f, rowY});
    eng::Slider* sl = so->add<eng::Slider>();
    sl->size = {250.0f, 64.0f};
    sl->depth = 5;
    sl->raycastTarget = true;
    // The slider's own track and fill are made invisible, because the two rounded rects below draw
    // them instead. Depth 3 for the track, 4 for the fill and 5 for the slider put the thumb on
    // top.
    sl->trackColor = {0.0f, 0.0f, 0.0f, 0.0f};
    sl->fillColor = {0.0f, 0.0f, 0.0f, 0.0f};
    sl->thumbColor = {0.97f, 0.98f, 1.0f, 1.0f};
    sl->thumbSize = 40.0f;
    rect(s, so, "track", {0.0f, 0.0f}, {250.0f, 16.0f}, {0.0f, 0.0f, 0.0f, 0.6f}, 8.0f, 3);
    *fill = rect(s, so, "fill", {0.0f, 0.0f}, {250.0f, 16.0f}, {1.0f, 1.0f, 0.1f, 1.0f}, 8.0f, 4);
    *slider = sl;
  };
  y -= step;
  volumeRow("sound", "label_menu_sound", y, &sliders->soundSlider, &sliders->soundSliderForeground,
            &sliders->soundCheckBox);
  y -= step;
  volumeRow("music", "label_menu_music", y, &sliders->musicSlider, &sliders->musicSliderForeground,
            &sliders->musicCheckBox);
  y -= step;
  caption("label_menu_language", y);
  m->label_language = valueButton("button_language", y, [m] { m->pressedLanguage(); });
  keyed(s, p, "note", "label_menu_settings_note", {0.0f, -290.0f}, {880.0f, 34.0f}, 20.0f, 3, kSoft);
  m->panel_settings = p;
}

void buildAbout(eng::Scene& s, eng::GameObject* root, MUIMain* m) {
  eng::GameObject* p = page(s, root, "panel_about_us", "label_menu_about_title", {900.0f, 560.0f},
                            &m->button_back_about_us, [m] { m->PressedAboutUsBack(); });
  keyed(s, p, "text", "label_menu_about_text", {0.0f, 80.0f}, {760.0f, 150.0f}, 26.0f, 3, kSoft);
  keyed(s, p, "follow", "label_menu_follow_us", {0.0f, -30.0f}, {760.0f, 40.0f}, 28.0f, 3, kOrange);
  button(s, p, "button_instagram", "label_menu_instagram", {-260.0f, -110.0f}, {240.0f, 70.0f}, kBlueFace,
         [m] { m->PressedInstagram(); }, 3, 26.0f);
  button(s, p, "button_youtube", "label_menu_youtube", {0.0f, -110.0f}, {240.0f, 70.0f}, kRedFace,
         [m] { m->PressedYoutube(); }, 3, 26.0f);
  button(s, p, "button_twitter", "label_menu_twitter", {260.0f, -110.0f}, {240.0f, 70.0f}, kBlueFace,
         [m] { m->PressedTwitter(); }, 3, 26.0f);
  button(s, p, "button_about_more_games", "label_menu_more_games", {0.0f, -205.0f}, {300.0f, 66.0f}, kGreyFace,
         [m] { m->PressedMoreGames(); }, 3, 26.0f);
  m->panel_about_us = p;
}

// The exit question with its three answers, on a dialog card.
void exitDialog(eng::Scene& s, eng::GameObject* p, MUIMain* m, Vec2 at) {
  // Everything is placed relative to the point passed in, so both exit panels can share this code.
  // Their buttons therefore carry the same names, and a search by name has to start from the panel
  // wanted.
  card(s, p, at, {640.0f, 380.0f}, 0);
  keyed(s, p, "question", "label_menu_exit_question", at + Vec2(0.0f, 105.0f), {560.0f, 90.0f}, 34.0f, 3);
  eng::Button* no = button(s, p, "button_exit_no", "label_menu_no", at + Vec2(-150.0f, -10.0f), {240.0f, 80.0f},
                           kGreenFace, [m] { m->PressedExitNo(); }, 3);
  // Keyboard focus prefers No, so a hasty confirm keeps the player in the game.
  no->focusPriority = 1;
  button(s, p, "button_exit_yes", "label_menu_yes", at + Vec2(150.0f, -10.0f), {240.0f, 80.0f}, kRedFace,
         [m] { m->PressedExitYes(); }, 3);
  button(s, p, "button_exit_rate", "label_menu_rate", at + Vec2(0.0f, -122.0f), {300.0f, 60.0f}, kGreyFace,
         [m] { m->PressedExitRate(); }, 3, 24.0f);
}

void buildExit(eng::Scene& s, eng::GameObject* root, MUIMain* m) {
  m->panel_exit = panelNode(s, root, "panel_exit", {0.0f, 0.0f}, DEPTH_DIALOG);
  exitDialog(s, m->panel_exit, m, {0.0f, 40.0f});
  // The variant with adverts: the question slides down from the top, the adverts up from the
  // bottom.
  m->panel_exit_with_ads = panelNode(s, root, "panel_exit_with_ads", {0.0f, 0.0f}, DEPTH_DIALOG);
  // The two halves are nodes of their own, so each can slide alone. Both rest at (0, 0) and the
  // offsets are inside them, so moving a half back to zero restores the layout.
  m->panel_exit_with_ads_top = node(s, m->panel_exit_with_ads, "panel_exit_with_ads_top", {0.0f, 0.0f});
  // Raised to y 140, the question card reaches down to -50, while the advert card reaches up to
  // -135; at 40, as in the plain dialog, it would end at -150 and overlap.
  exitDialog(s, m->panel_exit_with_ads_top, m, {0.0f, 140.0f});
  m->panel_exit_with_ads_down = node(s, m->panel_exit_with_ads, "panel_exit_with_ads_down", {0.0f, 0.0f});
  card(s, m->panel_exit_with_ads_down, {0.0f, -235.0f}, {900.0f, 200.0f}, 0);
}

void buildPrivacy(eng::Scene& s, eng::GameObject* root, MUIMain* m) {
  eng::GameObject* p = panelNode(s, root, "panel_privacy", {0.0f, 0.0f}, DEPTH_DIALOG);
  card(s, p, {0.0f, 0.0f}, {920.0f, 600.0f}, 0);
  keyed(s, p, "title", "label_privacy_title", {0.0f, 240.0f}, {820.0f, 60.0f}, 42.0f, 3);
  rect(s, p, "rule", {0.0f, 200.0f}, {800.0f, 3.0f}, {1.0f, 0.643f, 0.0f, 0.8f}, 1.5f, 3);
  keyed(s, p, "text", "label_privacy_text", {0.0f, 100.0f}, {820.0f, 170.0f}, 24.0f, 3, kSoft);

  // The preference: hidden (alpha 0) until "manage" shows it.
  eng::GameObject* prefs = node(s, p, "widget_checkbox", {0.0f, -40.0f});
  auto* prefsWidget = prefs->add<eng::Widget>();
  prefsWidget->size = {820.0f, 90.0f};
  prefsWidget->alpha = 0.0f;
  m->widget_checkbox = prefsWidget;
  m->privacy_toggle = checkbox(s, prefs, "privacy_toggle", {-360.0f, 0.0f}, 3);
  // Consent is asked for, not assumed: the box starts empty, with the refusal's texts.
  m->privacy_toggle->setValue(false, false);
  // Attached after the starting value is set, so building the page does not count as a change by
  // the player.
  m->privacy_toggle->onChange.push_back([m](bool) { m->PrivacyToggleChanged(); });
  // The accept and reject texts share one place, as do the two dots below, so just one of each
  // pair may be active. What is shown has to match the toggle: with the box empty, the reject text
  // and the red dot.
  m->privacy_label_accept =
      &keyed(s, prefs, "privacy_label_accept", "label_privacy_accept", {60.0f, 0.0f}, {700.0f, 80.0f}, 24.0f, 3,
             kWhite, eng::TextAlign::Left)
           ->gameObject();
  m->privacy_label_reject =
      &keyed(s, prefs, "privacy_label_reject", "label_privacy_reject", {60.0f, 0.0f}, {700.0f, 80.0f}, 24.0f, 3,
             kWhite, eng::TextAlign::Left)
           ->gameObject();
  m->privacy_label_accept->setActive(false);
  eng::Sprite* checkTrue = rect(s, prefs, "privacy_label_check_true", {-306.0f, 0.0f}, {16.0f, 16.0f},
                                {0.42f, 0.9f, 0.36f, 1.0f}, 0.0f, 4);
  checkTrue->shape = eng::SpriteShape::Circle;
  m->privacy_label_check_true = &checkTrue->gameObject();
  eng::Sprite* checkFalse = rect(s, prefs, "privacy_label_check_false", {-306.0f, 0.0f}, {16.0f, 16.0f},
                                 {0.9f, 0.3f, 0.25f, 1.0f}, 0.0f, 4);
  checkFalse->shape = eng::SpriteShape::Circle;
  m->privacy_label_check_false = &checkFalse->gameObject();
  m->privacy_label_check_true->setActive(false);

  // Manage and Close occupy the same spot, so they must not be active at the same time.
  m->panel_privacy_preferences_manage =
      &button(s, p, "button_preferences_manage", "label_privacy_manage", {-200.0f, -200.0f}, {320.0f, 70.0f},
              kGreyFace, [m] { m->PressedPreferencesManage(); }, 3, 24.0f)
           ->gameObject();
  m->panel_privacy_preferences_close =
      &button(s, p, "button_preferences_close", "label_privacy_close", {-200.0f, -200.0f}, {320.0f, 70.0f},
              kGreyFace, [m] { m->PressedPreferencesClose(); }, 3, 24.0f)
           ->gameObject();
  // Both preference buttons appear with Continue, once the panel is in.
  m->panel_privacy_preferences_manage->setActive(false);
  m->panel_privacy_preferences_close->setActive(false);
  eng::Button* cont = button(s, p, "button_continue_privacy", "label_privacy_continue", {200.0f, -200.0f},
                             {320.0f, 70.0f}, kGreenFace, [m] { m->PressedPrivacyContinue(); }, 3, 28.0f);
  cont->focusPriority = 1;
  m->button_continue_privacy = &cont->gameObject();
  m->privacy_continue_background = cont->gameObject().get<eng::Sprite>();
  m->privacy_continue_background->gradient = false;  // one colour, the toggle's
  // Starts in the reject colour, in line with the empty box, and replaces the green passed to
  // button.
  m->privacy_continue_background->color = m->privacy_color_reject;
  m->panel_privacy = p;
}

}  // namespace

MUIMain* buildMainMenu(eng::Scene& s) {
  buildShowroom(s);
  addSoundManager(s);
  s.create("GlobalMenuManager")->add<GlobalMenuManagerTicker>();

  eng::GameObject* root = s.create("UIRoot");
  root->add<eng::UIRoot>()->keyboardFocus = true;
  // A dark wash on the left that thins out towards the car, so the title and the buttons
  // read over the showroom.
  eng::GameObject* washes = node(s, root, "wash", {0.0f, 0.0f});
  washes->add<eng::Widget>()->anchor = eng::Anchor::Left;
  for (int i = 0; i < 16; ++i) {
    // All 16 strips start at the left edge, x -640, and grow from 540 to 840 wide. Up to x -100
    // they all overlap, and 16 layers of alpha 0.045 darken by about 52 percent (1 - 0.955^16);
    // from there one strip ends every 20 units until x 200, which makes the soft edge.
    const float w = 540.0f + 20.0f * static_cast<float>(i);
    rect(s, washes, "strip", {-640.0f + w * 0.5f, 0.0f}, {w, 720.0f}, {0.0f, 0.0f, 0.0f, 0.045f}, 0.0f, 0);
  }

  // MUIMain must exist before the page builders run, because they store widgets in its fields and
  // capture its pointer in their handlers.
  MUIMain* m = s.create("MUIMain")->add<MUIMain>();
  buildMainPage(s, root, m);

  // The backdrop and the input blocker, at MUIMain's modal depth (under the main page until a
  // dialog opens).
  eng::Sprite* backdrop = rect(s, root, "sprite_background", {0.0f, 0.0f}, {1280.0f, 720.0f},
                               {0.01f, 0.015f, 0.04f, 0.78f}, 0.0f, MUIMain::MODAL_LEVEL_MAIN);
  backdrop->stretchWidth = true;
  m->sprite_background = backdrop;
  eng::GameObject* helperObj = node(s, root, "collider_helper", {0.0f, 0.0f});
  auto* helper = helperObj->add<eng::Widget>();
  helper->size = {1280.0f, 720.0f};
  helper->stretchWidth = true;
  // The helper draws nothing but takes touches. At depth 0 it lies under the main page's widgets,
  // which start at 4, so they still work; raised to 10 it lies over them and shuts them off.
  helper->raycastTarget = true;
  helper->depth = MUIMain::MODAL_LEVEL_MAIN;
  m->collider_helper = helper;

  buildSettings(s, root, m);
  buildAbout(s, root, m);
  buildExit(s, root, m);
  buildPrivacy(s, root, m);
  return m;
}

void registerMainMenuScene() {
  // The scene is built anew on each load, so the coin total and the displayed car are read again
  // every time. The returned MUIMain is not needed here.
  eng::Scene::registerScene(SceneNames::MAIN_MENU, [](eng::Scene& s) { buildMainMenu(s); });
}

}  // namespace scenes
