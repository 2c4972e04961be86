// The free-coins panel of the garage and of mode select: a rewarded video (repeatable whenever
// one is ready) and three follow rewards (once per device), with the badge that counts what is
// available now. The coins go through the wallet, the messages through its message panel.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "run/MUIGame.h"

namespace eng {
class Button;
class GameObject;
class Label;
class Panel;
class Sprite;
}  // namespace eng

class MUICarSelect;
class MUIShop;
class RTSCam;
class SoundManager;

// The maker's pages the follow rewards open (outbound links); none: nothing opens.
class SocialPages {
 public:
  virtual ~SocialPages() = default;
  virtual void OpenInstagramPage() = 0;
  virtual void OpenTwitterPage() = 0;
  virtual void OpenYoutubePage() = 0;
};

class MUIFrees : public eng::Component, public RewardedVideoListener {
 public:
  static constexpr float MODAL_LEVEL_2 = 100.0f;
  static constexpr float MODAL_LEVEL_1 = 50.0f;
  static constexpr int REWARD_WATCH_VIDEO = 1500;
  static constexpr int REWARD_INSTAGRAM_FOLLOW = 3000;
  static constexpr int REWARD_RATE_FOLLOW = 3000;  // the Twitter follow
  static constexpr int REWARD_YOUTUBE_SUBSCRIBE = 3000;

  MUICarSelect* carSelector = nullptr;
  eng::Component* gameModeManager = nullptr;  // mode select's controller, in that scene
  SoundManager* soundManager = nullptr;
  MUIShop* muiShop = nullptr;
  RTSCam* rtsCam = nullptr;
  eng::Panel* sprite_modal_background = nullptr;
  eng::GameObject* panel_purchase_success = nullptr;
  eng::Label* label_purchase_success = nullptr;
  eng::GameObject* panel_free_stuff = nullptr;
  eng::GameObject* button_free_stuff_back = nullptr;
  eng::Label* label_notification = nullptr;
  eng::GameObject* panel_notification = nullptr;
  eng::Button* instagramFollowButton = nullptr;
  eng::Button* rateButton = nullptr;  // the Twitter follow
  eng::Button* youtubeSubscribeButton = nullptr;
  eng::Button* watchButton = nullptr;
  eng::GameObject* sprite_rate_check = nullptr;
  eng::GameObject* sprite_facebook_check = nullptr;  // the Instagram reward's
  eng::GameObject* sprite_youtube_check = nullptr;
  eng::Sprite* sprite_rate_background = nullptr;
  eng::Sprite* sprite_facebook_background = nullptr;
  eng::Sprite* sprite_youtube_background = nullptr;
  eng::Sprite* sprite_watch_background = nullptr;
  eng::GameObject* label_try_again = nullptr;

  RewardedVideoService* rewardedVideo = nullptr;
  SocialPages* socialPages = nullptr;

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  void freeStuffPressed();
  void freeStuffBackPressed();
  void freeStuffBackPressed_WithADS() { freeStuffBackPressed(); }
  void showFreeStuffBackButton();
  void disableFreeStuffPanel();
  void PressedIns();
  void PressedRate();
  void PressedYT();
  void PressedWatchVideoButton();

  void checkVideoAvailable();
  bool updateAll();
  void updateNotificationNumber(bool videoAvailable);
  void updateButtonsAndChecks(bool videoAvailable);
  void displayRewardDialog(int reward);
  void displayNoRewardDialog();

  void turnModalOn();
  void turnModalOff();
  void setModalLevel(float to);

  void RewardedAdCompletedHandler() override;
  void RewardedAdSkippedHandler() override;

  bool justWatched() const { return justWatched_; }

 private:
  enum class Follow { Instagram, Twitter, Youtube };
  eng::Routine followRoutine(Follow which);
  void slideVertical(eng::GameObject* panel, float amount, float time, float delay, void (MUIFrees::*oncomplete)());
  void startChecks(double delay, double rate);
  bool videoReady() const;

  eng::Vec4 sprite_watch_background_color_orj_{1.0f};
  bool justWatched_ = false;
  bool subscribed_ = false;
};
