#include "world/MeshCombiner.h"

#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Components.h"
#include "platform/render/MeshBuilder.h"

void MeshCombiner::awake() {
  if (Enabled) combine();
}

bool MeshCombiner::sameSet(const MaterialSet& a, const MaterialSet& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

uint32_t MeshCombiner::materialHash(const eng::Material* m) {
  const size_t h = std::hash<const eng::Material*>{}(m);
  return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
}

uint32_t MeshCombiner::setHash(const MaterialSet& set) {
  uint32_t hash = 17;  // unsigned: the wrap-around is defined
  for (const auto& m : set) hash = hash * 23u + materialHash(m.get());
  return hash;
}

// The renderers under the combiner (itself first, then its active children depth first) that
// show something, grouped by material set in the order each set is first met.
std::vector<MeshCombiner::Group> MeshCombiner::collectGroups() const {
  std::vector<Group> groups;
  for (eng::MeshRenderer* r : gameObject().getAllInChildren<eng::MeshRenderer>(false)) {
    if (!r->enabled() || !r->mesh || r->materials.empty() || !r->materials[0]) continue;
    const uint32_t hash = setHash(r->materials);
    Group* found = nullptr;
    for (Group& g : groups)
      if (g.hash == hash && sameSet(g.materials, r->materials)) {
        found = &g;
        break;
      }
    if (!found) {
      groups.push_back(Group{r->materials, hash, {}});
      found = &groups.back();
    }
    found->members.push_back(r);
  }
  return groups;
}

// One merged mesh on `target`, which is put at its parent's origin. The members' world
// transforms are applied relative to that parent, so the merged scenery shows exactly where
// its pieces stood (for a target at the scene root this is plain world space) and keeps
// riding along when the parent moves: a road piece is merged wherever it waits and is then
// moved along the treadmill as one.
bool MeshCombiner::merge(const Group& group, eng::GameObject* target) {
  // An object shows one mesh: a target that already has a renderer cannot take another.
  if (target->get<eng::MeshRenderer>()) {
    eng::log::error(std::string(NO_COMPONENTS_LOG) + name());
    return false;
  }
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "combined " + name();
  const eng::Transform* parent = target->transform().parent();
  const eng::Mat4 toParent = parent ? glm::inverse(parent->localToWorld()) : eng::Mat4(1.0f);
  for (const eng::MeshRenderer* r : group.members)
    eng::appendMesh(*mesh, *r->mesh, toParent * r->transform().localToWorld());
  mesh->recalculateBounds();

  auto* mr = target->add<eng::MeshRenderer>();
  mr->castShadows = false;
  mr->receiveShadows = false;
  mr->mesh = std::move(mesh);
  mr->materials = group.materials;
  eng::Transform& t = target->transform();
  t.setLocalPosition(eng::Vec3(0.0f));
  t.setLocalRotation(eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  t.setLocalScale(CorrectScales ? eng::Vec3(-1.0f, -1.0f, 1.0f) : eng::Vec3(1.0f));
  return true;
}

void MeshCombiner::combine() {
  std::vector<Group> groups = collectGroups();
  for (size_t k = 0; k < groups.size(); ++k) {
    for (eng::MeshRenderer* r : groups[k].members) r->setEnabled(false);
    eng::GameObject* target = k < MergedObjects.size() ? MergedObjects[k] : nullptr;
    if (!target) {
      eng::log::error(std::string(NO_TARGET_LOG) + name());
      continue;
    }
    if (merge(groups[k], target) && ReleaseSources)
      for (eng::MeshRenderer* r : groups[k].members) r->mesh.reset();
  }
  gameObject().setActive(true);
  Enabled = false;
}
