// The wallet and the free coins: the coin label and store, the modal levels, the badge, the
// follow rewards and the rewarded video.
#include "garage_rig.h"

#include "frontend/MoneyText.h"

namespace {

using garage_rig::GarageRig;

TEST(MoneyText, GroupsThousands) {
  struct Case {
    // The cases sit on both sides of the first separator, 999 and 1,000, and a negative number
    // shows that the sign takes no part in the grouping.
    long long n;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1500, "1,500"}, {1234567, "1,234,567"}, {-12000, "-12,000"}};
  for (const Case& c : cases) EXPECT_EQ(frontend::IntToStr(c.n), c.text);
}

TEST_F(GarageRig, TheLabelAndTheStoreAgreeAfterEveryChange) {
  // The coins go into the store before build, so the first label check also covers loading them.
  setCoins(1200);
  build();
  EXPECT_EQ(text(shop->totalMoneyLabel), "1,200");
  // Up, down and across a grouping step: 1200 + 300 - 500 + 250000 = 251000.
  for (int delta : {300, -500, 250000}) {
    shop->addMoney(delta);
    EXPECT_EQ(Saver::getTotalMoney(), shop->getTotalMoney());
    EXPECT_EQ(text(shop->totalMoneyLabel), frontend::IntToStr(shop->getTotalMoney()));
  }
  EXPECT_EQ(shop->getTotalMoney(), 251000);
}

TEST_F(GarageRig, ThePremiumCarIsAlwaysOwned) {
  build();
  // Looks the car up by its id, since its position in the list is a separate number.
  EXPECT_TRUE(entry(garage->getCarPositionByID(30)).available);
  EXPECT_TRUE(entry(0).available);
}

// The badge adds one for a ready video and one for each of the three follow rewards not yet taken.
// With a video ready and only YouTube left, it shows 2; at 0 the badge is hidden.
TEST_F(GarageRig, TheBadgeCountsTheRewardsAvailable) {
  struct Case {
    bool video, insta, twitter, youtube;
    int count;
  } cases[] = {{true, false, false, false, 4}, {false, false, false, false, 3}, {true, true, true, false, 2},
               {false, true, true, true, 0}};
  for (const Case& c : cases) {
    store.clear();
    video.ready = c.video;
    // The flags are written before the restart, because the panel has to pick them up from the
    // store as it starts.
    Saver::setInstagramFollowed(c.insta);
    Saver::setTwitterFollowed(c.twitter);
    Saver::setYoutubeSubscribed(c.youtube);
    restart();
    EXPECT_EQ(text(frees->label_notification), std::to_string(c.count));
    EXPECT_EQ(active(frees->panel_notification), c.count > 0);
    EXPECT_EQ(frees->watchButton->isEnabled, c.video);
    EXPECT_EQ(shown(frees->label_try_again), !c.video);
    EXPECT_EQ(frees->instagramFollowButton->isEnabled, !c.insta);
    // Despite its name, this check mark goes with the Instagram reward.
    EXPECT_EQ(shown(frees->sprite_facebook_check), c.insta);
  }
}

TEST_F(GarageRig, AFollowRewardIsPaidOnceAndRemembered) {
  build();
  frees->freeStuffPressed();
  seconds(0.5);
  EXPECT_EQ(MUICarSelect::closeDialogCallback, "freeStuffBackPressed");
  frees->PressedIns();
  // The coins and the stored flag arrive at once, but the message comes later, so it is checked as
  // absent here and as present after 0.85 seconds.
  EXPECT_EQ(shop->getTotalMoney(), 3000) << "paid when the page opens";
  EXPECT_TRUE(Saver::getInstagramFollowed());
  EXPECT_FALSE(frees->instagramFollowButton->isEnabled);
  EXPECT_FALSE(active(shop->panel_purchase_success));
  seconds(0.85);
  EXPECT_TRUE(active(shop->panel_purchase_success));
  EXPECT_EQ(text(shop->label_purchase_success), "CONGRATULATIONS!  YOU HAVE WON [FFA400]3000[-] COIN");
  EXPECT_TRUE(shown(frees->sprite_facebook_check));
  // Four rewards less the one just taken.
  EXPECT_EQ(text(frees->label_notification), "3");

  // Starts again from the same store: the coins must not be paid a second time and the button must
  // stay disabled.
  restart();
  EXPECT_EQ(shop->getTotalMoney(), 3000);
  EXPECT_FALSE(frees->instagramFollowButton->isEnabled);
  EXPECT_TRUE(shown(frees->sprite_facebook_check));
}

TEST_F(GarageRig, ACompletedVideoPaysAndItsMessageSitsOverThePanel) {
  build();
  frees->freeStuffPressed();
  seconds(0.5);
  // The shared background sits at depth 50 behind the panel. The message raises it to 100, so that
  // it covers the panel too, and closing the message has to bring it back to 50.
  EXPECT_EQ(shop->sprite_modal_background->depth, 50);
  frees->PressedWatchVideoButton();
  EXPECT_EQ(video.shown, 1);
  EXPECT_EQ(Globals.shouldUnlockFreeCarPos, -1);
  // Set before the video completes, so that when the reward is paid no further video is ready and
  // the watch button goes dark.
  video.ready = false;
  video.complete();
  EXPECT_EQ(shop->getTotalMoney(), 1500);
  EXPECT_EQ(Saver::getTotalMoney(), 1500);
  EXPECT_EQ(shop->sprite_modal_background->depth, 100);
  EXPECT_EQ(text(shop->label_purchase_success), "CONGRATULATIONS!  YOU HAVE WON [FFA400]1500[-] COIN");
  EXPECT_EQ(MUICarSelect::closeDialogCallback, "PressedPurchaseCompletedBack");
  EXPECT_FALSE(frees->watchButton->isEnabled);

  // The same key closes the topmost dialog first. Closing the message must restore the panel's own
  // callback, or the second press below would have nothing to close.
  key(eng::Key::Back);  // closes the message
  EXPECT_FALSE(active(shop->panel_purchase_success));
  EXPECT_EQ(shop->sprite_modal_background->depth, 50);
  EXPECT_EQ(MUICarSelect::closeDialogCallback, "freeStuffBackPressed");

  // The repeating check enables the button once another video is ready.
  video.ready = true;
  // Waits long enough for the repeating check to come round again.
  seconds(3.2);
  EXPECT_TRUE(frees->watchButton->isEnabled);
  key(eng::Key::Back);  // closes the panel
  seconds(0.5);
  EXPECT_FALSE(active(frees->panel_free_stuff));
  EXPECT_FALSE(active(&shop->sprite_modal_background->gameObject()));
  EXPECT_TRUE(MUICarSelect::closeDialogCallback.empty());
}

TEST_F(GarageRig, ASkippedVideoPaysNothing) {
  build();
  frees->PressedWatchVideoButton();
  video.skip();
  EXPECT_EQ(shop->getTotalMoney(), 0);
  // The refusal uses the same label as the reward message, so the text is what tells the two
  // apart.
  EXPECT_EQ(text(shop->label_purchase_success), "YOU NEED TO WATCH THE WHOLE VIDEO FOR REWARD");
}

TEST_F(GarageRig, AModalPanelHoldsTheOrbitCamera) {
  build();
  RTSCam* cam = shop->rtsCam;
  ASSERT_NE(cam, nullptr);
  shop->OpenNeedCoinPanel(10);
  // The camera stops as soon as the panel opens. It is checked as enabled again only after the
  // closing animation has had its time.
  EXPECT_FALSE(cam->enabled());
  seconds(0.8);
  shop->PressedNeedCoinNo();
  seconds(0.3);
  EXPECT_TRUE(cam->enabled());
}

}  // namespace
