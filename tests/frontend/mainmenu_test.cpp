// The main menu: start-up, the settings page and what it saves, the exit dialog and its
// variants, the privacy consent panel, the cross-promotion panels and the analytics events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/EmbeddedData.h"
#include "audio/SoundManager.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/LocalizeAtlas.h"
#include "frontend/MUIMain.h"
#include "frontend/MenuLinks.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "run/OptionsSliderManager.h"
#include "scenes/CarPrefabs.h"
#include "scenes/Content.h"
#include "../support/feed_input.h"

namespace {

// Drives the built main menu frame by frame and checks its panels, the game registry, the saved
// settings and the events it sends. Fakes for analytics, consent and cross-promotion record calls
// or give set answers. In the fixture, open builds a new scene in the same process, relaunch also
// resets the registry, and toMainPage accepts privacy first. Time passes only through frames and
// seconds, so the waits in the tests are tied to the lengths of the menu's animations. The
// destructor restores the process-wide store, volumes and pending dialog callback.
class FakeAnalytics : public MenuAnalytics {
 public:
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::string> screens;
  void screen(const std::string& name) override { screens.push_back(name); }
  void event(const std::string& category, const std::string& action, const std::string& label, long value) override {
    // Checked on every event, so each test that triggers one also confirms that the menu sends an
    // empty label and a zero value.
    EXPECT_EQ(label, "");
    EXPECT_EQ(value, 0);
    events.emplace_back(category, action);
  }
  int count(const std::string& category, const std::string& action) const {
    int n = 0;
    // The comparison is worked out before the addition, so each event adds 1 when both texts match
    // and 0 otherwise.
    for (const auto& e : events) n += e.first == category && e.second == action;
    return n;
  }
};

class FakeConsent : public ConsentService {
 public:
  // Kept in call order, because the choice has to be passed on before the service is initialized.
  std::vector<std::string> calls;
  bool started = false;
  void grantConsent() override { calls.push_back("grant"); }
  void revokeConsent() override { calls.push_back("revoke"); }
  bool isInitialized() const override { return started; }
  void initialize() override {
    calls.push_back("initialize");
    started = true;
  }
};

class FakeXpr : public CrossPromoLink {
 public:
  bool ready = false;
  int refreshes = 0;
  // Ready answers are given for file 0, slot 1 and offsets up to 2 only. A menu that asked about
  // other adverts would see none, so this also pins which ones it asks for.
  bool IsAdReady(int file, int slot, int offset) override { return ready && file == 0 && slot == 1 && offset <= 2; }
  void RefreshBanners(int, int, bool) override { ++refreshes; }
};

using test_support::FeedInput;

class MainMenuTest : public ::testing::Test {
 protected:
  // One second is 50 frames. The waits are given in seconds, but frames(1) moves the clock by this
  // amount.
  static constexpr double kStep = 0.02;

  MainMenuTest() {
    // The volumes are static and outlive the scene, so they are noted before a test can change
    // them.
    savedSound_ = SoundManager::soundVolume;
    savedMusic_ = SoundManager::musicVolume;
    previous_ = &eng::Prefs::get();
    eng::Prefs::set(&store);
    eng::Localization::get().loadFromString(assets::localizationJson());
    eng::Localization::get().setLanguage("English");
    scenes::cars::registerPlayerCars();
    // Scene registrations outlast a single test, hence the check. The empty builder merely gives
    // the menu's play path a scene to load.
    if (!eng::Scene::hasScene(SceneNames::LOADER)) eng::Scene::registerScene(SceneNames::LOADER, [](eng::Scene&) {});
    resetGameRegistry();
  }
  ~MainMenuTest() override {
    // The scene goes first, while the test's store is still installed and the fakes it points to
    // still exist.
    engine_.reset();
    MUIMain::closeDialogCallback.clear();
    eng::Prefs::set(previous_);
    resetGameRegistry();
    eng::Localization::get().setLanguage("English");
    SoundManager::soundVolume = savedSound_;
    SoundManager::musicVolume = savedMusic_;
  }

  // A new menu scene in a new engine; the registry stays (the same process) unless the
  // test resets it.
  void open() {
    // The old engine must be gone before the new one is made. Assigning the new one alone would
    // construct it while the old engine was still alive.
    engine_.reset();
    MUIMain::closeDialogCallback.clear();
    engine_ = std::make_unique<eng::Engine>();
    engine_->setInputSource(&input);
    eng::Scene& s = engine_->scene();
    s.beginBuild();
    // The scene owns the menu, so this pointer, and any taken from it, is stale after the next
    // open.
    menu = scenes::buildMainMenu(s);
    // The fakes go in before endBuild, because the start-up that follows already reports a screen
    // and refreshes the banners.
    menu->analytics = &analytics;
    menu->consent = &consent;
    menu->xpr = &xpr;
    s.endBuild();
    frames(1);
  }
  // A new launch: the registry starts afresh, the store is kept.
  void relaunch() {
    resetGameRegistry();
    // Drops the events of the launch before. The consent fake is not reset here, so it stays
    // initialized across launches unless a test replaces it.
    analytics = FakeAnalytics();
    open();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(kStep);
  }
  // Adding a half rounds to the nearest frame, so a quotient just under a whole number does not
  // lose one: 0.6 s is 30 frames.
  void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }
  void pressBack() {
    // Press and release fall in separate frames, so one press of the key takes 0.04 s of game
    // time.
    input.next.push_back([] { eng::Input::keyDown(eng::Key::Back); });
    frames(1);
    input.next.push_back([] { eng::Input::keyUp(eng::Key::Back); });
    frames(1);
  }
  // Past the privacy panel with consent given, to the main page.
  void toMainPage() {
    // Must be saved before open, since the panel is decided at start-up.
    Saver::setPrivacyAccepted(true);
    open();
    // Long enough to get past the half second at which a first launch would bring up the privacy
    // panel.
    seconds(0.6);
  }
  // Null counts as inactive, and so does an object whose parent is hidden.
  static bool active(const eng::GameObject* o) { return o && o->activeInHierarchy(); }
  static float y(const eng::GameObject* o) { return o->transform().localPosition().y; }
  // A missing label gives a text that no check expects, so the test fails with a readable message
  // instead of crashing.
  static std::string shown(const eng::Label* l) { return l ? l->text() : "<none>"; }

  eng::MemoryPrefStore store;
  FeedInput input;
  FakeAnalytics analytics;
  FakeConsent consent;
  FakeXpr xpr;
  MUIMain* menu = nullptr;

 private:
  eng::PrefStore* previous_ = nullptr;
  float savedSound_ = 0.0f, savedMusic_ = 0.0f;
  // Declared after the input and the fakes it points to, so it is destroyed before them.
  std::unique_ptr<eng::Engine> engine_;
};

TEST_F(MainMenuTest, FirstLaunchShowsTheDefaultsAndThePrivacyPanelAfterHalfASecond) {
  open();
  EXPECT_EQ(shown(menu->label_steering_type), "TILT");
  EXPECT_EQ(GameStateManager.controllerMode, ControllerMode::TILT);
  EXPECT_EQ(shown(menu->label_acceleration_type), "MANUAL");
  EXPECT_EQ(GameStateManager.accelerationMode, AccelerationMode::MANUAL);
  EXPECT_FALSE(menu->leftHandTrafficCheckbox->value());
  EXPECT_FALSE(GameStateManager.leftHandTrafficEnabled);
  EXPECT_EQ(shown(menu->label_selected_gfx_quality), "NORMAL");
  EXPECT_EQ(analytics.screens, std::vector<std::string>{"MainMenu - StartScreen"});
  EXPECT_EQ(xpr.refreshes, 1);

  // With the frame run by open this is 0.42 s, just short of the half second; the next wait brings
  // it to 0.62 s.
  seconds(0.4);
  EXPECT_FALSE(active(menu->panel_privacy));
  EXPECT_FALSE(menu->escButtonReady);
  seconds(0.2);
  EXPECT_TRUE(active(menu->panel_privacy));
  seconds(0.7);
  // The callback names what the back key will run. While the panel is up it holds "wait", which is
  // why the press below has no effect.
  EXPECT_EQ(MUIMain::closeDialogCallback, "wait");
  EXPECT_NEAR(y(menu->panel_privacy), 0.0f, 0.01f) << "slid in to its laid-out place";
  pressBack();
  seconds(1.0);
  EXPECT_FALSE(menu->exitOpened) << "the back key does nothing while the privacy panel is up";
  EXPECT_TRUE(active(menu->panel_privacy));
}

TEST_F(MainMenuTest, SavedSettingsAreShownAndPutInTheRegistry) {
  // The first four fields are what gets saved; the others are what the menu and the registry
  // should show after opening.
  struct Case {
    const char* steering;
    const char* acceleration;
    int quality;
    bool leftHand;
    const char* steeringLabel;
    ControllerMode mode;
    const char* accelerationLabel;
    const char* qualityLabel;
  };
  const Case cases[] = {
      {"", "", 0, false, "TILT", ControllerMode::TILT, "MANUAL", "NORMAL"},
      {"TOUCH", "AUTO", 1, true, "TOUCH", ControllerMode::TOUCH, "AUTO", "HIGH"},
      {"ANALOG", "MANUAL", 0, false, "ANALOG", ControllerMode::ANALOG, "MANUAL", "NORMAL"},
      // Other steering texts change nothing (the registry's mode, no label); other
      // acceleration texts are automatic.
      {"WHEEL", "FAST", 1, false, "", ControllerMode::TOUCH, "AUTO", "HIGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steering);
    store.deleteAll();
    resetGameRegistry();
    // Set to something other than the default, to tell two outcomes apart: an empty saved text
    // turns it into TILT, while the unknown WHEEL leaves TOUCH alone.
    GameStateManager.controllerMode = ControllerMode::TOUCH;
    Saver::setSteeringMode(c.steering);
    Saver::setAccelerationMode(c.acceleration);
    Saver::setGoogleGFXQuality(c.quality);
    Saver::setLeftHandTrafficEnabled(c.leftHand);
    // This has to be open and not relaunch, which would reset the registry and lose the mode set
    // above.
    open();
    EXPECT_EQ(shown(menu->label_steering_type), c.steeringLabel);
    EXPECT_EQ(GameStateManager.controllerMode, c.mode);
    EXPECT_EQ(shown(menu->label_acceleration_type), c.accelerationLabel);
    EXPECT_EQ(shown(menu->label_selected_gfx_quality), c.qualityLabel);
    EXPECT_EQ(menu->leftHandTrafficCheckbox->value(), c.leftHand);
    EXPECT_EQ(GameStateManager.leftHandTrafficEnabled, c.leftHand);
  }
}

TEST_F(MainMenuTest, PrivacyChoiceIsSavedAndThePanelComesBackOnlyOnTheNextLaunch) {
  struct Case {
    bool toggle;
    const char* consentCall;
    bool panelNextLaunch;
  };
  for (const Case& c : {Case{false, "revoke", true}, Case{true, "grant", false}}) {
    SCOPED_TRACE(c.consentCall);
    store.deleteAll();
    consent = FakeConsent();
    relaunch();
    seconds(1.3);
    ASSERT_TRUE(active(menu->panel_privacy));
    menu->PressedPreferencesManage();
    EXPECT_EQ(menu->widget_checkbox->alpha, 1.0f);
    EXPECT_TRUE(active(menu->panel_privacy_preferences_close));
    EXPECT_FALSE(active(menu->panel_privacy_preferences_manage));
    EXPECT_FALSE(menu->privacy_toggle->value()) << "consent is asked for, not assumed";
    // The toggle starts off, so setting false alone would change nothing. Going to the opposite
    // value first makes sure that the final value arrives as a change and updates the labels and
    // colour.
    menu->privacy_toggle->setValue(!c.toggle);
    menu->privacy_toggle->setValue(c.toggle);
    EXPECT_EQ(active(menu->privacy_label_accept), c.toggle);
    EXPECT_EQ(active(menu->privacy_label_reject), !c.toggle);
    EXPECT_EQ(menu->privacy_continue_background->color, c.toggle ? menu->privacy_color_accept : menu->privacy_color_reject);
    menu->PressedPrivacyContinue();
    EXPECT_EQ(consent.calls, (std::vector<std::string>{c.consentCall, "initialize"}));
    // The key is written for a refusal too. The saved value, not the presence of the key, decides
    // whether the panel returns.
    EXPECT_TRUE(store.hasKey("privacyaccepted"));
    EXPECT_EQ(Saver::getPrivacyAccepted(), c.toggle);
    seconds(1.2);
    EXPECT_FALSE(active(menu->panel_privacy));
    EXPECT_TRUE(MUIMain::closeDialogCallback.empty());

    // Back to the main menu in the same process: not again.
    open();
    seconds(1.3);
    EXPECT_FALSE(active(menu->panel_privacy));
    // The next launch: again only while consent was refused.
    relaunch();
    seconds(1.3);
    EXPECT_EQ(active(menu->panel_privacy), c.panelNextLaunch);
  }
}

TEST_F(MainMenuTest, SettingsPressedTwiceOpensOnceAndSendsTwoEvents) {
  toMainPage();
  // The closed page rests PAGE_OFFSET away from its place on screen. Taking that off gives the
  // position it should slide to.
  const float laidOut = y(menu->panel_settings) - MUIMain::PAGE_OFFSET;
  menu->pressedSettings_WithADS();
  // The number is -100 while the page is moving, -1 once the settings are open and 0 on the main
  // page.
  EXPECT_EQ(menu->curMenuNo, -100);
  // This press comes while the page is still moving. It must be counted, but a second slide would
  // carry the page past its place.
  menu->pressedSettings_WithADS();
  seconds(0.5);
  EXPECT_EQ(analytics.count("MainMenu Buttons", "Options"), 2);
  EXPECT_EQ(menu->curMenuNo, -1);
  EXPECT_NEAR(y(menu->panel_settings), laidOut, 0.01f);
  EXPECT_TRUE(active(menu->button_back_settings));
  EXPECT_EQ(MUIMain::closeDialogCallback, "pressedSettingsBack");
  menu->pressedSettings_WithADS();  // open: only the event
  seconds(0.5);
  EXPECT_NEAR(y(menu->panel_settings), laidOut, 0.01f);
  EXPECT_EQ(analytics.count("MainMenu Buttons", "Options"), 3);
}

TEST_F(MainMenuTest, SettingsAreSavedOnlyByTheBackButton) {
  // Both rounds make the same changes and differ only in how the page is left: first through play,
  // then through the back key.
  for (bool closeWithBack : {false, true}) {
    SCOPED_TRACE(closeWithBack);
    store.deleteAll();
    resetGameRegistry();
    analytics = FakeAnalytics();
    toMainPage();
    menu->pressedSettings();
    seconds(0.5);
    menu->pressedSteeringType();
    menu->pressedAccelerationType();
    menu->leftHandTrafficCheckbox->setValue(true);
    // The choices take effect in the registry at once, whichever way the page is left; saving is a
    // separate step.
    EXPECT_EQ(GameStateManager.controllerMode, ControllerMode::TOUCH);
    EXPECT_EQ(GameStateManager.accelerationMode, AccelerationMode::AUTO);
    EXPECT_TRUE(GameStateManager.leftHandTrafficEnabled);
    EXPECT_EQ(analytics.count("Steering Type", "Touch"), 1);
    EXPECT_EQ(analytics.count("Acceleration Type", "Auto"), 1);
    if (closeWithBack) {
      pressBack();
      seconds(1.2);
      EXPECT_EQ(menu->curMenuNo, 0);
      EXPECT_FALSE(active(menu->panel_settings));
      EXPECT_FALSE(active(&menu->sprite_background->gameObject())) << "the backdrop has faded away";
      EXPECT_EQ(analytics.count("MainMenu Buttons", "Options Back"), 1);
    } else {
      menu->pressedPlay();
      EXPECT_EQ(GameStateManager.menuToLoad, SceneNames::GARAGE);
    }
    // An empty text means that nothing was ever saved, since the store was cleared at the start of
    // the round.
    EXPECT_EQ(Saver::getSteeringMode(), closeWithBack ? "TOUCH" : "");
    EXPECT_EQ(Saver::getAccelerationMode(), closeWithBack ? "AUTO" : "");
    EXPECT_EQ(Saver::getLeftHandTrafficEnabled(), closeWithBack);
  }
}

TEST_F(MainMenuTest, SteeringCyclesThroughTheThreeModes) {
  toMainPage();
  // The default is TILT, so the first press gives TOUCH and the third comes back to where it
  // began.
  const std::pair<const char*, const char*> expected[] = {{"TOUCH", "Touch"}, {"ANALOG", "Analog"}, {"TILT", "Tilt"}};
  for (const auto& [label, action] : expected) {
    menu->pressedSteeringType();
    frames(1);
    EXPECT_EQ(shown(menu->label_steering_type), label);
    EXPECT_EQ(analytics.events.back(), std::make_pair(std::string("Steering Type"), std::string(action)));
  }
}

TEST_F(MainMenuTest, UncheckingAndCheckingAVolumeBringsItBack) {
  struct Case {
    float before;
    float restored;
  };
  // From 0.6 the same volume returns. From 0 there is nothing to bring back, so a fixed volume is
  // used instead of leaving the box on in silence.
  for (const Case c : {Case{0.6f, 0.6f}, Case{0.0f, OptionsSliderManager::UNMUTE_VOLUME}}) {
    SCOPED_TRACE(c.before);
    Saver::setPlayedOnce(true);  // not a first run: the sound manager keeps the saved volumes
    // Saved before the scene is opened, so that start-up finds these volumes.
    Saver::setSoundVolume(c.before);
    Saver::setMusicVolume(c.before);
    analytics = FakeAnalytics();
    toMainPage();
    seconds(1.0);  // the check boxes listen after a second
    auto* sliders = eng::GameObject::find("OptionsSliderManager")->get<OptionsSliderManager>();
    ASSERT_TRUE(sliders->initialized());
    for (auto [box, volume] : {std::pair{sliders->soundCheckBox, &SoundManager::soundVolume},
                               std::pair{sliders->musicCheckBox, &SoundManager::musicVolume}}) {
      // From 0.6 the box starts on, so this mutes the volume and sends one event. From 0 it is
      // already off, so nothing is sent until the box is checked below.
      box->setValue(false);
      EXPECT_EQ(*volume, 0.0f);
      box->setValue(true);
      EXPECT_FLOAT_EQ(*volume, c.restored);
    }
    const int unchecked = c.before > 0.0f ? 1 : 0;  // a box that is already off does not change
    EXPECT_EQ(analytics.count("Options SFX", "false"), unchecked);
    EXPECT_EQ(analytics.count("Options SFX", "true"), 1);
    EXPECT_EQ(analytics.count("Options Music", "false"), unchecked);
    EXPECT_EQ(analytics.count("Options Music", "true"), 1);
  }
}

TEST_F(MainMenuTest, BackOpensAndClosesTheExitDialog) {
  toMainPage();
  pressBack();
  EXPECT_TRUE(menu->exitOpened);
  EXPECT_TRUE(active(menu->panel_exit));
  EXPECT_FALSE(active(menu->panel_exit_with_ads));
  // The backdrop is raised to the dialog's level while it is open, and has to drop back on closing
  // so that it does not stay above the main page.
  EXPECT_EQ(menu->sprite_background->depth, MUIMain::MODAL_LEVEL_OPTIONS);
  seconds(0.7);
  EXPECT_EQ(MUIMain::closeDialogCallback, "PressedExitNo");
  EXPECT_EQ(analytics.count("MainMenu Buttons", "Quit"), 1);
  // The second press runs the callback checked above, so the back key answers no and sends that
  // button's event.
  pressBack();
  seconds(1.2);
  EXPECT_FALSE(menu->exitOpened);
  EXPECT_FALSE(active(menu->panel_exit));
  EXPECT_EQ(analytics.count("Quit Buttons", "No"), 1);
  EXPECT_EQ(menu->sprite_background->depth, MUIMain::MODAL_LEVEL_MAIN);
  EXPECT_EQ(menu->collider_helper->depth, MUIMain::MODAL_LEVEL_MAIN);
}

TEST_F(MainMenuTest, ReadyAdvertsGiveTheSplitExitDialogAndASidePanel) {
  for (bool ready : {false, true}) {
    SCOPED_TRACE(ready);
    // Set before the scene opens, so that the side panel can already be there after the short
    // wait.
    xpr.ready = ready;
    toMainPage();
    // The menu picks one of two panels by xpr_decider, so either one counts as shown.
    EXPECT_EQ(active(menu->panel_xpr_game1) || active(menu->panel_xpr_game2), ready);
    menu->PressedExitOpen();
    EXPECT_EQ(menu->exitOpenedWithXPR, ready);
    EXPECT_EQ(active(menu->panel_exit_with_ads), ready);
    EXPECT_EQ(active(menu->panel_exit_with_ads_top), ready);
    EXPECT_EQ(active(menu->panel_exit), !ready);
    seconds(0.9);
    EXPECT_EQ(MUIMain::closeDialogCallback, "PressedExitNo");
    menu->PressedExitNo();
    seconds(0.9);
    EXPECT_FALSE(active(menu->panel_exit_with_ads));
    EXPECT_FALSE(active(menu->panel_exit));
    EXPECT_FALSE(menu->exitOpenedWithXPR);
  }
}

TEST_F(MainMenuTest, TheSidePanelShowsOnceTheAdvertsBecomeReady) {
  toMainPage();
  seconds(4.0);
  EXPECT_FALSE(active(menu->panel_xpr_game1) || active(menu->panel_xpr_game2));
  xpr.ready = true;
  // Readiness is asked about repeatedly, not announced, so the wait has to be long enough for the
  // next check and its result.
  seconds(3.1);
  // A decider of 1 means the second game's panel; other values mean the first.
  eng::GameObject* shownPanel = menu->xpr_decider == 1 ? menu->panel_xpr_game2 : menu->panel_xpr_game1;
  eng::GameObject* other = menu->xpr_decider == 1 ? menu->panel_xpr_game1 : menu->panel_xpr_game2;
  EXPECT_TRUE(active(shownPanel));
  EXPECT_FALSE(active(other));
  EXPECT_FALSE(menu->isInvoking("XPRReadyProcess")) << "the check stops once the panel is in";
}

TEST_F(MainMenuTest, AboutPageAndItsLinksSendTheirEvents) {
  toMainPage();
  menu->PressedAboutUs();
  seconds(0.5);
  EXPECT_EQ(MUIMain::closeDialogCallback, "PressedAboutUsBack");
  menu->PressedInstagram();
  menu->PressedYoutube();
  menu->PressedTwitter();
  menu->PressedMoreGames();
  pressBack();
  seconds(1.2);
  EXPECT_FALSE(active(menu->panel_about_us));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MainMenu Buttons", "About"}, {"About Buttons", "Instagram"},   {"About Buttons", "Youtube"},
      {"About Buttons", "Twitter"},  {"MainMenu Buttons", "More Games"}, {"MainMenu Buttons", "About Back"}};
  // Comparing the whole list fixes the order and also shows that no other event was sent, not even
  // on the way to the main page.
  EXPECT_EQ(analytics.events, expected);
}

TEST_F(MainMenuTest, TheLanguageChoiceIsAppliedAtOnceAndSaved) {
  toMainPage();
  menu->pressedSettings();
  seconds(0.5);
  EXPECT_EQ(shown(menu->label_language), "ENGLISH");
  // One step on from English is Dutch. The choice is saved right here, without the back button
  // that the other settings need.
  menu->pressedLanguage();
  frames(1);
  EXPECT_EQ(Saver::getLanguage(), "Dutch");
  EXPECT_EQ(shown(menu->label_language), "NEDERLANDS");
  EXPECT_EQ(shown(menu->label_steering_type), "KANTELEN");
  // With the press above this makes twelve, one full round of the languages.
  for (int i = 0; i < 11; ++i) menu->pressedLanguage();
  EXPECT_EQ(Saver::getLanguage(), "English") << "round the twelve and back";
}

TEST_F(MainMenuTest, TheKeysWalkTheMainPageAndEnterPresses) {
  toMainPage();
  auto* root = eng::GameObject::find("UIRoot")->get<eng::UIRoot>();
  ASSERT_NE(root->focusedObject(), nullptr);
  EXPECT_EQ(root->focusedObject()->name(), "button_play");
  auto key = [this](eng::Key k) {
    input.next.push_back([k] { eng::Input::keyDown(k); });
    frames(1);
    input.next.push_back([k] { eng::Input::keyUp(k); });
    frames(1);
  };
  // Each row starts from the button reached by the row before. Up from exit goes to about, even
  // though the walk came down from more games.
  const std::pair<eng::Key, const char*> steps[] = {{eng::Key::Down, "button_settings"},
                                                    {eng::Key::Down, "button_about"},
                                                    {eng::Key::Right, "button_more_games"},
                                                    {eng::Key::Down, "button_exit"},
                                                    {eng::Key::Up, "button_about"}};
  for (const auto& [k, name] : steps) {
    key(k);
    EXPECT_EQ(root->focusedObject()->name(), name);
  }
  // The walk ended on about, so Down reaches exit again and Enter presses it.
  key(eng::Key::Down);
  key(eng::Key::Enter);
  EXPECT_TRUE(menu->exitOpened);
  // The focus is checked after the dialog has had time to come in.
  seconds(0.7);
  EXPECT_EQ(root->focusedObject()->name(), "button_exit_no") << "the dialog's safe answer takes the focus";
  key(eng::Key::Enter);
  seconds(1.5);
  EXPECT_FALSE(menu->exitOpened);
  EXPECT_EQ(root->focusedObject()->name(), "button_exit") << "back on the button that opened the dialog";
}

}  // namespace
