// The garage: opening, stepping, buying with its confirmation, the stat upgrades with their
// prices, bars and markers, Play and Back, the showroom's zoom and the back key.
#include "garage_rig.h"

#include <cmath>

namespace {

using garage_rig::GarageRig;

// This is a garage position, not a car ID. The tests below also count on the car there costing
// 6,000 coins and having ID 1, so a catalogue change at this position touches them too.
constexpr int kFirstLocked = 2;  // positions 0 and 1 (the starter and the premium car) are owned

// The rig starts with a cleared store, so the first build has no saved car to open on. restart()
// keeps the store, which is how the saved choice reaches the second build.
TEST_F(GarageRig, OpensOnTheStarterCarOnAFirstRunAndOnTheSavedCarAfter) {
  build();
  EXPECT_EQ(garage->getCurCarID(), 0);
  EXPECT_EQ(garage->curCarPosition(), 0);

  // What is saved is a car ID: 30 belongs to the premium car, which stands at position 1.
  Saver::setLastSelectedCarID(30);
  restart();
  EXPECT_EQ(garage->getCurCarID(), 30);
}

TEST_F(GarageRig, OpensAtTheRequestedPositionAndClearsTheRequest) {
  // Set before build(), because the garage reads the request while it opens. The number is a
  // position, so 32 leads to the car whose ID is 26.
  GameStateManager.openGarageWithCarOrder = 32;
  build();
  EXPECT_EQ(garage->curCarPosition(), 32);
  EXPECT_EQ(garage->getCurCarID(), 26) << "the police car";
  // -1 means no request. If 32 stayed here, the next visit would be sent to the same car again.
  EXPECT_EQ(GameStateManager.openGarageWithCarOrder, -1);
}

TEST_F(GarageRig, StepButtonsAtBothEndsAndBetween) {
  build();
  const int last = static_cast<int>(garage->carProperties.size()) - 1;
  struct Case {
    int position;
    // The ends and their neighbours are the cases where a button changes state. With 33 cars, last
    // is 32 and the four positions are 0, 1, 31 and 32.
    bool prev, next;
  } cases[] = {{0, false, true}, {1, true, true}, {last - 1, true, true}, {last, true, false}};
  for (const Case& c : cases) {
    goTo(c.position);
    EXPECT_EQ(garage->prevCarButton->isEnabled, c.prev) << "position " << c.position;
    EXPECT_EQ(garage->nextCarButton->isEnabled, c.next) << "position " << c.position;
    EXPECT_TRUE(active(garage->platforms[static_cast<size_t>(c.position)]));
  }
  // Only the shown car's platform is up.
  int up = 0;
  // Counts over the whole row, because a platform left on by an earlier step would not show up in
  // the check of the current position.
  for (auto* p : garage->platforms) up += active(p) ? 1 : 0;
  EXPECT_EQ(up, 1);
}

// Each key() call spends two frames, one for the press and one for the release, so the two Left
// presses count as separate ones.
TEST_F(GarageRig, ArrowKeysStepAndEnterPlays) {
  build();
  key(eng::Key::Right);
  EXPECT_EQ(garage->curCarPosition(), 1);
  key(eng::Key::Left);
  key(eng::Key::Left);  // the previous button is off at the first car
  EXPECT_EQ(garage->curCarPosition(), 0);
  key(eng::Key::Enter);
  EXPECT_EQ(GameStateManager.menuToLoad, SceneNames::MODE_SELECT);
}

TEST_F(GarageRig, LockedCarShowsItsPriceAndHidesTheUpgradeRow) {
  build();
  goTo(kFirstLocked);
  EXPECT_FALSE(cur().available);
  EXPECT_FALSE(garage->playButton->isEnabled);
  EXPECT_FALSE(active(garage->panel_buttons_customize_upgrade));
  EXPECT_TRUE(active(garage->button_buy_car_game_money));
  EXPECT_TRUE(active(garage->panel_car_lock));
  // The label groups thousands with a comma, unlike the upgrade price labels, which show 1000 and
  // up as plain digits.
  EXPECT_EQ(text(garage->label_car_cost), "6,000");
}

TEST_F(GarageRig, BuyingAtExactlyThePriceAndOneCoinShort) {
  struct Case {
    int coins;
    bool buys;
    // The price itself is enough: 6000 coins buy the car and leave 0. With 5999 the message names
    // the shortfall, 6000 - 5999 = 1, and not the price.
    std::string needText;
  } cases[] = {{6000, true, ""}, {5999, false, "YOU STILL NEED [FFA400]1[-] MORE COIN TO GET THIS."}};
  for (const Case& c : cases) {
    // Clearing drops the car bought in the previous case; otherwise it would load as owned. The
    // coins are stored before restart() so that the new garage opens with them.
    store.clear();
    setCoins(c.coins);
    restart();
    goTo(kFirstLocked);
    garage->PressedBuy();
    if (!c.buys) {
      EXPECT_EQ(text(shop->label_need_cash), c.needText);
      EXPECT_TRUE(active(shop->panel_popup_warning));
      EXPECT_EQ(MUICarSelect::closeDialogCallback, "PressedNeedCoinNo");
      EXPECT_FALSE(active(garage->panel_are_you_sure_to_buy));
      EXPECT_EQ(shop->getTotalMoney(), c.coins);
      continue;
    }
    EXPECT_EQ(text(garage->label_are_you_sure_to_buy), "DO YOU WANT TO BUY THIS CAR FOR [88BB33]6,000[-] COIN?");
    EXPECT_EQ(MUICarSelect::closeDialogCallback, "CloseAreYouSurePanel");
    EXPECT_TRUE(active(&shop->sprite_modal_background->gameObject()));
    EXPECT_EQ(shop->sprite_modal_background->depth, 50);
    // Gives the confirmation panel 18 frames to finish opening before the answer.
    seconds(0.3);
    garage->PressedAreYouSureToBuyYes();
    EXPECT_EQ(shop->getTotalMoney(), 0);
    EXPECT_EQ(Saver::getTotalMoney(), 0);
    // Ownership is stored under the car ID, so the car at position 2 is looked up as 1.
    EXPECT_TRUE(Saver::CarAvailableGet(1));
    EXPECT_TRUE(garage->playButton->isEnabled);
    EXPECT_EQ(text(shop->totalMoneyLabel), "0");
    seconds(0.3);
    EXPECT_FALSE(active(garage->panel_are_you_sure_to_buy));
    EXPECT_FALSE(active(&shop->sprite_modal_background->gameObject()));
    EXPECT_TRUE(MUICarSelect::closeDialogCallback.empty());
  }
}

TEST_F(GarageRig, APurchaseIsSavedWhenTheTapReturnsAndOutlivesARestart) {
  setCoins(10000);
  build();
  goTo(kFirstLocked);
  garage->PressedBuy();
  seconds(0.3);
  // Read after the dialog has opened, so that only the Yes press can raise the count. No frame
  // runs between that press and the checks on the store.
  const int writesBefore = store.writes["totalMoney"];
  garage->PressedAreYouSureToBuyYes();
  // Nothing waits for a later frame or a flush: the store has both now.
  EXPECT_GT(store.writes["totalMoney"], writesBefore);
  EXPECT_EQ(Saver::getTotalMoney(), 4000);
  EXPECT_TRUE(Saver::CarAvailableGet(1));
  restart();
  goTo(kFirstLocked);
  EXPECT_TRUE(cur().available);
  EXPECT_EQ(shop->getTotalMoney(), 4000);
  EXPECT_EQ(text(shop->totalMoneyLabel), "4,000");
}

TEST_F(GarageRig, ASecondAnswerWithinTheDebounceIsIgnored) {
  setCoins(20000);
  build();
  goTo(kFirstLocked);
  garage->PressedBuy();
  seconds(0.3);
  garage->PressedAreYouSureToBuyYes();
  frames(1);
  // A second Yes (a double tap) at once must not buy the next car or pay twice.
  goTo(kFirstLocked + 1);
  garage->PressedBuy();
  frames(1);
  garage->PressedAreYouSureToBuyYes();
  EXPECT_FALSE(cur().available);
  EXPECT_EQ(shop->getTotalMoney(), 14000);
  seconds(0.8);  // past the 0.75 s of real time
  // The ignored answer left the question standing, so the same Yes now goes through without
  // another PressedBuy().
  garage->PressedAreYouSureToBuyYes();
  EXPECT_TRUE(cur().available);
}

TEST_F(GarageRig, UpgradePricesDoubleAndTheHighestLevelShowsMax) {
  setCoins(1000000);
  build();
  CarProperties& c = cur();
  // The price table and the loop below are worked out from these two values, so a change to the
  // starter's balance stops the test here and not in the middle of the loop.
  ASSERT_EQ(c.baseUpgradeCost, 500);
  ASSERT_EQ(c.maxMaxSpeedUpgradeLevel, 4.0f);
  auto& row = garage->stats[MUICarSelect::MAXSPEED];
  // Each price is 500 doubled once per level already bought, so level 3 costs 500 * 8 = 4000 and
  // all four together cost 7500.
  const int prices[] = {500, 1000, 2000, 4000};
  for (int level = 0; level < 4; ++level) {
    EXPECT_EQ(text(row.value_level), std::to_string(level) + "/4");
    EXPECT_EQ(text(row.label_upgrade_cost), std::to_string(prices[level])) << "level " << level;
    EXPECT_TRUE(row.button_upgrade->isEnabled);
    // Uses shown() and not active(), since this test never opens the upgrade panel that holds the
    // row.
    EXPECT_TRUE(shown(row.panel_upgrade_not_max));
    const int before = shop->getTotalMoney();
    garage->PressedUpgradeMaxSpeed();
    EXPECT_EQ(before - shop->getTotalMoney(), prices[level]);
    EXPECT_EQ(Saver::CarMaxSpeedLevelGet(0), level + 1);
  }
  EXPECT_EQ(text(row.value_level), "4/4");
  EXPECT_FALSE(row.button_upgrade->isEnabled);
  EXPECT_FALSE(shown(row.panel_upgrade_not_max));
  EXPECT_TRUE(shown(row.panel_upgrade_max));
  // The other stats are untouched.
  EXPECT_EQ(Saver::CarAccelerationLevelGet(0), 0);
}

TEST_F(GarageRig, AnUpgradeOneCoinShortOpensTheNeedCoinPanel) {
  setCoins(499);
  build();
  garage->PressedUpgradeBraking();
  EXPECT_EQ(text(shop->label_need_cash), "YOU STILL NEED [FFA400]1[-] MORE COIN TO GET THIS.");
  // The refusal must leave all three alone: the level in memory, the level in the store and the
  // coins.
  EXPECT_EQ(cur().getBrakingLevel(), 0);
  EXPECT_EQ(Saver::CarBrakingLevelGet(0), 0);
  EXPECT_EQ(shop->getTotalMoney(), 499);
}

TEST_F(GarageRig, AStoredLevelAboveTheHighestIsCappedAndLeftStored) {
  // Stored before build() so that the garage loads it. The cap of 4 applies to the level in use,
  // while the 9 in the store is not written back.
  Saver::CarHandlingLevelSet(0, 9);
  build();
  EXPECT_EQ(cur().getHandlingLevel(), 4);
  EXPECT_EQ(Saver::CarHandlingLevelGet(0), 9);
  EXPECT_EQ(text(garage->stats[MUICarSelect::HANDLING].value_level), "4/4");
  EXPECT_TRUE(shown(garage->stats[MUICarSelect::HANDLING].panel_upgrade_max));
}

TEST_F(GarageRig, ABase100CarAtLevel2ShowsItsBarsAndMarkersAndPlaysAt140) {
  Saver::CarMaxSpeedLevelSet(0, 2);
  build();
  CarProperties& c = cur();
  c.baseMaxSpeed = 100.0f;
  c.maxMaxSpeedUpgradeLevel = 5.0f;
  // The fields were changed directly, so the row keeps its old figures until it is redrawn.
  garage->UpdateGUI();
  const auto& row = garage->stats[MUICarSelect::MAXSPEED];
  // Each level adds 5, so level 2 gives 100 + 2 * 5 = 110, and the highest level, 5, would give
  // 125.
  EXPECT_EQ(text(row.value_cur), "110");
  EXPECT_EQ(text(row.value_level), "2/5");
  EXPECT_FLOAT_EQ(row.slider_base->value(), 100.0f / 151.0f);
  EXPECT_FLOAT_EQ(row.slider_upgraded->value(), 110.0f / 151.0f);
  // The bars are scaled to 151, and a marker sits at that fraction of 250 units, shifted left by
  // 92. The base marker lands at about 73.6 and the maximum marker at about 114.9.
  EXPECT_NEAR(row.sprite_base_indicator->transform().localPosition().x, 100.0f / 151.0f * 250.0f - 92.0f, 1e-3f);
  EXPECT_NEAR(row.sprite_max_indicator->transform().localPosition().x, 125.0f / 151.0f * 250.0f - 92.0f, 1e-3f);
  EXPECT_EQ(row.sprite_max_indicator->transform().localPosition().y,
            row.sprite_base_indicator->transform().localPosition().y);

  garage->PressedPlay();
  // The run gets the upgraded stat plus 30, so 110 becomes 140. Acceleration gets the same 30,
  // while handling and braking are passed on unchanged.
  EXPECT_FLOAT_EQ(GameStateManager.carMaxspeed, 140.0f);
  EXPECT_FLOAT_EQ(GameStateManager.carAcceleration, c.getCurAcceleration() + 30.0f);
  EXPECT_FLOAT_EQ(GameStateManager.carHandling, c.getCurHandling());
  EXPECT_FLOAT_EQ(GameStateManager.carBraking, c.getCurBraking());
  EXPECT_EQ(GameStateManager.selectedCarNo, 0);
  EXPECT_EQ(Saver::getLastSelectedCarID(), 0);
  EXPECT_EQ(GameStateManager.menuToLoad, SceneNames::MODE_SELECT);
  // Two separate targets: the scene goes to the loader first, and menuToLoad holds the final
  // destination.
  EXPECT_EQ(scene().pendingLoad(), SceneNames::LOADER);
}

// The upgrade row is hidden for a locked car, so its level and price texts keep what they had,
// while the bars follow the car on show.
TEST_F(GarageRig, ALockedCarRefreshesBarsButNotLevelOrPriceLabels) {
  build();
  const auto& row = garage->stats[MUICarSelect::ACCELERATION];
  const std::string level = text(row.value_level), price = text(row.label_upgrade_cost);
  goTo(kFirstLocked);
  EXPECT_EQ(text(row.value_level), level);
  EXPECT_EQ(text(row.label_upgrade_cost), price);
  EXPECT_FLOAT_EQ(row.slider_base->value(), cur().baseAcceleration / 151.0f);
}

TEST_F(GarageRig, BackRemembersAnOwnedCarButNeverALockedOne) {
  struct Case {
    int position;
    // Position 1 holds car 30. For the locked car the expected 0 is what a cleared store reads, so
    // without store.clear() the 30 from the first case would still be there.
    int remembered;
  } cases[] = {{1, 30}, {kFirstLocked, 0}};
  for (const Case& c : cases) {
    store.clear();
    restart();
    goTo(c.position);
    garage->PressedBack();
    EXPECT_EQ(Saver::getLastSelectedCarID(), c.remembered) << "position " << c.position;
    EXPECT_TRUE(GameStateManager.isBackFromCarSelect);
    EXPECT_EQ(GameStateManager.menuToLoad, SceneNames::MAIN_MENU);
  }
}

TEST_F(GarageRig, ShowroomZoomTargets) {
  EXPECT_EQ(MUICarSelect::zoomTargetFor(12), 40.0f);
  EXPECT_EQ(MUICarSelect::zoomTargetFor(0), 30.0f);
  struct Case {
    int carID;
    float target;
  } cases[] = {{12, 40.0f}, {0, 30.0f}};
  for (const Case& c : cases) {
    restart();
    goTo(garage->getCarPositionByID(c.carID));
    // Ownership is set in the store and also on the entry, because the entry was already filled
    // when the garage was built.
    Saver::CarAvailableSet(c.carID, true);
    cur().available = true;
    garage->UpdateGUI();
    garage->PressedShowroomOpen();
    // "wait" marks a movement in progress, during which the back key does nothing. The close
    // action takes its place once the zoom has arrived.
    EXPECT_EQ(MUICarSelect::closeDialogCallback, "wait");
    seconds(4.0);
    const float fov = garage->garageCamera->fieldOfView;
    EXPECT_LE(fov, c.target) << "car " << c.carID;
    // The zoom moves in whole frame steps and stops at or past the target, so the view may end
    // slightly below 40 or 30, and slightly above 45 on the way back.
    EXPECT_GT(fov, c.target - 0.5f) << "the last step overshoots by less than one frame's move";
    EXPECT_EQ(MUICarSelect::closeDialogCallback, "PressedShowroomClose");
    EXPECT_FALSE(active(&garage->panel_showroom_closed->gameObject()));
    garage->PressedShowroomClose();
    seconds(4.0);
    EXPECT_GE(garage->garageCamera->fieldOfView, 45.0f);
    EXPECT_LT(garage->garageCamera->fieldOfView, 45.5f);
    EXPECT_TRUE(MUICarSelect::closeDialogCallback.empty());
    EXPECT_TRUE(garage->playButton->isEnabled);
  }
}

TEST_F(GarageRig, TheBackKeyFollowsTheOpenDialog) {
  // 100 coins are below the 500 of the first upgrade, which is what brings up the need-coin panel
  // later on.
  setCoins(100);
  build();
  // Waiting: ignored.
  garage->PressedUpgrade();
  key(eng::Key::Back);
  EXPECT_TRUE(GameStateManager.menuToLoad.empty());
  seconds(0.3);
  EXPECT_EQ(MUICarSelect::closeDialogCallback, "PressedUpgradeCancel");
  // A need-coin panel over the upgrade panel: the key closes it and clears the target, so
  // the next press leaves the garage.
  garage->PressedUpgradeMaxSpeed();
  EXPECT_EQ(MUICarSelect::closeDialogCallback, "PressedNeedCoinNo");
  key(eng::Key::Back);
  seconds(0.3);
  EXPECT_FALSE(active(shop->panel_popup_warning));
  EXPECT_TRUE(MUICarSelect::closeDialogCallback.empty());
  key(eng::Key::Back);
  EXPECT_EQ(GameStateManager.menuToLoad, SceneNames::MAIN_MENU);
}

TEST_F(GarageRig, TheUpgradePanelOpensAndClosesWithItsSlides) {
  build();
  // Taken before opening, because the slide is measured from the resting place: 384 down to open,
  // and back to the same height to close.
  const float y0 = garage->panel_upgrade->transform().localPosition().y;
  garage->PressedUpgrade();
  EXPECT_FALSE(garage->playButton->isEnabled);
  EXPECT_FALSE(garage->nextCarButton->isEnabled);
  seconds(0.3);
  EXPECT_NEAR(garage->panel_upgrade->transform().localPosition().y, y0 - 384.0f, 1e-3f);
  EXPECT_TRUE(active(garage->panel_cancel_upgrade));
  key(eng::Key::Back);
  seconds(0.3);
  EXPECT_NEAR(garage->panel_upgrade->transform().localPosition().y, y0, 1e-3f);
  EXPECT_FALSE(active(garage->panel_upgrade));
  EXPECT_TRUE(garage->playButton->isEnabled);
  EXPECT_TRUE(garage->nextCarButton->isEnabled);
  // Closing works out the step buttons from the position again; simply switching both on would
  // enable this one at position 0.
  EXPECT_FALSE(garage->prevCarButton->isEnabled) << "still at the first car";
  EXPECT_TRUE(MUICarSelect::closeDialogCallback.empty());
}

// The flares come on 0.5 s after a car is reached, and stepping away puts them out at once.
TEST_F(GarageRig, LensFlaresLightOnlyIfThePlayerStaysOnTheCar) {
  build();
  eng::GameObject* first = garage->cars[0];
  seconds(0.7);
  EXPECT_TRUE(active(first->findChild("leflare")));
  garage->PressedRight();
  EXPECT_FALSE(active(first->findChild("leflare")));
  seconds(0.2);
  garage->PressedRight();  // left before its 0.5 s
  // Long enough to expose a leftover timer: the second car had 0.2 s, so its flares would have
  // come on 0.3 s into this wait.
  seconds(0.7);
  EXPECT_FALSE(active(garage->cars[1]->findChild("leflare")));
  EXPECT_TRUE(active(garage->cars[2]->findChild("riflare")));
}

}  // namespace
