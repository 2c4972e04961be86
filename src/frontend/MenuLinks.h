// The services the menus reach outside the game: analytics, outbound links, the advertising
// consent and the cross-promotion adverts. Each is a small interface so that the menus work
// before the real clients exist; the stand-ins below do nothing (and say so in the console
// where a player would expect something to happen).
#pragma once

#include <string>

#include "run/MUIGame.h"  // CrossPromoLink

// Screen views and events for the analytics client.
class MenuAnalytics {
 public:
  virtual ~MenuAnalytics() = default;
  virtual void screen(const std::string& name) = 0;
  virtual void event(const std::string& category, const std::string& action, const std::string& label,
                     long value) = 0;
};

// Opens the maker's pages and the store pages.
class OutboundLinks {
 public:
  virtual ~OutboundLinks() = default;
  virtual void OpenInstagramPage() = 0;
  virtual void OpenYoutubePage() = 0;
  virtual void OpenTwitterPage() = 0;
  virtual void goToMoreGames() = 0;
  virtual void goToAppPage() = 0;
};

// The advertising service's data-privacy consent and the services runtime it belongs to.
class ConsentService {
 public:
  virtual ~ConsentService() = default;
  virtual void grantConsent() = 0;
  virtual void revokeConsent() = 0;
  virtual bool isInitialized() const = 0;
  virtual void initialize() = 0;
};

namespace menulinks {
// Sends nothing: there is no analytics client yet.
MenuAnalytics& noAnalytics();
// Opens nothing and logs which page it would have opened.
OutboundLinks& consoleLinks();
// Remembers the choice and reports the runtime as started once asked.
ConsentService& localConsent();
// No advert is ever ready.
CrossPromoLink& noAdverts();
}  // namespace menulinks
