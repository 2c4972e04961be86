// Gives a traffic car tree (a "traffic/<i>" template) its behaviour: the TrafficMover with the
// template's settings from its TrafficCarData, the crashed motion (off until a hit), a
// blinker on each turn-signal child, the nose and tail trigger behaviour and, on emergency
// vehicles, the siren lights. Components the tree already has are kept as they are.
#pragma once

namespace eng {
class GameObject;
}

class TrafficMover;

// Call while the scene is building (before the tree wakes), so that awake sees the settings.
TrafficMover* equipTrafficCar(eng::GameObject& car);
