/*
 * Compiles and links the renderer's shader programs and looks up their uniform locations.
 * ProgramSet::build makes the sky, billboard, UI and present programs and two basic mesh variants
 * up front; the other mesh variants are built by mesh when an item first asks for them. A variant
 * number selects the #define lines placed before shared shader text, and also the slot in meshes_.
 * Failures are logged with the driver's message and come back as 0 or false.
 */
#include "platform/render/gl/Programs.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/gl/Shaders.h"
#include "platform/render/gl/Uniforms.h"

namespace eng {
namespace gl {
namespace {

// The #version line must come first in a shader, so the bodies must not bring their own. GLSL ES
// fragment shaders have no default float precision, hence the extra lines there.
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
    // The length can be 0 when the driver has no message; one byte keeps the buffer valid for
    // strlen, and the resize then drops the terminator.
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

// Returns false in every case so that callers can return its result directly; error may be null.
bool fail(std::string* error, const std::string& what) {
  if (error) *error = "render: shader program '" + what + "' failed to build (see log)";
  return false;
}

}  // namespace

// Returns a program the caller must delete, or 0. On each failing path the objects made so far are
// deleted before returning.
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
  // A shader marked for deletion lives on while it is attached, so detaching lets both go now; the
  // linked program no longer needs them.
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

namespace variant {

// Used in logs and errors. A lit cutout variant with two lights reads "mesh/lit+cutout+2lights";
// unlit ones leave out the count.
std::string name(int v) {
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

int forMaterial(const Material& m) {
  const int cutout = m.blend == BlendMode::Cutout ? kCutoutBit : 0;
  // Unlit drops the specular and reflection bits, so an unlit material with specular 0.5 shares
  // its program with one at 0 and no needless variant is built.
  if (m.unlit) return kUnlitBit | cutout;
  return cutout | (m.specular > 0.0f ? kSpecularBit : 0) | (m.reflectivity > 0.0f ? kReflectBit : 0);
}

}  // namespace variant

// Needs the GL context still current. A variant that failed keeps id 0 and merely borrows a
// fallback by reference, so no program is deleted twice.
ProgramSet::~ProgramSet() {
  for (auto& p : meshes_)
    if (p.id) glDeleteProgram(p.id);
  for (auto& p : sky)
    if (p.id) glDeleteProgram(p.id);
  if (billboard.id) glDeleteProgram(billboard.id);
  if (ui.id) glDeleteProgram(ui.id);
  if (present) glDeleteProgram(present);
}

bool ProgramSet::build(StateCache& state, std::string* error) {
  // These two slots are what mesh falls back on when another variant fails, so the build cannot go
  // on without them.
  if (!buildMesh(0, state)) return fail(error, variant::name(0));
  if (!buildMesh(variant::kUnlitBit, state)) return fail(error, variant::name(variant::kUnlitBit));
  for (int disc = 0; disc < 2; ++disc) {
    const char* name = disc ? "sky+disc" : "sky";
    const std::string defines = disc ? "#define DISC\n" : "";
    GLuint id = buildProgram(name, std::string(shaders::kSkyFunction) + shaders::kSkyVertex,
                             defines + shaders::kSkyFragment);
    if (!id) return fail(error, name);
    SkyProgram& p = sky[static_cast<size_t>(disc)];
    p.id = id;
    // A uniform the linker removed gets location -1, and GL silently ignores writes to it, so the
    // same lookups serve both sky variants.
    auto u = [id](const char* n) { return glGetUniformLocation(id, n); };
    p.invViewProj = u("u_invViewProj");
    p.cameraPos = u("u_cameraPos");
    p.skyTop = u("u_skyTop");
    p.skyHorizon = u("u_skyHorizon");
    p.skyBottom = u("u_skyBottom");
    p.flash = u("u_flash");
    p.discDir = u("u_discDir");
    p.discColor = u("u_discColor");
    p.disc = u("u_disc");
  }
  {
    GLuint id = buildProgram("billboard", shaders::kBillboardVertex, shaders::kBillboardFragment);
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
    // A sampler's unit is stored in the program, so setting it once here is enough; the program
    // has to be current for the write.
    glUseProgram(id);
    setInt(billboard.texture, 0);
  }
  {
    GLuint id = buildProgram("ui", shaders::kUiVertex, shaders::kUiFragment);
    if (!id) return fail(error, "ui");
    ui.id = id;
    ui.screen = glGetUniformLocation(id, "u_screen");
    ui.texture = glGetUniformLocation(id, "u_texture");
    glUseProgram(id);
    setInt(ui.texture, 0);
  }
  glUseProgram(0);

  present = buildProgram("present", shaders::kPresentVertex, shaders::kPresentFragment);
  if (!present) return fail(error, "present");
  glUseProgram(present);
  setInt(glGetUniformLocation(present, "u_texture"), 0);
  return true;
}

bool ProgramSet::buildMesh(int v, StateCache& state) {
  const int f = variant::featuresOf(v);
  std::string defines = "#define LIGHTS " + std::to_string(variant::lightsOf(v)) + "\n";
  if (f & variant::kUnlitBit) defines += "#define UNLIT\n";
  if (f & variant::kCutoutBit) defines += "#define CUTOUT\n";
  if (f & variant::kSpecularBit) defines += "#define SPECULAR\n";
  if (f & variant::kReflectBit) defines += "#define REFLECT\n";
  if (f & variant::kVertexLitBit) defines += "#define VERTEX_LIT\n";
  // Both stages start with the same switches and shared functions, so they agree on the light
  // count and features.
  const std::string common = defines + shaders::kSkyFunction + shaders::kMeshLighting;
  MeshProgram& p = meshes_[static_cast<size_t>(v)];
  GLuint id = buildProgram(variant::name(v), common + shaders::kMeshVertex, common + shaders::kMeshFragment);
  if (!id) {
    // Remembered so that mesh does not compile a broken variant again for every item that wants
    // it.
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
  // The direct glUseProgram above goes past the state cache, and this can happen in mid-frame.
  // Without telling the cache, it could take the earlier program for current and skip a bind that
  // is needed.
  state.programWasUsed(id);
  return true;
}

// Returns a usable program even when the wanted one cannot be built. The first request for a
// variant compiles it on the spot, so that draw call takes longer; later ones return at the id
// check.
MeshProgram& ProgramSet::mesh(int v, StateCache& state) {
  MeshProgram& p = meshes_[static_cast<size_t>(v)];
  if (p.id) return p;
  if (!p.failed && buildMesh(v, state)) return p;
  // Keeps only the unlit bit, which gives slot 0 or kUnlitBit, both filled by build. Cutout,
  // specular and the other features are lost, but the item is still drawn.
  return meshes_[static_cast<size_t>(variant::featuresOf(v) & variant::kUnlitBit)];
}

}  // namespace gl
}  // namespace eng
