// The traffic car prefab: the templates "traffic/<i>", one per model of the traffic catalogue.
#pragma once

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
class TrafficMover;

namespace scenes::traffic {

// Registers the templates "traffic/<i>" and the traffic materials (once per process).
void registerTrafficTemplates();
// Builds one car of model `index` in `scene` wearing paint variant `paint` (wrapped into the
// model's variants), with its behaviour. Called inside a scene build, as template factories
// are. nullptr for an index out of range (with a log line).
eng::GameObject* buildTrafficCar(eng::Scene& scene, int index, int paint);
// The behaviour of a traffic car tree: the TrafficMover with the model's settings from its
// TrafficCarData, the crashed motion (off until a hit), a blinker on each turn-signal child,
// the nose and tail trigger behaviour and, on emergency vehicles, the siren lights. Parts the
// tree already has are kept. Call while the scene is building, so that awake sees the settings.
TrafficMover* addTrafficBehaviour(eng::GameObject& car);

}  // namespace scenes::traffic
