// The run's HUD and screens, laid out for 1280 x 720 virtual pixels: the UI root "MUIGame"
// carrying the run controller, the in-run HUD (score, distance, speed, bonus panels, close-
// overtake labels, pause and flash buttons), the steering panels with their driving buttons,
// the countdown, the black fader, the pause and options pages, the game-over screens and the
// reward dialog; also the stick "SteeringController" and the desktop's rewarded video.
//
// Panels are laid out where they show; the run controller parks them off screen at start
// (740 for dialogs, 910 for full pages, 384 for side panels) and slides them in.
#pragma once

#include "run/MUIGame.h"

namespace eng {
class Scene;
}  // namespace eng

namespace scenes {

// Builds the whole run HUD into the scene; returns the run controller.
MUIGame* buildRunHud(eng::Scene& s);
}  // namespace scenes
