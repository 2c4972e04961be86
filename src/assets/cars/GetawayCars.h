// The five getaway cars of the police chase. They are built like the player's cars (the same
// model builder and material set) but are never sold: dark, tinted, mean-looking trims in
// colours no player car or traffic model wears, so the suspect reads at a glance.
#pragma once

#include <string>
#include <vector>

#include "assets/cars/CarDesign.h"

namespace assets::cars {

inline constexpr int SUSPECT_COUNT = 5;

// Suspect car n (0 <= n < SUSPECT_COUNT); its key is "ai" + n.
const std::vector<CarDesign>& suspectDesigns();

// "aiCars/aiCar" + n: the template of suspect car n.
inline std::string suspectPrefabPath(int n) { return "aiCars/aiCar" + std::to_string(n); }
// "aiCarBody" + n: the child that carries the suspect's motion, wheels and body renderer.
inline std::string suspectBodyName(int n) { return "aiCarBody" + std::to_string(n); }
// The night material of `kind` ("body", "matte", "glass" or "krom") of suspect car n.
inline std::string suspectNightMaterialPath(int n, const std::string& kind) {
  const std::string car = "aiCar" + std::to_string(n);
  return "aiCarMat/" + car + "/" + car + kind + "_n";
}

}  // namespace assets::cars
