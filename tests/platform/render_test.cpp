// Render backend: frames drawn by GlRenderer into SDL's offscreen GL context and read back;
// PNG writing; image decoding limits; the window's no-display error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/app/Window.h"
#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ImageDecode.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Screenshot.h"

// Declarations only: the implementation lives in the engine library (Screenshot.cpp).
#include <stb_image_write.h>

using namespace eng;

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Mesa's software GL driver keeps a few allocations past eglTerminate. The driver's modules
// are kept loaded (see pinGlDriver) so the leak checker can name them; this excuses those
// modules only.
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker's runtime finds this function by its name, hence the C linkage. Each line
  // holds one pattern, matched against the names in a leak's stack, so a module that has been
  // unloaded could no longer match.
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\n"
         "leak:libLLVM\nleak:libglapi.so\n";
}

namespace {
// Marks the loaded GL driver modules as never unloaded, so their frames stay symbolised.
void pinGlDriver() {
  // Visits each shared object loaded at this moment, so it can only pin a driver that a GL context
  // has already brought in.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The name can be null or empty, as it usually is for the main program; an empty name
        // matches none of the parts below.
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        // RTLD_NOLOAD makes dlopen act only on a module that is already present, and RTLD_NODELETE
        // keeps it mapped whatever is closed later. The returned handle is not needed for that.
        for (const char* part : {"_dri.so", "libgallium", "libEGL_mesa", "libGLX_mesa", "libLLVM",
                                 "libglapi"})
          if (name.find(part) != std::string::npos)
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // A nonzero result would end the walk at this module.
        return 0;
      },
      nullptr);
}
}  // namespace
#else
namespace {
// Lets the suite's set-up call pinGlDriver in either kind of build.
void pinGlDriver() {}
}  // namespace
#endif

namespace {

// Window, frames and read-back share this size. project() and pixel() compute with it directly, so
// a frame of another size would be probed in the wrong places.
constexpr int kW = 320;
constexpr int kH = 180;

struct Rgb {
  int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Adding 0.5 before the cast rounds to the nearest level: 0.5 becomes 127.5 + 0.5 = 128, the value
// the blending and fog tests expect for half intensity.
Rgb rgb(Vec3 c) {
  return {static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
          static_cast<int>(c.b * 255.0f + 0.5f)};
}

// Each channel must be within the tolerance on its own; difference() instead sums the three, for
// checks that two colours are far apart.
bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Unit cube made by hand: each face's corners counter-clockwise seen from outside
// (cross(b - a, c - a) points out), flat normals.
std::unique_ptr<Mesh> makeBox(Vec4 color) {
  auto m = std::make_unique<Mesh>();
  m->name = "test-box";
  struct Face {
    Vec3 n, u, v;  // u x v = n
  };
  const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const Face& f : faces) {
    const uint32_t base = static_cast<uint32_t>(m->vertices.size());
    const Vec3 c = f.n * 0.5f;
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The corners run around the face in the order -u-v, +u-v, +u+v, -u+v. Since u x v = n, that
    // is counter-clockwise from outside, and swapping u and v in the table would turn the face
    // inside out.
    const Vec3 corners[4] = {c - (f.u + f.v) * 0.5f, c + (f.u - f.v) * 0.5f, c + (f.u + f.v) * 0.5f,
                             c + (f.v - f.u) * 0.5f};
    for (int i = 0; i < 4; ++i) m->vertices.push_back({corners[i], f.n, color, uvs[i]});
    // Indices are offset by the vertices already stored, because faces share no corners. The whole
    // box has 24 vertices and 36 indices, the 12 triangles counted in the scene test.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
  }
  return m;
}

// Quad in the XY plane facing -Z (towards a camera on the -Z side), corners at +-0.5.
// uv (0,0) at the top-left as seen from that camera with +X on the right.
std::unique_ptr<Mesh> makeQuad(Vec4 color) {
  auto m = std::make_unique<Mesh>();
  m->name = "test-quad";
  const Vec3 n(0, 0, -1);
  m->vertices = {{{-0.5f, -0.5f, 0}, n, color, {0, 1}},
                 {{-0.5f, 0.5f, 0}, n, color, {0, 0}},
                 {{0.5f, 0.5f, 0}, n, color, {1, 0}},
                 {{0.5f, -0.5f, 0}, n, color, {1, 1}}};
  // Corners go bottom-left, top-left, top-right, bottom-right. For the first triangle
  // cross((0,1,0), (1,1,0)) is (0,0,-1), which agrees with the normal.
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// makeQuad cut into cells x cells squares (flat normals): fine enough for per-vertex light.
std::unique_ptr<Mesh> makeGrid(int cells, Vec4 color) {
  auto m = std::make_unique<Mesh>();
  m->name = "test-grid";
  const Vec3 n(0, 0, -1);
  // One more point than cells in each direction, so that u and v run from 0 to 1 inclusive.
  for (int y = 0; y <= cells; ++y)
    for (int x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / cells, v = static_cast<float>(y) / cells;
      // y falls as v grows, which keeps uv (0,0) at the top-left as in makeQuad.
      m->vertices.push_back({{u - 0.5f, 0.5f - v, 0}, n, color, {u, v}});
    }
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) {
      // A row holds cells + 1 points. With cells = 2, the cell at x = 1, y = 1 has a = 4, b = 5, c
      // = 7 and d = 8.
      const uint32_t a = static_cast<uint32_t>(y * (cells + 1) + x), b = a + 1;
      const uint32_t c = a + static_cast<uint32_t>(cells + 1), d = c + 1;
      // cross(b - a, c - a) towards -Z, as makeQuad.
      for (uint32_t i : {a, b, d, a, d, c}) m->indices.push_back(i);
    }
  return m;
}

// The scale is applied to the mesh first and the translation after it, so the position is in world
// units whatever the scale.
Mat4 at(Vec3 position, Vec3 scale = Vec3(1.0f)) {
  return glm::scale(glm::translate(Mat4(1.0f), position), scale);
}

// With no light in the result, a read-back pixel can be compared directly with colour times vertex
// colour times texture.
Material unlit(Vec4 color, BlendMode blend = BlendMode::Opaque) {
  Material m;
  m.color = color;
  m.unlit = true;
  m.blend = blend;
  return m;
}

// One window for the whole suite; each test gets a fresh renderer.
class RenderGl : public ::testing::Test {
 protected:
  // The driver name has to be in the environment before SDL starts its video system. A failed
  // creation leaves window_ null and the reason in windowError_, and SetUp then skips each test
  // with that reason.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowConfig config;
    config.width = kW;
    config.height = kH;
    config.resizable = false;
    config.vsync = false;
    config.msaaSamples = 0;  // exact colours at edges
    // Ownership passes to the raw static pointer, which TearDownTestSuite deletes.
    window_ = Window::create(config, &windowError_).release();
    // Must follow the window's creation, since the driver modules are loaded with its GL context.
    pinGlDriver();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no offscreen GL context: " << windowError_;
    std::string error;
    // A new renderer starts with no cached meshes or textures and with default quality, so the
    // counts in one test do not depend on the tests before it.
    renderer = GlRenderer::create(&error);
    ASSERT_TRUE(renderer) << error;
  }
  // The renderer goes before the suite's window does, while the GL context it was created in still
  // exists.
  void TearDown() override { renderer.reset(); }

  // Camera at (0, 0, -10) looking along +Z with +X on the screen's right (the game's frame:
  // the projection mirrors a right-handed look-at).
  static RenderFrame baseFrame(bool mirrored = true) {
    RenderFrame f;
    f.width = kW;
    f.height = kH;
    f.camera.position = Vec3(0, 0, -10);
    f.camera.view = glm::lookAt(f.camera.position, Vec3(0, 0, 0), Vec3(0, 1, 0));
    f.camera.projection = glm::perspective(glm::radians(60.0f), float(kW) / kH, 0.5f, 1000.0f);
    // Looking along +Z with +Y up puts +X on the left in a right-handed view. Negating x after the
    // projection swaps the sides, and also reverses the winding of each triangle on screen.
    if (mirrored) f.camera.projection = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)) * f.camera.projection;
    f.environment.fogEnabled = false;
    f.environment.skyTop = Vec3(0.1f, 0.2f, 0.8f);
    f.environment.skyHorizon = Vec3(0.9f, 0.8f, 0.6f);
    f.environment.skyBottom = Vec3(0.3f, 0.3f, 0.3f);
    f.environment.ambient = Vec3(0.2f);
    // With ambient 0.2 and sun 0.8, a white lit face turned to the camera comes to 1.0, so it
    // shows its material colour at full strength.
    f.environment.sunDirection = Vec3(0, 0, 1);  // shines onto faces that look at the camera
    f.environment.sunColor = Vec3(1.0f);
    f.environment.sunIntensity = 0.8f;
    return f;
  }

  // Where a world point lands in the read-back image (rows from the top).
  static glm::ivec2 project(const RenderFrame& f, Vec3 p) {
    const Vec4 clip = f.camera.projection * f.camera.view * Vec4(p, 1.0f);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), static_cast<int>((0.5f - ndc.y * 0.5f) * kH)};
  }

  // Leaves the picture in pixels for the probes that follow. A failed ASSERT here ends only
  // draw(), not the calling test, which would go on with whatever pixels holds.
  void draw(const RenderFrame& f) {
    renderer->render(f);
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(pixels, w, h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    // Presenting comes after the read, because the back buffer's contents are not defined once it
    // has been swapped.
    window_->present();
  }

  void setVertexLighting(bool on) {
    // Starts from the renderer's current quality, so changing one setting keeps the others;
    // setRenderScale does the same.
    RenderQuality q = renderer->quality();
    q.vertexLighting = on;
    renderer->setQuality(q);
  }
  void setRenderScale(float scale) {
    RenderQuality q = renderer->quality();
    q.renderScale = scale;
    renderer->setQuality(q);
  }

  Rgb pixel(int x, int y) const {
    // Four bytes a pixel with no padding between rows: pixel (40, 25) starts at (25 * 320 + 40) *
    // 4 = 32160. There is no range check, so a probe must lie within the image.
    const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Rgb pixel(glm::ivec2 p) const { return pixel(p.x, p.y); }

  static Window* window_;
  static std::string windowError_;
  std::unique_ptr<GlRenderer> renderer;
  std::vector<uint8_t> pixels;
};

Window* RenderGl::window_ = nullptr;
std::string RenderGl::windowError_;

TEST_F(RenderGl, SceneDrawsSkyDepthTransparencyAndUi) {
  RenderFrame f = baseFrame();
  const Vec3 skyTop = f.environment.skyTop, skyHorizon = f.environment.skyHorizon;

  auto box = makeBox(Vec4(1, 0, 0, 1));
  auto quad = makeQuad(Vec4(1.0f));
  Material boxMat;  // lit: its front face gets ambient 0.2 + sun 0.8
  Material wallMat = unlit(Vec4(0, 1, 0, 1));
  Material blueGlass = unlit(Vec4(0, 0, 1, 0.5f), BlendMode::Alpha);
  Material yellowGlass = unlit(Vec4(1, 1, 0, 0.5f), BlendMode::Alpha);

  // Wall below the horizon, box in front of it; the wall is submitted after the box and
  // drawn after it too (unlit sorts after lit), so only the depth test keeps the box visible.
  const Vec3 boxPos(0, -2, 5), wallPos(0, -6, 20), bluePos(6, -4, 10), yellowPos(0, -2, 12);
  f.opaque.push_back({box.get(), &boxMat, at(boxPos, Vec3(3))});
  f.opaque.push_back({quad.get(), &wallMat, at(wallPos, Vec3(60, 12, 1))});
  // Back to front: yellow glass sits behind the box (and must not cover it), blue in front
  // of the wall beside the box.
  f.transparent.push_back({quad.get(), &yellowGlass, at(yellowPos, Vec3(10, 4, 1))});
  f.transparent.push_back({quad.get(), &blueGlass, at(bluePos, Vec3(3, 3, 1))});
  UiQuad ui;
  ui.min = Vec2(20, 10);
  ui.max = Vec2(60, 40);
  ui.color = ui.colorBottom = Vec4(1, 0, 1, 1);
  f.ui.push_back(ui);

  // The sky's triangle count is measured here, not assumed, and later subtracts out of the full
  // scene's total.
  renderer->render(baseFrame());  // the sky alone, for its share of the counts
  const RenderStats skyOnly = renderer->lastStats();
  EXPECT_EQ(skyOnly.drawCalls, 1);
  draw(f);

  // Packs each pixel into 24 bits, ignoring alpha, to count distinct colours; a frame with nothing
  // but flat clears would have very few.
  std::set<uint32_t> colours;
  for (size_t i = 0; i < pixels.size(); i += 4)
    colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
  EXPECT_GT(colours.size(), 8u) << "the frame is close to blank";

  // The quad covers rows 10 to 40. Row 25 is inside, row 45 just below, and row 155 is where row
  // 25 would land if the image were upside down.
  EXPECT_TRUE(near(pixel(40, 25), {255, 0, 255}, 2)) << pixel(40, 25);
  EXPECT_FALSE(near(pixel(40, 45), {255, 0, 255}, 60)) << "the UI quad reaches below its rect";
  EXPECT_FALSE(near(pixel(40, kH - 25), {255, 0, 255}, 60)) << "rows are upside down";

  // The camera is level, so the horizon lies at half height. The two sky colours differ by about
  // 408 summed over the channels, well above the 200 asked for.
  const Rgb top = pixel(kW / 2, 0), horizon = pixel(kW / 2, kH / 2 - 1);
  EXPECT_TRUE(near(horizon, rgb(skyHorizon), 12)) << horizon;
  EXPECT_TRUE(near(top, rgb(skyTop), 40)) << top;
  EXPECT_GT(difference(top, horizon), 200);

  EXPECT_TRUE(near(pixel(project(f, boxPos - Vec3(0, 0, 1.5f))), {255, 0, 0}, 3))
      << "box front face " << pixel(project(f, boxPos - Vec3(0, 0, 1.5f)));
  // 15 units left of centre is still on the 60-unit-wide wall but clear of the box and both panes,
  // so this is plain wall colour.
  EXPECT_TRUE(near(pixel(project(f, wallPos + Vec3(-15, 0, 0))), {0, 255, 0}, 2));
  // Half blue over the green wall gives (0, 0.5, 0.5), or 128 in both channels.
  EXPECT_TRUE(near(pixel(project(f, bluePos)), {0, 128, 128}, 4)) << pixel(project(f, bluePos));
  // The yellow pane reaches 5 units to each side and the box only 1.5, so 4 units left shows pane
  // over wall: half of (1, 1, 0) plus half of (0, 1, 0) is (128, 255, 0).
  EXPECT_TRUE(near(pixel(project(f, yellowPos + Vec3(-4, 0, 0))), {128, 255, 0}, 4))
      << "yellow glass over the wall";

  const RenderStats stats = renderer->lastStats();
  EXPECT_EQ(stats.drawCalls, 6) << "sky, box, wall, two glass quads, one UI batch";
  EXPECT_EQ(stats.triangles, skyOnly.triangles + 12 + 2 + 2 + 2 + 2);
}

TEST_F(RenderGl, FogFadesDistantFoggedMaterialsOnly) {
  struct Case {
    const char* name;
    float distance;
    bool materialFog, environmentFog;
    bool fogged;
  } cases[] = {
      {"far, fogged", 400, true, true, true},
      {"far, material opts out", 400, false, true, false},
      {"far, fog switched off", 400, true, false, false},
      {"near, before fog start", 5, true, true, false},
  };
  auto box = makeBox(Vec4(1.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame f = baseFrame();
    f.environment.skyEnabled = false;
    f.camera.clearColor = Vec4(0, 0, 0, 1);
    // Full ambient and no sun make the lit colour equal the material colour, so any change seen in
    // the pixel comes from fog.
    f.environment.ambient = Vec3(1.0f);
    f.environment.sunIntensity = 0.0f;
    f.environment.fogEnabled = c.environmentFog;
    f.environment.fogColor = Vec3(0.5f, 0.5f, 1.0f);
    f.environment.fogStart = 20;
    f.environment.fogEnd = 100;
    Material m;
    m.color = Vec4(1, 0.5f, 0, 1);
    m.fog = c.materialFog;
    // At distance 400 the box is 80 wide and its front face is 370 from the camera, far beyond
    // fogEnd. At distance 5 it is 1 wide with the face 14.5 away, short of fogStart at 20.
    const float size = c.distance * 0.2f;  // about the same size on screen
    const Vec3 pos(0, 0, c.distance);
    f.opaque.push_back({box.get(), &m, at(pos, Vec3(size))});
    draw(f);
    const Rgb seen = pixel(project(f, pos - Vec3(0, 0, size * 0.5f)));
    // Past fogEnd the fog colour replaces the surface completely, which is why the expected value
    // is pure fog and not a mix.
    EXPECT_TRUE(near(seen, c.fogged ? Rgb{128, 128, 255} : Rgb{255, 128, 0}, 3)) << seen;
  }
}

TEST_F(RenderGl, LightingAddsSunPointSpotAndEmission) {
  auto quad = makeQuad(Vec4(1.0f));
  // Builds a white-by-default light with the given reach; the cases place it relative to the face
  // at z = 10, so z = 9 is one unit in front of it.
  auto point = [](Vec3 p, float range, float intensity = 1.0f) {
    LightData l;
    l.type = LightType::Point;
    l.position = p;
    l.range = range;
    l.intensity = intensity;
    return l;
  };
  auto spot = [](Vec3 p, Vec3 dir) {
    LightData l;
    l.type = LightType::Spot;
    l.position = p;
    l.direction = dir;
    l.range = 40;
    l.spotAngle = 40;
    return l;
  };
  struct Case {
    const char* name;
    std::vector<LightData> lights;
    Vec3 sunDirection;
    float sunIntensity;
    Vec3 emission;
    float emissionFactor;  // < 0: key absent
    Vec4 color;
    int expected;  // red channel at the centre
  };
  std::vector<LightData> crowd;
  // These have to be passed over by reach or distance. A renderer that simply took the first
  // lights in the list would miss the last one and give the ambient-only value, 26.
  for (int i = 0; i < 12; ++i) crowd.push_back(point(Vec3(100.0f + i, 0, 0), 5));  // out of reach
  crowd.push_back(point(Vec3(0, 0, 9), 10));  // the one that matters, listed last
  // Expected values are light sums times 255: ambient 0.1 gives 26, and adding sun 0.5 gives 153.
  // Three quarter-strength lights would make 0.85, or 217, with no falloff; 213 allows for a small
  // loss over one unit of a ten-unit range. The light at z = -5 is 15 units from the face, beyond
  // its range of 10.
  const Case cases[] = {
      {"ambient only", {}, Vec3(0, 0, 1), 0.0f, Vec3(0), -1, Vec4(1), 26},
      {"sun on the face", {}, Vec3(0, 0, 1), 0.5f, Vec3(0), -1, Vec4(1), 153},
      {"sun behind the face", {}, Vec3(0, 0, -1), 0.5f, Vec3(0), -1, Vec4(1), 26},
      {"point light in range", {point(Vec3(0, 0, 9), 10)}, Vec3(0, 0, 1), 0.0f, Vec3(0), -1,
       Vec4(1), 255},
      {"point light out of range", {point(Vec3(0, 0, -5), 10)}, Vec3(0, 0, 1), 0.0f, Vec3(0), -1,
       Vec4(1), 26},
      {"nearest of many lights", crowd, Vec3(0, 0, 1), 0.0f, Vec3(0), -1, Vec4(1), 255},
      {"three lights add up",
       {point(Vec3(0, 0, 9), 10, 0.25f), point(Vec3(0, 0, 9), 10, 0.25f),
        point(Vec3(0, 0, 9), 10, 0.25f)},
       Vec3(0, 0, 1), 0.0f, Vec3(0), -1, Vec4(1), 213},
      {"spot aimed at the face", {spot(Vec3(0, 0, 5), Vec3(0, 0, 1))}, Vec3(0, 0, 1), 0.0f,
       Vec3(0), -1, Vec4(1), 255},
      {"spot aimed away", {spot(Vec3(0, 0, 5), Vec3(0, 0, -1))}, Vec3(0, 0, 1), 0.0f, Vec3(0), -1,
       Vec4(1), 26},
      {"emission, no factor", {}, Vec3(0, 0, 1), 0.0f, Vec3(1, 0, 0), -1, Vec4(0, 0, 0, 1), 255},
      {"emission at half factor", {}, Vec3(0, 0, 1), 0.0f, Vec3(1, 0, 0), 0.5f, Vec4(0, 0, 0, 1),
       128},
      {"a black material shows its emission only, lit or not", {point(Vec3(0, 0, 9), 10)},
       Vec3(0, 0, 1), 0.5f, Vec3(0.5f, 0, 0), -1, Vec4(0, 0, 0, 1), 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame f = baseFrame();
    f.environment.skyEnabled = false;
    f.environment.ambient = Vec3(0.1f);
    f.environment.sunDirection = c.sunDirection;
    f.environment.sunIntensity = c.sunIntensity;
    f.lights = c.lights;
    Material m;
    m.color = c.color;
    m.emission = c.emission;
    // Leaving the key unset tests the default: emission then shows at full strength, as with a
    // factor of 1.
    if (c.emissionFactor >= 0) m.setFloat("_EmissionFactor", c.emissionFactor);
    f.opaque.push_back({quad.get(), &m, at(Vec3(0, 0, 10), Vec3(20))});
    draw(f);
    EXPECT_NEAR(pixel(kW / 2, kH / 2).r, c.expected, 4);
  }
}

// Per-vertex light (LOW quality) against per-pixel light: the same picture on meshes fine
// enough for it; coarse meshes keep per-pixel light so a small light's pool still shows.
TEST_F(RenderGl, VertexLightingMatchesPixelLightingWhereTheMeshAllows) {
  // Scaled to 20 units, 40 cells make squares half a unit wide, small beside the 30-unit range of
  // the wide light.
  auto fine = makeGrid(40, Vec4(1.0f));
  auto coarse = makeQuad(Vec4(1.0f));
  // The light is 2 units from the face and its corners are about 14 away, beyond the range of 6.
  // Lighting only the coarse quad's four corners would therefore leave its centre without the
  // pool.
  LightData pool;  // reaches the centre of a 20-unit face, not its corners
  pool.type = LightType::Point;
  pool.position = Vec3(0, 0, 8);
  pool.range = 6;
  LightData wide = pool;  // large beside the fine grid's cells
  wide.position = Vec3(2, 1, 4);
  wide.range = 30;
  // Copied from wide, so it keeps the range of 30 while type, position, direction and angle are
  // replaced.
  LightData spot = wide;
  spot.type = LightType::Spot;
  spot.position = Vec3(0, 0, 0);
  spot.direction = Vec3(0, 0, 1);
  spot.spotAngle = 40;
  struct Case {
    const char* name;
    const Mesh* mesh;
    std::vector<LightData> lights;
    float sunIntensity;
    float specular;
    bool fog;
    int tolerance;  // per channel, per-vertex against per-pixel
  };
  const Case cases[] = {
      {"sun and ambient", fine.get(), {}, 0.7f, 0.0f, false, 2},
      {"fog", fine.get(), {}, 0.7f, 0.0f, true, 3},
      {"highlights", fine.get(), {}, 0.7f, 0.6f, false, 4},
      {"point light", fine.get(), {wide}, 0.0f, 0.0f, false, 4},
      {"spot light", fine.get(), {spot}, 0.0f, 0.0f, false, 4},
      {"small light on a coarse face stays per pixel", coarse.get(), {pool}, 0.0f, 0.0f, false, 2},
  };
  // The centre and three points off the axis, so that light interpolated between vertices is
  // compared at several slants and distances.
  const glm::ivec2 probes[] = {{kW / 2, kH / 2}, {kW / 2 + 40, kH / 2 - 20}, {kW / 2 - 60, kH / 2 + 30},
                               {kW / 2 + 10, kH / 2 + 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame f = baseFrame();
    f.environment.skyEnabled = false;
    f.environment.ambient = Vec3(0.15f);
    f.environment.sunDirection = glm::normalize(Vec3(0.3f, -0.2f, 1.0f));
    f.environment.sunIntensity = c.sunIntensity;
    f.environment.fogEnabled = c.fog;
    f.environment.fogColor = Vec3(0.2f, 0.4f, 0.9f);
    f.environment.fogStart = 5;
    f.environment.fogEnd = 40;
    f.lights = c.lights;
    Material m;
    m.color = Vec4(0.9f, 0.6f, 0.3f, 1);
    m.specular = c.specular;
    m.shininess = 8;
    f.opaque.push_back({c.mesh, &m, at(Vec3(0, 0, 10), Vec3(20))});
    std::vector<Rgb> perPixel;
    // Per-pixel light is drawn first as the reference. The second draw uses the same frame, so the
    // quality setting is the only difference between the two pictures.
    setVertexLighting(false);
    draw(f);
    for (glm::ivec2 p : probes) perPixel.push_back(pixel(p));
    setVertexLighting(true);
    draw(f);
    for (size_t i = 0; i < std::size(probes); ++i) {
      EXPECT_TRUE(near(pixel(probes[i]), perPixel[i], c.tolerance))
          << "probe " << i << ": " << pixel(probes[i]) << " per pixel " << perPixel[i];
    }
    // Two equally dark pictures would also match, so the lit cases must show that the light
    // arrived.
    if (!c.lights.empty()) {
      EXPECT_GT(perPixel[0].r, 150) << "the light reaches the centre";
    }
    EXPECT_EQ(renderer->lastStats().drawCalls, 1);
  }
  // The loop ends with per-vertex light on, and the far-face check below relies on it for its
  // first draw.
  EXPECT_TRUE(renderer->quality().vertexLighting);

  // Far enough away the coarse face counts as fine: its centre then takes the corners' light,
  // dimmer than the per-pixel light facing it (so the per-vertex path is the one taken).
  RenderFrame f = baseFrame();
  f.environment.skyEnabled = false;
  f.environment.ambient = Vec3(0.1f);
  f.environment.sunIntensity = 0.0f;
  // The light is 5 units in front of the face's centre. A corner is sqrt(100 + 100 + 25) = 15
  // units away and lit at a slant with cosine 5 / 15, so light taken from the corners is about a
  // third of what the centre gets directly.
  LightData facing = pool;
  facing.position = Vec3(0, 0, 95);
  facing.range = 200;
  f.lights = {facing};
  Material m;
  f.opaque.push_back({coarse.get(), &m, at(Vec3(0, 0, 100), Vec3(20))});
  draw(f);
  const Rgb perVertex = pixel(kW / 2, kH / 2);
  // Same frame with per-pixel light; the centre must now be clearly brighter, by more than 60
  // levels.
  setVertexLighting(false);
  draw(f);
  EXPECT_GT(pixel(kW / 2, kH / 2).r, perVertex.r + 60) << pixel(kW / 2, kH / 2) << " per vertex " << perVertex;
}

TEST_F(RenderGl, BackFacesAreCulledWhateverTheViewHandedness) {
  struct Case {
    const char* name;
    bool mirrored;
    bool facingAway;
    bool doubleSided;
    bool visible;
  } cases[] = {
      {"front face", false, false, false, true},
      {"front face, mirrored view", true, false, false, true},
      {"back face", false, true, false, false},
      {"back face, mirrored view", true, true, false, false},
      {"back face of a double-sided material", true, true, true, true},
  };
  auto quad = makeQuad(Vec4(1.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mirroring reverses the winding on screen, so a fixed front-face setting would pass one view
    // and fail the other. Both must give the same answer for the same side of the quad.
    RenderFrame f = baseFrame(c.mirrored);
    f.environment.skyEnabled = false;
    f.camera.clearColor = Vec4(0, 0, 0, 1);
    Material m = unlit(Vec4(1, 1, 1, 1));
    m.doubleSided = c.doubleSided;
    Mat4 model = at(Vec3(0, 0, 5), Vec3(4));
    // Half a turn about Y shows the camera the quad's back while keeping it centred on the same
    // pixel.
    if (c.facingAway) model = glm::rotate(model, kPi, Vec3(0, 1, 0));
    f.opaque.push_back({quad.get(), &m, model});
    draw(f);
    // The quad is unlit white on a black clear, so a dark centre can only mean that it was culled.
    EXPECT_EQ(pixel(kW / 2, kH / 2).r > 128, c.visible) << pixel(kW / 2, kH / 2);
  }
}

TEST_F(RenderGl, UiQuadsRoundClipGradientAndBatch) {
  RenderFrame f = baseFrame();
  f.environment.skyEnabled = false;
  f.camera.clearColor = Vec4(0, 0, 0, 1);
  auto quad = [](Vec2 min, Vec2 max, Vec4 top, Vec4 bottom) {
    UiQuad q;
    q.min = min;
    q.max = max;
    q.color = top;
    q.colorBottom = bottom;
    return q;
  };
  UiQuad rounded = quad({10, 10}, {110, 70}, Vec4(1), Vec4(1));
  // Each corner is an arc of radius 20, the top-left one centred on (30, 30). The probes below
  // fall on either side of it.
  rounded.cornerRadius = 20;
  UiQuad gradient = quad({150, 10}, {170, 110}, Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1));
  UiQuad clipped = quad({200, 10}, {300, 100}, Vec4(0, 1, 0, 1), Vec4(0, 1, 0, 1));
  // The clip is given as left, top, right, bottom. Of the quad's 100 columns only those from 200
  // to 250 remain, so x = 220 is drawn and x = 280 is not.
  clipped.clip = Vec4(200, 10, 250, 100);
  // A two-row texture: the first row must land at the top of the quad.
  Texture rows;
  rows.width = 1;
  rows.height = 2;
  rows.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  // Without filtering or mipmaps each half of the quad is one pure texel colour, so the probes can
  // be nearly exact.
  rows.linear = false;
  rows.mipmaps = false;
  UiQuad textured = quad({10, 100}, {50, 160}, Vec4(1), Vec4(1));
  textured.texture = &rows;
  // Coverage in the red channel: left texel covered, right texel empty.
  Texture coverage;
  coverage.width = 2;
  coverage.height = 1;
  coverage.rgba = {255, 255, 255, 255, 0, 0, 0, 0};
  coverage.linear = false;
  coverage.mipmaps = false;
  UiQuad text = quad({60, 100}, {100, 140}, Vec4(1, 1, 0, 1), Vec4(1, 1, 0, 1));
  text.texture = &coverage;
  // The texture now supplies only coverage and the quad supplies the colour. The quad spans x 60
  // to 100, so the covered left texel ends at x = 80, between the two probes.
  text.alphaTexture = true;
  f.ui = {rounded, gradient, clipped, textured, text};
  draw(f);

  EXPECT_TRUE(near(pixel(60, 40), {255, 255, 255}, 1));
  EXPECT_TRUE(near(pixel(11, 40), {255, 255, 255}, 1)) << "straight edge stays filled";
  // The centre of this pixel is about 26 units from the arc's centre, outside the radius of 20.
  EXPECT_TRUE(near(pixel(11, 11), {0, 0, 0}, 1)) << "corner is rounded off" << pixel(11, 11);
  // This pixel's centre is about 19.8 units from the arc's centre, just within the radius of 20,
  // so smoothing should leave it between empty and full.
  const Rgb edge = pixel(15, 16);  // on the arc: partly covered
  EXPECT_GT(edge.r, 10);
  EXPECT_LT(edge.r, 245);

  // Two rows inside each end of a 100-row gradient the colour has moved only about 2.5 percent,
  // hence the limits near 0 and 255.
  const Rgb gTop = pixel(160, 12), gBottom = pixel(160, 107);
  EXPECT_GT(gTop.r, 230);
  EXPECT_LT(gTop.b, 25);
  EXPECT_GT(gBottom.b, 230);
  EXPECT_LT(gBottom.r, 25);

  EXPECT_TRUE(near(pixel(220, 50), {0, 255, 0}, 1));
  EXPECT_TRUE(near(pixel(280, 50), {0, 0, 0}, 1)) << "outside the clip";

  EXPECT_TRUE(near(pixel(30, 110), {255, 0, 0}, 1)) << pixel(30, 110);
  EXPECT_TRUE(near(pixel(30, 150), {0, 0, 255}, 1)) << pixel(30, 150);
  EXPECT_TRUE(near(pixel(70, 120), {255, 255, 0}, 1)) << pixel(70, 120);
  EXPECT_TRUE(near(pixel(90, 120), {0, 0, 0}, 1)) << pixel(90, 120);

  // rounded + gradient share a run; the clip starts a second; the two textures a third and
  // a fourth.
  EXPECT_EQ(renderer->lastStats().drawCalls, 4);

  // Untextured quads between quads of one texture do not break the batch.
  UiQuad panel = quad({120, 120}, {140, 140}, Vec4(0.5f), Vec4(0.5f));
  UiQuad text2 = text;
  text2.min = Vec2(150, 120);
  text2.max = Vec2(190, 160);
  // Both text quads use the coverage texture and the panels need none, so nothing in this order
  // forces a change of state.
  f.ui = {text, panel, text2, panel};
  draw(f);
  EXPECT_EQ(renderer->lastStats().drawCalls, 1);
}

TEST_F(RenderGl, BillboardsAreRoundDotsAndStretchAlongTheirStreak) {
  RenderFrame f = baseFrame();
  f.environment.skyEnabled = false;
  f.camera.clearColor = Vec4(0, 0, 0, 1);
  BillboardBatch dots;
  dots.blend = BlendMode::Additive;
  Billboard dot;
  dot.position = Vec3(-4, 0, 10);
  // A size of 4 gives a radius of 2. The probe at (1.9, 1.9) is inside the square but about 2.7
  // from the centre, so it is dark only if the dot is round.
  dot.size = Vec2(4);
  Billboard streak = dot;
  streak.position = Vec3(4, 0, 10);
  // Stretching along Y must light a point 3 units up, where the plain dot is dark.
  streak.stretch = Vec3(0, 8, 0);
  dots.billboards = {dot, streak};
  BillboardBatch more = dots;  // same look: merged into the same draw call
  more.billboards = {};
  Billboard far = dot;
  far.position = Vec3(0, 4, 10);
  more.billboards.push_back(far);
  f.billboards = {dots, more};
  draw(f);

  EXPECT_GT(pixel(project(f, dot.position)).r, 200);
  EXPECT_LT(pixel(project(f, dot.position + Vec3(1.9f, 1.9f, 0))).r, 10) << "square corner";
  EXPECT_LT(pixel(project(f, dot.position + Vec3(0, 3.0f, 0))).r, 10);
  EXPECT_GT(pixel(project(f, streak.position + Vec3(0, 3.0f, 0))).r, 60) << "streak is long";
  EXPECT_LT(pixel(project(f, streak.position + Vec3(1.8f, 0, 0))).r, 40) << "and thin";
  EXPECT_GT(pixel(project(f, far.position)).r, 200);
  EXPECT_EQ(renderer->lastStats().drawCalls, 1);

  // A different blend mode cannot share a draw call with the additive batch, so the count rises to
  // two.
  more.blend = BlendMode::Alpha;
  f.billboards = {dots, more};
  draw(f);
  EXPECT_EQ(renderer->lastStats().drawCalls, 2);
}

TEST_F(RenderGl, ReducedRenderScaleScalesTheSceneNotTheUi) {
  RenderFrame f = baseFrame();
  auto box = makeBox(Vec4(1, 0, 0, 1));
  Material m = unlit(Vec4(1));
  f.opaque.push_back({box.get(), &m, at(Vec3(0, 0, 0), Vec3(2))});
  UiQuad q;
  q.min = Vec2(21, 11);
  // Odd edges fall between pixels at half scale, at 10.5 and 5.5. If the UI were drawn into the
  // scaled target, column 20 would pick up yellow or column 21 would lose some.
  q.max = Vec2(41, 31);
  q.color = q.colorBottom = Vec4(1, 1, 0, 1);
  f.ui.push_back(q);

  setRenderScale(0.5f);
  draw(f);
  EXPECT_EQ(renderer->lastStats().drawCalls, 4) << "box, sky, scaling pass, UI";
  EXPECT_TRUE(near(pixel(kW / 2, kH / 2), {255, 0, 0}, 2)) << pixel(kW / 2, kH / 2);
  EXPECT_TRUE(near(pixel(21, 11), {255, 255, 0}, 1)) << "UI edges stay on full pixels";
  EXPECT_FALSE(near(pixel(20, 11), {255, 255, 0}, 40));
  // The box covers about rows 73 to 107 here, so row 60 still shows sky.
  const Rgb top = pixel(kW / 2, 0), horizon = pixel(kW / 2, kH / 2 - 30);
  EXPECT_GT(difference(top, horizon), 100) << "the sky is drawn into the scaled target too";

  setRenderScale(1.0f);
  draw(f);
  // At full scale the scaling pass is gone, leaving box, sky and UI.
  EXPECT_EQ(renderer->lastStats().drawCalls, 3);
}

// The flush only hands queued work to the rasteriser early: the picture is the same with it
// forced on at every few thousand triangles and with it off.
TEST_F(RenderGl, MidFrameFlushesLeaveThePictureAsItWas) {
  auto grid = makeGrid(60, Vec4(1.0f));  // 7200 triangles: more than one flush's worth
  RenderFrame f = baseFrame();
  Material lit;
  lit.color = Vec4(0.8f, 0.5f, 0.2f, 1);
  Material glass = unlit(Vec4(0, 0, 1, 0.5f), BlendMode::Alpha);
  for (int i = 0; i < 3; ++i)
    f.opaque.push_back({grid.get(), &lit, at(Vec3(-6.0f + 6.0f * i, 0, 8 + i), Vec3(5))});
  f.transparent.push_back({grid.get(), &glass, at(Vec3(0, -1, 6), Vec3(4))});
  RenderQuality q;
  q.midFrameFlush = RenderQuality::Flush::Off;
  renderer->setQuality(q);
  draw(f);
  // A copy is needed because the next draw() overwrites pixels.
  const std::vector<uint8_t> unflushed = pixels;
  q.midFrameFlush = RenderQuality::Flush::On;
  renderer->setQuality(q);
  draw(f);
  EXPECT_EQ(renderer->lastStats().drawCalls, 5) << "three grids, the sky, the glass";
  // Compared byte for byte with no tolerance, since a flush changes when work is done and not what
  // is drawn.
  EXPECT_TRUE(pixels == unflushed) << "the flushed frame differs";
}

// Both backends keep what they were given, within the range the renderer can draw.
TEST_F(RenderGl, QualitySettingsAreKeptClampedByEveryBackend) {
  struct Case {
    float asked;
    // Requests below 0.25 or above 1.0 are moved to the nearer limit. NaN compares false with both
    // limits, so an ordinary range check would not catch it; it has to end up as 1.0.
    float kept;
  } cases[] = {{0.6f, 0.6f}, {0.1f, 0.25f}, {3.0f, 1.0f}, {std::nanf(""), 1.0f}};
  NullRenderer null;
  // The casts give the list one element type, so that both backends go through the same interface.
  for (RenderBackend* backend : {static_cast<RenderBackend*>(renderer.get()), static_cast<RenderBackend*>(&null)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(backend->name()) + " asked " + std::to_string(c.asked));
      RenderQuality q;
      q.renderScale = c.asked;
      q.vertexLighting = true;
      q.midFrameFlush = RenderQuality::Flush::Off;
      backend->setQuality(q);
      EXPECT_EQ(backend->quality().renderScale, c.kept);
      EXPECT_TRUE(backend->quality().vertexLighting);
      EXPECT_EQ(backend->quality().midFrameFlush, RenderQuality::Flush::Off);
    }
  }
  // A scale the window cannot take is drawn at the kept one: 0.1 draws at a quarter.
  RenderQuality q;
  q.renderScale = 0.1f;
  renderer->setQuality(q);
  RenderFrame f = baseFrame();
  draw(f);
  EXPECT_EQ(renderer->lastStats().drawCalls, 2) << "the sky and the scaling pass";
}

TEST_F(RenderGl, EditedMeshesAndTexturesAreUploadedAgain) {
  RenderFrame f = baseFrame();
  f.environment.skyEnabled = false;
  auto quad = makeQuad(Vec4(1, 0, 0, 1));
  Texture tex;
  tex.width = tex.height = 1;
  tex.rgba = {255, 255, 255, 255};
  Material m = unlit(Vec4(1));
  // The texture lives on the stack, so the shared pointer gets a deleter that does nothing. The
  // texture must then outlive the material, which the order of declaration ensures.
  m.texture = std::shared_ptr<Texture>(&tex, [](Texture*) {});
  f.opaque.push_back({quad.get(), &m, at(Vec3(0, 0, 5), Vec3(4))});
  const glm::ivec2 centre(kW / 2, kH / 2);

  draw(f);
  EXPECT_TRUE(near(pixel(centre), {255, 0, 0}, 1));

  for (Vertex& v : quad->vertices) v.color = Vec4(0, 1, 0, 1);
  // Vertices are edited in place, so this call is what tells the renderer that its uploaded copy
  // is out of date. For textures the version is raised by hand.
  quad->markChanged();
  draw(f);
  EXPECT_TRUE(near(pixel(centre), {0, 255, 0}, 1)) << "mesh edit not uploaded";

  tex.rgba = {0, 128, 0, 255};
  ++tex.version;
  draw(f);
  EXPECT_TRUE(near(pixel(centre), {0, 128, 0}, 1)) << "texture edit not uploaded";

  // Same address, same version number, other contents (as when a freed mesh's memory is
  // reused): the copy is a different mesh and must be uploaded.
  auto white = makeQuad(Vec4(1, 1, 1, 1));
  // With the version made equal, neither the address nor the version can tell the new contents
  // from the old ones after the assignment below.
  white->version = quad->version;
  *quad = *white;
  // Back to white, because the texture is multiplied with the vertex colour and the green left
  // from the last step would hide the white mesh.
  tex.rgba = {255, 255, 255, 255};
  ++tex.version;
  draw(f);
  EXPECT_TRUE(near(pixel(centre), {255, 255, 255}, 1)) << "stale copy drawn";

  EXPECT_EQ(renderer->cachedMeshCount(), 1u);
  EXPECT_EQ(renderer->cachedTextureCount(), 1u);
  renderer->forget(quad.get());
  EXPECT_EQ(renderer->cachedMeshCount(), 0u);

  draw(f);  // back in the cache; then unused for long enough to be dropped
  RenderFrame empty = baseFrame();
  // The empty frames refer to neither the quad nor its texture, and the loop runs past
  // kEvictFrames, so both entries must be dropped by rendering alone.
  for (int i = 0; i <= GlRenderer::kEvictFrames + 64; ++i) renderer->render(empty);
  EXPECT_EQ(renderer->cachedMeshCount(), 0u);
  EXPECT_EQ(renderer->cachedTextureCount(), 0u);
}

TEST_F(RenderGl, BadMeshAndTextureDataIsReportedNotDrawn) {
  std::vector<std::string> warnings;
  // The sink refers to a local vector, so the old sink is put back before the test ends.
  log::Sink old = log::setSink([&](log::Level, const std::string& line) { warnings.push_back(line); });
  RenderFrame f = baseFrame();
  auto broken = makeQuad(Vec4(1));
  broken->name = "broken";
  // Index 99 points past the four vertices. Two more indices follow to make a whole triangle, so
  // the range is the only thing wrong with the list.
  broken->indices.push_back(99);
  broken->indices.push_back(0);
  broken->indices.push_back(1);
  Texture shortTex;
  shortTex.name = "short";
  shortTex.width = 4;
  shortTex.height = 4;
  // A 4 x 4 RGBA image needs 64 bytes and this one has 8.
  shortTex.rgba.assign(8, 0);
  Material m;
  m.texture = std::shared_ptr<Texture>(&shortTex, [](Texture*) {});
  auto fine = makeQuad(Vec4(1));
  f.opaque.push_back({broken.get(), &m, at(Vec3(0, 0, 5), Vec3(4))});
  // The intact quad uses the short texture as well, and must still be drawn.
  f.opaque.push_back({fine.get(), &m, at(Vec3(5, 0, 5), Vec3(1))});
  renderer->render(f);
  // The second frame repeats the same bad data, so warning on every frame would give four lines
  // and not two.
  renderer->render(f);
  log::setSink(old);
  EXPECT_EQ(renderer->lastStats().drawCalls, 2) << "the sky and the intact quad";
  auto mentions = [&](const char* word) {
    int n = 0;
    // Adds one for each line that contains the word, however often it occurs in that line.
    for (const std::string& w : warnings) n += w.find(word) != std::string::npos;
    return n;
  };
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_EQ(mentions("'broken'"), 1) << "reported once, not per frame";
  EXPECT_EQ(mentions("'short'"), 1);
}

TEST_F(RenderGl, ShaderErrorsNameTheProgramAndStage) {
  std::vector<std::string> errors;
  log::Sink old = log::setSink([&](log::Level level, const std::string& line) {
    if (level == log::Level::Error) errors.push_back(line);
  });
  // The vertex stage is valid and only the fragment stage names something undeclared, so the
  // message has to point at the right stage. Failure is reported as program 0 with a single error
  // line.
  const unsigned program = gl::buildProgram(
      "broken-test", "void main() { gl_Position = vec4(0.0); }",
      "out vec4 c; void main() { c = undefinedThing; }");
  log::setSink(old);
  EXPECT_EQ(program, 0u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("fragment"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("broken-test"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("undefinedThing"), std::string::npos) << "compiler log missing";
}

TEST_F(RenderGl, NothingToReadBeforeTheFirstFrame) {
  std::vector<uint8_t> rgba;
  int w = -1, h = -1;
  // SetUp has just made this renderer and nothing has been rendered, so the read must report
  // failure instead of handing back an image.
  EXPECT_FALSE(renderer->readPixels(rgba, w, h));
}

// --- window ------------------------------------------------------------------------------

TEST(RenderWindow, NoUsableDisplayIsReportedAsNoDisplay) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    // Records whether the variable existed, apart from its value, because unset and empty are
    // different states to restore. A null from getenv must not reach std::string.
    saved.push_back({name, v ? v : "", v != nullptr});
  }
  struct Case {
    const char* name;
    const char* driver;  // nullptr: let SDL pick, with no display server around
  } cases[] = {{"unknown driver", "no-such-driver"}, {"only the invisible fallback", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared in each round, so that SDL cannot find a display server through the environment.
    // SDL_VIDEODRIVER may still hold the value set by the RenderGl suite, hence the explicit set
    // or unset below.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (c.driver)
      setenv("SDL_VIDEODRIVER", c.driver, 1);
    else
      unsetenv("SDL_VIDEODRIVER");
    std::string error;
    WindowConfig config;
    config.width = 64;
    config.height = 64;
    auto w = Window::create(config, &error);
    if (w && !c.driver) {
      // A real display without a server (a console with DRM access): nothing to check here.
      w.reset();
      continue;
    }
    EXPECT_FALSE(w);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(error.rfind("no display", 0), 0u) << error;
  }
  // The environment belongs to the whole process. The loop above uses only EXPECT checks, so a
  // failure there still reaches this restore.
  for (const Saved& s : saved) {
    if (s.set)
      setenv(s.name, s.value.c_str(), 1);
    else
      unsetenv(s.name);
  }
}

// --- PNG and image decoding ----------------------------------------------------------------

std::vector<uint8_t> testImage(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 40);
      p[1] = static_cast<uint8_t>(y * 40);
      p[2] = static_cast<uint8_t>(200 - x * 10);
      p[3] = static_cast<uint8_t>(255 - y * 20);
    }
  return rgba;
}

std::vector<uint8_t> pngOf(int w, int h) {
  std::vector<uint8_t> png;
  std::string error;
  // EXPECT and not ASSERT, because a fatal check can only be used in a function returning void.
  EXPECT_TRUE(encodePng(testImage(w, h), w, h, png, &error)) << error;
  return png;
}

// The checksum PNG chunks carry, computed bit by bit. The term 0 - (c & 1) is all ones when the
// low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const uint8_t* data, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// PNG stores its integers with the highest byte first: 4096 is written as 00 00 10 00.
void putBigEndian(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

TEST(RenderImageDecode, PngComesBackPixelForPixelTopRowFirst) {
  const int w = 5, h = 3;
  const std::vector<uint8_t> png = pngOf(w, h);
  std::string error;
  auto tex = decodeImage(png.data(), png.size(), &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->width, w);
  EXPECT_EQ(tex->height, h);
  // PNG is lossless, so all bytes must match, alpha included.
  EXPECT_EQ(tex->rgba, testImage(w, h));
}

std::vector<uint8_t> jpegOf(int w, int h) {
  std::vector<uint8_t> jpeg;
  const std::vector<uint8_t> rgba = testImage(w, h);
  // The writer may call back several times with pieces of the file, so each piece is appended to
  // the vector passed as context.
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &jpeg, w, h, 4, rgba.data(), 95);
  return jpeg;
}

// Offset of the baseline frame header (FF C0) in a JPEG, 0 when absent.
size_t frameHeaderOffset(const std::vector<uint8_t>& jpeg) {
  // Starts after the two-byte start marker, so a real match is never at 0 and 0 can mean absent.
  // The bound also ensures that the size bytes, up to offset 8 from the header, exist.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
  return 0;
}

TEST(RenderImageDecode, JpegDecodesToItsSize) {
  const std::vector<uint8_t> jpeg = jpegOf(16, 8);
  std::string error;
  auto tex = decodeImage(jpeg.data(), jpeg.size(), &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->width, 16);
  EXPECT_EQ(tex->height, 8);
  EXPECT_EQ(tex->rgba.size(), 16u * 8u * 4u);
  // JPEG carries no alpha, so the decoder has to fill in opaque. The colours are not compared
  // because the format is lossy.
  EXPECT_EQ(tex->rgba[3], 255);
}

TEST(RenderImageDecode, RefusesWhatItMustNotDecode) {
  std::vector<uint8_t> truncated = pngOf(16, 16);
  truncated.resize(truncated.size() / 2);

  // IHDR follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
  std::vector<uint8_t> huge = pngOf(4, 4);
  putBigEndian(&huge[16], 4096);
  putBigEndian(&huge[20], 4096);
  // The checksum covers the 4-byte chunk type and 13 data bytes, 17 from offset 12, and is stored
  // at 29. Recomputing it keeps the header well formed, so the refusal has to come from the
  // claimed size.
  putBigEndian(&huge[29], crc32(&huge[12], 17));
  std::vector<uint8_t> wide = pngOf(4, 4);
  putBigEndian(&wide[16], 4096);
  // Only 4096 pixels in all, so this is refused for the length of one side and not for its area.
  putBigEndian(&wide[20], 1);
  putBigEndian(&wide[29], crc32(&wide[12], 17));

  std::vector<uint8_t> hugeJpeg = jpegOf(8, 8);
  const size_t sof = frameHeaderOffset(hugeJpeg);
  ASSERT_NE(sof, 0u);
  // After the marker come two length bytes and one precision byte, which puts the height at offset
  // 5 and the width at 7, high byte first.
  hugeJpeg[sof + 5] = 0x10;  // height 4096
  hugeJpeg[sof + 6] = 0x00;
  hugeJpeg[sof + 7] = 0x10;  // width 4096
  hugeJpeg[sof + 8] = 0x00;

  const std::string gif = std::string("GIF89a") + std::string(64, '\0');
  std::vector<uint8_t> oversized = pngOf(4, 4);
  // Padding after a valid small PNG, one byte over the cap, so the length alone must cause the
  // refusal.
  oversized.resize(kMaxImageBytes + 1, 0);
  const std::string text = "<html>not an image</html>";

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"truncated PNG", truncated, "broken"},
      {"header claims 4096 x 4096", huge, "4096 x 4096"},
      {"header claims 4096 x 1", wide, "4096 x 1"},
      {"JPEG frame claims 4096 x 4096", hugeJpeg, "4096 x 4096"},
      {"GIF signature", {gif.begin(), gif.end()}, "GIF"},
      {"over the byte cap", oversized, "too large"},
      {"not an image", {text.begin(), text.end()}, "not a readable"},
      {"no bytes", {}, "no data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), &error));
    // The reason must appear in the message, so that a case refused on some other ground does not
    // pass.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

class RenderScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() /
          ("redline-render-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path dir;
};

TEST_F(RenderScreenshot, WritesAPngThatDecodesToTheSamePixels) {
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(writePng(path, testImage(7, 4), 7, 4, &error)) << error;
  const std::vector<uint8_t> bytes = readFile(path);
  auto tex = decodeImage(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->rgba, testImage(7, 4));
  // After a successful write no partial file may be left beside the picture.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(RenderScreenshot, FailedWritesSayWhyAndKeepTheOldFile) {
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(writePng(path, testImage(2, 2), 2, 2, &error));
  const std::vector<uint8_t> before = readFile(path);

  // The buffer holds 2 x 2 x 4 = 16 bytes but 3 x 2 needs 24. The write must be refused with the
  // existing file left byte for byte as it was.
  EXPECT_FALSE(writePng(path, testImage(2, 2), 3, 2, &error));
  EXPECT_NE(error.find("3 x 2"), std::string::npos) << error;
  EXPECT_EQ(readFile(path), before);

  const std::string missing = (dir / "no-such-dir" / "shot.png").string();
  // The parent directory does not exist and writePng is expected to fail, naming the path, and not
  // to create it.
  EXPECT_FALSE(writePng(missing, testImage(2, 2), 2, 2, &error));
  EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
}

}  // namespace
