// The main loop: frames follow the display's size, the quality preset reaches the render
// backend through its interface, and the frame count and screenshot stop the loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/MainLoop.h"
#include "core/GameRegistry.h"
#include "platform/app/Display.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Components.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"

namespace {

// A display whose drawable takes the size of the schedule's entry for the frame about to be
// drawn (the last entry once the schedule runs out), as a window being resized would.
class ScheduledDisplay : public eng::Display {
 public:
  explicit ScheduledDisplay(std::vector<eng::PixelSize> sizes) : sizes_(std::move(sizes)) {}
  eng::PixelSize size() const override { return sizes_[std::min(presented, sizes_.size() - 1)]; }
  void present() override { ++presented; }
  void setScreenSaverEnabled(bool) override {}
  std::string description() const override { return "scheduled"; }
  size_t presented = 0;

 private:
  std::vector<eng::PixelSize> sizes_;
};

// What each frame handed to the backend looked like, and what the game saw at that moment.
struct Seen {
  int width, height;
  float aspect;              // of the frame's projection
  eng::Vec2 spriteMin, spriteMax;  // the test sprite's quad, window pixels
  int screenWidth, screenHeight;
  float uiScale;             // window pixels per virtual pixel, as touches are routed
  eng::RenderQuality quality;
};

class RecordingRenderer : public eng::RenderBackend {
 public:
  void render(const eng::RenderFrame& f) override {
    Seen s{};
    s.width = f.width;
    s.height = f.height;
    s.aspect = f.camera.projection[1][1] / f.camera.projection[0][0];
    if (!f.ui.empty()) {
      s.spriteMin = f.ui[0].min;
      s.spriteMax = f.ui[0].max;
    }
    s.screenWidth = eng::Screen::width();
    s.screenHeight = eng::Screen::height();
    s.uiScale = eng::UIRoot::viewport().scale;
    s.quality = quality_;
    seen.push_back(s);
  }
  bool drawsFrames() const override { return true; }
  eng::RenderStats lastStats() const override { return {}; }
  bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
  void forget(const eng::Mesh*) override {}
  void forget(const eng::Texture*) override {}
  void setQuality(const eng::RenderQuality& q) override { quality_ = q; }
  eng::RenderQuality quality() const override { return quality_; }
  const char* name() const override { return "recording"; }
  std::vector<Seen> seen;

 private:
  eng::RenderQuality quality_;
};

class MainLoopTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::Sprite* sprite = nullptr;

  MainLoopTest() {
    resetGameRegistry();
    eng::Screen::setSize(1280, 720);
    scene.create("camera")->add<eng::Camera>();
    eng::GameObject* ui = scene.create("ui");
    ui->add<eng::UIRoot>();
    eng::GameObject* o = scene.create("sprite", ui);
    sprite = o->add<eng::Sprite>();
    sprite->size = eng::Vec2(100.0f, 100.0f);  // virtual pixels, at the centre
  }
  ~MainLoopTest() override {
    eng::Screen::setSize(1280, 720);
    resetGameRegistry();
  }
};

TEST_F(MainLoopTest, EveryFrameFollowsTheDrawableSize) {
  // Windowed, fullscreen on a large screen, a small window of another shape, and back.
  const std::vector<eng::PixelSize> sizes = {{1280, 720}, {1920, 1080}, {1920, 1080}, {800, 600}, {1280, 720}};
  ScheduledDisplay display(sizes);
  RecordingRenderer renderer;
  app::MainLoop loop(engine, renderer, display);
  app::LoopOptions o;
  o.frames = static_cast<long long>(sizes.size());
  ASSERT_EQ(loop.run(o, nullptr), 0);
  ASSERT_EQ(renderer.seen.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i) + ": " + std::to_string(sizes[i].width) + " x " +
                 std::to_string(sizes[i].height));
    const Seen& s = renderer.seen[i];
    const float w = static_cast<float>(sizes[i].width), h = static_cast<float>(sizes[i].height);
    EXPECT_EQ(s.width, sizes[i].width) << "the viewport";
    EXPECT_EQ(s.height, sizes[i].height);
    EXPECT_NEAR(s.aspect, w / h, 1e-4f) << "the projection";
    EXPECT_EQ(s.screenWidth, sizes[i].width) << "the screen size the game reads";
    EXPECT_EQ(s.screenHeight, sizes[i].height);
    // The UI's 720 virtual rows fill the window's height: the sprite scales with it and stays
    // centred, and touches are mapped with the same scale.
    const float scale = h / eng::UIRoot::kVirtualHeight;
    EXPECT_NEAR(s.uiScale, scale, 1e-5f);
    EXPECT_NEAR(s.spriteMax.x - s.spriteMin.x, 100.0f * scale, 0.01f);
    EXPECT_NEAR(s.spriteMax.y - s.spriteMin.y, 100.0f * scale, 0.01f);
    EXPECT_NEAR((s.spriteMin.x + s.spriteMax.x) * 0.5f, w * 0.5f, 0.01f);
    EXPECT_NEAR((s.spriteMin.y + s.spriteMax.y) * 0.5f, h * 0.5f, 0.01f);
  }
  EXPECT_EQ(display.presented, sizes.size()) << "each frame is shown once";
}

TEST_F(MainLoopTest, TheQualityPresetReachesTheBackendThroughItsInterface) {
  ScheduledDisplay display({{1280, 720}});
  RecordingRenderer renderer;
  app::MainLoop loop(engine, renderer, display);
  app::LoopOptions o;
  o.frames = 2;
  struct Case {
    GfxQuality preset;
  } cases[] = {{GfxQuality::LOW}, {GfxQuality::HIGH}, {GfxQuality::LOW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.preset));
    GameStateManager.gfxQuality = c.preset;
    renderer.seen.clear();
    ASSERT_EQ(loop.run(o, nullptr), 0);
    ASSERT_EQ(renderer.seen.size(), 2u);
    EXPECT_EQ(renderer.seen[0].quality, app::renderQualityFor(c.preset)) << "from the first frame on";
  }
  // LOW is the cheaper picture.
  EXPECT_LT(app::renderQualityFor(GfxQuality::LOW).renderScale, app::renderQualityFor(GfxQuality::HIGH).renderScale);
  EXPECT_TRUE(app::renderQualityFor(GfxQuality::LOW).vertexLighting);
  EXPECT_FALSE(app::renderQualityFor(GfxQuality::HIGH).vertexLighting);
}

TEST_F(MainLoopTest, HeadlessFramesAreCountedButNotBuilt) {
  eng::NullDisplay display;
  eng::NullRenderer renderer;
  app::MainLoop loop(engine, renderer, display);
  GameStateManager.gfxQuality = GfxQuality::LOW;
  struct Case {
    long long frames;
  } cases[] = {{0}, {1}, {7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const uint64_t before = renderer.framesRendered();
    app::LoopOptions o;
    o.frames = c.frames;
    EXPECT_EQ(loop.run(o, nullptr), 0);
    EXPECT_EQ(loop.framesDrawn(), c.frames);
    EXPECT_EQ(renderer.framesRendered() - before, static_cast<uint64_t>(c.frames));
  }
  // The frame builder is skipped for a backend that draws nothing (a headless run costs the
  // simulation only), while the settings still reach it.
  EXPECT_TRUE(loop.lastFrame().ui.empty()) << "the sprite's quad was built";
  EXPECT_EQ(renderer.quality(), app::renderQualityFor(GfxQuality::LOW));
}

TEST_F(MainLoopTest, AScreenshotStopsTheLoopAndFailsWithoutAPicture) {
  eng::NullDisplay display;
  eng::NullRenderer renderer;
  app::MainLoop loop(engine, renderer, display);
  const auto png = std::filesystem::temp_directory_path() / "redline_main_loop_test.png";
  std::filesystem::remove(png);
  app::LoopOptions o;
  o.frames = 3;
  o.screenshot = png.string();
  EXPECT_EQ(loop.run(o, nullptr), 1) << "the null renderer has nothing to read";
  EXPECT_EQ(loop.framesDrawn(), 3) << "stopped at the screenshot's frame";
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
