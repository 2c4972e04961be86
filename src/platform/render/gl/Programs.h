// The GL renderer's programs: the mesh variants (built on first use), the sky, billboards,
// UI and the scale-up pass, with the uniform locations each draw sets.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/State.h"

namespace eng::gl {

// Mesh program variants by feature bits times the number of lights compiled in.
namespace variant {
inline constexpr int kUnlitBit = 1;
inline constexpr int kCutoutBit = 2;
inline constexpr int kSpecularBit = 4;
inline constexpr int kReflectBit = 8;
inline constexpr int kVertexLitBit = 16;
inline constexpr int kFeatureVariants = 32;
// Light counts compiled: items round up to the next one (extra slots are dark).
inline constexpr std::array<int, 5> kLightBuckets = {0, 1, 2, 4, 8};
inline constexpr int kCount = kFeatureVariants * 5;

// Program slot: feature bits times the light bucket (unlit programs use bucket 0 only).
inline int slot(int features, int bucket) { return bucket * kFeatureVariants + features; }
inline int featuresOf(int slotIndex) { return slotIndex % kFeatureVariants; }
inline int lightsOf(int slotIndex) { return kLightBuckets[static_cast<size_t>(slotIndex / kFeatureVariants)]; }
inline int bucketFor(int lights) {
  int b = 0;
  while (kLightBuckets[static_cast<size_t>(b)] < lights) ++b;
  return b;
}
// "mesh/lit+specular+4lights": the program's name in the log.
std::string name(int slotIndex);
// The feature bits a material needs (per-vertex light is the pass's choice, not the material's).
int forMaterial(const Material& m);
}  // namespace variant

struct MeshProgram {
  GLuint id = 0;
  GLint model, viewProj, normalMatrix, uvTransform, texture, color, emission, specular,
      reflectivity, fogAmount, additive, cameraPos, cameraRight, ambient, sunDir,
      sunColor, fogColor, fogRange, lightPos, lightColor, lightSpot, skyTop,
      skyHorizon, skyBottom, flash, twoSided;
  uint64_t frameStamp = 0;  // frame whose shared uniforms are loaded
  int loadedLights = -1;    // mask of the frame's lights now in the light arrays
  const Material* loadedMaterial = nullptr;  // this frame
  bool failed = false;      // did not build: the plain variant stands in
};
struct SkyProgram {
  GLuint id = 0;
  GLint invViewProj, cameraPos, skyTop, skyHorizon, skyBottom, flash, discDir, discColor, disc;
};
struct BillboardProgram {
  GLuint id = 0;
  GLint viewProj, cameraPos, texture, softDot, additive, fogAmount, fogColor, fogRange;
};
struct UiProgram {
  GLuint id = 0;
  GLint screen, texture;
};

class ProgramSet {
 public:
  ProgramSet() = default;
  ProgramSet(const ProgramSet&) = delete;
  ProgramSet& operator=(const ProgramSet&) = delete;
  ~ProgramSet();

  // Builds every program but the mesh variants past the two plain ones. False and *error
  // when one does not build (the compiler's log is in eng::log::error).
  bool build(StateCache& state, std::string* error);

  // The program for a mesh variant, built now if this is its first use; a variant that does
  // not build is replaced by the plain lit or unlit one (already reported in the log).
  MeshProgram& mesh(int slotIndex, StateCache& state);

  std::array<SkyProgram, 2> sky{};  // without and with the disc
  BillboardProgram billboard{};
  UiProgram ui{};
  GLuint present = 0;

 private:
  bool buildMesh(int slotIndex, StateCache& state);
  std::array<MeshProgram, variant::kCount> meshes_{};
};

}  // namespace eng::gl
