// Vector and rotation helpers shared by the engine and the game.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Euler angles in degrees, applied Z first, then X, then Y (rotation = Ry * Rx * Rz),
// the order the game's rotations are written in.
Quat quatFromEuler(const Vec3& degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
Vec3 eulerFromQuat(const Quat& q);

// Maps an angle in degrees into (-180, 180].
float wrapAngle180(float degrees);

float moveTowards(float current, float target, float maxDelta);
float lerpClamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

}  // namespace eng
