// The traffic catalogue: the models in pool order (the index is the car number the spawner
// gives each car), with their settings, sizes, paints, materials and shared geometry.
#pragma once

#include <string>

#include "assets/traffic/TrafficCar.h"
#include "assets/traffic/TrafficModels.h"

namespace assets::traffic {

// The shadow falls a little to the left of the car (sun from the right). An oncoming car is
// turned around, so its shadow's local X flips to keep it on the same side of the road.
inline constexpr float TRAFFIC_SHADOW_OFFSET_X = -0.9f;
// Half size of the shadow texture's opaque middle, in texture units.
inline constexpr float TRAFFIC_SHADOW_CORE = 0.22f;

// Number of models (the spawner's pool holds one car of each).
int trafficTemplateCount();
// The settings of model `index` (0 <= index < trafficTemplateCount()).
const TrafficCarSpec& trafficSpec(int index);
// The size model `index` is built to.
const VehicleSize& trafficSize(int index);
// The geometry of model `index`, built at the first call and shared by every copy.
const VehicleGeometry& trafficGeometry(int index);
// The template of model `index`: "traffic/<index>".
std::string trafficTemplatePath(int index);
// The paint variant `paint` of model `index` (0 <= paint < its paintCount).
std::string trafficPaintPath(int index, int paint);
// The unlit night look of model `index`'s lamps slot.
std::string trafficNightMaterialPath(int index);
// The paint the next copy of model `index` wears: each copy the next of the model's paints.
int nextTrafficPaint(int index);
// The next copy of every model wears its first paint again: a new pool starts, so every run's
// traffic looks the same for the same seed.
void restartPaints();
// Registers the traffic materials (lamps, trim, glass, shadow, glows, paints, night looks);
// once per process, later calls do nothing.
void registerTrafficMaterials();

}  // namespace assets::traffic
