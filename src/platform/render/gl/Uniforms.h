// Small helpers shared by the GL renderer's programs and passes: uniforms that a program may
// have compiled out (location -1) are skipped, and float vertex attributes.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

namespace eng::gl {

inline void setVec3(GLint loc, const Vec3& v) {
  if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
inline void setVec4(GLint loc, const Vec4& v) {
  if (loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
}
inline void setVec2(GLint loc, const Vec2& v) {
  if (loc >= 0) glUniform2f(loc, v.x, v.y);
}
inline void setFloat(GLint loc, float v) {
  if (loc >= 0) glUniform1f(loc, v);
}
inline void setInt(GLint loc, int v) {
  if (loc >= 0) glUniform1i(loc, v);
}
inline void setMat4(GLint loc, const Mat4& m) {
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

// Float attribute `loc` of the bound VAO from the bound array buffer.
inline void attrib(GLuint loc, int components, size_t stride, size_t offset) {
  glEnableVertexAttribArray(loc);
  glVertexAttribPointer(loc, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<const void*>(offset));
}

inline Vec3 safeNormalize(const Vec3& v, const Vec3& fallback) {
  float len = glm::length(v);
  return len > 1e-6f ? v / len : fallback;
}

// Fog start and 1 / (end - start), as the shaders take them.
inline Vec2 fogRange(const EnvironmentData& env) {
  const float span = std::max(env.fogEnd - env.fogStart, 1e-3f);
  return Vec2(env.fogStart, 1.0f / span);
}

}  // namespace eng::gl
