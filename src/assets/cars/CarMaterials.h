// Material resources of the player cars.
//
// Per car key K under "carsmaterials/carK/": the day materials "body", "matte", "glass",
// "krom" (the kinds the car assembly recognises by name) and "rim"; the night materials
// "body_n", "matte_n", "glass_n", "krom_n", which carry an emission that "_EmissionFactor"
// scales. The police car has liveries M = 1..POLICE_LIVERIES: "body_d_M" ... "krom_d_M" by day
// and "body_n_M" ... "krom_n_M" at night. Shared by every car under "carsmaterials/shared/":
// "lamps" (unlit, vertex coloured), "shadow", "skid", "far_lights", "light_ground",
// "siren_pool_red", "siren_pool_blue".
#pragma once

#include <memory>
#include <string>

#include "assets/cars/CarDesign.h"
#include "platform/render/RenderTypes.h"

namespace assets::cars {

// "carsmaterials/car" + key + "/" + leaf.
std::string materialPath(const std::string& key, const std::string& leaf);
std::string sharedMaterialPath(const std::string& leaf);

// Registers the factories of one car's materials (and, once, the shared ones).
void registerCarMaterials(const CarDesign& design);

// A night material's self-light follows its paint: painting sets both.
void paintMaterial(eng::Material& m, const eng::Vec4& color);

}  // namespace assets::cars
