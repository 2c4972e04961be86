// "level5", mode and location select: two pages side by side that slide one page width. The
// modes page has a card per mode with its picture, name, a line on what it is and its best
// score; the locations page a card per location with a picture painted from the location's
// look. The back button sits on its own panel, hidden while a page slides.
#include <functional>
#include <string>

#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "core/SceneFlow.h"
#include "frontend/GameModeOSDManager.h"
#include "frontend/LocalizeAtlas.h"
#include "frontend/LocationPicture.h"
#include "frontend/MenuEffects.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/ui/Widgets.h"
#include "run/MUIGame.h"
#include "scenes/Content.h"
#include "scenes/MenuKit.h"
#include "scenes/SoundManagerPrefab.h"

namespace scenes {
namespace {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

const Vec4 kSkyTop{0.12f, 0.16f, 0.28f, 1.0f};
const Vec4 kSkyBottom{0.05f, 0.07f, 0.12f, 1.0f};
const Vec4 kCardTop{0.16f, 0.2f, 0.32f, 1.0f};
const Vec4 kCardBottom{0.08f, 0.1f, 0.17f, 1.0f};
const Vec4 kFocus{0.9f, 1.0f, 0.0f, 1.0f};  // the money accent, E6FF00
const Vec4 kGrey{0.3f, 0.32f, 0.38f, 1.0f};
const Vec4 kGreen{0.22f, 0.72f, 0.32f, 1.0f};
const Vec4 kWhite{1.0f};
const Vec4 kAbout{0.722f, 0.761f, 0.847f, 1.0f};  // B8C2D8, the quieter card texts

// The frame lies under the card, so only its margin shows around the edge. Pictures use up to two
// steps above DEPTH_PICTURE, that is 7 to 9. The dialog's value goes on its panel; its parts count
// from 0 again inside it.
constexpr int DEPTH_FRAME = 4;
constexpr int DEPTH_CARD = 5;
constexpr int DEPTH_PICTURE = 7;
constexpr int DEPTH_DIALOG = 40;

// Size of a mode card and of a location card (virtual pixels).
constexpr Vec2 kModeCard{224.0f, 340.0f};
constexpr Vec2 kLocationCard{384.0f, 248.0f};
// The focus frame shows this far around its card.
constexpr float kFrameMargin = 7.0f;

eng::GameObject* node(eng::Scene& s, eng::GameObject* parent, const std::string& name, Vec2 pos) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition({pos.x, pos.y, 0.0f});
  return o;
}

// Returns the sprite so that callers can set what the parameters leave out, such as a chevron's
// direction, a ring's thickness or stretchWidth.
eng::Sprite* sprite(eng::Scene& s, eng::GameObject* parent, Vec2 pos, Vec2 size, Vec4 color, int depth,
                    eng::SpriteShape shape = eng::SpriteShape::Rect, float corner = 0.0f) {
  auto* sp = node(s, parent, "shape", pos)->add<eng::Sprite>();
  sp->size = size;
  sp->color = color;
  sp->depth = depth;
  sp->shape = shape;
  sp->cornerRadius = corner;
  return sp;
}

eng::Label* label(eng::Scene& s, eng::GameObject* parent, const std::string& text, Vec2 pos, float px, int depth,
                  float maxWidth = 0.0f) {
  eng::Label* l = menu::text(s, parent, text, pos, px, depth);
  l->maxWidth = maxWidth;
  return l;
}

// A label showing a localization key; `box` bounds its text in every language (the fit
// test), the layout stays that of label().
eng::Label* keyed(eng::Scene& s, eng::GameObject* parent, const std::string& key, Vec2 pos, float px, int depth,
                  Vec2 box, float maxWidth = 0.0f) {
  eng::Label* l = label(s, parent, "", pos, px, depth, maxWidth);
  l->size = box;
  l->setKey(key);
  return l;
}

// A menu button whose caption shows a localization key.
eng::Button* keyedButton(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& key,
                         Vec2 pos, Vec2 size, Vec4 color, std::function<void()> onClick, int depth) {
  // The key goes in as the caption first, and setKey() then takes over the label that menu::button
  // made as a child. The text box is a little smaller than the button: a 180x64 one leaves 164x56
  // for the caption.
  eng::Button* b = menu::button(s, parent, name, key, pos, size, color, std::move(onClick), depth);
  if (eng::Label* caption = b->gameObject().getInChildren<eng::Label>()) {
    caption->size = size - Vec2(16.0f, 8.0f);
    caption->setKey(key);
  }
  return b;
}

// A breathing frame behind a card, shown while the card has the keyboard focus.
void focusFrame(eng::Scene& s, eng::GameObject* card, Vec2 size, float corner, int depth = DEPTH_FRAME) {
  // The frame is a child of the card, so it moves and scales along with it. A 224x340 card gets a
  // 238x354 frame, and a corner of 18 becomes 25, which keeps the visible border evenly wide
  // around the bends.
  eng::GameObject* frame = node(s, card, "focus_frame", {0, 0});
  auto* sp = frame->add<eng::Sprite>();
  sp->size = size + Vec2(2.0f * kFrameMargin);
  sp->color = kFocus;
  sp->cornerRadius = corner + kFrameMargin;
  sp->depth = depth;
  auto* pulse = frame->add<Pulsate>();
  pulse->enlargmentVelocity = 0.08f;
  pulse->maxDilatationOffset = 0.025f;
  auto* element = frame->add<GUIElement>();
  element->spawnEffects.push_back(pulse);
  frame->setActive(false);
}

// A card-sized button: face, focus frame and the press; `fill` adds what it shows.
eng::Button* card(eng::Scene& s, eng::GameObject* page, const std::string& name, Vec2 pos, Vec2 size,
                  std::function<void()> onClick) {
  // The face, the click area and the focus frame belong to one object. The caller hangs pictures
  // and texts on the returned button's object, placed from the card's centre.
  eng::GameObject* o = node(s, page, name, pos);
  auto* face = o->add<eng::Sprite>();
  face->size = size;
  face->gradient = true;
  face->color = kCardTop;
  face->colorBottom = kCardBottom;
  face->cornerRadius = 18.0f;
  face->depth = DEPTH_CARD;
  auto* b = o->add<eng::Button>();
  b->size = size;
  b->depth = DEPTH_CARD;
  b->raycastTarget = true;
  b->addOnClick(std::move(onClick));
  focusFrame(s, o, size, face->cornerRadius);
  return b;
}

// --- Mode pictures -----------------------------------------------------------------------------

void roadStrip(eng::Scene& s, eng::GameObject* at, float width) {
  // The edge lines sit 4 inside the strip's sides: a width of 80 puts them at -36 and 36.
  sprite(s, at, {0, 0}, {width, 112}, {0.24f, 0.25f, 0.28f, 1}, DEPTH_PICTURE);
  sprite(s, at, {-width * 0.5f + 4, 0}, {3, 112}, kWhite, DEPTH_PICTURE + 1);
  sprite(s, at, {width * 0.5f - 4, 0}, {3, 112}, kWhite, DEPTH_PICTURE + 1);
}

void chevron(eng::Scene& s, eng::GameObject* at, Vec2 pos, eng::Direction dir, Vec4 color) {
  eng::Sprite* c = sprite(s, at, pos, {34, 26}, color, DEPTH_PICTURE + 2, eng::SpriteShape::Chevron);
  c->direction = dir;
}

void pictureOneWay(eng::Scene& s, eng::GameObject* at) {
  roadStrip(s, at, 80);
  chevron(s, at, {0, 26}, eng::Direction::Up, kWhite);
  chevron(s, at, {0, -14}, eng::Direction::Up, kWhite);
}

// With a strip 120 wide, each half is 60 wide, so the arrows at -30 and 30 stand in the middle of
// their lanes: oncoming traffic down on the left, the player's way up on the right.
void pictureTwoWay(eng::Scene& s, eng::GameObject* at) {
  roadStrip(s, at, 120);
  sprite(s, at, {-3, 0}, {3, 112}, {0.98f, 0.76f, 0.12f, 1}, DEPTH_PICTURE + 1);
  sprite(s, at, {3, 0}, {3, 112}, {0.98f, 0.76f, 0.12f, 1}, DEPTH_PICTURE + 1);
  chevron(s, at, {-30, -6}, eng::Direction::Down, {1.0f, 0.64f, 0.0f, 1});
  chevron(s, at, {30, 6}, eng::Direction::Up, kGreen);
}

// A stopwatch. Both hands start at the dial's centre: the upright one is 34 long and centred at
// 16, so it runs from -1 to 33, and the flat one runs from -1 to 27. The knob at 60 sits just over
// the rim, whose radius is 52.
void pictureTimeTrial(eng::Scene& s, eng::GameObject* at) {
  sprite(s, at, {0, 0}, {104, 104}, {0.08f, 0.09f, 0.12f, 1}, DEPTH_PICTURE, eng::SpriteShape::Circle);
  eng::Sprite* ring = sprite(s, at, {0, 0}, {104, 104}, kWhite, DEPTH_PICTURE + 1, eng::SpriteShape::Ring);
  ring->ringThickness = 0.12f;
  sprite(s, at, {0, 60}, {18, 12}, kWhite, DEPTH_PICTURE + 1, eng::SpriteShape::Rect, 3);
  sprite(s, at, {0, 16}, {5, 34}, kWhite, DEPTH_PICTURE + 2);
  sprite(s, at, {13, 0}, {28, 5}, {1.0f, 0.64f, 0.0f, 1}, DEPTH_PICTURE + 2);
}

void pictureDaily(eng::Scene& s, eng::GameObject* at) {
  sprite(s, at, {0, -6}, {104, 92}, {0.94f, 0.94f, 0.9f, 1}, DEPTH_PICTURE, eng::SpriteShape::Rect, 10);
  sprite(s, at, {0, 32}, {104, 26}, {0.85f, 0.2f, 0.16f, 1}, DEPTH_PICTURE + 1, eng::SpriteShape::Rect, 8);
  // The colour tag makes the digits dark on the pale sheet, and the shadow that menu::text sets is
  // turned off again.
  eng::Label* day = label(s, at, "[1A1E2A]24h[-]", {0, -14}, 34, DEPTH_PICTURE + 2);
  day->effect = eng::TextEffect::None;
}

// The two translucent circles are the glow and share the bar's depth; the solid lamps lie one step
// higher, so the glow never tints them.
void picturePolice(eng::Scene& s, eng::GameObject* at) {
  sprite(s, at, {0, -10}, {128, 30}, {0.1f, 0.1f, 0.12f, 1}, DEPTH_PICTURE, eng::SpriteShape::Rect, 8);
  sprite(s, at, {-34, 16}, {76, 76}, {0.2f, 0.35f, 1.0f, 0.35f}, DEPTH_PICTURE, eng::SpriteShape::Circle);
  sprite(s, at, {34, 16}, {76, 76}, {1.0f, 0.15f, 0.15f, 0.35f}, DEPTH_PICTURE, eng::SpriteShape::Circle);
  sprite(s, at, {-30, -4}, {50, 24}, {0.25f, 0.45f, 1.0f, 1}, DEPTH_PICTURE + 1, eng::SpriteShape::Rect, 8);
  sprite(s, at, {30, -4}, {50, 24}, {1.0f, 0.2f, 0.2f, 1}, DEPTH_PICTURE + 1, eng::SpriteShape::Rect, 8);
}

// One row of the mode page. The member pointers say which handler a press runs and which manager
// field receives the score label, so the build loop needs no case per mode.
struct ModeCard {
  const char* nameKey;
  const char* aboutKey;
  void (*picture)(eng::Scene&, eng::GameObject*);
  void (GameModeOSDManager::*pressed)();
  eng::Label* GameModeOSDManager::*bestLabel;  // nullptr: no best score
};

// The order here sets the place from left to right, the number in the button's name and the index
// in modeButtons.
const ModeCard kModes[] = {
    {"label_mode_oneway", "label_mode_oneway_about", pictureOneWay, &GameModeOSDManager::sprintPressed,
     &GameModeOSDManager::bestSprintScoreNormal},
    {"label_mode_twoway", "label_mode_twoway_about", pictureTwoWay, &GameModeOSDManager::twoWayPressed,
     &GameModeOSDManager::bestExtremeScoreNormal},
    {"label_mode_time_trial", "label_mode_time_trial_about", pictureTimeTrial, &GameModeOSDManager::timeAttackPressed,
     &GameModeOSDManager::bestTimeAttackScoreNormal},
    {"label_mode_daily", "label_mode_daily_about", pictureDaily, &GameModeOSDManager::dailyBonusPressed, nullptr},
    {"label_mode_police", "label_mode_police_about", picturePolice, &GameModeOSDManager::policeChasePressed, nullptr},
};

// The level only chooses the painted picture; what a press selects is decided by the handler, so
// the two must be kept in step.
struct LocationCard {
  const char* nameKey;
  Level level;
  void (GameModeOSDManager::*pressed)();
};

// Laid out three to a row in this order. Six fill the two rows that fit; a seventh would land at y
// -410, below the lower edge of the 720-high screen.
const LocationCard kLocations[] = {
    {"label_location_suburb", Level::SUBURB, &GameModeOSDManager::location1Pressed},
    {"label_location_desert", Level::DESERT, &GameModeOSDManager::location2Pressed},
    {"label_location_snow", Level::SNOW, &GameModeOSDManager::location3Pressed},
    {"label_location_city_night", Level::CITY_NIGHT, &GameModeOSDManager::location4Pressed},
    {"label_location_rainy", Level::RAINY, &GameModeOSDManager::locationRainyPressed},
    {"label_location_autumn", Level::AUTUMN, &GameModeOSDManager::locationAutumnPressed},
};

// Each page has a panel of its own, so it can be moved or hidden as a whole. All start at the
// centre; the builders hand them to the manager and do no placing themselves.
eng::GameObject* page(eng::Scene& s, eng::GameObject* root, const std::string& name) {
  eng::GameObject* p = node(s, root, name, {0, 0});
  p->add<eng::Panel>()->depth = 1;
  return p;
}

void buildModePage(eng::Scene& s, eng::GameObject* root, GameModeOSDManager* osd) {
  eng::GameObject* p = page(s, root, "panel_game_mode");
  osd->panel_game_mode = p;
  keyed(s, p, "label_mode_choose", {0, 290}, 44, DEPTH_CARD, {1200, 66});
  const float step = kModeCard.x + 20.0f;
  for (size_t i = 0; i < std::size(kModes); ++i) {
    const ModeCard& m = kModes[i];
    // Centres the row on index 2, the middle of five. With a step of 244 the cards stand at -488,
    // -244, 0, 244 and 488, and the outer edges reach 600 of the 640 available. Another number of
    // modes needs another middle index.
    const float x = (static_cast<float>(i) - 2.0f) * step;
    eng::Button* b = card(s, p, "button_mode_" + std::to_string(i), {x, -10}, kModeCard,
                          [osd, pressed = m.pressed] { (osd->*pressed)(); });
    osd->modeButtons.push_back(b);
    eng::GameObject* o = &b->gameObject();
    // The picture functions draw around their own origin, so this node alone decides where the
    // picture sits on the card.
    m.picture(s, node(s, o, "picture", {0, 84}));
    keyed(s, o, m.nameKey, {0, -8}, 25, DEPTH_PICTURE, {kModeCard.x - 24.0f, 64.0f}, kModeCard.x - 24.0f);
    keyed(s, o, m.aboutKey, {0, -62}, 17, DEPTH_PICTURE, {kModeCard.x - 30.0f, 44.0f}, kModeCard.x - 30.0f)->color =
        kAbout;
    if (m.bestLabel) {
      keyed(s, o, "label_mode_best", {0, -112}, 16, DEPTH_PICTURE, {kModeCard.x - 30.0f, 24.0f})->color = kAbout;
      // Reads as osd->*(m.bestLabel): the row names the field, and the new label is stored there
      // so the manager can reach it. The "0" is just the starting text.
      osd->*m.bestLabel = label(s, o, "0", {0, -140}, 30, DEPTH_PICTURE);
      (osd->*m.bestLabel)->color = kFocus;
    }
    // The cards pop in one after another when the screen opens.
    o->add<MenuItemShower>()->Show(0.06f * static_cast<float>(i), false, false);
  }
}

void buildLocationPage(eng::Scene& s, eng::GameObject* root, GameModeOSDManager* osd) {
  eng::GameObject* p = page(s, root, "panel_locations");
  osd->panel_locations = p;
  keyed(s, p, "label_location_choose", {0, 308}, 44, DEPTH_CARD, {1200, 60});
  // The mode name is read once, while the screen is being built. A mode picked afterwards has to
  // be written through chosenModeLabel.
  osd->chosenModeLabel = label(s, p, GameStateManager.gameModeStr, {0, 264}, 26, DEPTH_CARD);
  osd->chosenModeLabel->color = kFocus;
  for (size_t i = 0; i < std::size(kLocations); ++i) {
    const LocationCard& l = kLocations[i];
    // Column is i % 3 and row is i / 3, with steps of 404 and 264. Card 4, for example, gets
    // column 1 and row 1, so x 0 and y -146.
    const Vec2 pos{(static_cast<float>(i % 3) - 1.0f) * (kLocationCard.x + 20.0f),
                   118.0f - static_cast<float>(i / 3) * (kLocationCard.y + 16.0f)};
    eng::Button* b = card(s, p, "button_location_" + std::to_string(i), pos, kLocationCard,
                          [osd, pressed = l.pressed] { (osd->*pressed)(); });
    osd->locationButtons.push_back(b);
    eng::GameObject* o = &b->gameObject();
    // The picture is 360x180. Raised by 22, it leaves the same margin of 12 at the top as at the
    // sides, and room for the name below.
    auto* picture = node(s, o, "picture", {0, 22})->add<eng::TextureWidget>();
    picture->texture = frontend::paintLocationPicture(l.level);
    picture->size = {kLocationCard.x - 24.0f, (kLocationCard.x - 24.0f) * 0.5f};
    picture->depth = DEPTH_PICTURE;
    keyed(s, o, l.nameKey, {0, -98}, 28, DEPTH_PICTURE, {kLocationCard.x - 24.0f, 42.0f});
  }
}

void buildBackPanel(eng::Scene& s, eng::GameObject* root, GameModeOSDManager* osd) {
  eng::GameObject* back = page(s, root, "backPanel");
  osd->backPanel = back;
  eng::Button* b = keyedButton(s, back, "button_back", "label_menu_back", {-540, -318}, {180, 64}, kGrey,
                                [osd] { osd->backPressed(); }, DEPTH_CARD);
  // The 14 repeats the corner radius menu::button gives its face; if that changes, the frames
  // around such buttons must follow.
  focusFrame(s, &b->gameObject(), {180, 64}, 14.0f);
  osd->backButton = b;
}

// The police chase is driven in the police car: this dialog offers the garage at it.
void buildNeedPoliceCarDialog(eng::Scene& s, eng::GameObject* root, GameModeOSDManager* osd) {
  // Parts are stacked by depth within the dialog's own panel: dimming sheet 0, box 1, texts and
  // focus frames 2, buttons 3 and their captions 4.
  eng::GameObject* d = node(s, root, "dialog_need_police_car", {0, 0});
  auto* panel = d->add<eng::Panel>();
  panel->depth = DEPTH_DIALOG;
  panel->raycastTarget = true;  // nothing beneath takes a touch while it is open
  sprite(s, d, {0, 0}, {1280, 720}, {0, 0, 0, 0.55f}, 0)->stretchWidth = true;
  sprite(s, d, {0, 0}, {660, 320}, kCardTop, 1, eng::SpriteShape::Rect, 22);
  keyed(s, d, "label_police_title", {0, 110}, 34, 2, {620, 52});
  keyed(s, d, "label_police_need_car", {0, 40}, 24, 2, {580, 96}, 580);
  eng::Button* garage = keyedButton(s, d, "button_garage", "label_pause_garage", {-130, -90}, {220, 70}, kGreen,
                                     [osd] { osd->needPoliceCarGaragePressed(); }, 3);
  eng::Button* cancel = keyedButton(s, d, "button_cancel", "label_cancel", {130, -90}, {220, 70}, kGrey,
                                     [osd] { osd->needPoliceCarCancelPressed(); }, 3);
  // Between the dialog's box (1) and its buttons (3).
  focusFrame(s, &garage->gameObject(), {220, 70}, 14.0f, 2);
  // The default frame depth of 4 would lay the frame over the button's face.
  focusFrame(s, &cancel->gameObject(), {220, 70}, 14.0f, 2);
  osd->dialogButtons = {garage, cancel};
  osd->needPoliceCarDialog = d;
  d->add<MenuItemShower>()->animationDuration = 0.25f;
  // Hidden only after the manager has its pointers, which are then the way to open it. Show() is
  // not called here, unlike for the mode cards.
  d->setActive(false);
}

}  // namespace

// Builds the whole screen in one pass. The manager must exist before the page builders run,
// because they store their objects in its fields and their click handlers capture its pointer; it
// therefore has to live as long as the buttons do.
void buildModeSelect(eng::Scene& s) {
  eng::GameObject* cam = s.create("Main Camera");
  cam->setTag("MainCamera");
  cam->add<eng::Camera>()->clearColor = kSkyBottom;
  // The environment is shared by all scenes, so it is reset to defaults first; otherwise the look
  // of the scene before would carry over into the menu.
  eng::RenderSettings::environment() = eng::EnvironmentData{};
  eng::RenderSettings::environment().skyEnabled = false;
  addSoundManager(s);
  s.create("GlobalMenuManager")->add<GlobalMenuManagerTicker>();

  eng::GameObject* root = menu::screen(s, kSkyTop, kSkyBottom);
  auto* osd = s.create("GameModeOSDManager")->add<GameModeOSDManager>();
  buildModePage(s, root, osd);
  buildLocationPage(s, root, osd);
  buildBackPanel(s, root, osd);
  // The total hangs on the root and not on a page, so it stays put while the pages slide. It is
  // read once here and does not follow later changes of the money.
  eng::Label* coins = label(s, root, LocalizeAtlas::replaceAll(LocalizeAtlas::text("label_coins_total"), "%1",
                                                           runtext::groupThousands(Saver::getTotalMoney())),
                            {500, 318}, 26, DEPTH_CARD);
  // Anchored on the right, so a longer sum grows to the left and not towards the screen's edge.
  coins->anchor = eng::Anchor::Right;
  buildNeedPoliceCarDialog(s, root, osd);
}


// Has to run before the scene is first asked for by this name.
void registerModeSelectScene() { eng::Scene::registerScene(SceneNames::MODE_SELECT, buildModeSelect); }

}  // namespace scenes
