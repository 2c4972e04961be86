// Roadside scenery is appended, prop by prop, into one mesh per shared material, so a whole
// road set of trees, houses, rails and lamps costs a handful of draw calls. The materials are
// registered under "scenery/..." and shared by every batch.
//
// Frame: the game's (+X right, +Y up, +Z along the road in the driving direction). Props stand
// on y = 0 at their placement. Props with a front (houses, lamps, signs, parked cars) face
// local -X: on the right of the road (X > 0) place them with yaw 0, on the left with yaw 180.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderTypes.h"

namespace eng {
class Scene;
class GameObject;
class MeshRenderer;
}  // namespace eng

namespace scenery {

using eng::Mat4;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

// The shared materials. Geometry carries its colour in the vertices; the textures are pale so
// that they only add grain.
namespace mat {
inline const std::string kFoliage = "scenery/foliage";  // canopies, bushes, leaf litter
inline const std::string kBark = "scenery/bark";        // trunks, wooden poles
inline const std::string kWall = "scenery/wall";        // house walls, fences, parapets
inline const std::string kRoof = "scenery/roof";        // house roofs (tile rows)
inline const std::string kGlass = "scenery/glass";      // dark glossy windows (day)
inline const std::string kFacade = "scenery/facade";    // tower walls with a window grid
inline const std::string kRock = "scenery/rock";        // boulders, mesas, formations
inline const std::string kCactus = "scenery/cactus";    // ribbed cactus skin
inline const std::string kSand = "scenery/sand";
inline const std::string kSnow = "scenery/snow";
inline const std::string kGrass = "scenery/grass";
inline const std::string kConcrete = "scenery/concrete";     // kerbs, decks, pillars
inline const std::string kAsphalt = "scenery/asphalt";       // side roads of junctions
inline const std::string kMetal = "scenery/metal";           // rails, poles, lamp housings
inline const std::string kPaint = "scenery/paint";           // painted parts: signs, cars, doors
inline const std::string kHills = "scenery/hills";           // horizon ridges
inline const std::string kLampGlow = "scenery/lamp_glow";    // lit lamp lenses (emissive)
inline const std::string kWindowLit = "scenery/window_lit";  // lit windows at night (emissive)
inline const std::string kSignLit = "scenery/sign_lit";      // lit sign faces at night
inline const std::string kLampPool = "scenery/lamp_pool";    // additive pools of lamp light
}  // namespace mat

// Registers the "scenery/..." material factories (once per process; later calls do nothing).
void registerMaterials();
// Every material name above, in declaration order.
const std::vector<std::string>& materialNames();

// Where a prop goes: position of its foot, turn about +Y, uniform scale.
struct Place {
  Vec3 position{0.0f};
  float yawDegrees = 0.0f;
  float scale = 1.0f;

  Mat4 matrix() const;
};

// A lit lamp head: where a Flare goes, where its light falls, and the light's colour.
struct LampAnchor {
  Vec3 head{0.0f};    // the lens centre, in batch space
  Vec3 ground{0.0f};  // the centre of the pool of light on the ground below
  Vec3 color{1.0f, 0.8f, 0.55f};
};

class PropBatch {
 public:
  // `lightsOn`: lamps, windows and signs glow (night, rain); otherwise they are drawn unlit
  // in their day materials.
  explicit PropBatch(bool lightsOn = false);

  bool lightsOn() const { return lightsOn_; }

  // The mesh collecting `material`'s geometry, made on first use.
  eng::Mesh& mesh(const std::string& material);
  // A builder appending into `material`'s mesh through `transform`.
  eng::MeshBuilder builder(const std::string& material, const Mat4& transform);
  // The mesh of `material`, or nullptr when nothing used it yet.
  const eng::Mesh* find(const std::string& material) const;

  struct Group {
    std::string material;
    std::shared_ptr<eng::Mesh> mesh;
  };
  // In the order the materials were first used.
  const std::vector<Group>& groups() const { return groups_; }
  size_t triangleCount() const;

  void addLamp(const LampAnchor& lamp) { lamps_.push_back(lamp); }
  const std::vector<LampAnchor>& lamps() const { return lamps_; }

  // One child object of `parent` with a MeshRenderer per material that has geometry (empty
  // groups are skipped). The batch keeps sharing the meshes with the renderers.
  std::vector<eng::MeshRenderer*> addTo(eng::Scene& scene, eng::GameObject* parent) const;

  void clear();

 private:
  bool lightsOn_;
  std::vector<Group> groups_;
  std::vector<LampAnchor> lamps_;
};

// Lights and flares for lamp heads: a Flare on every anchor, and a downward spot Light on
// every `lightEvery`-th one (0: none) because the renderer uses only the nearest few lights.
struct LampLights {
  float flareSize = 14.0f;
  float flareBrightness = 1.0f;
  int lightEvery = 1;
  float lightIntensity = 1.6f;
  float lightRange = 90.0f;
  float spotAngle = 110.0f;
};
std::vector<eng::GameObject*> addLampLights(eng::Scene& scene, eng::GameObject* parent,
                                            const std::vector<LampAnchor>& lamps,
                                            const LampLights& options = {});

}  // namespace scenery
