// A run scene for the run controller's tests: the whole run HUD (scenes::buildRunHud), a
// player car whose CarMover is held (the tests set its speed and place it), a traffic spawner
// without a pool (its cap is what the run controller ramps), a fresh in-memory preference
// store and hand-stepped frames. The pool counts as warmed up, so the countdown runs at once.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "car/CarMover.h"
#include "assets/EmbeddedData.h"
#include "platform/ui/Localization.h"
#include "scenes/RunHud.h"
#include "services/SponsoredBreak.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"
#include "run/MUIGame.h"
#include "traffic/RandomCarSpawner.h"
#include "../support/feed_input.h"

namespace run_rig {


// The in-memory store, counting the writes of each key.
class CountingStore : public eng::PrefStore {
 public:
  std::map<std::string, int> writes;
  int getInt(const std::string& k, int d = 0) override { return mem.getInt(k, d); }
  float getFloat(const std::string& k, float d = 0.0f) override { return mem.getFloat(k, d); }
  std::string getString(const std::string& k, const std::string& d = "") override { return mem.getString(k, d); }
  void setInt(const std::string& k, int v) override {
    ++writes[k];
    mem.setInt(k, v);
  }
  void setFloat(const std::string& k, float v) override {
    ++writes[k];
    mem.setFloat(k, v);
  }
  void setString(const std::string& k, const std::string& v) override {
    ++writes[k];
    mem.setString(k, v);
  }
  bool hasKey(const std::string& k) override { return mem.hasKey(k); }
  void deleteKey(const std::string& k) override { mem.deleteKey(k); }
  void deleteAll() override { mem.deleteAll(); }
  void flush() override {}
  void clear() {
    mem.deleteAll();
    writes.clear();
  }

 private:
  eng::MemoryPrefStore mem;
};

using test_support::FeedInput;

// A rewarded-video service that is ready when told and records what it is asked.
class FakeVideo : public RewardedVideoService {
 public:
  bool ready = true;
  int shown = 0;
  std::vector<RewardedVideoListener*> listeners;
  bool isReady() const override { return ready; }
  void show() override { ++shown; }
  void addListener(RewardedVideoListener* l) override { listeners.push_back(l); }
  void removeListener(RewardedVideoListener* l) override { std::erase(listeners, l); }
  void complete() {
    for (auto* l : listeners) l->RewardedAdCompletedHandler();
  }
  void skip() {
    for (auto* l : listeners) l->RewardedAdSkippedHandler();
  }
};

// Cross-promotion adverts that are ready when told; counts the banner refreshes.
class FakeXpr : public CrossPromoLink {
 public:
  bool ready = true;
  int refreshes = 0;
  bool IsAdReady(int, int, int) override { return ready; }
  void RefreshBanners(int, int, bool) override { ++refreshes; }
};

class RunRig : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.02;  // one frame, one physics step

  RunRig() {
    savedSound_ = SoundManager::soundVolume;
    savedMusic_ = SoundManager::musicVolume;
    previous_ = &eng::Prefs::get();
    eng::Prefs::set(&store);
    // The HUD's texts come from the localization table, as the game loads it, in English.
    eng::Localization::get().loadFromString(assets::localizationJson());
    savedLanguage_ = eng::Localization::get().language();
    eng::Localization::get().setLanguage("English");
    fresh();
  }
  ~RunRig() override {
    engine_.reset();
    eng::Application::setFocused(true);
    eng::Time::setTimeScale(1.0f);
    MUIGame::closeDialogCallback.clear();
    eng::Prefs::set(previous_);
    resetGameRegistry();
    // The volumes are process-wide: put back what the options tests changed.
    SoundManager::soundVolume = savedSound_;
    SoundManager::musicVolume = savedMusic_;
    eng::Localization::get().setLanguage(savedLanguage_);
  }

  // A new engine, registry and store: each case of a table runs on its own.
  void fresh() {
    engine_.reset();
    video = FakeVideo();
    xpr = FakeXpr();
    resetGameRegistry();
    store.clear();
    poolWarmingUp = false;
    MUIGame::closeDialogCallback.clear();
    eng::Application::setFocused(true);  // process-wide: a focus test may have left it lost
    // Leaving a run goes through the loader; an empty one stands in for it.
    if (!eng::Scene::hasScene(SceneNames::LOADER)) eng::Scene::registerScene(SceneNames::LOADER, [](eng::Scene&) {});
    engine_ = std::make_unique<eng::Engine>();
    engine_->setInputSource(&input);
    body = nullptr;
    car = nullptr;
    spawner = nullptr;
    mui = nullptr;
  }
  eng::Engine& engine() { return *engine_; }
  eng::Scene& scene() { return engine_->scene(); }

  // Builds the scene with the registry's mode as the test set it; the controller starts in
  // the first frame. `withVideo`: the fake video service instead of the HUD's own.
  // `withXpr`: the fake cross-promotion, so the pause opens with its panel while it is ready.
  void build(bool withVideo = false, bool withXpr = false) {
    eng::Scene& scene = this->scene();
    scene.beginBuild();
    eng::GameObject* root = scene.create("car");
    root->setTag("vparent");
    body = scene.create("body", root);
    body->setTag("vcontroller");
    car = body->add<CarMover>();
    car->setEnabled(false);  // held: the tests set its speed and place it
    eng::GameObject* sp = scene.create("RandomCarSpawner");
    spawner = sp->add<RandomCarSpawner>();
    spawner->setEnabled(false);  // no pool: only its cap matters here
    spawner->poolWarmingUp = poolWarmingUp;
    mui = scenes::buildRunHud(scene);
    if (withVideo) mui->rewardedVideo = &video;
    if (withXpr) mui->xpr = &xpr;
    scene.endBuild();
    frames(1);
  }

  // Builds and counts in: frames until the countdown's "GO!".
  void startRun(bool withVideo = false, bool withXpr = false) {
    build(withVideo, withXpr);
    for (int i = 0; i < 500 && GameStateManager.gameState != GameState::RUNNING; ++i) frames(1);
    ASSERT_EQ(GameStateManager.gameState, GameState::RUNNING);
  }

  void frames(int n, double dt = kStep) {
    for (int i = 0; i < n; ++i) engine_->frame(dt);
  }
  void seconds(double s, double dt = kStep) { frames(static_cast<int>(std::lround(s / dt)), dt); }

  void setSpeed(float v) { car->curSpeed = v; }
  void setCarX(float x) {
    eng::Vec3 p = body->transform().position();
    p.x = x;
    body->transform().setPosition(p);
  }

  // A press of the back key: down in one frame, up in the next.
  void pressBack() {
    input.next.push_back([] { eng::Input::keyDown(eng::Key::Back); });
    frames(1);
    input.next.push_back([] { eng::Input::keyUp(eng::Key::Back); });
  }

  // The screen point (pixels from the bottom left, as touches come) of a widget's centre.
  static eng::Vec2 screenPointOf(const eng::Widget& w) {
    const eng::UiViewport vp = eng::UIRoot::viewport();
    const eng::Vec2 win = vp.virtualToWindow(w.worldRect().center());
    return {win.x, vp.height - win.y};
  }
  // A finger goes down (or up) at the point in the next frame.
  void touchDown(eng::Vec2 at, int finger = 1) {
    input.next.push_back([=] { eng::Input::touchDown(finger, at); });
    frames(1);
  }
  void touchUp(eng::Vec2 at, int finger = 1) {
    input.next.push_back([=] { eng::Input::touchUp(finger, at); });
    frames(1);
  }

  static bool active(const eng::GameObject* o) { return o && o->activeInHierarchy(); }
  static float x(const eng::GameObject* o) { return o->transform().localPosition().x; }
  static float y(const eng::GameObject* o) { return o->transform().localPosition().y; }

  CountingStore store;
  FeedInput input;
  bool poolWarmingUp = false;  // what the spawner says of its pool when the run is built
  FakeVideo video;  // outlives the engine: the controller unsubscribes when its scene goes
  FakeXpr xpr;
  eng::GameObject* body = nullptr;
  CarMover* car = nullptr;
  RandomCarSpawner* spawner = nullptr;
  MUIGame* mui = nullptr;

 private:
  eng::PrefStore* previous_ = nullptr;
  std::string savedLanguage_;
  float savedSound_ = 1.0f, savedMusic_ = 1.0f;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace run_rig
