// The small steps every screen builder lays its widgets with: a node at a place, a panel
// that draws its subtree at its own depth, a rounded rectangle, an outlined label, and the
// body of a gradient button with its drop shadow. Each screen adds its own palette, cards and
// captions on top.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace scenes::ui {

// The two colours of a gradient button face, top and bottom.
struct Face {
  eng::Vec4 top, bottom;
};

// The button faces the menus share.
inline const Face GREEN_FACE{{0.38f, 0.84f, 0.36f, 1.0f}, {0.17f, 0.56f, 0.2f, 1.0f}};
inline const Face BLUE_FACE{{0.3f, 0.56f, 0.96f, 1.0f}, {0.14f, 0.33f, 0.74f, 1.0f}};
inline const Face GREY_FACE{{0.42f, 0.45f, 0.53f, 1.0f}, {0.24f, 0.26f, 0.33f, 1.0f}};
inline const Face ORANGE_FACE{{1.0f, 0.72f, 0.12f, 1.0f}, {0.9f, 0.42f, 0.04f, 1.0f}};

// The dark card the screens lay their groups on: a faint light edge around a vertical
// gradient, `opacity` its fill's alpha.
inline const eng::Vec4 CARD_EDGE{1.0f, 1.0f, 1.0f, 0.16f};

inline eng::GameObject* node(eng::Scene& s, eng::GameObject* parent, const std::string& name, eng::Vec2 pos) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition({pos.x, pos.y, 0.0f});
  return o;
}

// An object whose subtree draws at its own depth.
inline eng::Panel* panelAt(eng::Scene& s, eng::GameObject* parent, const std::string& name, eng::Vec2 pos, int depth) {
  auto* p = node(s, parent, name, pos)->add<eng::Panel>();
  p->depth = depth;
  return p;
}

inline eng::Sprite* rect(eng::Scene& s, eng::GameObject* parent, const std::string& name, eng::Vec2 pos,
                         eng::Vec2 size, eng::Vec4 color, float radius, int depth) {
  eng::Sprite* sp = node(s, parent, name, pos)->add<eng::Sprite>();
  sp->size = size;
  sp->color = color;
  sp->cornerRadius = radius;
  sp->depth = depth;
  return sp;
}

// A rounded card; returns its fill.
inline eng::Sprite* cardAt(eng::Scene& s, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size, int depth,
                           float radius, float opacity) {
  rect(s, parent, "card_edge", pos, size + eng::Vec2(4.0f), CARD_EDGE, radius + 2.0f, depth);
  eng::Sprite* fill = rect(s, parent, "card", pos, size, {0.11f, 0.13f, 0.21f, opacity}, radius, depth + 1);
  fill->gradient = true;
  fill->colorBottom = {0.05f, 0.06f, 0.11f, opacity};
  return fill;
}

// White-on-dark game text: the markup with a dark outline, sized to its text.
inline eng::Label* outlinedText(eng::Scene& s, eng::GameObject* parent, const std::string& name,
                                const std::string& markup, eng::Vec2 pos, float px, int depth, eng::Vec4 color,
                                eng::TextAlign align = eng::TextAlign::Center) {
  eng::Label* l = node(s, parent, name, pos)->add<eng::Label>();
  l->setText(markup);
  l->size = {0.0f, 0.0f};
  l->fontSize = px;
  l->depth = depth;
  l->color = color;
  l->align = align;
  if (align == eng::TextAlign::Left) l->pivot = {0.0f, 0.5f};
  if (align == eng::TextAlign::Right) l->pivot = {1.0f, 0.5f};
  l->effect = eng::TextEffect::Outline;
  l->effectColor = {0.0f, 0.0f, 0.0f, 0.8f};
  return l;
}

// A gradient button with a drop shadow, without its caption; `onClick` runs on release over
// it. The face draws at depth + 1, so a caption goes at depth + 2.
inline eng::Button* buttonBody(eng::Scene& s, eng::GameObject* parent, const std::string& name, eng::Vec2 pos,
                               eng::Vec2 size, const Face& face, std::function<void()> onClick, int depth,
                               float radius) {
  eng::GameObject* o = node(s, parent, name, pos);
  rect(s, o, "shadow", {0.0f, -5.0f}, size, {0.0f, 0.0f, 0.0f, 0.45f}, radius, depth);
  auto* bg = o->add<eng::Sprite>();
  bg->size = size;
  bg->color = face.top;
  bg->gradient = true;
  bg->colorBottom = face.bottom;
  bg->cornerRadius = radius;
  bg->depth = depth + 1;
  auto* b = o->add<eng::Button>();
  b->size = size;
  b->depth = depth + 1;
  b->raycastTarget = true;
  if (onClick) b->addOnClick(std::move(onClick));
  return b;
}

}  // namespace scenes::ui
