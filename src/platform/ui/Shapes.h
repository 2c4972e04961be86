// Procedural white shapes for UI sprites (ring, triangle, chevron), made once and cached for
// the life of the process. Alpha is the coverage; colour comes from the sprite.
#pragma once

#include "platform/render/RenderTypes.h"
#include "platform/ui/Widgets.h"

namespace eng::uishapes {

// Side of every shape texture in texels: crisp up to about twice that on screen thanks to
// linear filtering of the anti-aliased edge.
constexpr int kTextureSize = 128;

// The texture of a shape. Rect and Circle need none (the renderer rounds corners) and give
// nullptr. Ring thickness (a fraction of the radius, clamped to 0.03..1) is cached in
// steps of 1/32.
const Texture* texture(SpriteShape shape, Direction direction, float ringThickness);

}  // namespace eng::uishapes
