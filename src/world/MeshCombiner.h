// Merges, at creation, the static meshes under its object into one mesh per material set
// (the ordered list of materials of a renderer), each shown by one of MergedObjects: a whole
// stretch of scenery then costs a few draw calls instead of one per piece.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace eng {
class GameObject;
class MeshRenderer;
struct Material;
}  // namespace eng

class MeshCombiner : public eng::Component {
 public:
  static constexpr const char* NO_TARGET_LOG = "Meshcombiner error merged objects is null in ";
  static constexpr const char* NO_COMPONENTS_LOG = "Meshcombiner mr or mf is null in ";

  using MaterialSet = std::vector<std::shared_ptr<eng::Material>>;

  bool Enabled = true;         // combine at creation; cleared once done
  bool CorrectScales = false;  // mirror each merged object on X and Y afterwards
  // Drop the merged members' own meshes once the group is merged (their renderers are off
  // for good), so that scenery is not held twice in memory.
  bool ReleaseSources = false;
  // One target per material set, in the order the sets are first met.
  std::vector<eng::GameObject*> MergedObjects;

  void awake() override;
  // Does the merge (what awake runs while Enabled).
  void combine();

  // Equal sets: same length, same material at every position.
  static bool sameSet(const MaterialSet& a, const MaterialSet& b);
  // 17, then hash * 23 + the material's hash for each material in order, wrapping at 32 bits.
  static uint32_t setHash(const MaterialSet& set);
  // A material's own hash: fixed for its lifetime (from its identity, as sets compare them).
  static uint32_t materialHash(const eng::Material* m);

 private:
  struct Group {
    MaterialSet materials;
    uint32_t hash = 0;
    std::vector<eng::MeshRenderer*> members;
  };
  std::vector<Group> collectGroups() const;
  bool merge(const Group& group, eng::GameObject* target);
};
