// The showcase's widget panel (every widget kind, markup text) and its looping sound.
#include <cmath>
#include <memory>

#include "scenes/ShowcaseParts.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/TextureGen.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"

namespace scenes {
namespace {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

// Keeps the progress bar filling and emptying so the frame shows it moving.
class ProgressPulse : public eng::Component {
 public:
  // The sine is scaled from -1..1 to 0..1, the bar's full span, with one cycle in about 4.8 s. It
  // looks for the bar on its own object and does nothing if there is none.
  void update() override {
    if (auto* bar = get<eng::ProgressBar>())
      bar->setValue(0.5f + 0.5f * std::sin(static_cast<float>(eng::Time::time()) * 1.3f));
  }
};

// Works for any component type with size and depth members. The position is relative to the
// parent, so children of the panel are placed from the panel's own origin.
template <class W>
W* widget(eng::Scene& s, eng::GameObject* parent, const char* name, Vec2 pos, Vec2 size, int depth) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition({pos.x, pos.y, 0});
  W* w = o->add<W>();
  w->size = size;
  w->depth = depth;
  return w;
}

// The size is left at zero because the text decides the extent; a caller that wants wrapping sets
// maxWidth on the returned label.
eng::Label* label(eng::Scene& s, eng::GameObject* parent, const char* text, Vec2 pos, float px, int depth) {
  auto* l = widget<eng::Label>(s, parent, "label", pos, {0, 0}, depth);
  l->setText(text);
  l->fontSize = px;
  l->effect = eng::TextEffect::Outline;
  l->effectColor = Vec4(0, 0, 0, 0.85f);
  return l;
}

// A soft major chord with a slow swell, as an endless loop (whole periods of every note).
std::shared_ptr<eng::AudioClip> padLoop() {
  constexpr int rate = 22050;
  // 88200 samples. The 4 s length is also built into the rounding of the notes and the rate of the
  // swell below, so changing it means changing those too.
  constexpr int frames = rate * 4;  // 4 s
  const float notes[] = {220.0f, 277.18f, 329.63f, 440.0f};
  std::vector<float> pcm(frames);
  for (int i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / rate;
    float v = 0.0f;
    for (float f : notes) {
      // Round each note to a whole number of cycles in the loop so it joins without a click.
      const float fl = std::round(f * 4.0f) / 4.0f;
      // A frequency that is a multiple of 0.25 Hz completes whole cycles in 4 s: 277.18 becomes
      // 277.25, which is 1109 cycles. Four notes at 0.18 each sum to 0.72 at most, which keeps the
      // signal inside -1..1.
      v += std::sin(2.0f * eng::kPi * fl * t) * 0.18f;
    }
    // The swell moves between 0.3 and 1.0, so it never raises the peak above 0.72. At 0.25 Hz it
    // ends the loop at the level where it began.
    v *= 0.65f + 0.35f * std::sin(2.0f * eng::kPi * 0.25f * t);  // one swell per loop
    pcm[static_cast<size_t>(i)] = v;
  }
  return eng::AudioClip::fromPcm(std::move(pcm), 1, rate, "showcase/pad");
}

}  // namespace

void buildShowcaseUi(eng::Scene& s) {
  eng::GameObject* rootObj = s.create("UIRoot");
  rootObj->add<eng::UIRoot>();

  // A corner swatch in a known colour at a known place (the window test reads it back).
  auto* swatch = widget<eng::Sprite>(s, rootObj, "swatch", {-600, 320}, {60, 60}, 5);
  swatch->color = Vec4(1.0f, 0.0f, 1.0f, 1.0f);

  auto* panel = widget<eng::Panel>(s, rootObj, "panel", {420, 0}, {400, 660}, 10);
  // Depths inside the panel go up from this background at 0: plain labels at 1, controls at 2 and
  // button captions at 3, so that each is drawn over what it sits on.
  auto* bg = widget<eng::Sprite>(s, &panel->gameObject(), "bg", {0, 0}, {400, 660}, 0);
  bg->color = Vec4(0.05f, 0.07f, 0.1f, 0.72f);
  bg->cornerRadius = 22.0f;
  eng::GameObject* p = &panel->gameObject();

  label(s, p, "[FFA400]RED[-]LINE [E6FF00]showcase[-]", {0, 290}, 40, 1);
  auto* wrapped = label(s, p, "Labels wrap at their width, keep [4CFF4C]colour markup[-] across lines and "
                              "carry an outline.", {0, 215}, 22, 1);
  // Leaves 30 on either side of the centred text in the panel's width of 400.
  wrapped->maxWidth = 340.0f;

  auto* play = widget<eng::Button>(s, p, "button_play", {-90, 120}, {160, 70}, 2);
  auto* playBg = play->gameObject().add<eng::Sprite>();
  // The button and the sprite that gives it its look are separate components on one object, each
  // with its own size. Keep the two equal, or the area that reacts will not match the picture.
  playBg->size = {160, 70};
  playBg->depth = 2;
  playBg->color = Vec4(0.2f, 0.75f, 0.3f, 1.0f);
  playBg->cornerRadius = 16.0f;
  play->raycastTarget = true;
  label(s, &play->gameObject(), "PLAY", {0, 0}, 30, 3);

  auto* locked = widget<eng::Button>(s, p, "button_locked", {90, 120}, {160, 70}, 2);
  auto* lockedBg = locked->gameObject().add<eng::Sprite>();
  lockedBg->size = {160, 70};
  lockedBg->depth = 2;
  lockedBg->color = Vec4(0.85f, 0.3f, 0.2f, 1.0f);
  lockedBg->cornerRadius = 16.0f;
  // Shows the disabled state beside the working PLAY button.
  locked->isEnabled = false;
  label(s, &locked->gameObject(), "LOCKED", {0, 0}, 26, 3);

  label(s, p, "Music", {-130, 40}, 24, 1);
  auto* slider = widget<eng::Slider>(s, p, "slider", {45, 40}, {240, 40}, 2);
  slider->setValue(0.65f, false);
  slider->raycastTarget = true;

  auto* toggle = widget<eng::Toggle>(s, p, "toggle", {-140, -40}, {44, 44}, 2);
  toggle->setValue(true, false);
  toggle->raycastTarget = true;
  label(s, p, "Left-hand traffic", {30, -40}, 24, 1);

  auto* bar = widget<eng::ProgressBar>(s, p, "progress", {0, -110}, {340, 28}, 2);
  bar->setValue(0.7f);
  // Has to be on the bar's own object, where it looks the bar up. From its first update it
  // replaces the 0.7 set above.
  bar->gameObject().add<ProgressPulse>();

  auto* tex = widget<eng::TextureWidget>(s, p, "texture", {-100, -220}, {140, 140}, 2);
  tex->texture = eng::texgen::rimTexture(128, 6, Vec4(0.9f, 0.9f, 0.95f, 1), Vec4(0.08f, 0.08f, 0.09f, 1));

  auto* ring = widget<eng::Sprite>(s, p, "ring", {40, -220}, {90, 90}, 2);
  ring->shape = eng::SpriteShape::Ring;
  ring->color = Vec4(0.9f, 1.0f, 0.0f, 1.0f);
  auto* chevron = widget<eng::Sprite>(s, p, "chevron", {130, -190}, {50, 50}, 2);
  chevron->shape = eng::SpriteShape::Chevron;
  chevron->direction = eng::Direction::Right;
  auto* grad = widget<eng::Sprite>(s, p, "gradient", {130, -255}, {70, 50}, 2);
  grad->gradient = true;
  grad->color = Vec4(1.0f, 0.64f, 0.0f, 1.0f);
  // The lower end of the gradient; color is the upper one.
  grad->colorBottom = Vec4(0.8f, 0.1f, 0.1f, 1.0f);
  grad->cornerRadius = 10.0f;
}

void buildShowcaseSound(eng::Scene& s) {
  eng::GameObject* o = s.create("ambience");
  auto* src = o->add<eng::AudioSource>();
  // The whole loop is computed here, while the scene is being built.
  src->setClip(padLoop());
  src->setLoop(true);
  src->setVolume(0.5f);
  // No play call follows, so this flag is what starts the loop.
  src->setPlayOnAwake(true);
}

}  // namespace scenes
