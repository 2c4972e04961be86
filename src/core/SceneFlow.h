// Scene flow: the start-up scene's component, the loading scenes' component and the menu
// debounce's per-frame tick.
#pragma once

#include "platform/core/Component.h"

// In the start-up scene: reads the saved state into the registry, then goes to the main menu.
class StartInitialize : public eng::Component {
 public:
  static constexpr double START_DELAY = 0.5;  // seconds before the main menu loads

  void awake() override;
  void start() override;
  // The registry's share of start-up (saved first-run flag, money grant, quality) and the
  // frame-rate target.
  void Init();

 private:
  eng::Routine run();
};

// In "level3" and "menu_loader": waits a moment, then loads what the registry names.
class MenuLoader : public eng::Component {
 public:
  static constexpr double LOAD_DELAY = 0.2;

  void start() override;

 private:
  eng::Routine run();
};

// Ticks the menu debounce once a frame with the real clock (menu scenes carry it).
class GlobalMenuManagerTicker : public eng::Component {
 public:
  void update() override;
};
