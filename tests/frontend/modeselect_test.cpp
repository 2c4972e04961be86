// Mode and location select on the real "level5" scene: the registry each button leaves, the
// page slide, the back key with and without a dialog, the best scores and the keyboard focus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/GameModeOSDManager.h"
#include "frontend/LocationPicture.h"
#include "assets/scenery/LocationLook.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "scenes/Content.h"
#include "../support/feed_input.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

using test_support::FeedInput;

// The garage's car as the garage leaves it before mode select opens.
constexpr float kCarSpeed = 61.0f, kCarAcc = 62.0f, kCarHandling = 63.0f, kCarBraking = 64.0f;
constexpr int kCarNo = 7;

class ModeSelectTest : public ::testing::Test {
 public:
  eng::MemoryPrefStore prefs;
  FeedInput input;
  std::unique_ptr<eng::Engine> engine;
  GameModeOSDManager* osd = nullptr;

  void SetUp() override {
    eng::Prefs::set(&prefs);
    eng::Application::setHeadless(true);
    scenes::registerAll();
    fresh();
  }
  void TearDown() override {
    engine.reset();
    GameModeOSDManager::closeDialogCallback.clear();
    resetGameRegistry();
    eng::Prefs::set(nullptr);
  }

  // A new engine and registry, the garage's car selected; the screen is not open yet.
  void fresh() {
    engine.reset();
    resetGameRegistry();
    prefs.deleteAll();
    GameStateManager.carMaxspeed = kCarSpeed;
    GameStateManager.carAcceleration = kCarAcc;
    GameStateManager.carHandling = kCarHandling;
    GameStateManager.carBraking = kCarBraking;
    GameStateManager.selectedCarNo = kCarNo;
    engine = std::make_unique<eng::Engine>();
    engine->setInputSource(&input);
    osd = nullptr;
  }
  void open() {
    ASSERT_TRUE(scene().loadNow(SceneNames::MODE_SELECT));
    osd = scene().findObjectOfType<GameModeOSDManager>();
    ASSERT_NE(osd, nullptr);
    frames(1);
  }
  eng::Scene& scene() { return engine->scene(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

  eng::GameObject* object(const std::string& name) {
    eng::GameObject* o = scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  // A click on a scene button, as the UI root delivers it; the frame then runs.
  void click(const std::string& name) {
    if (eng::GameObject* o = object(name)) eng::UIRoot::sendClick(o);
    frames(1);
  }
  void key(eng::Key k) {
    input.next.push_back([k] { eng::Input::keyDown(k); });
    frames(1);
    input.next.push_back([k] { eng::Input::keyUp(k); });
    frames(1);
  }
  float pageX(const char* name) { return object(name)->transform().localPosition().x; }
  bool backShown() { return osd->backPanel->activeSelf(); }
  std::string labelText(eng::Label* l) { return l ? l->text() : std::string("<none>"); }
};

struct CarStats {
  float speed, acc, handling, braking;
  int carNo;
};
CarStats registryCar() {
  return {GameStateManager.carMaxspeed, GameStateManager.carAcceleration, GameStateManager.carHandling,
          GameStateManager.carBraking, GameStateManager.selectedCarNo};
}

// The daily bonus car is in the registry only while the daily bonus is the chosen mode on the
// way to a location: back, or another mode pressed during the slide, gives the garage's car back.
TEST_F(ModeSelectTest, TheDailyCarIsUndoneByBackOrByAnotherMode) {
  struct Step {
    const char* button;  // nullptr: the back key
    double waitAfter;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool dailyCar;  // the fixed car is expected at the end
    GameMode mode;
  };
  const std::vector<Case> cases = {
      {"daily, then back on the location page", {{"button_mode_3", 0.6}, {nullptr, 0.6}}, false, GameMode::DAILY},
      {"daily, then one-way during the slide", {{"button_mode_3", 0.1}, {"button_mode_0", 0.6}}, false,
       GameMode::SPRINT},
      {"one-way, then daily during the slide", {{"button_mode_0", 0.1}, {"button_mode_3", 0.6}}, true,
       GameMode::DAILY},
      {"daily, back, daily again", {{"button_mode_3", 0.6}, {nullptr, 0.6}, {"button_mode_3", 0.6}}, true,
       GameMode::DAILY},
      {"daily on the location page", {{"button_mode_3", 0.6}}, true, GameMode::DAILY},
      {"back, daily while sliding back, back to the garage",
       {{"button_mode_0", 0.6}, {nullptr, 0.1}, {"button_mode_3", 0.0}, {nullptr, 0.0}}, false, GameMode::DAILY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    open();
    for (const Step& s : c.steps) {
      if (s.button) click(s.button);
      else key(eng::Key::Back);
      seconds(s.waitAfter);
    }
    const CarStats car = registryCar();
    if (c.dailyCar) {
      EXPECT_FLOAT_EQ(car.speed, 74.0f);
      EXPECT_FLOAT_EQ(car.acc, 74.0f);
      EXPECT_FLOAT_EQ(car.handling, 70.0f);
      EXPECT_FLOAT_EQ(car.braking, 45.0f);
      EXPECT_EQ(car.carNo, -1);
    } else {
      EXPECT_FLOAT_EQ(car.speed, kCarSpeed);
      EXPECT_FLOAT_EQ(car.acc, kCarAcc);
      EXPECT_FLOAT_EQ(car.handling, kCarHandling);
      EXPECT_FLOAT_EQ(car.braking, kCarBraking);
      EXPECT_EQ(car.carNo, kCarNo);
    }
    EXPECT_EQ(GameStateManager.gameMode, c.mode);
  }
}

// Each mode button's registry values; each goes to the location page with one slide.
TEST_F(ModeSelectTest, ModeButtonsSetTheModeAndSlideToTheLocations) {
  struct Case {
    const char* button;
    GameMode mode;
    DifficultyMode difficulty;
    const char* name;
  };
  const Case cases[] = {
      {"button_mode_0", GameMode::SPRINT, DifficultyMode::TEK_YON, "Endless (One-Way)"},
      {"button_mode_1", GameMode::SPRINT, DifficultyMode::CIFT_YON, "Endless (Two-Way)"},
      {"button_mode_2", GameMode::TIME_ATTACK, DifficultyMode::TEK_YON, "Time Trial"},
      {"button_mode_3", GameMode::DAILY, DifficultyMode::TEK_YON, "Daily Bonus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    fresh();
    GameStateManager.difficultyMode = c.difficulty == DifficultyMode::TEK_YON ? DifficultyMode::CIFT_YON
                                                                             : DifficultyMode::TEK_YON;
    open();
    EXPECT_FLOAT_EQ(pageX("panel_locations"), GameModeOSDManager::menuDiff);
    click(c.button);
    EXPECT_EQ(GameStateManager.gameMode, c.mode);
    EXPECT_EQ(GameStateManager.difficultyMode, c.difficulty);
    EXPECT_EQ(GameStateManager.gameModeStr, c.name);
    EXPECT_EQ(labelText(osd->chosenModeLabel), c.name);
    seconds(0.5);
    EXPECT_EQ(osd->curMenuNo, 1);
    EXPECT_FLOAT_EQ(pageX("panel_game_mode"), -GameModeOSDManager::menuDiff);
    EXPECT_FLOAT_EQ(pageX("panel_locations"), 0.0f);
  }
}

// A second mode during the slide changes the mode, not the page; the back panel is hidden
// for exactly the slide's 0.4 s.
TEST_F(ModeSelectTest, ASecondModeDuringTheSlideChangesTheModeWithoutASecondSlide) {
  open();
  click("button_mode_0");
  EXPECT_TRUE(osd->openingNextMenu);
  EXPECT_FALSE(backShown());
  seconds(0.15);
  const float midway = pageX("panel_game_mode");
  EXPECT_LT(midway, 0.0f);
  EXPECT_GT(midway, -GameModeOSDManager::menuDiff);
  click("button_mode_2");
  EXPECT_EQ(GameStateManager.gameMode, GameMode::TIME_ATTACK);
  EXPECT_EQ(osd->curMenuNo, 1);
  seconds(0.2);  // 0.37 s into the slide
  EXPECT_FALSE(backShown());
  seconds(0.06);
  EXPECT_TRUE(backShown());
  EXPECT_FALSE(osd->openingNextMenu);
  seconds(0.5);
  EXPECT_FLOAT_EQ(pageX("panel_game_mode"), -GameModeOSDManager::menuDiff);
  EXPECT_FLOAT_EQ(pageX("panel_locations"), 0.0f);
  EXPECT_EQ(osd->curMenuNo, 1);
}

// The slide follows the ease-in-out exponential curve over 0.4 s: little motion in its first
// and last tenths, half the way at 0.2 s.
TEST_F(ModeSelectTest, ThePageSlideEasesInAndOut) {
  open();
  const float x0 = pageX("panel_locations");
  eng::GameObject* target = object("button_mode_0");
  eng::UIRoot::sendClick(target);
  for (int k = 1; k <= 24; ++k) {  // the tween moves in the click's frame too
    frames(1);
    const float t = static_cast<float>(k * kFrame / GameModeOSDManager::SLIDE_TIME);
    const float expected = x0 - GameModeOSDManager::menuDiff * eng::ease(eng::Ease::InOutExpo, std::min(t, 1.0f));
    EXPECT_NEAR(pageX("panel_locations"), expected, 0.5f) << "frame " << k;
  }
  EXPECT_NEAR(eng::ease(eng::Ease::InOutExpo, 0.1f), 0.0f, 0.01f);
  EXPECT_NEAR(eng::ease(eng::Ease::InOutExpo, 0.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(eng::ease(eng::Ease::InOutExpo, 0.9f), 1.0f, 0.01f);
}

// Back on the location page is refused while a slide runs; on the mode page it always goes
// to the garage, through the loader.
TEST_F(ModeSelectTest, BackDuringTheSlideIsIgnoredAndOnTheModePageLeadsToTheGarage) {
  struct Case {
    const char* name;
    std::function<void(ModeSelectTest&)> before;
    int page;             // curMenuNo after the back key
    bool toGarage;
  };
  const std::vector<Case> cases = {
      {"mode page", [](ModeSelectTest&) {}, 0, true},
      {"location page, sliding in", [](ModeSelectTest& t) { t.click("button_mode_0"); t.seconds(0.1); }, 1, false},
      {"location page, settled",
       [](ModeSelectTest& t) {
         t.click("button_mode_0");
         t.seconds(0.6);
       },
       0, false},
      {"mode page, sliding back",
       [](ModeSelectTest& t) {
         t.click("button_mode_0");
         t.seconds(0.6);
         t.key(eng::Key::Back);
         t.seconds(0.05);
       },
       0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    open();
    c.before(*this);
    const float before = pageX("panel_locations");
    input.next.push_back([] { eng::Input::keyDown(eng::Key::Back); });
    frames(1);
    if (c.toGarage) {
      EXPECT_EQ(scene().name(), SceneNames::LOADER);
      EXPECT_EQ(GameStateManager.menuToLoad, SceneNames::GARAGE);
      continue;
    }
    EXPECT_EQ(scene().name(), SceneNames::MODE_SELECT);
    EXPECT_EQ(osd->curMenuNo, c.page);
    if (c.page == 1) {  // ignored: the slide in goes on to its end
      EXPECT_LT(pageX("panel_locations"), before);
      seconds(0.5);
      EXPECT_FLOAT_EQ(pageX("panel_locations"), 0.0f);
    } else {
      seconds(0.5);
      EXPECT_FLOAT_EQ(pageX("panel_locations"), GameModeOSDManager::menuDiff);
      EXPECT_FLOAT_EQ(pageX("panel_game_mode"), 0.0f);
    }
  }
}

// Each location button stores its location and loads its scene.
TEST_F(ModeSelectTest, LocationButtonsStoreTheLocationAndLoadItsScene) {
  struct Case {
    int button;
    Level level;
    const char* menuToLoad;
    const char* loader;
  };
  const Case cases[] = {
      {0, Level::SUBURB, "level6", SceneNames::LOADER},    {1, Level::DESERT, "game", SceneNames::MENU_LOADER},
      {2, Level::SNOW, "game", SceneNames::MENU_LOADER},   {3, Level::CITY_NIGHT, "game", SceneNames::MENU_LOADER},
      {4, Level::RAINY, "game", SceneNames::MENU_LOADER},  {5, Level::AUTUMN, "game", SceneNames::MENU_LOADER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    fresh();
    open();
    click("button_mode_1");
    seconds(0.5);
    click("button_location_" + std::to_string(c.button));
    EXPECT_EQ(GameStateManager.selectedLevel, c.level);
    EXPECT_EQ(GameStateManager.menuToLoad, c.menuToLoad);
    EXPECT_EQ(scene().name(), c.loader);
    // The loader goes on to the location's run scene.
    EXPECT_EQ(sceneAfterLoader(), runSceneFor(c.level));
  }
}

// The best-score labels show the stored floats as whole numbers.
TEST_F(ModeSelectTest, BestScoresComeFromTheStore) {
  struct Case {
    float stored;
    const char* shown;
  };
  const Case cases[] = {{812.6f, "813"}, {812.4f, "812"}, {0.0f, "0"}, {99.5f, "100"}, {123456.0f, "123456"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    fresh();
    Saver::setBestSprintScoreNormal(c.stored);
    Saver::setBestTimeAttackScoreNormal(c.stored + 1.0f);
    Saver::setBestExtremeScoreNormal(c.stored + 2.0f);
    open();
    EXPECT_EQ(labelText(osd->bestSprintScoreNormal), c.shown);
    EXPECT_EQ(labelText(osd->bestTimeAttackScoreNormal), bestScoreText(c.stored + 1.0f));
    EXPECT_EQ(labelText(osd->bestExtremeScoreNormal), bestScoreText(c.stored + 2.0f));
    // The leaderboard answers write the integer as it comes.
    osd->extremeScoreRetrieved(4321);
    EXPECT_EQ(labelText(osd->bestExtremeScoreNormal), "4321");
    osd->retrieveScoresFailed();
    EXPECT_EQ(labelText(osd->bestExtremeScoreNormal), bestScoreText(c.stored + 2.0f));
  }
}

// The back key calls the open dialog's method instead of leaving the page.
TEST_F(ModeSelectTest, TheBackKeyCallsTheDialogHook) {
  struct Case {
    const char* name;
    std::function<void(GameModeOSDManager&)> hook;
    const char* callback;
    bool closesOnBack;  // the back key clears the callback
  };
  const std::vector<Case> cases = {
      {"traffic density", [](GameModeOSDManager& m) { m.trafficDensityDialogOpened(); },
       "trafficDensityCancelPressed", true},
      {"need police car", [](GameModeOSDManager& m) { m.needPoliceCarDialogOpened(); }, "needPoliceCarCancelPressed",
       true},
      {"buy location, menu ready", [](GameModeOSDManager& m) { m.prepareAreYouSureToBuyPanel(5000); },
       "popupAreYouSureToBuyNoPressed", true},
      {"buy location, menu animating",
       [](GameModeOSDManager& m) {
         m.showAreYouSureToBuyPanel();
         GlobalMenuManager.menuButtonMode = MenuButtonMode::Animating;
         GlobalMenuManager.menuTimer = 10.0f;
       },
       "popupAreYouSureToBuyNoPressed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    open();
    c.hook(*osd);
    EXPECT_EQ(GameModeOSDManager::closeDialogCallback, c.callback);
    const MenuButtonMode modeBefore = GlobalMenuManager.menuButtonMode;
    key(eng::Key::Back);
    EXPECT_EQ(scene().name(), SceneNames::MODE_SELECT) << "the key stays on the dialog";
    EXPECT_EQ(GameModeOSDManager::closeDialogCallback, c.closesOnBack ? "" : c.callback);
    if (std::string(c.callback) == "popupAreYouSureToBuyNoPressed" && modeBefore == MenuButtonMode::Ready) {
      EXPECT_EQ(GlobalMenuManager.menuButtonMode, MenuButtonMode::Animating);
    }
    if (c.closesOnBack) {  // the next back key is the page's again
      key(eng::Key::Back);
      EXPECT_EQ(scene().name(), SceneNames::LOADER);
    }
  }
}

// The police chase without the police car opens the dialog (the page stays); with the car
// bought, or driven, it goes on. The dialog's garage button opens the garage at the police car.
TEST_F(ModeSelectTest, ThePoliceChaseAsksForThePoliceCar) {
  struct Case {
    const char* name;
    bool owned;
    int car;
    bool dialog;
  };
  const Case cases[] = {
      {"another car, police car not bought", false, kCarNo, true},
      {"another car, police car bought", true, kCarNo, false},
      {"the police car", false, 26, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    GameStateManager.selectedCarNo = c.car;
    Saver::CarAvailableSet(GameStateManager.POLICE_ID, c.owned);
    open();
    click("button_mode_4");
    seconds(0.5);
    EXPECT_EQ(osd->needPoliceCarDialog->activeSelf(), c.dialog);
    EXPECT_EQ(osd->curMenuNo, c.dialog ? 0 : 1);
    if (!c.dialog) {
      EXPECT_EQ(GameStateManager.gameMode, GameMode::POLICE);
      continue;
    }
    EXPECT_EQ(GameModeOSDManager::closeDialogCallback, "needPoliceCarCancelPressed");
    click("button_garage");
    EXPECT_EQ(GameStateManager.openGarageWithCarOrder, 32);
    EXPECT_EQ(GameStateManager.menuToLoad, SceneNames::GARAGE_AT_CAR);
    EXPECT_EQ(scene().name(), SceneNames::MENU_LOADER);
  }
}

// Cancel (or the back key) closes the dialog; its buttons take no press while it shrinks.
TEST_F(ModeSelectTest, TheNeedPoliceCarDialogCloses) {
  open();
  click("button_mode_4");
  seconds(0.3);
  ASSERT_TRUE(osd->needPoliceCarDialog->activeSelf());
  click("button_cancel");
  EXPECT_EQ(GameModeOSDManager::closeDialogCallback, "");
  click("button_garage");
  EXPECT_EQ(scene().name(), SceneNames::MODE_SELECT);
  seconds(0.4);
  EXPECT_FALSE(osd->needPoliceCarDialog->activeSelf());
  // Opened again, the back key closes it too.
  click("button_mode_4");
  seconds(0.3);
  key(eng::Key::Back);
  seconds(0.4);
  EXPECT_FALSE(osd->needPoliceCarDialog->activeSelf());
  EXPECT_EQ(scene().name(), SceneNames::MODE_SELECT);
}

// Arrows move the focus to the nearest button that way, Enter presses it, and the focus frame
// shows on the focused button only.
TEST_F(ModeSelectTest, ArrowsMoveTheFocusAndEnterPressesIt) {
  open();
  auto frameOn = [&](const std::string& button) {
    eng::GameObject* f = object(button)->findChild("focus_frame");
    return f && f->activeInHierarchy();
  };
  EXPECT_TRUE(frameOn("button_mode_0"));
  key(eng::Key::Right);
  key(eng::Key::Right);
  EXPECT_FALSE(frameOn("button_mode_0"));
  EXPECT_TRUE(frameOn("button_mode_2"));
  key(eng::Key::Left);
  EXPECT_TRUE(frameOn("button_mode_1"));
  key(eng::Key::Down);  // below the cards: the back button
  EXPECT_TRUE(frameOn("button_back"));
  key(eng::Key::Up);
  key(eng::Key::Right);
  key(eng::Key::Enter);
  EXPECT_EQ(GameStateManager.gameMode, GameMode::SPRINT);
  EXPECT_EQ(GameStateManager.difficultyMode, DifficultyMode::CIFT_YON);
  seconds(0.5);
  // The location page: right twice, down one row, Enter: the autumn.
  key(eng::Key::Right);
  key(eng::Key::Right);
  key(eng::Key::Down);
  EXPECT_TRUE(frameOn("button_location_5"));
  key(eng::Key::Enter);
  EXPECT_EQ(GameStateManager.selectedLevel, Level::AUTUMN);
}

// The whole way from the screen to a run: the police chase in the police car at the desert
// goes through the menu loader to the desert's run scene, in police mode.
TEST_F(ModeSelectTest, APoliceChaseAtTheDesertReachesItsRun) {
  GameStateManager.selectedCarNo = GameStateManager.POLICE_ID;
  open();
  click("button_mode_4");
  seconds(0.5);
  click("button_location_1");
  EXPECT_EQ(scene().name(), SceneNames::MENU_LOADER);
  for (int i = 0; i < 60 && scene().name() == SceneNames::MENU_LOADER; ++i) frames(1);
  EXPECT_EQ(scene().name(), runSceneFor(Level::DESERT));
  EXPECT_EQ(GameStateManager.gameMode, GameMode::POLICE);
  EXPECT_EQ(GameStateManager.selectedCarNo, GameStateManager.POLICE_ID);
}

// Every location's picture is its own: its sky at the top, the road at the bottom centre,
// the night darker than the day; and it is the same picture every time.
TEST(LocationPicture, ShowsTheLocationsSkyAndRoad) {
  auto pixel = [](const eng::Texture& t, int x, int y) {
    const size_t i = static_cast<size_t>((y * t.width + x) * 4);
    return eng::Vec3(t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]) / 255.0f;
  };
  auto brightness = [&](const eng::Texture& t) {
    float sum = 0.0f;
    for (int y = 0; y < t.height; y += 4)
      for (int x = 0; x < t.width; x += 4) sum += glm::dot(pixel(t, x, y), eng::Vec3(1.0f / 3.0f));
    return sum;
  };
  for (Level level : scenery::allLevels()) {
    SCOPED_TRACE(static_cast<int>(level));
    const auto t = frontend::paintLocationPicture(level, 160, 80);
    ASSERT_EQ(t->rgba.size(), 160u * 80u * 4u);
    const scenery::LocationLook& look = scenery::locationLook(level);
    if (!look.snowFalls && !look.rain && !look.night) {  // no flakes, streaks or stars there
      const eng::Vec3 top = pixel(*t, 2, 0);
      EXPECT_NEAR(top.r, look.skyTop.r, 0.03f);
      EXPECT_NEAR(top.b, look.skyTop.b, 0.03f);
    }
    const eng::Vec3 road = pixel(*t, 70, 78);  // beside the centre dash
    EXPECT_LT(road.r, 0.45f);
    EXPECT_NEAR(road.r, road.b, 0.08f) << "asphalt grey";
    EXPECT_EQ(frontend::paintLocationPicture(level, 160, 80)->rgba, t->rgba);
  }
  EXPECT_LT(brightness(*frontend::paintLocationPicture(Level::CITY_NIGHT, 160, 80)),
            0.6f * brightness(*frontend::paintLocationPicture(Level::SUBURB, 160, 80)));
}

}  // namespace
