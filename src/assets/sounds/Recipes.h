// The recipes behind the library's clips: each returns the finished samples (44100 Hz mono,
// levelled, with clean edges or seamless loop points). Numbered families take their number;
// a number out of range falls back to the first design.
#pragma once

#include "assets/sounds/Synth.h"

namespace assets::sounds::recipes {

enum class EngineKind { Small4, Sporty, V8, Diesel };
enum class HornFamily { Car, Minibus, Truck };

// Engines.cpp
Buffer engine(EngineKind kind);
Buffer blowoff();
Buffer backfire();

// Impacts.cpp
Buffer skid(int n);
Buffer crash(int n);
Buffer hit(int n);

// Traffic.cpp
Buffer horn(HornFamily family, int n);
Buffer pass(int n);
Buffer siren(bool police);
Buffer radio(int n);

// Ambience.cpp
Buffer thunder(int n);
Buffer rain();

// Ui.cpp
Buffer uiWhoosh();
Buffer uiCoinLoop();
Buffer uiPurchase();
Buffer uiClick();

}  // namespace assets::sounds::recipes
