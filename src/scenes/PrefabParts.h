// Small steps the prefab builders share: a child at a place, a renderer, a glow.
#pragma once

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Components.h"
#include "platform/render/Materials.h"

namespace scenes::parts {

// What every car prefab shares: the lit brake lamp's glow, the headlights' colour, where the
// shadow falls (the sun stands to the right of the road) and how high things lying on the
// road sit (clear of the lane paint).
inline const eng::Vec4 STOP_GLOW{1.0f, 0.12f, 0.08f, 1.0f};
inline const eng::Vec3 HEADLIGHT{1.0f, 0.93f, 0.8f};
inline constexpr float SHADOW_OFFSET_X = -0.9f;
inline constexpr float ON_ROAD = 0.2f;

// A child of `parent` (the scene root for nullptr) at local position `pos`.
inline eng::GameObject* child(eng::Scene& s, eng::GameObject* parent, const std::string& name, eng::Vec3 pos) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition(pos);
  return o;
}

// A renderer showing `mesh` in one material.
inline eng::MeshRenderer* show(eng::GameObject* o, std::shared_ptr<eng::Mesh> mesh,
                               std::shared_ptr<eng::Material> mat) {
  auto* r = o->add<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = {std::move(mat)};
  return r;
}

// An additive glow at the object.
inline eng::Flare* glowOn(eng::GameObject* o, eng::Vec4 color, float size, float brightness) {
  auto* f = o->add<eng::Flare>();
  f->color = color;
  f->size = size;
  f->brightness = brightness;
  return f;
}

// This object's own copy of a material, so that painting one car never repaints another.
inline std::shared_ptr<eng::Material> own(const std::string& path) {
  std::shared_ptr<eng::Material> m = eng::Materials::get(path);
  return m ? eng::Materials::instance(*m) : nullptr;
}

}  // namespace scenes::parts
