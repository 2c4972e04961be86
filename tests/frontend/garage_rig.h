// The garage scene for the front-end tests: the real builder (scenes::buildGarage) on a
// fresh engine, registry and in-memory store, with the fake rewarded video and hand-stepped
// frames. restart() builds the scene again on the same store, as a new launch would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../run/run_rig.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/CarProperties.h"
#include "frontend/MUICarSelect.h"
#include "frontend/MUIColorPicker.h"
#include "frontend/MUIFrees.h"
#include "frontend/MUIShop.h"
#include "frontend/RTSCam.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Components.h"
#include "platform/ui/Widgets.h"
#include "scenes/CarPrefabs.h"
#include "scenes/GarageScene.h"

namespace garage_rig {

class GarageRig : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  GarageRig() {
    previous_ = &eng::Prefs::get();
    eng::Prefs::set(&store);
    scenes::cars::registerPlayerCars();
    if (!eng::Scene::hasScene(SceneNames::LOADER)) eng::Scene::registerScene(SceneNames::LOADER, [](eng::Scene&) {});
    resetGameRegistry();
    store.clear();
    MUICarSelect::closeDialogCallback.clear();
  }
  ~GarageRig() override {
    engine_.reset();
    MUICarSelect::closeDialogCallback.clear();
    eng::Prefs::set(previous_);
    resetGameRegistry();
  }

  // Builds the garage and runs its first frame (the controller opens in it).
  void build() {
    engine_ = std::make_unique<eng::Engine>();
    engine_->setInputSource(&input);
    garage = scenes::buildGarage(engine_->scene(), &video);
    frees = garage->muiFrees;
    shop = garage->muiShop;
    picker = garage->muiColorPicker;
    frames(1);
  }
  // A new launch on the same saved progress.
  void restart() {
    engine_.reset();
    resetGameRegistry();
    MUICarSelect::closeDialogCallback.clear();
    build();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(kStep);
  }
  void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }
  void key(eng::Key k) {
    input.next.push_back([k] { eng::Input::keyDown(k); });
    frames(1);
    input.next.push_back([k] { eng::Input::keyUp(k); });
    frames(1);
  }
  void setCoins(int coins) {
    Saver::setTotalMoney(coins);
  }
  // Goes to a garage position by stepping, as the player would.
  void goTo(int position) {
    while (garage->curCarPosition() < position) garage->PressedRight();
    while (garage->curCarPosition() > position) garage->PressedLeft();
  }
  CarProperties& entry(int position) { return *garage->carProperties[static_cast<size_t>(position)]; }
  CarProperties& cur() { return *garage->current(); }
  eng::Scene& scene() { return engine_->scene(); }
  static bool active(const eng::GameObject* o) { return o && o->activeInHierarchy(); }
  // Switched on itself, whether or not the panel it is in is up.
  static bool shown(const eng::GameObject* o) { return o && o->activeSelf(); }
  static std::string text(const eng::Label* l) { return l ? l->text() : "<none>"; }

  run_rig::CountingStore store;
  run_rig::FeedInput input;
  run_rig::FakeVideo video;
  MUICarSelect* garage = nullptr;
  MUIFrees* frees = nullptr;
  MUIShop* shop = nullptr;
  MUIColorPicker* picker = nullptr;

 private:
  eng::PrefStore* previous_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace garage_rig
