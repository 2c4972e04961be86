// Render components: what a scene object shows. They register themselves with the scene
// so that the frame builder can find them without walking the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/RenderTypes.h"

namespace eng {

// Per-scene look of the world: ambient light, sun, sky and fog. Scene builders set it.
class RenderSettings {
 public:
  // The current engine's; a new engine starts from the defaults.
  static EnvironmentData& environment();
  static void reset();
};

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  // One per sub-mesh (or one for the whole mesh).
  std::vector<std::shared_ptr<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& o);
  ~MeshRenderer() override;
  void awake() override;

  Material* material() const { return materials.empty() ? nullptr : materials[0].get(); }
  // Gives this renderer private copies of its materials (per-object colours) and returns
  // the first.
  Material* instanceMaterials();
  // Inside the main camera's view frustum now.
  bool isVisible() const;
  // The world-space box of the mesh.
  Bounds worldBounds() const;

 private:
  bool registered_ = false;
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.5f;
  float farClip = 3000.0f;
  Vec4 clearColor{0.4f, 0.6f, 0.9f, 1.0f};
  int depth = 0;

  Camera() = default;
  Camera(const Camera& o);
  ~Camera() override;
  void awake() override;

  // The enabled camera with the highest depth ("the main camera").
  static Camera* main();
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;

 private:
  bool registered_ = false;
};

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 50.0f;
  float spotAngle = 45.0f;

  Light() = default;
  Light(const Light& o);
  ~Light() override;
  void awake() override;

 private:
  bool registered_ = false;
};

// Billboard particles: rain, snow, smoke, spray. Simulated only when something draws them.
class ParticleSystem : public Component {
 public:
  float emissionRate = 20.0f;  // particles per second
  float lifetime = 2.0f;
  Vec3 velocity{0.0f, 1.0f, 0.0f};
  Vec3 velocityRandom{0.5f};    // ± per axis
  Vec3 gravity{0.0f};
  Vec4 startColor{1.0f};
  Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float startSize = 1.0f;
  float endSize = 1.0f;
  Vec3 shapeBox{0.0f};          // emission volume (local), centred on the object
  bool worldSpace = true;       // particles stay where they were emitted
  bool playOnAwake = true;
  bool looping = true;
  int maxParticles = 400;
  float stretch = 0.0f;         // streak length per unit of speed (rain)
  BlendMode blend = BlendMode::Alpha;
  std::shared_ptr<Texture> texture;  // nullptr: soft round dot

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& o);
  ~ParticleSystem() override;
  void awake() override;
  void update() override;

  void play();
  void stop();  // stops emitting; live particles fade out
  void clear();
  void emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  void appendBillboards(BillboardBatch& out) const;
  // Simulated seconds (tests and pre-warming).
  void simulate(float dt);

 private:
  struct Particle {
    Vec3 pos, vel;
    float age, life;
  };
  float rand01();
  std::vector<Particle> particles_;
  float emitCarry_ = 0.0f;
  uint32_t rng_ = 0x2545F491u;
  bool playing_ = false;
  bool registered_ = false;
};

// An additive glow billboard: lamps, headlights, siren lights.
class Flare : public Component {
 public:
  Vec4 color{1.0f, 0.9f, 0.7f, 1.0f};
  float size = 6.0f;
  float brightness = 1.0f;

  Flare() = default;
  Flare(const Flare& o);
  ~Flare() override;
  void awake() override;

 private:
  bool registered_ = false;
};

// Merges the mesh renderers below `root` into one mesh per material, in root's space, and
// turns the originals off: many scenery pieces, few draw calls. Returns the new renderers.
std::vector<MeshRenderer*> combineStatic(GameObject* root);

// Collects what the scene shows from the main camera.
void buildRenderFrame(Scene& scene, RenderFrame& frame, int width, int height);

}  // namespace eng
