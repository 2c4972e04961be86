#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"

namespace eng {
namespace {

// ---------------------------------------------------------------------------------------
// Shader sources: the GLSL 3.30 core / GLSL ES 3.00 common subset. No #version here; it is
// prepended at load for the context in use.

const char* kSkyFunction = R"(
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyBottom;
uniform float u_flash;
// Gradient by elevation. The top colour is reached about 33 degrees up, roughly the top of
// the screen for the chase camera, so the whole gradient shows.
vec3 skyColor(vec3 d) {
  float e = d.y;
  vec3 c;
  if (e >= 0.0) {
    c = mix(u_skyHorizon, u_skyTop, pow(clamp(e / 0.55, 0.0, 1.0), 0.8));
  } else {
    c = mix(u_skyHorizon, u_skyBottom, clamp(-e / 0.2, 0.0, 1.0));
  }
  return c + u_flash * vec3(0.8, 0.85, 1.0);
}
)";

// Light from the sun, the ambient and the point and spot lights, shared by the per-pixel
// shaders and the per-vertex (VERTEX_LIT) ones. Features by #define as for the mesh shaders.
const char* kMeshLighting = R"(
uniform vec3 u_cameraPos;
uniform vec3 u_cameraRight;
uniform vec3 u_ambient;
uniform vec3 u_sunDir;       // direction the light travels
uniform vec3 u_sunColor;     // colour times intensity
uniform vec2 u_specular;     // strength, shininess
uniform vec4 u_lightPos[8];   // xyz position, w: 1 / range (negative: directional)
uniform vec4 u_lightColor[8]; // rgb colour times intensity, w: 1 / (cos inner - cos outer)
uniform vec4 u_lightSpot[8];  // xyz direction, w: cos of the half cone (-2: no cone)

// Schlick's stand-in for pow(x, n): one division instead of a log and an exp per light.
float specularPower(float x, float n) {
  return x / (n - n * x + x);
}

struct Shading {
  vec3 diffuse;
  vec3 specular;  // before the material's strength
  vec3 streaks;   // REFLECT: the lights' mirror images
};

// P: the lit point, N: its unit normal, V: unit vector towards the camera.
Shading shade(vec3 P, vec3 N, vec3 V) {
  Shading s;
  s.diffuse = u_ambient + u_flash * vec3(0.6, 0.65, 0.75);
  s.specular = vec3(0.0);
  s.streaks = vec3(0.0);
  float sunN = dot(N, -u_sunDir);
  s.diffuse += u_sunColor * max(sunN, 0.0);
#ifdef SPECULAR
  s.specular = u_sunColor * (specularPower(max(dot(N, normalize(V - u_sunDir)), 0.0), u_specular.y) *
                             step(0.0, sunN));
#endif
#ifdef REFLECT
  // Light streaks on wet surfaces: each light's mirror image, stretched towards the viewer
  // (tight across the screen, long along it).
  vec3 R = reflect(-V, N);
#endif
  for (int i = 0; i < LIGHTS; ++i) {
    vec4 lp = u_lightPos[i];
    vec4 lc = u_lightColor[i];
    vec4 ls = u_lightSpot[i];
    vec3 L = -ls.xyz;
    float att = 1.0;
#ifdef REFLECT
    float reach = 1.0;
#endif
    if (lp.w >= 0.0) {
      // Squared distances and one inverse square root: no sqrt and no division per light.
      vec3 d = lp.xyz - P;
      float dd = max(dot(d, d), 1e-8);
      float inv = inversesqrt(dd);
      L = d * inv;
      // Smooth window: full near the light, exactly 0 at its range.
      float f = clamp(1.0 - dd * (lp.w * lp.w), 0.0, 1.0);
      float cone = clamp((dot(-L, ls.xyz) - ls.w) * lc.w, 0.0, 1.0);
      att = f * f * cone;
#ifdef REFLECT
      reach = clamp(1.0 - dd * inv * lp.w * 0.25, 0.0, 1.0) * cone;  // reflections carry 4x as far
#endif
    }
    float nl = dot(N, L);
    s.diffuse += lc.rgb * (max(nl, 0.0) * att);
#ifdef SPECULAR
    s.specular += lc.rgb * (att * step(0.0, nl) *
                            specularPower(max(dot(N, normalize(L + V)), 0.0), u_specular.y));
#endif
#ifdef REFLECT
    vec3 off = L - R;
    float across = dot(off, u_cameraRight);
    float along = length(off - across * u_cameraRight);
    // Rational falloff in place of exp(): the same bell shape for a fraction of the cost.
    float k = 1.0 + across * across * 900.0 + along * along * 6.0;
    s.streaks += lc.rgb * (reach / (k * k));
#endif
  }
  return s;
}
)";

// VERTEX_LIT evaluates the light per vertex and hands the fragment shader only the lit
// vertex colour, the texture coordinates and the fog: fewer varyings are set up per triangle
// and each pixel costs a texture read and a few multiplies.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
uniform vec4 u_uvTransform;  // xy offset, zw scale
#ifdef VERTEX_LIT
uniform vec2 u_fogRange;     // start, 1 / (end - start)
uniform float u_twoSided;    // 1: a face seen from behind is lit as its back
out vec4 v_color;            // vertex colour times the light reaching the vertex
out vec3 v_uvFog;            // texture coordinates; fog before clamping (linear in distance)
#ifdef SPECULAR
out vec3 v_specular;         // highlights, times the material's strength
#endif
#else
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
#endif
void main() {
  vec4 wp = u_model * vec4(a_position, 1.0);
  vec2 uv = a_uv * u_uvTransform.zw + u_uvTransform.xy;
#ifdef VERTEX_LIT
  vec3 N = normalize(u_normalMatrix * a_normal);
  vec3 toCam = u_cameraPos - wp.xyz;
  float dist = length(toCam);
  vec3 V = toCam / max(dist, 1e-4);
  if (u_twoSided > 0.5 && dot(N, V) < 0.0) N = -N;
  Shading s = shade(wp.xyz, N, V);
  v_color = vec4(a_color.rgb * s.diffuse, a_color.a);
  v_uvFog = vec3(uv, (dist - u_fogRange.x) * u_fogRange.y);
#ifdef SPECULAR
  v_specular = s.specular * u_specular.x;
#endif
#else
  v_worldPos = wp.xyz;
  v_normal = u_normalMatrix * a_normal;
  v_color = a_color;
  v_uv = uv;
#endif
  gl_Position = u_viewProj * wp;
}
)";

// Variants by #define: UNLIT (colour only), CUTOUT (alpha test), SPECULAR (highlights),
// REFLECT (sky and light pickup of wet surfaces), VERTEX_LIT (light per vertex), LIGHTS
// (number of point and spot lights).
// Software rasterisers (llvmpipe) run branches with their full body and a loop with a
// uniform bound costs as much as eight lights even when empty, so features a material lacks
// are compiled out and the light loop has a constant count, the lights that reach the item.
const char* kMeshFragment = R"(
#ifdef VERTEX_LIT
in vec4 v_color;
in vec3 v_uvFog;
#ifdef SPECULAR
in vec3 v_specular;
#endif
#else
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
#endif
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_emission;     // already scaled by _EmissionFactor
uniform float u_reflectivity;
uniform float u_fogAmount;   // 0 or 1: material flag and environment flag together
uniform float u_additive;    // additive items fade to black in fog instead of to fog colour
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;     // start, 1 / (end - start)
out vec4 fragColor;

void main() {
#ifdef VERTEX_LIT
  vec4 base = v_color * u_color * texture(u_texture, v_uvFog.xy);
#else
  vec4 base = v_color * u_color * texture(u_texture, v_uv);
#endif
#ifdef CUTOUT
  if (base.a < 0.5) discard;
#endif
#if defined(UNLIT)
  fragColor = base;
#elif defined(VERTEX_LIT)
  vec3 color = base.rgb + u_emission;
#ifdef SPECULAR
  color += v_specular;
#endif
  float fog = clamp(v_uvFog.z, 0.0, 1.0) * u_fogAmount;
  fragColor = vec4(mix(color, u_fogColor * (1.0 - u_additive), fog), base.a);
#else
  vec3 N = normalize(v_normal);
  if (!gl_FrontFacing) N = -N;
  vec3 toCam = u_cameraPos - v_worldPos;
  float dist = length(toCam);
  vec3 V = toCam / max(dist, 1e-4);
  Shading s = shade(v_worldPos, N, V);

  vec3 color = base.rgb * s.diffuse;
#ifdef SPECULAR
  color += s.specular * u_specular.x;
#endif
#ifdef REFLECT
  vec3 R = reflect(-V, N);
  float fresnel = mix(0.3, 1.0, pow(1.0 - max(dot(N, V), 0.0), 3.0));
  color = mix(color, skyColor(R), u_reflectivity * fresnel * 0.7) + s.streaks * u_reflectivity;
#endif
  color += u_emission;
  float fog = clamp((dist - u_fogRange.x) * u_fogRange.y, 0.0, 1.0) * u_fogAmount;
  color = mix(color, u_fogColor * (1.0 - u_additive), fog);
  fragColor = vec4(color, base.a);
#endif
}
)";

// The sky is a grid over the screen on the far plane; the gradient is evaluated per vertex
// (it changes slowly) and only the disc, when there is one, per pixel.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 a_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
out vec3 v_dir;
out vec3 v_sky;
void main() {
  vec4 far = u_invViewProj * vec4(a_ndc, 1.0, 1.0);
  v_dir = far.xyz / far.w - u_cameraPos;
  v_sky = skyColor(normalize(v_dir));
  gl_Position = vec4(a_ndc, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 v_dir;
in vec3 v_sky;
uniform vec3 u_discDir;
uniform vec3 u_discColor;
uniform vec4 u_disc;  // cos radius, cos of the soft edge, cos of the glow
out vec4 fragColor;
void main() {
  vec3 c = v_sky;
#ifdef DISC
  float cd = dot(normalize(v_dir), u_discDir);
  float disc = smoothstep(u_disc.y, u_disc.x, cd);
  float glow = smoothstep(u_disc.z, 1.0, cd);
  c = mix(c, u_discColor, disc) + u_discColor * (glow * glow * 0.3);
#endif
  fragColor = vec4(c, 1.0);
}
)";

const char* kBillboardVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
out vec2 v_uv;
out vec4 v_color;
out float v_dist;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_dist = length(a_position - u_cameraPos);
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* kBillboardFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_dist;
uniform sampler2D u_texture;
uniform float u_softDot;
uniform float u_additive;
uniform float u_fogAmount;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
out vec4 fragColor;
void main() {
  vec4 c = v_color;
  if (u_softDot > 0.5) {
    vec2 q = v_uv * 2.0 - 1.0;
    float k = clamp(1.0 - dot(q, q), 0.0, 1.0);
    c.a *= k * k;
  } else {
    c *= texture(u_texture, v_uv);
  }
  float fog = clamp((v_dist - u_fogRange.x) * u_fogRange.y, 0.0, 1.0) * u_fogAmount;
  if (u_additive > 0.5) {
    c.rgb *= 1.0 - fog;
  } else {
    c.rgb = mix(c.rgb, u_fogColor, fog);
  }
  fragColor = c;
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;  // window pixels, origin top-left
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;     // offset from the quad's centre, pixels
layout(location = 4) in vec4 a_params;    // half width, half height, corner radius, mode
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_params;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_params = a_params;
  vec2 ndc = a_position / u_screen * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec4 v_params;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
  vec4 c = v_color;
  if (v_params.w > 1.5) {
    c.a *= texture(u_texture, v_uv).r;  // coverage atlas (text)
  } else if (v_params.w > 0.5) {
    c *= texture(u_texture, v_uv);
  }
  float r = v_params.z;
  if (r > 0.0) {
    // Signed distance to the rounded rectangle; one pixel of anti-aliasing at the edge.
    vec2 q = abs(v_local) - v_params.xy + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  }
  fragColor = c;
}
)";

// Upscales the reduced-resolution 3D image onto the window (render scale below 1).
const char* kPresentVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kPresentFragment = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(u_texture, v_uv).rgb, 1.0);
}
)";

std::string versionHeader() {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

GLuint compileStage(GLenum stage, const std::string& name, const std::string& source) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    std::string info(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(shader, len, nullptr, info.data());
    info.resize(std::strlen(info.c_str()));
    log::error("render: " + std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader of '" + name + "' does not compile:\n" + info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// --- uniform helpers ---------------------------------------------------------------------

void setVec3(GLint loc, const Vec3& v) {
  if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
void setVec4(GLint loc, const Vec4& v) {
  if (loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
}
void setVec2(GLint loc, const Vec2& v) {
  if (loc >= 0) glUniform2f(loc, v.x, v.y);
}
void setFloat(GLint loc, float v) {
  if (loc >= 0) glUniform1f(loc, v);
}
void setInt(GLint loc, int v) {
  if (loc >= 0) glUniform1i(loc, v);
}
void setMat4(GLint loc, const Mat4& m) {
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

const std::string kEmissionFactor = "_EmissionFactor";

Vec3 safeNormalize(const Vec3& v, const Vec3& fallback) {
  float len = glm::length(v);
  return len > 1e-6f ? v / len : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------

namespace gl {
unsigned buildProgram(const std::string& name, const std::string& vertexBody,
                      const std::string& fragmentBody) {
  const std::string header = versionHeader();
  GLuint vs = compileStage(GL_VERTEX_SHADER, name, header + vertexBody);
  if (!vs) return 0;
  GLuint fs = compileStage(GL_FRAGMENT_SHADER, name, header + fragmentBody);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string info(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetProgramInfoLog(program, len, nullptr, info.data());
    info.resize(std::strlen(info.c_str()));
    log::error("render: program '" + name + "' does not link:\n" + info);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}
}  // namespace gl

// ---------------------------------------------------------------------------------------

struct GlRenderer::Impl {
  // Mesh program variants by feature bits; built on first use, except the two plain ones.
  static constexpr int kUnlitBit = 1;
  static constexpr int kCutoutBit = 2;
  static constexpr int kSpecularBit = 4;
  static constexpr int kReflectBit = 8;
  static constexpr int kVertexLitBit = 16;
  static constexpr int kFeatureVariants = 32;
  // Light counts compiled: items round up to the next one (extra slots are dark).
  static constexpr std::array<int, 5> kLightBuckets = {0, 1, 2, 4, 8};
  static constexpr int kMeshVariants = kFeatureVariants * 5;
  // Per-vertex light only where no triangle edge is longer than this share of the reaching
  // lights' ranges and of the item's distance from the camera.
  static constexpr float kVertexLightEdge = 0.5f;
  static constexpr uint32_t kFlushTriangles = 6000;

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
  static constexpr int kSkyColumns = 8, kSkyRows = 24;  // grid cells over the screen
  struct BillboardProgram {
    GLuint id = 0;
    GLint viewProj, cameraPos, texture, softDot, additive, fogAmount, fogColor, fogRange;
  };
  struct UiProgram {
    GLuint id = 0;
    GLint screen, texture;
  };

  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t id = 0, version = 0;
    size_t vboBytes = 0, iboBytes = 0;
    uint32_t indexCount = 0;
    Vec3 center{0.0f};  // bounding sphere in mesh space, from the uploaded vertices
    float radius = 0.0f;
    float longestEdge = 0.0f;  // of any triangle, mesh space: too coarse for per-vertex light?
    uint64_t lastUsed = 0;
  };
  struct GpuTexture {
    GLuint tex = 0;
    uint64_t id = 0, version = 0;
    uint64_t lastUsed = 0;
  };

  // A visible item, prepared once per frame: mesh uploaded, lights picked.
  struct Prepared {
    uint64_t key;   // feature variant, material, light bucket
    float depth;    // front to back within a key (early depth rejection)
    uint32_t index;
    uint32_t first, count;  // index range
    int lightMask;
    int program;            // mesh program slot
    GpuMesh* mesh;
  };

  struct BillboardVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
  };
  struct BillboardRun {
    const Texture* texture;
    BlendMode blend;
    uint32_t firstQuad, quadCount;
  };
  struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color;
    Vec2 local;
    Vec4 params;
  };
  struct UiRun {
    const Texture* texture;  // nullptr: none of the quads so far is textured
    Vec4 clip;
    uint32_t firstQuad, quadCount;
  };

  // State shadow: skips redundant GL calls between draws.
  struct State {
    GLuint program = 0;
    GLuint texture = 0;
    int cull = -1;
    int blend = -1;
    int depthWrite = -1;
    int depthTest = -1;
  };

  std::array<MeshProgram, kMeshVariants> meshPrograms{};
  std::array<SkyProgram, 2> skyPrograms{};  // without and with the disc
  GLuint skyVao = 0, skyVbo = 0, skyIbo = 0;
  BillboardProgram billboard{};
  UiProgram ui{};
  GLuint presentProgram = 0;
  GLuint emptyVao = 0;
  RenderQuality quality;
  // A software rasteriser (llvmpipe) only starts on the pixels of queued work when it is
  // flushed, and processes vertices on this thread: flushing every kFlushTriangles lets its
  // raster threads fill the opaque pass while the rest is still being set up. (On tiling GPUs
  // a flush in mid-frame can cost a tile store and reload, so by default only there.)
  bool softwareRasterizer = false;
  bool flushMidFrame = false;  // this frame
  uint32_t trianglesSinceFlush = 0;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0;
  bool sceneTargetFailed = false;
  GLuint whiteTexture = 0;
  GLuint quadIndexBuffer = 0;
  uint32_t quadIndexCapacity = 0;  // quads the index buffer covers
  GLuint billboardVao = 0, billboardVbo = 0;
  size_t billboardVboBytes = 0;
  GLuint uiVao = 0, uiVbo = 0;
  size_t uiVboBytes = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::unordered_set<const Texture*> reportedTextures;  // bad textures already logged

  // Per-frame scratch, reused so a warmed-up frame allocates nothing.
  std::vector<Prepared> prepared;
  std::vector<uint32_t> lightOrder;
  std::vector<BillboardVertex> billboardVertices;
  std::vector<BillboardRun> billboardRuns;
  std::vector<UiVertex> uiVertices;
  std::vector<UiRun> uiRuns;
  std::vector<uint32_t> quadIndices;
  std::vector<uint8_t> rowScratch;

  // Frame constants.
  uint64_t frameIndex = 0;
  RenderStats stats;
  int width = 0, height = 0;
  bool rendered = false;
  const RenderFrame* frame = nullptr;
  Mat4 viewProj{1.0f};
  std::array<Vec4, 6> frustum{};
  Vec3 cameraRight{1.0f, 0.0f, 0.0f}, cameraUp{0.0f, 1.0f, 0.0f}, cameraForward{0.0f, 0.0f, -1.0f};
  int lightCount = 0;
  std::array<Vec4, kMaxLights> lightPos{}, lightColor{}, lightSpot{};
  std::array<Vec4, kMaxLights> packedPos{}, packedColor{}, packedSpot{};
  std::array<const LightData*, kMaxLights> lights{};
  State state;

  ~Impl() {
    for (auto& p : meshPrograms)
      if (p.id) glDeleteProgram(p.id);
    for (auto& p : skyPrograms)
      if (p.id) glDeleteProgram(p.id);
    if (billboard.id) glDeleteProgram(billboard.id);
    if (ui.id) glDeleteProgram(ui.id);
    if (presentProgram) glDeleteProgram(presentProgram);
    releaseSceneTarget();
    for (auto& [mesh, gm] : meshes) releaseMesh(gm);
    for (auto& [tex, gt] : textures) glDeleteTextures(1, &gt.tex);
    GLuint buffers[5] = {quadIndexBuffer, billboardVbo, uiVbo, skyVbo, skyIbo};
    glDeleteBuffers(5, buffers);
    GLuint vaos[4] = {skyVao, billboardVao, uiVao, emptyVao};
    glDeleteVertexArrays(4, vaos);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
  }

  static void releaseMesh(GpuMesh& gm) {
    glDeleteVertexArrays(1, &gm.vao);
    GLuint buffers[2] = {gm.vbo, gm.ibo};
    glDeleteBuffers(2, buffers);
  }

  // --- set-up --------------------------------------------------------------------------

  bool build(std::string* error) {
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string gpu = rendererName ? rendererName : "";
    softwareRasterizer = gpu.find("llvmpipe") != std::string::npos ||
                         gpu.find("softpipe") != std::string::npos ||
                         gpu.find("SwiftShader") != std::string::npos;
    if (!buildMeshProgram(0)) return fail(error, variantName(0));
    if (!buildMeshProgram(kUnlitBit)) return fail(error, variantName(kUnlitBit));
    for (int disc = 0; disc < 2; ++disc) {
      const char* name = disc ? "sky+disc" : "sky";
      const std::string defines = disc ? "#define DISC\n" : "";
      GLuint id = gl::buildProgram(name, std::string(kSkyFunction) + kSkyVertex,
                                   defines + kSkyFragment);
      if (!id) return fail(error, name);
      SkyProgram& sky = skyPrograms[static_cast<size_t>(disc)];
      sky.id = id;
      auto u = [id](const char* n) { return glGetUniformLocation(id, n); };
      sky.invViewProj = u("u_invViewProj");
      sky.cameraPos = u("u_cameraPos");
      sky.skyTop = u("u_skyTop");
      sky.skyHorizon = u("u_skyHorizon");
      sky.skyBottom = u("u_skyBottom");
      sky.flash = u("u_flash");
      sky.discDir = u("u_discDir");
      sky.discColor = u("u_discColor");
      sky.disc = u("u_disc");
    }
    {
      GLuint id = gl::buildProgram("billboard", kBillboardVertex, kBillboardFragment);
      if (!id) return fail(error, "billboard");
      billboard.id = id;
      auto u = [id](const char* n) { return glGetUniformLocation(id, n); };
      billboard.viewProj = u("u_viewProj");
      billboard.cameraPos = u("u_cameraPos");
      billboard.texture = u("u_texture");
      billboard.softDot = u("u_softDot");
      billboard.additive = u("u_additive");
      billboard.fogAmount = u("u_fogAmount");
      billboard.fogColor = u("u_fogColor");
      billboard.fogRange = u("u_fogRange");
      glUseProgram(id);
      setInt(billboard.texture, 0);
    }
    {
      GLuint id = gl::buildProgram("ui", kUiVertex, kUiFragment);
      if (!id) return fail(error, "ui");
      ui.id = id;
      ui.screen = glGetUniformLocation(id, "u_screen");
      ui.texture = glGetUniformLocation(id, "u_texture");
      glUseProgram(id);
      setInt(ui.texture, 0);
    }
    glUseProgram(0);

    presentProgram = gl::buildProgram("present", kPresentVertex, kPresentFragment);
    if (!presentProgram) return fail(error, "present");
    glUseProgram(presentProgram);
    setInt(glGetUniformLocation(presentProgram, "u_texture"), 0);
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &quadIndexBuffer);
    buildSkyGrid();

    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &billboardVao);
    glGenBuffers(1, &billboardVbo);
    glBindVertexArray(billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    attrib(0, 3, sizeof(BillboardVertex), offsetof(BillboardVertex, position));
    attrib(1, 2, sizeof(BillboardVertex), offsetof(BillboardVertex, uv));
    attrib(2, 4, sizeof(BillboardVertex), offsetof(BillboardVertex, color));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    attrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
    attrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    attrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
    attrib(3, 2, sizeof(UiVertex), offsetof(UiVertex, local));
    attrib(4, 4, sizeof(UiVertex), offsetof(UiVertex, params));
    glBindVertexArray(0);
    return true;
  }

  // Program slot: feature bits times the light bucket (unlit programs use bucket 0 only).
  static int slot(int features, int bucket) { return bucket * kFeatureVariants + features; }
  static int featuresOf(int slotIndex) { return slotIndex % kFeatureVariants; }
  static int lightsOf(int slotIndex) {
    return kLightBuckets[static_cast<size_t>(slotIndex / kFeatureVariants)];
  }
  static int bucketFor(int lights) {
    int b = 0;
    while (kLightBuckets[static_cast<size_t>(b)] < lights) ++b;
    return b;
  }

  static std::string variantName(int v) {
    const int f = featuresOf(v);
    std::string n = f & kUnlitBit ? "mesh/unlit" : "mesh/lit";
    if (f & kCutoutBit) n += "+cutout";
    if (f & kSpecularBit) n += "+specular";
    if (f & kReflectBit) n += "+reflect";
    if (f & kVertexLitBit) n += "+pervertex";
    if (!(f & kUnlitBit)) {
      n += '+';
      n += std::to_string(lightsOf(v));
      n += "lights";
    }
    return n;
  }

  bool buildMeshProgram(int v) {
    const int f = featuresOf(v);
    std::string defines = "#define LIGHTS " + std::to_string(lightsOf(v)) + "\n";
    if (f & kUnlitBit) defines += "#define UNLIT\n";
    if (f & kCutoutBit) defines += "#define CUTOUT\n";
    if (f & kSpecularBit) defines += "#define SPECULAR\n";
    if (f & kReflectBit) defines += "#define REFLECT\n";
    if (f & kVertexLitBit) defines += "#define VERTEX_LIT\n";
    const std::string common = defines + kSkyFunction + kMeshLighting;
    MeshProgram& p = meshPrograms[static_cast<size_t>(v)];
    GLuint id = gl::buildProgram(variantName(v), common + kMeshVertex, common + kMeshFragment);
    if (!id) {
      p.failed = true;
      return false;
    }
    p.id = id;
    auto u = [id](const char* n) { return glGetUniformLocation(id, n); };
    p.model = u("u_model");
    p.viewProj = u("u_viewProj");
    p.normalMatrix = u("u_normalMatrix");
    p.uvTransform = u("u_uvTransform");
    p.texture = u("u_texture");
    p.color = u("u_color");
    p.emission = u("u_emission");
    p.specular = u("u_specular");
    p.reflectivity = u("u_reflectivity");
    p.fogAmount = u("u_fogAmount");
    p.additive = u("u_additive");
    p.cameraPos = u("u_cameraPos");
    p.cameraRight = u("u_cameraRight");
    p.ambient = u("u_ambient");
    p.sunDir = u("u_sunDir");
    p.sunColor = u("u_sunColor");
    p.fogColor = u("u_fogColor");
    p.fogRange = u("u_fogRange");
    p.lightPos = u("u_lightPos");
    p.lightColor = u("u_lightColor");
    p.lightSpot = u("u_lightSpot");
    p.skyTop = u("u_skyTop");
    p.skyHorizon = u("u_skyHorizon");
    p.skyBottom = u("u_skyBottom");
    p.flash = u("u_flash");
    p.twoSided = u("u_twoSided");
    glUseProgram(id);
    setInt(p.texture, 0);
    state.program = id;
    return true;
  }

  // The program for a variant, built now if this is its first use; a variant that does not
  // build is replaced by the plain lit or unlit one (already reported in the log).
  MeshProgram& meshProgram(int v) {
    MeshProgram& p = meshPrograms[static_cast<size_t>(v)];
    if (p.id) return p;
    if (!p.failed && buildMeshProgram(v)) return p;
    return meshPrograms[static_cast<size_t>(featuresOf(v) & kUnlitBit)];
  }

  void buildSkyGrid() {
    std::vector<Vec2> verts;
    for (int y = 0; y <= kSkyRows; ++y)
      for (int x = 0; x <= kSkyColumns; ++x)
        verts.emplace_back(-1.0f + 2.0f * x / kSkyColumns, -1.0f + 2.0f * y / kSkyRows);
    std::vector<uint32_t> idx;
    for (int y = 0; y < kSkyRows; ++y)
      for (int x = 0; x < kSkyColumns; ++x) {
        const uint32_t a = static_cast<uint32_t>(y * (kSkyColumns + 1) + x);
        const uint32_t b = a + 1, c = a + kSkyColumns + 1, d = c + 1;
        for (uint32_t i : {a, b, d, a, d, c}) idx.push_back(i);
      }
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &skyVbo);
    glGenBuffers(1, &skyIbo);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vec2)), verts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    attrib(0, 2, sizeof(Vec2), 0);
    glBindVertexArray(0);
  }

  static bool fail(std::string* error, const std::string& what) {
    if (error) *error = "render: shader program '" + what + "' failed to build (see log)";
    return false;
  }

  static void attrib(GLuint loc, int components, size_t stride, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
  }

  // --- state ---------------------------------------------------------------------------

  void useProgram(GLuint id) {
    if (state.program != id) {
      glUseProgram(id);
      state.program = id;
    }
  }
  void bindTexture(GLuint tex) {
    if (state.texture != tex) {
      glBindTexture(GL_TEXTURE_2D, tex);
      state.texture = tex;
    }
  }
  void setCull(bool on) {
    if (state.cull != static_cast<int>(on)) {
      if (on)
        glEnable(GL_CULL_FACE);
      else
        glDisable(GL_CULL_FACE);
      state.cull = on;
    }
  }
  void setBlend(BlendMode mode) {
    if (mode == BlendMode::Cutout) mode = BlendMode::Opaque;
    if (state.blend == static_cast<int>(mode)) return;
    if (mode == BlendMode::Opaque) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      // The framebuffer's alpha stays opaque once opaque, so read-backs are not see-through.
      if (mode == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    state.blend = static_cast<int>(mode);
  }
  void setDepthWrite(bool on) {
    if (state.depthWrite != static_cast<int>(on)) {
      glDepthMask(on ? GL_TRUE : GL_FALSE);
      state.depthWrite = on;
    }
  }
  void setDepthTest(bool on) {
    if (state.depthTest != static_cast<int>(on)) {
      if (on)
        glEnable(GL_DEPTH_TEST);
      else
        glDisable(GL_DEPTH_TEST);
      state.depthTest = on;
    }
  }

  // --- caches --------------------------------------------------------------------------

  GpuMesh* meshFor(const Mesh& mesh) {
    GpuMesh& gm = meshes[&mesh];
    gm.lastUsed = frameIndex;
    if (gm.vao && gm.id == mesh.renderId.value() && gm.version == mesh.version) return &gm;

    if (!gm.vao) {
      glGenVertexArrays(1, &gm.vao);
      glGenBuffers(1, &gm.vbo);
      glGenBuffers(1, &gm.ibo);
      glBindVertexArray(gm.vao);
      glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
      attrib(0, 3, sizeof(Vertex), offsetof(Vertex, position));
      attrib(1, 3, sizeof(Vertex), offsetof(Vertex, normal));
      attrib(2, 4, sizeof(Vertex), offsetof(Vertex, color));
      attrib(3, 2, sizeof(Vertex), offsetof(Vertex, uv));
    } else {
      glBindVertexArray(gm.vao);
      glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
    }
    gm.id = mesh.renderId.value();
    gm.version = mesh.version;

    // Indices past the vertex array would read out of bounds on some drivers: drop the
    // faulty triangles and say so once per upload.
    const uint32_t vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    size_t badIndex = 0;
    for (uint32_t i : mesh.indices)
      if (i >= vertexCount) ++badIndex;
    gm.indexCount = badIndex ? 0 : static_cast<uint32_t>(mesh.indices.size() / 3 * 3);
    if (badIndex)
      log::warn("render: mesh '" + mesh.name + "' has " + std::to_string(badIndex) +
                " indices past its " + std::to_string(vertexCount) + " vertices; not drawn");

    const size_t vbytes = mesh.vertices.size() * sizeof(Vertex);
    const size_t ibytes = mesh.indices.size() * sizeof(uint32_t);
    const GLenum usage = mesh.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if (mesh.dynamic && vbytes <= gm.vboBytes && vbytes > 0) {
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), mesh.vertices.data());
    } else {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), mesh.vertices.data(), usage);
      gm.vboBytes = vbytes;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
    if (mesh.dynamic && ibytes <= gm.iboBytes && ibytes > 0) {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes),
                      mesh.indices.data());
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), mesh.indices.data(),
                   usage);
      gm.iboBytes = ibytes;
    }

    // Bounding sphere from the data itself: Mesh::bounds may not have been recalculated.
    if (!mesh.vertices.empty()) {
      Vec3 lo = mesh.vertices[0].position, hi = lo;
      for (const Vertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
      gm.center = (lo + hi) * 0.5f;
      gm.radius = glm::length(hi - lo) * 0.5f;
    } else {
      gm.center = Vec3(0.0f);
      gm.radius = 0.0f;
    }
    float longest2 = 0.0f;
    for (size_t t = 0; t + 2 < gm.indexCount; t += 3) {
      const Vec3& a = mesh.vertices[mesh.indices[t]].position;
      const Vec3& b = mesh.vertices[mesh.indices[t + 1]].position;
      const Vec3& c = mesh.vertices[mesh.indices[t + 2]].position;
      longest2 = std::max({longest2, glm::dot(b - a, b - a), glm::dot(c - b, c - b), glm::dot(a - c, a - c)});
    }
    gm.longestEdge = std::sqrt(longest2);
    return &gm;
  }

  GLuint textureFor(const Texture* tex) {
    if (!tex) return whiteTexture;
    GpuTexture& gt = textures[tex];
    gt.lastUsed = frameIndex;
    if (gt.tex && gt.id == tex->renderId.value() && gt.version == tex->version) return gt.tex;
    gt.id = tex->renderId.value();
    gt.version = tex->version;
    if (!gt.tex) glGenTextures(1, &gt.tex);
    glBindTexture(GL_TEXTURE_2D, gt.tex);
    state.texture = gt.tex;

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const bool valid = tex->width > 0 && tex->height > 0 && tex->width <= maxSize &&
                       tex->height <= maxSize &&
                       tex->rgba.size() == static_cast<size_t>(tex->width) *
                                               static_cast<size_t>(tex->height) * 4;
    if (!valid) {
      if (reportedTextures.insert(tex).second)
        log::warn("render: texture '" + tex->name + "' is " + std::to_string(tex->width) + " x " +
                  std::to_string(tex->height) + " with " + std::to_string(tex->rgba.size()) +
                  " bytes; drawn white");
      const uint8_t white[4] = {255, 255, 255, 255};
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      return gt.tex;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, tex->rgba.data());
    const GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    GLint minFilter = tex->linear ? GL_LINEAR : GL_NEAREST;
    if (tex->mipmaps) {
      glGenerateMipmap(GL_TEXTURE_2D);
      minFilter = tex->linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tex->linear ? GL_LINEAR : GL_NEAREST);
    return gt.tex;
  }

  // Drops GPU copies nobody drew for kEvictFrames frames (checked once a second or so).
  void evict() {
    if (frameIndex % 64 != 0) return;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.lastUsed + kEvictFrames < frameIndex) {
        releaseMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.lastUsed + kEvictFrames < frameIndex) {
        if (state.texture == it->second.tex) state.texture = 0;
        glDeleteTextures(1, &it->second.tex);
        reportedTextures.erase(it->first);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Quad index buffer (two triangles per four vertices) shared by billboards and UI.
  void ensureQuadIndices(uint32_t quads) {
    if (quads <= quadIndexCapacity) return;
    uint32_t cap = std::max<uint32_t>(256, quadIndexCapacity);
    while (cap < quads) cap *= 2;
    quadIndices.resize(static_cast<size_t>(cap) * 6);
    for (uint32_t q = 0; q < cap; ++q) {
      uint32_t* i = &quadIndices[static_cast<size_t>(q) * 6];
      const uint32_t v = q * 4;
      i[0] = v;
      i[1] = v + 1;
      i[2] = v + 2;
      i[3] = v;
      i[4] = v + 2;
      i[5] = v + 3;
    }
    // Through the copy target: the element binding belongs to whichever VAO is bound.
    glBindBuffer(GL_COPY_WRITE_BUFFER, quadIndexBuffer);
    glBufferData(GL_COPY_WRITE_BUFFER,
                 static_cast<GLsizeiptr>(quadIndices.size() * sizeof(uint32_t)),
                 quadIndices.data(), GL_STATIC_DRAW);
    quadIndexCapacity = cap;
  }

  // Streams `bytes` into a dynamic vertex buffer, growing it by doubling.
  static void streamVertices(GLuint vbo, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
      size_t cap = std::max<size_t>(capacity, 16 * 1024);
      while (cap < bytes) cap *= 2;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap), nullptr, GL_STREAM_DRAW);
      capacity = cap;
    } else {
      // Orphan the old storage so the driver need not wait for last frame's draws.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  }

  // --- frame ---------------------------------------------------------------------------

  void countDraw(uint32_t indexCount) {
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(indexCount / 3);
  }

  bool sphereVisible(const Vec3& c, float r) const {
    for (const Vec4& p : frustum)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
  }

  void setupCamera(const CameraData& cam) {
    viewProj = cam.projection * cam.view;
    // Frustum planes from the combined matrix (rows of the transposed matrix), normalised.
    const Mat4 t = glm::transpose(viewProj);
    frustum = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& p : frustum) {
      float len = glm::length(Vec3(p));
      if (len > 0.0f) p /= len;
    }
    const Mat4 inv = glm::inverse(cam.view);
    cameraRight = safeNormalize(Vec3(inv[0]), Vec3(1, 0, 0));
    cameraUp = safeNormalize(Vec3(inv[1]), Vec3(0, 1, 0));
    cameraForward = safeNormalize(-Vec3(inv[2]), Vec3(0, 0, -1));
    // A mirroring view or projection flips the winding on screen.
    glFrontFace(glm::determinant(viewProj) > 0.0f ? GL_CW : GL_CCW);
  }

  // Picks at most kMaxLights lights: directional ones first, then those whose reach comes
  // closest to the camera.
  void selectLights(const RenderFrame& f) {
    lightOrder.clear();
    for (uint32_t i = 0; i < f.lights.size(); ++i)
      if (f.lights[i].intensity > 0.0f) lightOrder.push_back(i);
    auto score = [&](uint32_t i) {
      const LightData& l = f.lights[i];
      if (l.type == LightType::Directional) return -std::numeric_limits<float>::infinity();
      return glm::length(l.position - f.camera.position) - l.range;
    };
    if (lightOrder.size() > static_cast<size_t>(kMaxLights)) {
      std::nth_element(lightOrder.begin(), lightOrder.begin() + kMaxLights, lightOrder.end(),
                       [&](uint32_t a, uint32_t b) { return score(a) < score(b); });
      lightOrder.resize(kMaxLights);
    }
    lightCount = static_cast<int>(lightOrder.size());
    for (int n = 0; n < lightCount; ++n) {
      const LightData& l = f.lights[lightOrder[static_cast<size_t>(n)]];
      lights[static_cast<size_t>(n)] = &l;
      const Vec3 dir = safeNormalize(l.direction, Vec3(0, 0, 1));
      const Vec3 color = l.color * l.intensity;
      if (l.type == LightType::Directional) {
        lightPos[n] = Vec4(0.0f, 0.0f, 0.0f, -1.0f);
        lightColor[n] = Vec4(color, 1.0f);
        lightSpot[n] = Vec4(dir, -2.0f);
        continue;
      }
      const float range = std::max(l.range, 1e-3f);
      lightPos[n] = Vec4(l.position, 1.0f / range);
      if (l.type == LightType::Spot) {
        const float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
        const float cosOuter = std::cos(half);
        // Full strength out to three quarters of the half angle, then a fade to the edge.
        const float cosInner = std::cos(half * 0.75f);
        lightColor[n] = Vec4(color, 1.0f / std::max(cosInner - cosOuter, 1e-4f));
        lightSpot[n] = Vec4(dir, cosOuter);
      } else {
        lightColor[n] = Vec4(color, 1.0f);
        lightSpot[n] = Vec4(dir, -2.0f);
      }
    }
  }

  // Lights whose range touches the item's bounding sphere; reflective items see lights from
  // four times as far (the shader's reflection reach).
  int lightMaskFor(const Vec3& center, float radius, bool reflective) const {
    const float reach = reflective ? 4.0f : 1.0f;
    int mask = 0;
    for (int n = 0; n < lightCount; ++n) {
      const LightData& l = *lights[static_cast<size_t>(n)];
      if (l.type == LightType::Directional ||
          glm::length(l.position - center) < l.range * reach + radius)
        mask |= 1 << n;
    }
    return mask;
  }

  void loadFrameUniforms(MeshProgram& p) {
    if (p.frameStamp == frameIndex) return;
    p.frameStamp = frameIndex;
    const EnvironmentData& env = frame->environment;
    setMat4(p.viewProj, viewProj);
    setVec3(p.cameraPos, frame->camera.position);
    setVec3(p.cameraRight, cameraRight);
    setVec3(p.ambient, env.ambient);
    setVec3(p.sunDir, safeNormalize(env.sunDirection, Vec3(0, -1, 0)));
    setVec3(p.sunColor, env.sunColor * env.sunIntensity);
    setVec3(p.fogColor, env.fogColor);
    setVec2(p.fogRange, fogRange(env));
    setVec3(p.skyTop, env.skyTop);
    setVec3(p.skyHorizon, env.skyHorizon);
    setVec3(p.skyBottom, env.skyBottom);
    setFloat(p.flash, std::clamp(env.flash, 0.0f, 1.0f));
    p.loadedLights = -1;
    p.loadedMaterial = nullptr;
  }

  // Loads the lights of `mask` into the program's arrays, packed from index 0; the slots
  // past them up to the program's count get a light that reaches nothing.
  void loadLights(MeshProgram& p, int mask, int slots) {
    if (p.loadedLights == mask || slots == 0) return;
    p.loadedLights = mask;
    size_t n = 0;
    for (int i = 0; i < lightCount; ++i) {
      if (!(mask & (1 << i))) continue;
      packedPos[n] = lightPos[static_cast<size_t>(i)];
      packedColor[n] = lightColor[static_cast<size_t>(i)];
      packedSpot[n] = lightSpot[static_cast<size_t>(i)];
      ++n;
    }
    for (; n < static_cast<size_t>(slots); ++n) {
      packedPos[n] = Vec4(0.0f, -1e6f, 0.0f, 1.0f);
      packedColor[n] = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
      packedSpot[n] = Vec4(0.0f, 0.0f, 1.0f, -2.0f);
    }
    glUniform4fv(p.lightPos, slots, glm::value_ptr(packedPos[0]));
    glUniform4fv(p.lightColor, slots, glm::value_ptr(packedColor[0]));
    glUniform4fv(p.lightSpot, slots, glm::value_ptr(packedSpot[0]));
  }

  static Vec2 fogRange(const EnvironmentData& env) {
    const float span = std::max(env.fogEnd - env.fogStart, 1e-3f);
    return Vec2(env.fogStart, 1.0f / span);
  }

  // Per-vertex light is close to per-pixel light when the triangles are small beside the
  // lights' reach and beside their distance from the camera (the view direction, and so the
  // highlights, and the fog distance then change little across one). Coarser meshes keep
  // per-pixel light: on a road quad under street lamps the pools of light would smear or
  // vanish, on a long rail beside the camera the highlight, on the ground the fog's edge.
  // `nearest`: distance from the camera to the item's bounding sphere.
  bool fineEnoughForVertexLight(float longestEdge, float nearest, int mask) const {
    if (longestEdge > kVertexLightEdge * nearest) return false;
    for (int n = 0; n < lightCount; ++n) {
      const LightData& l = *lights[static_cast<size_t>(n)];
      if ((mask & (1 << n)) && l.type != LightType::Directional &&
          longestEdge > kVertexLightEdge * l.range)
        return false;
    }
    return true;
  }

  static int variantOf(const Material& m) {
    const int cutout = m.blend == BlendMode::Cutout ? kCutoutBit : 0;
    if (m.unlit) return kUnlitBit | cutout;
    return cutout | (m.specular > 0.0f ? kSpecularBit : 0) |
           (m.reflectivity > 0.0f ? kReflectBit : 0);
  }

  void loadMaterialUniforms(MeshProgram& p, const Material& m) {
    if (p.loadedMaterial == &m) return;
    p.loadedMaterial = &m;
    setVec4(p.color, m.color);
    setVec4(p.uvTransform, Vec4(m.textureOffset, m.textureScale));
    setVec3(p.emission, m.emission * m.getFloat(kEmissionFactor, 1.0f));
    setVec2(p.specular, Vec2(std::max(m.specular, 0.0f), std::max(m.shininess, 1.0f)));
    setFloat(p.reflectivity, std::clamp(m.reflectivity, 0.0f, 1.0f));
    setFloat(p.fogAmount, m.fog && frame->environment.fogEnabled ? 1.0f : 0.0f);
    setFloat(p.additive, m.blend == BlendMode::Additive ? 1.0f : 0.0f);
    setFloat(p.twoSided, m.doubleSided ? 1.0f : 0.0f);
  }

  static const Material& materialOf(const DrawItem& item) {
    static const Material fallback;
    return item.material ? *item.material : fallback;
  }

  // Uploads the item's mesh if needed, culls it against the frustum and picks its lights.
  // False when there is nothing to draw.
  bool prepare(const DrawItem& item, uint32_t index, Prepared& out) {
    if (!item.mesh || item.mesh->indices.empty()) return false;
    GpuMesh* gm = meshFor(*item.mesh);
    uint32_t first = item.firstIndex, count = item.indexCount;
    if (count == 0) {
      first = 0;
      count = gm->indexCount;
    }
    if (first >= gm->indexCount) return false;
    count = std::min(count, gm->indexCount - first) / 3 * 3;
    if (count == 0) return false;

    const Vec3 center = Vec3(item.model * Vec4(gm->center, 1.0f));
    const float scale = std::max({glm::length(Vec3(item.model[0])), glm::length(Vec3(item.model[1])),
                                  glm::length(Vec3(item.model[2]))});
    const float radius = gm->radius * scale;
    if (!sphereVisible(center, radius)) return false;

    const Material& m = materialOf(item);
    int features = variantOf(m);
    // A black material with no highlights (the lamp pools: emission only) reflects nothing of
    // the lights, so none are evaluated for it.
    const bool reflectsLight = m.color.r > 0.0f || m.color.g > 0.0f || m.color.b > 0.0f ||
                               m.specular > 0.0f || m.reflectivity > 0.0f;
    const int mask = features & kUnlitBit || !reflectsLight
                         ? 0
                         : lightMaskFor(center, radius, m.reflectivity > 0.0f);
    if (quality.vertexLighting && !(features & (kUnlitBit | kReflectBit))) {
      const float edge = gm->longestEdge * scale;
      const float nearest = std::max(glm::length(center - frame->camera.position) - radius, 1.0f);
      if (fineEnoughForVertexLight(edge, nearest, mask)) features |= kVertexLitBit;
    }
    const int bucket = features & kUnlitBit ? 0 : bucketFor(std::popcount(static_cast<unsigned>(mask)));
    out.key = (static_cast<uint64_t>(features) << 59) ^
              ((reinterpret_cast<uintptr_t>(&m) << 3) & ((uint64_t(1) << 59) - 1)) ^
              static_cast<uint64_t>(bucket);
    out.program = slot(features, bucket);
    out.depth = glm::dot(center - frame->camera.position, cameraForward);
    out.index = index;
    out.first = first;
    out.count = count;
    out.lightMask = mask;
    out.mesh = gm;
    return true;
  }

  // Draws prepared items of `items` in order; `transparent` keeps depth writes off and
  // blends even opaque materials.
  void drawPrepared(const std::vector<DrawItem>& items, bool transparent) {
    const Material* currentMaterial = nullptr;
    for (const Prepared& e : prepared) {
      const DrawItem& item = items[e.index];
      const Material& m = materialOf(item);
      MeshProgram& p = meshProgram(e.program);
      useProgram(p.id);
      loadFrameUniforms(p);
      loadMaterialUniforms(p, m);
      if (&m != currentMaterial) {
        currentMaterial = &m;
        bindTexture(textureFor(m.texture.get()));
        setCull(!m.doubleSided);
        setBlend(transparent && m.blend == BlendMode::Opaque ? BlendMode::Alpha : m.blend);
      }
      setMat4(p.model, item.model);
      if (p.normalMatrix >= 0) {
        const glm::mat3 nm = glm::inverseTranspose(glm::mat3(item.model));
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
      }
      loadLights(p, e.lightMask, featuresOf(e.program) & kUnlitBit ? 0 : lightsOf(e.program));
      glBindVertexArray(e.mesh->vao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(e.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(e.first) * 4));
      countDraw(e.count);
      trianglesSinceFlush += e.count / 3;
      if (flushMidFrame && trianglesSinceFlush >= kFlushTriangles) {
        glFlush();
        trianglesSinceFlush = 0;
      }
    }
  }

  void drawOpaque(const RenderFrame& f) {
    prepared.clear();
    Prepared e{};
    for (uint32_t i = 0; i < f.opaque.size(); ++i)
      if (prepare(f.opaque[i], i, e)) prepared.push_back(e);
    std::sort(prepared.begin(), prepared.end(), [](const Prepared& a, const Prepared& b) {
      if (a.key != b.key) return a.key < b.key;
      if (a.depth != b.depth) return a.depth < b.depth;
      return a.index < b.index;
    });
    setDepthTest(true);
    setDepthWrite(true);
    drawPrepared(f.opaque, false);
    if (flushMidFrame && trianglesSinceFlush > 0) glFlush();  // raster it during the rest
  }

  void drawTransparent(const RenderFrame& f) {
    // The builder sorted them back to front; their order is kept as given.
    prepared.clear();
    Prepared e{};
    for (uint32_t i = 0; i < f.transparent.size(); ++i)
      if (prepare(f.transparent[i], i, e)) prepared.push_back(e);
    setDepthTest(true);
    setDepthWrite(false);
    drawPrepared(f.transparent, true);
  }

  void drawSky(const RenderFrame& f) {
    const EnvironmentData& env = f.environment;
    if (!env.skyEnabled) return;
    const bool disc = env.skyDiscSize > 0.0f;
    SkyProgram& sky = skyPrograms[disc ? 1 : 0];
    useProgram(sky.id);
    setMat4(sky.invViewProj, glm::inverse(viewProj));
    setVec3(sky.cameraPos, f.camera.position);
    setVec3(sky.skyTop, env.skyTop);
    setVec3(sky.skyHorizon, env.skyHorizon);
    setVec3(sky.skyBottom, env.skyBottom);
    setFloat(sky.flash, std::clamp(env.flash, 0.0f, 1.0f));
    if (disc) {
      const float r = env.skyDiscSize * kDeg2Rad;
      // Soft edge of about a pixel at 720 lines and 60 degrees, wider for big discs.
      const float edge = std::max(0.0025f, r * 0.08f);
      setVec3(sky.discDir, safeNormalize(env.skyDiscDirection, Vec3(0, 0, 1)));
      setVec3(sky.discColor, env.skyDiscColor);
      setVec4(sky.disc, Vec4(std::cos(r), std::cos(r + edge), std::cos(std::min(r * 4.0f, kPi)), 0.0f));
    }
    setDepthTest(true);
    setDepthWrite(false);
    setBlend(BlendMode::Opaque);
    setCull(false);
    // Drawn on the far plane after the opaque pass so covered pixels are never shaded.
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(skyVao);
    const uint32_t count = kSkyColumns * kSkyRows * 6;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
    glDepthFunc(GL_LESS);
    countDraw(count);
  }

  void appendBillboard(const Billboard& b) {
    Vec3 axisX = cameraRight * (b.size.x * 0.5f);
    Vec3 axisY = cameraUp * (b.size.y * 0.5f);
    // A streak lies along the velocity as seen on screen: its length adds to the height.
    const Vec3 streak = b.stretch;
    const Vec3 onScreen = streak - cameraForward * glm::dot(streak, cameraForward);
    const float streakLength = glm::length(onScreen);
    if (streakLength > 1e-4f) {
      const Vec3 along = onScreen / streakLength;
      const Vec3 across = glm::normalize(glm::cross(along, cameraForward));
      axisY = along * ((streakLength + b.size.y) * 0.5f);
      axisX = across * (b.size.x * 0.5f);
    } else if (b.rotation != 0.0f) {
      const float c = std::cos(b.rotation), s = std::sin(b.rotation);
      axisX = (cameraRight * c + cameraUp * s) * (b.size.x * 0.5f);
      axisY = (cameraUp * c - cameraRight * s) * (b.size.y * 0.5f);
    }
    const Vec3& p = b.position;
    billboardVertices.push_back({p - axisX + axisY, Vec2(0.0f, 0.0f), b.color});
    billboardVertices.push_back({p + axisX + axisY, Vec2(1.0f, 0.0f), b.color});
    billboardVertices.push_back({p + axisX - axisY, Vec2(1.0f, 1.0f), b.color});
    billboardVertices.push_back({p - axisX - axisY, Vec2(0.0f, 1.0f), b.color});
  }

  void drawBillboards(const RenderFrame& f) {
    billboardVertices.clear();
    billboardRuns.clear();
    uint32_t quads = 0;
    for (const BillboardBatch& batch : f.billboards) {
      if (batch.billboards.empty()) continue;
      const BlendMode blend = batch.blend == BlendMode::Additive ? BlendMode::Additive : BlendMode::Alpha;
      // Consecutive batches that look the same share one draw call.
      if (!billboardRuns.empty() && billboardRuns.back().texture == batch.texture &&
          billboardRuns.back().blend == blend) {
        billboardRuns.back().quadCount += static_cast<uint32_t>(batch.billboards.size());
      } else {
        billboardRuns.push_back({batch.texture, blend, quads,
                                 static_cast<uint32_t>(batch.billboards.size())});
      }
      for (const Billboard& b : batch.billboards) appendBillboard(b);
      quads += static_cast<uint32_t>(batch.billboards.size());
    }
    if (billboardRuns.empty()) return;
    ensureQuadIndices(quads);
    glBindVertexArray(billboardVao);
    streamVertices(billboardVbo, billboardVboBytes, billboardVertices.data(),
                   billboardVertices.size() * sizeof(BillboardVertex));

    useProgram(billboard.id);
    const EnvironmentData& env = f.environment;
    setMat4(billboard.viewProj, viewProj);
    setVec3(billboard.cameraPos, f.camera.position);
    setFloat(billboard.fogAmount, env.fogEnabled ? 1.0f : 0.0f);
    setVec3(billboard.fogColor, env.fogColor);
    setVec2(billboard.fogRange, fogRange(env));
    setDepthTest(true);
    setDepthWrite(false);
    setCull(false);
    for (const BillboardRun& run : billboardRuns) {
      setBlend(run.blend);
      setFloat(billboard.softDot, run.texture ? 0.0f : 1.0f);
      setFloat(billboard.additive, run.blend == BlendMode::Additive ? 1.0f : 0.0f);
      bindTexture(textureFor(run.texture));
      const uint32_t count = run.quadCount * 6;
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(run.firstQuad) * 6 * 4));
      countDraw(count);
    }
  }

  void appendUiQuad(const UiQuad& q) {
    const Vec2 half = (q.max - q.min) * 0.5f;
    const float radius = std::clamp(q.cornerRadius, 0.0f, std::min(half.x, half.y));
    const float mode = q.texture == nullptr ? 0.0f : q.alphaTexture ? 2.0f : 1.0f;
    const Vec4 params(half, radius, mode);
    uiVertices.push_back({q.min, q.uvMin, q.color, -half, params});
    uiVertices.push_back({Vec2(q.max.x, q.min.y), Vec2(q.uvMax.x, q.uvMin.y), q.color,
                          Vec2(half.x, -half.y), params});
    uiVertices.push_back({q.max, q.uvMax, q.colorBottom, half, params});
    uiVertices.push_back({Vec2(q.min.x, q.max.y), Vec2(q.uvMin.x, q.uvMax.y), q.colorBottom,
                          Vec2(-half.x, half.y), params});
  }

  void drawUi(const RenderFrame& f) {
    uiVertices.clear();
    uiRuns.clear();
    uint32_t quads = 0;
    for (const UiQuad& q : f.ui) {
      if (q.max.x <= q.min.x || q.max.y <= q.min.y) continue;
      if (q.color.a <= 0.0f && q.colorBottom.a <= 0.0f) continue;
      // Untextured quads join any run with the same clip: the shader ignores the texture for
      // them, so panels and text from one atlas interleave in a single draw.
      UiRun* run = uiRuns.empty() ? nullptr : &uiRuns.back();
      if (run && run->clip == q.clip &&
          (q.texture == nullptr || run->texture == nullptr || run->texture == q.texture)) {
        if (q.texture) run->texture = q.texture;
        ++run->quadCount;
      } else {
        uiRuns.push_back({q.texture, q.clip, quads, 1});
      }
      appendUiQuad(q);
      ++quads;
    }
    if (uiRuns.empty()) return;
    ensureQuadIndices(quads);
    glBindVertexArray(uiVao);
    streamVertices(uiVbo, uiVboBytes, uiVertices.data(), uiVertices.size() * sizeof(UiVertex));

    useProgram(ui.id);
    setVec2(ui.screen, Vec2(static_cast<float>(f.width), static_cast<float>(f.height)));
    setDepthTest(false);
    setDepthWrite(false);
    setCull(false);
    setBlend(BlendMode::Alpha);
    bool scissor = false;
    for (const UiRun& run : uiRuns) {
      const bool clipped = run.clip != Vec4(0.0f);
      if (clipped) {
        const int x0 = static_cast<int>(std::floor(run.clip.x));
        const int y0 = static_cast<int>(std::floor(run.clip.y));
        const int x1 = static_cast<int>(std::ceil(run.clip.z));
        const int y1 = static_cast<int>(std::ceil(run.clip.w));
        if (x1 <= x0 || y1 <= y0) continue;  // nothing of it can show
        if (!scissor) glEnable(GL_SCISSOR_TEST);
        scissor = true;
        glScissor(x0, f.height - y1, x1 - x0, y1 - y0);  // GL counts rows from the bottom
      } else if (scissor) {
        glDisable(GL_SCISSOR_TEST);
        scissor = false;
      }
      bindTexture(textureFor(run.texture));
      const uint32_t count = run.quadCount * 6;
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(run.firstQuad) * 6 * 4));
      countDraw(count);
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
  }

  void releaseSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneWidth = sceneHeight = 0;
  }

  // The offscreen target for a reduced render scale, (re)made at the size asked. False when
  // the driver refuses it; the frame is then drawn at full size.
  bool bindSceneTarget(int w, int h) {
    if (sceneTargetFailed) return false;
    if (!sceneFbo || w != sceneWidth || h != sceneHeight) {
      releaseSceneTarget();
      glGenTextures(1, &sceneColor);
      glBindTexture(GL_TEXTURE_2D, sceneColor);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glGenRenderbuffers(1, &sceneDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glGenFramebuffers(1, &sceneFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::warn("render: no offscreen target for a reduced render scale; drawing at full size");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        releaseSceneTarget();
        sceneTargetFailed = true;
        return false;
      }
      sceneWidth = w;
      sceneHeight = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    return true;
  }

  void present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    useProgram(presentProgram);
    bindTexture(sceneColor);
    setDepthTest(false);
    setDepthWrite(false);
    setBlend(BlendMode::Opaque);
    setCull(false);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    countDraw(3);
  }

  void render(const RenderFrame& f) {
    stats = {};
    if (f.width <= 0 || f.height <= 0) {
      rendered = false;
      return;
    }
    ++frameIndex;
    trianglesSinceFlush = 0;
    flushMidFrame = quality.midFrameFlush == RenderQuality::Flush::Always ||
                    (quality.midFrameFlush == RenderQuality::Flush::Auto && softwareRasterizer);
    frame = &f;
    width = f.width;
    height = f.height;
    state = State{};  // someone else may have touched GL state between frames
    const int sw = std::max(1, static_cast<int>(std::lround(width * quality.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height * quality.renderScale)));
    const bool scaled = (sw < width || sh < height) && bindSceneTarget(sw, sh);
    if (scaled) {
      glViewport(0, 0, sw, sh);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width, height);
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    state.depthWrite = 1;
    glActiveTexture(GL_TEXTURE0);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);

    const Vec3 clear = f.environment.skyEnabled ? f.environment.skyHorizon : Vec3(f.camera.clearColor);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    // The sky covers every pixel the scene leaves, so only the depth needs clearing then.
    glClear(f.environment.skyEnabled ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    setupCamera(f.camera);
    selectLights(f);
    drawOpaque(f);
    drawSky(f);
    drawTransparent(f);
    drawBillboards(f);
    if (scaled) present();
    drawUi(f);

    glBindVertexArray(0);
    setDepthWrite(true);
    evict();
    frame = nullptr;
    rendered = true;
  }

  bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!rendered) return false;
    w = width;
    h = height;
    const size_t row = static_cast<size_t>(w) * 4;
    rgba.resize(row * static_cast<size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL returns the bottom row first.
    rowScratch.resize(row);
    for (int y = 0; y < h / 2; ++y) {
      uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
      uint8_t* b = rgba.data() + static_cast<size_t>(h - 1 - y) * row;
      std::memcpy(rowScratch.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, rowScratch.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
  }
};

// ---------------------------------------------------------------------------------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!r->impl_->build(error)) return nullptr;
  return r;
}

void GlRenderer::render(const RenderFrame& frame) { impl_->render(frame); }
RenderStats GlRenderer::lastStats() const { return impl_->stats; }
bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  return impl_->readPixels(rgba, width, height);
}

void GlRenderer::forget(const Mesh* mesh) {
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end()) return;
  Impl::releaseMesh(it->second);
  impl_->meshes.erase(it);
}

void GlRenderer::forget(const Texture* texture) {
  auto it = impl_->textures.find(texture);
  if (it == impl_->textures.end()) return;
  if (impl_->state.texture == it->second.tex) impl_->state.texture = 0;
  glDeleteTextures(1, &it->second.tex);
  impl_->reportedTextures.erase(texture);
  impl_->textures.erase(it);
}

void GlRenderer::setQuality(const RenderQuality& quality) { impl_->quality = clampedQuality(quality); }
RenderQuality GlRenderer::quality() const { return impl_->quality; }

size_t GlRenderer::cachedMeshCount() const { return impl_->meshes.size(); }
size_t GlRenderer::cachedTextureCount() const { return impl_->textures.size(); }

}  // namespace eng
