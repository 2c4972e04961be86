/*
 * Pays coins for watching a rewarded video and for three follow actions, and shows the result in a
 * message panel. The saved follow flags and the video's readiness feed updateAll, which sets the
 * badge, buttons and check marks. While no video is ready a repeating check polls for one; it
 * stops when one is found, and the handlers for a finished or skipped video start it again. The
 * panel is parked one page offset away in start, so opening and closing slide it by equal and
 * opposite amounts.
 */
#include "frontend/MUIFrees.h"

#include "audio/SoundManager.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/MUICarSelect.h"
#include "frontend/MUIShop.h"
#include "frontend/RTSCam.h"
#include "frontend/Slides.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace {

const eng::Vec4 kGreyedOut{0.5f, 0.5f, 0.5f, 0.5f};
constexpr float kPanelSlideTime = 0.4f;
const char* const kCheck = "checkVideoAvailable";

// Accepts null, so a scene that leaves one of these references unset simply skips that object.
void show(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}


}  // namespace

void MUIFrees::start() {
  // The colour must be read before updateAll below, which may overwrite it with grey;
  // updateButtonsAndChecks restores it from this copy when a video is ready.
  if (sprite_watch_background) sprite_watch_background_color_orj_ = sprite_watch_background->color;
  show(sprite_rate_check, false);
  show(sprite_facebook_check, false);
  show(sprite_youtube_check, false);
  // The checks are needed only when no video is ready yet. The marks were hidden just above, so
  // updateAll turns on only those of rewards already taken.
  if (!updateAll()) startChecks(3.0, 3.0);
  if (panel_free_stuff) {
    eng::Vec3 p = panel_free_stuff->transform().localPosition();
    p.y += frontend::kPageOffset;
    panel_free_stuff->transform().setLocalPosition(p);
    panel_free_stuff->setActive(false);
  }
}

void MUIFrees::onEnable() {
  // The subscribed_ flag keeps adding and removing in pairs: repeated calls neither register the
  // listener twice nor remove it twice.
  if (rewardedVideo && !subscribed_) {
    rewardedVideo->addListener(this);
    subscribed_ = true;
  }
}

void MUIFrees::onDisable() {
  if (rewardedVideo && subscribed_) {
    rewardedVideo->removeListener(this);
    subscribed_ = false;
  }
}

// Drops the listener if it is still registered, so the video service does not keep a pointer to a
// destroyed component; after an earlier onDisable this does nothing.
void MUIFrees::onDestroy() { onDisable(); }

bool MUIFrees::videoReady() const { return rewardedVideo && rewardedVideo->isReady(); }

// Both times are in seconds: delay runs before the first check, rate between later ones.
void MUIFrees::startChecks(double delay, double rate) {
  cancelInvoke(kCheck);  // one repeating check at a time
  invokeRepeating(kCheck, delay, rate, [this] { checkVideoAvailable(); });
}

// The camera is switched off with the backdrop on, and turnModalOff reverses both; they have to
// stay paired or the camera remains disabled.
void MUIFrees::turnModalOn() {
  if (sprite_modal_background) sprite_modal_background->gameObject().setActive(true);
  if (rtsCam) rtsCam->setEnabled(false);
}

void MUIFrees::turnModalOff() {
  if (sprite_modal_background) sprite_modal_background->gameObject().setActive(false);
  if (rtsCam) rtsCam->setEnabled(true);
}

void MUIFrees::setModalLevel(float to) {
  if (sprite_modal_background) sprite_modal_background->depth = static_cast<int>(to);
}

void MUIFrees::slideVertical(eng::GameObject* panel, float amount, float time, float delay,
                             void (MUIFrees::*oncomplete)()) {
  std::function<void()> done;
  if (oncomplete) {
    // The slide can outlast this component, so the callback holds a weak reference and does
    // nothing if the component is gone by then.
    eng::Weak<MUIFrees> self(this);
    done = [self, oncomplete] {
      if (MUIFrees* s = self.get()) (s->*oncomplete)();
    };
  }
  frontend::slideBy(panel, {0.0f, amount}, time, delay, eng::Ease::InOutExpo, false, std::move(done));
}

void MUIFrees::freeStuffPressed() {
  turnModalOn();
  setModalLevel(MODAL_LEVEL_1);
  show(panel_free_stuff, true);
  // The back button appears only when the slide ends, so the panel cannot be sent back while it is
  // still coming in and end up off its parked place.
  slideVertical(panel_free_stuff, -frontend::kPageOffset, kPanelSlideTime, 0.0f, &MUIFrees::showFreeStuffBackButton);
  updateAll();
  MUIShop::setScreensCallback("freeStuffBackPressed");
}

void MUIFrees::showFreeStuffBackButton() { show(button_free_stuff_back, true); }

// The backdrop stays up during the slide; disableFreeStuffPanel removes it and gives the camera
// back once the panel has arrived.
void MUIFrees::freeStuffBackPressed() {
  slideVertical(panel_free_stuff, frontend::kPageOffset, kPanelSlideTime, 0.0f, &MUIFrees::disableFreeStuffPanel);
  show(button_free_stuff_back, false);
  MUIShop::setScreensCallback("");
}

void MUIFrees::disableFreeStuffPanel() {
  show(panel_free_stuff, false);
  turnModalOff();
}

// Reads the readiness once, so the badge and the buttons agree, and returns it for start to decide
// on polling.
bool MUIFrees::updateAll() {
  const bool v = videoReady();
  updateNotificationNumber(v);
  updateButtonsAndChecks(v);
  return v;
}

// Counts one for a ready video and one for each follow not yet taken. With a video ready and only
// Instagram taken the badge shows 1 + 0 + 1 + 1 = 3; at 0 it is hidden.
void MUIFrees::updateNotificationNumber(bool v) {
  const int count = (v ? 1 : 0) + (Saver::getInstagramFollowed() ? 0 : 1) + (Saver::getTwitterFollowed() ? 0 : 1) +
                    (Saver::getYoutubeSubscribed() ? 0 : 1);
  show(panel_notification, count > 0);
  if (label_notification) label_notification->setText(std::to_string(count));
}

void MUIFrees::updateButtonsAndChecks(bool v) {
  struct Row {
    bool taken;
    eng::Button* button;
    eng::GameObject* check;
    eng::Sprite* background;
  };
  const Row rows[] = {
      {Saver::getInstagramFollowed(), instagramFollowButton, sprite_facebook_check, sprite_facebook_background},
      {Saver::getTwitterFollowed(), rateButton, sprite_rate_check, sprite_rate_background},
      {Saver::getYoutubeSubscribed(), youtubeSubscribeButton, sprite_youtube_check, sprite_youtube_background},
  };
  for (const Row& r : rows) {
    // Rows not yet taken are left as they are: this method only ever switches a follow reward off,
    // never back on.
    if (!r.taken) continue;
    if (r.button) r.button->isEnabled = false;
    show(r.check, true);
    if (r.background) r.background->color = kGreyedOut;
  }
  if (watchButton) watchButton->isEnabled = v;
  if (sprite_watch_background) sprite_watch_background->color = v ? sprite_watch_background_color_orj_ : kGreyedOut;
  show(label_try_again, !v);
}

// The first check after a finished video also ends the justWatched state, whether or not another
// video is ready.
void MUIFrees::checkVideoAvailable() {
  justWatched_ = false;
  if (!videoReady()) return;
  updateAll();
  cancelInvoke();
}

void MUIFrees::PressedIns() { startRoutine(followRoutine(Follow::Instagram)); }
void MUIFrees::PressedRate() { startRoutine(followRoutine(Follow::Twitter)); }
void MUIFrees::PressedYT() { startRoutine(followRoutine(Follow::Youtube)); }

// The button goes off first, so a second press during the wait cannot pay again. Coins and the
// saved flag are set before the page opens, so leaving the game at that point does not lose the
// reward; the refresh and the message follow 0.8 seconds later.
eng::Routine MUIFrees::followRoutine(Follow which) {
  int reward = 0;
  switch (which) {
    case Follow::Instagram:
      if (instagramFollowButton) instagramFollowButton->isEnabled = false;
      reward = REWARD_INSTAGRAM_FOLLOW;
      if (muiShop) muiShop->addMoney(reward);
      Saver::setInstagramFollowed(true);
      if (socialPages) socialPages->OpenInstagramPage();
      break;
    case Follow::Twitter:
      if (rateButton) rateButton->isEnabled = false;
      reward = REWARD_RATE_FOLLOW;
      if (muiShop) muiShop->addMoney(reward);
      Saver::setTwitterFollowed(true);
      if (socialPages) socialPages->OpenTwitterPage();
      break;
    case Follow::Youtube:
      if (youtubeSubscribeButton) youtubeSubscribeButton->isEnabled = false;
      reward = REWARD_YOUTUBE_SUBSCRIBE;
      if (muiShop) muiShop->addMoney(reward);
      Saver::setYoutubeSubscribed(true);
      if (socialPages) socialPages->OpenYoutubePage();
      break;
  }
  co_await eng::seconds(0.8);
  updateAll();
  displayRewardDialog(reward);
}

void MUIFrees::PressedWatchVideoButton() {
  Globals.shouldUnlockFreeCarPos = -1;
  if (watchButton) watchButton->isEnabled = false;
  if (videoReady()) rewardedVideo->show();
  if (soundManager) soundManager->fadeOutMenuMusic();
}

void MUIFrees::RewardedAdCompletedHandler() {
  displayRewardDialog(REWARD_WATCH_VIDEO);
  if (muiShop) muiShop->addMoney(REWARD_WATCH_VIDEO);
  startChecks(3.0, 1.5);
  justWatched_ = true;
  // False is passed whatever the service reports, so the watch button stays off until a check
  // finds a video, 3 seconds from now at the earliest.
  updateNotificationNumber(false);
  updateButtonsAndChecks(false);
  if (soundManager) soundManager->fadeInMenuMusic();
}

void MUIFrees::RewardedAdSkippedHandler() {
  // No coins are paid here, and the first check comes after 0.2 seconds instead of 3, so another
  // try is offered sooner.
  startChecks(0.2, 1.5);
  displayNoRewardDialog();
  updateNotificationNumber(false);
  updateButtonsAndChecks(false);
  if (soundManager) soundManager->fadeInMenuMusic();
}

// Raises the backdrop from level 50 to 100, above the level used for the free-coins panel. A
// reward of 1500 puts "[FFA400]1500[-] COIN" at the end of the text.
void MUIFrees::displayRewardDialog(int reward) {
  setModalLevel(MODAL_LEVEL_2);
  show(panel_purchase_success, true);
  if (label_purchase_success)
    label_purchase_success->setText("CONGRATULATIONS!  YOU HAVE WON [FFA400]" + std::to_string(reward) + "[-] COIN");
  MUIShop::setScreensCallback("PressedPurchaseCompletedBack");
}

void MUIFrees::displayNoRewardDialog() {
  setModalLevel(MODAL_LEVEL_2);
  show(panel_purchase_success, true);
  if (label_purchase_success) label_purchase_success->setText("YOU NEED TO WATCH THE WHOLE VIDEO FOR REWARD");
  MUIShop::setScreensCallback("PressedPurchaseCompletedBack");
}
