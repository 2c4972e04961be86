// GLSL sources of the GL renderer's programs: the GLSL 3.30 core / GLSL ES 3.00 common
// subset. No #version line here; it is prepended at load for the context in use.
#pragma once

namespace eng::gl::shaders {

// skyColor(direction): the sky gradient and the lightning flash (mesh and sky programs).
extern const char* const kSkyFunction;
// shade(P, N, V): ambient, sun, point and spot lights (per pixel, or per vertex).
extern const char* const kMeshLighting;
// Mesh programs, variants by #define (see kMeshFragment).
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// The sky: a grid over the screen on the far plane, with an optional disc (#define DISC).
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Camera-facing quads: particles and flares.
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
// UI quads: rounded, gradient, textured or coverage (text).
extern const char* const kUiVertex;
extern const char* const kUiFragment;
// Scales the reduced-resolution 3D image up onto the window.
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;

}  // namespace eng::gl::shaders
