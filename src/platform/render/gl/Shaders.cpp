/*
 * Holds the GLSL text of the renderer's shaders as pieces to be joined before compiling. The order
 * of joining matters: the lighting code uses u_flash, which the sky function declares, and the lit
 * mesh shaders call shade() and use the camera uniforms declared with it. The sky's vertex shader
 * likewise calls skyColor(). LIGHTS must be defined before the lighting code, and feature macros
 * must match between a program's vertex and fragment halves, because they decide which varyings
 * pass between them. Fog is handled alike throughout: a start distance and an inverse length give
 * a factor clamped to 0..1.
 */
#include "platform/render/gl/Shaders.h"

namespace eng::gl::shaders {

// Expects a unit vector, since d.y is read as the sine of the elevation. At d.y = 0.275 the ratio
// is 0.5, and 0.5 to the power 0.8 puts the colour about 57% of the way to the top; below the
// horizon the change is quicker, with d.y = -0.1 already halfway to the bottom colour. Both
// branches give the horizon colour at 0, so they meet without a seam. The flash is added after the
// gradient and is not clamped here. Wet mesh surfaces call this too, with the reflected view
// direction, so a change here also alters reflections.
const char* const kSkyFunction = R"(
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
const char* const kMeshLighting = R"(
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
const char* const kMeshVertex = R"(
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
const char* const kMeshFragment = R"(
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
const char* const kSkyVertex = R"(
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

// Angles are compared as cosines, which grow towards the centre of the disc, so the soft edge in
// u_disc.y must be smaller than the radius in u_disc.x, and u_disc.z must be below 1; smoothstep
// is undefined otherwise. The direction is normalised per pixel because interpolating between grid
// vertices does not keep its length, and u_discDir must be a unit vector for the same comparison.
// The glow is squared to fade gently: where its smoothstep gives 0.5 it adds 0.075 of the disc
// colour, and at the very centre the total is 1.3 times that colour.
const char* const kSkyFragment = R"(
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

// Positions arrive in world space with the corners already placed, so there is no model matrix.
// The attribute locations differ from the mesh layout, with texture coordinates at 1 and colour at
// 2, and the vertex setup must match. Distance for the fog is measured at the corners and
// interpolated, which overestimates it in the middle of a large quad close to the camera: for a 2
// x 2 quad faced from 1 unit away, each corner is about 1.73 away, and so is the interpolated
// centre.
const char* const kBillboardVertex = R"(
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

// A soft dot needs no texture: q runs from -1 to 1 across the quad, and alpha is scaled by the
// square of 1 - r * r. That gives 1 at the centre, 0.5625 halfway out and 0 from the inscribed
// circle to the corners, so the quad's edges do not show. Fog changes only the colour, not alpha.
// With a start of 20 and an end of 120, u_fogRange is (20, 0.01) and a distance of 70 gives 0.5.
// Additive sprites fade to black, which adds nothing, whereas blending in the fog colour would
// make distant ones brighten the picture.
const char* const kBillboardFragment = R"(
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

// Converts pixels to clip space and flips y, because window coordinates grow downwards and clip
// space grows upwards. On an 800 x 600 screen, (200, 150) becomes (-0.5, -0.5) and then (-0.5,
// 0.5), in the upper left. Both components of u_screen must be non-zero. a_local has to differ per
// corner so that it interpolates to each pixel's offset from the centre, while a_params should be
// the same at all four corners so that size, radius and mode stay constant over the quad.
const char* const kUiVertex = R"(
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

const char* const kUiFragment = R"(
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
const char* const kPresentVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The vertex stage gives the oversized triangle texture coordinates from 0 to 2, so the visible
// part of it spans exactly 0 to 1 and the whole image is shown once. Smoothing comes from the
// linear filter set on the offscreen texture, not from this code. Alpha is written as 1 so that
// whatever blending left in the offscreen alpha channel does not reach the window.
const char* const kPresentFragment = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(u_texture, v_uv).rgb, 1.0);
}
)";

}  // namespace eng::gl::shaders
