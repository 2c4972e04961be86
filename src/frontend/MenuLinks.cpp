/*
 * Supplies local implementations of the menus' outside services, so menu code can call them
 * without checking whether a service exists. Each accessor hands out one object, built on the
 * first call and shared by all callers until the program ends. Callers hold references and must
 * not delete them.
 */
#include "frontend/MenuLinks.h"

#include "platform/core/Log.h"

namespace menulinks {
namespace {

class NoAnalytics : public MenuAnalytics {
 public:
  void screen(const std::string&) override {}
  void event(const std::string&, const std::string&, const std::string&, long) override {}
};

class ConsoleLinks : public OutboundLinks {
 public:
  void OpenInstagramPage() override { say("the studio's Instagram page"); }
  void OpenYoutubePage() override { say("the studio's YouTube channel"); }
  void OpenTwitterPage() override { say("the studio's Twitter page"); }
  void goToMoreGames() override { say("the studio's games in the store"); }
  void goToAppPage() override { say("the game's store page"); }

 private:
  static void say(const char* what) {
    // The std::string is needed for the join, as two plain character pointers cannot be added.
    eng::log::info(std::string("links: no link service yet; would open ") + what);
  }
};

class LocalConsent : public ConsentService {
 public:
  void grantConsent() override { eng::log::info("consent: data-privacy consent granted"); }
  void revokeConsent() override { eng::log::info("consent: data-privacy consent revoked"); }
  bool isInitialized() const override { return initialized_; }
  void initialize() override { initialized_ = true; }

 private:
  // Set by initialize alone and never cleared; granting or revoking consent does not touch it.
  bool initialized_ = false;
};

class NoAdverts : public CrossPromoLink {
 public:
  // The answer is no for any arguments.
  bool IsAdReady(int, int, int) override { return false; }
  void RefreshBanners(int, int, bool) override {}
};

}  // namespace

MenuAnalytics& noAnalytics() {
  static NoAnalytics a;
  return a;
}

OutboundLinks& consoleLinks() {
  static ConsoleLinks l;
  return l;
}

ConsentService& localConsent() {
  static LocalConsent c;
  return c;
}

CrossPromoLink& noAdverts() {
  static NoAdverts n;
  return n;
}

}  // namespace menulinks
