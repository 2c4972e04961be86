// CPU-side render data: meshes, textures, materials, and the per-frame draw list that the
// scene hands to a render backend. Nothing here calls OpenGL.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec4 color{1.0f};
  Vec2 uv{0.0f};
};

struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
};

// Identity for GPU caches: a fresh value for every constructed, copied or assigned object, so
// that a new mesh or texture allocated at a freed one's address (same pointer, same version)
// is never mistaken for the old one.
class RenderId {
 public:
  RenderId() : value_(next()) {}
  RenderId(const RenderId&) : value_(next()) {}
  RenderId& operator=(const RenderId&) {
    value_ = next();
    return *this;
  }
  uint64_t value() const { return value_; }

 private:
  static uint64_t next() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
  }
  uint64_t value_;
};

// Triangle mesh. Bump `version` after editing so backends re-upload it.
struct Mesh {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  Bounds bounds;
  // Index ranges drawn with the renderer's materials in order (empty: one range, all).
  struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };
  std::vector<SubMesh> submeshes;
  uint64_t version = 1;
  bool dynamic = false;  // edited often (skid strips): backends use streaming buffers
  RenderId renderId;     // GPU cache identity; not copied

  void recalculateBounds();
  void markChanged() { ++version; }
};

// RGBA8 texture. Bump `version` after editing.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
  bool repeat = true;
  bool linear = true;
  bool mipmaps = true;
  uint64_t version = 1;
  RenderId renderId;  // GPU cache identity; not copied
};

enum class BlendMode { Opaque, Cutout, Alpha, Additive };

// Materials are shared by name (see MaterialLibrary); renderers point at them.
struct Material {
  std::string name;
  Vec4 color{1.0f};
  std::shared_ptr<Texture> texture;
  Vec2 textureOffset{0.0f};
  Vec2 textureScale{1.0f};
  BlendMode blend = BlendMode::Opaque;
  bool unlit = false;        // sky, flares, UI-like things: colour only, no lighting or fog
  bool doubleSided = false;
  bool fog = true;
  float specular = 0.0f;     // 0..1: highlight strength (car paint, wet road)
  float shininess = 32.0f;
  Vec3 emission{0.0f};       // added after lighting, scaled by floats["_EmissionFactor"] if set
  float reflectivity = 0.0f; // mirror-like sky and light pickup (wet road)
  int renderQueue = 0;       // tie-break for transparent ordering
  std::unordered_map<std::string, float> floats;   // "_EmissionFactor", ...
  std::unordered_map<std::string, Vec4> vectors;   // "_WaveAndDistance", ...
  uint64_t version = 1;

  float getFloat(const std::string& key, float def = 0.0f) const;
  void setFloat(const std::string& key, float v) { floats[key] = v; ++version; }
  Vec4 getVector(const std::string& key, Vec4 def = Vec4(0.0f)) const;
  void setVector(const std::string& key, Vec4 v) { vectors[key] = v; ++version; }
};

enum class LightType { Directional, Point, Spot };

struct LightData {
  LightType type = LightType::Point;
  Vec3 position{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 50.0f;
  float spotAngle = 45.0f;  // full cone angle in degrees
};

struct CameraData {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 position{0.0f};
  float fovDegrees = 60.0f;
  float nearPlane = 0.5f;
  float farPlane = 3000.0f;
  Vec4 clearColor{0.4f, 0.6f, 0.9f, 1.0f};
};

struct EnvironmentData {
  Vec3 ambient{0.4f};
  Vec3 sunDirection{-0.3f, -1.0f, 0.4f};  // direction the light travels
  Vec3 sunColor{1.0f};
  float sunIntensity = 1.0f;
  bool fogEnabled = true;
  Vec3 fogColor{0.7f, 0.8f, 0.9f};
  float fogStart = 300.0f;
  float fogEnd = 1200.0f;
  // Vertical sky gradient drawn behind everything.
  bool skyEnabled = true;
  Vec3 skyTop{0.25f, 0.45f, 0.85f};
  Vec3 skyHorizon{0.7f, 0.8f, 0.95f};
  Vec3 skyBottom{0.6f, 0.65f, 0.7f};
  // Sun or moon disc on the sky (0 size: none).
  Vec3 skyDiscDirection{0.0f, 0.3f, 1.0f};  // from the camera towards the disc
  Vec3 skyDiscColor{1.0f, 0.95f, 0.8f};
  float skyDiscSize = 0.0f;                 // angular radius in degrees
  float flash = 0.0f;                       // lightning: 0..1 added brightness
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model{1.0f};
  float viewDepth = 0.0f;  // for back-to-front sorting of transparent items
  // Optional sub-range of the mesh's index buffer (count 0: the whole mesh).
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Camera-facing quads: particles and flares. Size in world units.
struct Billboard {
  Vec3 position{0.0f};
  Vec4 color{1.0f};
  Vec2 size{1.0f};
  float rotation = 0.0f;  // radians, around the view axis
  Vec3 stretch{0.0f};     // world-space velocity streak (rain), 0: none
};

struct BillboardBatch {
  const Texture* texture = nullptr;  // nullptr: a soft round dot
  BlendMode blend = BlendMode::Alpha;
  std::vector<Billboard> billboards;
};

// 2D quad in window pixels (origin top-left), drawn after the 3D scene in list order.
struct UiQuad {
  Vec2 min{0.0f};  // top-left
  Vec2 max{0.0f};  // bottom-right
  Vec2 uvMin{0.0f};
  Vec2 uvMax{1.0f};
  Vec4 color{1.0f};       // top colour
  Vec4 colorBottom{1.0f}; // bottom colour (gradients); same as color for flat fills
  const Texture* texture = nullptr;  // nullptr: white
  bool alphaTexture = false;         // font atlas: texture's red channel is coverage
  float cornerRadius = 0.0f;         // rounded rectangles, in pixels
  Vec4 clip{0.0f, 0.0f, 0.0f, 0.0f}; // scissor rect (x0, y0, x1, y1); all 0: none
};

// Everything one frame draws. Built by the scene, consumed by a backend.
struct RenderFrame {
  int width = 1280;
  int height = 720;
  CameraData camera;
  EnvironmentData environment;
  std::vector<LightData> lights;  // point and spot lights; the sun is in environment
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  // sorted back to front by the builder
  std::vector<BillboardBatch> billboards;
  std::vector<UiQuad> ui;

  void clear();
};

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
};

}  // namespace eng
