// The run HUD's and result screen's texts as a player reads them on a 1280 x 720 screen:
// every label drawn big enough to read on a phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/App.h"
#include "platform/ui/Font.h"
#include "platform/ui/UIRoot.h"
#include "run_rig.h"

namespace {

class HudTextTest : public run_rig::RunRig {
 protected:
  HudTextTest() {
    savedWidth_ = eng::Screen::width();
    savedHeight_ = eng::Screen::height();
    eng::Screen::setSize(1280, 720);
  }
  ~HudTextTest() override { eng::Screen::setSize(savedWidth_, savedHeight_); }

  // Height in window pixels of a capital letter as the label draws it: the rows of the font's
  // "H" at the label's size and on-screen scale that are at least half covered.
  static float capitalHeight(const eng::Label& l) {
    const eng::UiViewport vp = eng::UIRoot::viewport();
    const eng::UiPlacement p = eng::UIRoot::placementOf(l.gameObject(), vp);
    eng::TextStyle st;
    st.size = l.fontSize;
    st.scale = vp.scale * std::abs(p.scale.y);
    std::vector<eng::UiQuad> quads;
    eng::Font::ui().layout("H", st, quads);
    if (quads.empty()) return 0.0f;
    const eng::UiQuad& q = quads.back();
    const eng::Texture& atlas = eng::Font::ui().atlas();
    const int x0 = static_cast<int>(q.uvMin.x * atlas.width), x1 = static_cast<int>(q.uvMax.x * atlas.width);
    const int y0 = static_cast<int>(q.uvMin.y * atlas.height), y1 = static_cast<int>(q.uvMax.y * atlas.height);
    int inked = 0;
    for (int y = y0; y < y1; ++y) {
      uint8_t most = 0;
      for (int x = x0; x < x1; ++x) most = std::max(most, atlas.rgba[static_cast<size_t>((y * atlas.width + x) * 4 + 3)]);
      if (most >= 128) ++inked;
    }
    return static_cast<float>(inked) * (q.max.y - q.min.y) / static_cast<float>(std::max(1, y1 - y0));
  }

  // Every label in the subtree, with the path that names it.
  static void collect(const eng::GameObject* o, const std::string& path,
                      std::vector<std::pair<std::string, const eng::Label*>>& out) {
    const std::string here = path.empty() ? o->name() : path + "/" + o->name();
    for (const eng::Label* l : o->getAll<eng::Label>()) out.emplace_back(here, l);
    for (const eng::Transform* c : o->transform().children()) collect(&c->gameObject(), here, out);
  }

 private:
  int savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(HudTextTest, EveryHudAndResultTextIsAtLeast18PixelsTall) {
  build();
  ASSERT_TRUE(eng::Font::ui().ok());
  std::vector<std::pair<std::string, const eng::Label*>> labels;
  collect(mui->hudPanel, "", labels);
  collect(mui->gameOver_All, "", labels);
  // The captions named in the complaint are among them.
  for (const char* caption : {"SCORE", "DISTANCE", "KM/H", "TOP SPEED"}) {
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const auto& e) { return e.second->text() == caption; }))
        << caption;
  }
  for (const auto& [path, label] : labels) {
    EXPECT_GE(capitalHeight(*label), 18.0f) << path << " \"" << label->text() << "\" at " << label->fontSize << " px: " << capitalHeight(*label);
  }
}

}  // namespace
