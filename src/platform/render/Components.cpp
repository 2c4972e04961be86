/*
 * Keeps the drawable components of a scene in per-type registries and turns them into a frame's
 * draw data. A component enters its scene's registry in awake and leaves it in its destructor, so
 * the registries hold plain pointers to living objects. buildRenderFrame picks the main camera,
 * walks the registries and fills opaque, transparent, light and billboard lists, culling meshes,
 * local lights and flares against the camera's frustum. Particle systems advance in update and are
 * only read when the frame is built. combineStatic is a separate preparation step that replaces
 * many opaque renderers with one per material.
 */
#include "platform/render/Components.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/App.h"
#include "platform/core/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Materials.h"

namespace eng {

namespace {
// The render state an engine owns (EngineServices.h).
struct RenderState {
  EnvironmentData environment;
  uint32_t particleSystems = 0;  // systems woken in this scene load, each its own sequence
  uint64_t particleLoad = 0;     // the scene load they were counted in
};
// The current engine's; with no engine, the start-up services'.
RenderState& renderState() { return EngineServices::current().slot<RenderState>(); }
}  // namespace

// Hands out the live state, so an edit through the reference shows in the next frame built; reset
// assigns defaults into the same object and earlier references stay valid.
EnvironmentData& RenderSettings::environment() { return renderState().environment; }
void RenderSettings::reset() { environment() = EnvironmentData{}; }

// --- registration helpers ----------------------------------------------------------------

template <class T>
static void enlist(T* self, bool& registered) {
  // The flag makes a repeated awake harmless: a second entry would draw the object twice and leave
  // a dangling pointer after delist. Copy constructors do not carry the flag over, so a copy
  // starts unregistered and enlists through its own awake.
  if (registered) return;
  self->scene().template registry<T>().push_back(self);
  registered = true;
}

template <class T>
static void delist(T* self, bool& registered) {
  // A component that never woke has no entry, and its destructor must not touch the scene. For a
  // registered one the scene must still be alive here.
  if (!registered) return;
  unregisterFrom(self->scene().template registry<T>(), self);
  registered = false;
}

// --- MeshRenderer ------------------------------------------------------------------------

MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Component(o), mesh(o.mesh), materials(o.materials), castShadows(o.castShadows),
      receiveShadows(o.receiveShadows) {}
MeshRenderer::~MeshRenderer() { delist(this, registered_); }
void MeshRenderer::awake() { enlist(this, registered_); }

// Replaces each non-null slot in place; empty slots stay empty, so the returned first material can
// be null even when later slots are filled.
Material* MeshRenderer::instanceMaterials() {
  for (auto& m : materials)
    if (m) m = Materials::instance(*m);
  return material();
}

Bounds MeshRenderer::worldBounds() const {
  // Without a mesh the box shrinks to a point at the object's position.
  if (!mesh) return {transform().position(), transform().position()};
  const Mat4& m = transform().localToWorld();
  const Bounds& b = mesh->bounds;
  // Starts inside out so that the first corner replaces both limits.
  Vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose min or max per axis: i = 5 (binary 101) gives max x, min y,
    // max z. All eight corners are needed because rotation can make any of them the outermost, and
    // the result is an axis-aligned box around the turned one.
    const Vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
    const Vec3 w = Vec3(m * Vec4(c, 1.0f));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {lo, hi};
}

namespace {
// Six inward-facing planes taken from a combined projection and view matrix, used to reject boxes
// that lie wholly outside the view.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& vp) {
    // glm stores columns, so after the transpose t[i] is row i of the matrix. A point is inside
    // when -w <= x, y, z <= w in clip space, and each sum or difference of rows below is one of
    // those six conditions written as a plane in world space.
    const glm::mat4 t = glm::transpose(vp);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Dividing all four components by the normal's length leaves the plane where it is and makes
    // its results distances in world units.
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  bool sees(const Bounds& b) const {
    const Vec3 c = b.center(), e = b.extents();
    for (const Vec4& p : planes) {
      // The box's reach along the plane normal. With extents (1, 2, 3) and normal (0, 1, 0) it is
      // 2: a centre 3 units behind the plane is rejected, one 1 unit behind still pokes through. A
      // box near a frustum corner can pass every plane and yet be outside, which costs a draw but
      // never drops something visible.
      const float r = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    }
    return true;
  }
};

// A height of zero, as a minimised window may report, must not divide by zero.
float mainAspect() { return static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height())); }
}  // namespace

// Builds the frustum afresh on each call from the screen's aspect ratio. Only the box is tested,
// so an object hidden behind another still counts as visible.
bool MeshRenderer::isVisible() const {
  if (!isActiveAndEnabled() || !mesh) return false;
  Camera* cam = Camera::main();
  if (!cam) return false;
  const Frustum f(cam->projectionMatrix(mainAspect()) * cam->viewMatrix());
  return f.sees(worldBounds());
}

// --- Camera ------------------------------------------------------------------------------

Camera::Camera(const Camera& o)
    : Component(o), fieldOfView(o.fieldOfView), nearClip(o.nearClip), farClip(o.farClip),
      clearColor(o.clearColor), depth(o.depth) {}
Camera::~Camera() { delist(this, registered_); }
void Camera::awake() { enlist(this, registered_); }

// Looks in the current scene and returns null when it has no active camera, so callers must check.
// The strict comparison lets the earlier registered camera win a tie: depths 0, 5, 5 pick the
// second.
Camera* Camera::main() {
  Scene* s = Scene::current();
  if (!s) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : s->registry<Camera>())
    if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
  return best;
}

Mat4 Camera::viewMatrix() const {
  const Vec3 eye = transform().position();
  const Quat r = transform().rotation();
  // The world is left-handed (+X to the right when looking along +Z with +Y up); GL's view
  // space is right-handed, so the view mirrors X. Renderers flip their face winding for it.
  return glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)) * glm::lookAt(eye, eye + r * Vec3(0, 0, 1), r * Vec3(0, 1, 0));
}

// The near plane must lie above zero and differ from the far one, or the perspective division
// breaks down.
Mat4 Camera::projectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

// --- Light -------------------------------------------------------------------------------

Light::Light(const Light& o)
    : Component(o), type(o.type), color(o.color), intensity(o.intensity), range(o.range), spotAngle(o.spotAngle) {}
Light::~Light() { delist(this, registered_); }
void Light::awake() { enlist(this, registered_); }

// --- ParticleSystem ----------------------------------------------------------------------

ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o), emissionRate(o.emissionRate), lifetime(o.lifetime), velocity(o.velocity),
      velocityRandom(o.velocityRandom), gravity(o.gravity), startColor(o.startColor), endColor(o.endColor),
      startSize(o.startSize), endSize(o.endSize), shapeBox(o.shapeBox), worldSpace(o.worldSpace),
      playOnAwake(o.playOnAwake), looping(o.looping), maxParticles(o.maxParticles), stretch(o.stretch),
      blend(o.blend), texture(o.texture) {}
ParticleSystem::~ParticleSystem() { delist(this, registered_); }

void ParticleSystem::awake() {
  enlist(this, registered_);
  // Each system its own sequence, the same from run to run (never from an address) and in
  // every engine: numbered afresh in every scene load, so a later run's effects repeat the
  // first run's.
  RenderState& rs = renderState();
  // Has to run before the seed is taken: the first system to wake in a new load must get number 1
  // again.
  if (scene().loadId() != rs.particleLoad) {
    rs.particleLoad = scene().loadId();
    rs.particleSystems = 0;
  }
  // The counter is raised before use and the product wraps at 32 bits; system 1 starts from
  // 0xBB728D28.
  rng_ = 0x2545F491u ^ (++rs.particleSystems * 0x9E3779B9u);
  // Shifts and xors can never leave zero, so a zero seed would yield zeros for ever.
  if (rng_ == 0) rng_ = 1;
  if (playOnAwake) play();
}

float ParticleSystem::rand01() {
  // Its own generator: visual effects must not shift the game's random sequence.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, and dividing by the largest 24-bit value gives 0 to 1
  // with both ends possible.
  return static_cast<float>(rng_ >> 8) / 16777215.0f;
}

void ParticleSystem::play() { playing_ = true; }
void ParticleSystem::stop() { playing_ = false; }
// Also drops the fraction of a particle still owed, but leaves the playing state as it was.
void ParticleSystem::clear() {
  particles_.clear();
  emitCarry_ = 0.0f;
}

void ParticleSystem::emit(int count) {
  // The full budget at the first emission, so the list grows once, not step by step; systems
  // that never emit (most of a traffic pool's) cost nothing.
  if (count > 0 && particles_.capacity() == 0) particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
  const Mat4& m = transform().localToWorld();
  // Particles beyond the limit are dropped, not queued: with 390 alive and a limit of 400,
  // emit(20) adds 10.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    const Vec3 local((rand01() - 0.5f) * shapeBox.x, (rand01() - 0.5f) * shapeBox.y, (rand01() - 0.5f) * shapeBox.z);
    const Vec3 v = velocity + Vec3((rand01() * 2 - 1) * velocityRandom.x, (rand01() * 2 - 1) * velocityRandom.y,
                                   (rand01() * 2 - 1) * velocityRandom.z);
    Particle p;
    p.pos = worldSpace ? Vec3(m * Vec4(local, 1.0f)) : local;
    // The zero w keeps the object's translation out of the velocity; its rotation and scale still
    // apply.
    p.vel = worldSpace ? Vec3(m * Vec4(v, 0.0f)) : v;
    p.age = 0.0f;
    // Between 75% and 125% of lifetime, so a lifetime of 2 gives 1.5 to 2.5 seconds and a burst
    // does not vanish all at once.
    p.life = lifetime * (0.75f + 0.5f * rand01());
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  // Long spans (pre-warming) in small steps, so particles spread out as they would live.
  constexpr float kMaxStep = 1.0f / 30.0f;
  // Each inner call gets exactly kMaxStep and so does not recurse further. A dt of 0.05 runs as
  // one step of 1/30 and a remainder of about 0.0167.
  while (dt > kMaxStep) {
    simulate(kMaxStep);
    dt -= kMaxStep;
  }
  if (playing_) {
    // Carries the fraction between steps. At 20 per second and 60 steps per second each step owes
    // a third of a particle; truncating without the carry would never emit any.
    emitCarry_ += emissionRate * dt;
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    emit(n);
    // The limit counts particles alive at this moment, not the total emitted so far.
    if (!looping && particles_.size() >= static_cast<size_t>(maxParticles)) playing_ = false;
  }
  for (Particle& p : particles_) {
    // Velocity changes before position, and particles emitted in this step move and age with the
    // rest. Gravity acts in the space the particles are kept in, so it turns with the object when
    // worldSpace is off.
    p.vel += gravity * dt;
    p.pos += p.vel * dt;
    p.age += dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
}

void ParticleSystem::update() {
  // Purely visual: a headless run has nobody to show it to.
  if (Application::headless()) return;
  simulate(Time::deltaTime());
}

void ParticleSystem::appendBillboards(BillboardBatch& out) const {
  const Mat4& m = transform().localToWorld();
  for (const Particle& p : particles_) {
    // Share of life spent, which blends colour and size: age 0.5 of life 2 gives 0.25, so sizes 1
    // to 3 yield 1.5. A life of zero counts as finished instead of dividing by zero.
    const float k = p.life > 0 ? p.age / p.life : 1.0f;
    Billboard b;
    b.position = worldSpace ? p.pos : Vec3(m * Vec4(p.pos, 1.0f));
    b.color = startColor + (endColor - startColor) * k;
    const float s = startSize + (endSize - startSize) * k;
    b.size = Vec2(s);
    if (stretch > 0.0f) b.stretch = (worldSpace ? p.vel : Vec3(m * Vec4(p.vel, 0.0f))) * stretch;
    out.billboards.push_back(b);
  }
}

// --- Flare -------------------------------------------------------------------------------

Flare::Flare(const Flare& o) : Component(o), color(o.color), size(o.size), brightness(o.brightness) {}
Flare::~Flare() { delist(this, registered_); }
void Flare::awake() { enlist(this, registered_); }

// --- static batching ---------------------------------------------------------------------

std::vector<MeshRenderer*> combineStatic(GameObject* root) {
  std::vector<MeshRenderer*> made;
  if (!root) return made;
  const Mat4 toRoot = glm::inverse(root->transform().localToWorld());
  // Grouping goes by material pointer, keep holds shared ownership for the new renderers, and
  // order records first use, because a map sorted by address could create the objects in a
  // different order each run.
  std::map<Material*, std::shared_ptr<Mesh>> groups;
  std::map<Material*, std::shared_ptr<Material>> keep;
  std::vector<Material*> order;
  for (MeshRenderer* r : root->getAllInChildren<MeshRenderer>()) {
    if (!r->enabled() || !r->mesh || r->materials.empty()) continue;
    // Transparent pieces keep their own renderer: they must be sorted each frame.
    const bool allOpaque = std::all_of(r->materials.begin(), r->materials.end(), [](const auto& m) {
      return m && m->blend != BlendMode::Alpha && m->blend != BlendMode::Additive;
    });
    // One transparent or missing material keeps the whole renderer out, since it is switched off
    // as a unit below.
    if (!allOpaque) continue;
    const Mat4 m = toRoot * r->transform().localToWorld();
    // The inverse transpose keeps normals perpendicular to their surfaces under uneven scaling,
    // where the plain matrix would tilt them.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const Mesh& src = *r->mesh;
    const size_t parts = std::max<size_t>(1, src.submeshes.size());
    for (size_t s = 0; s < parts; ++s) {
      // Surplus sub-meshes reuse the last material: three parts with two materials take 0, 1, 1.
      // buildRenderFrame applies the same rule, so merging does not change which material a part
      // gets.
      const std::shared_ptr<Material>& mat = r->materials[std::min(s, r->materials.size() - 1)];
      auto& dst = groups[mat.get()];
      if (!dst) {
        dst = std::make_shared<Mesh>();
        dst->name = "combined " + mat->name;
        keep[mat.get()] = mat;
        order.push_back(mat.get());
      }
      const uint32_t first = src.submeshes.empty() ? 0 : src.submeshes[s].firstIndex;
      const uint32_t count =
          src.submeshes.empty() ? static_cast<uint32_t>(src.indices.size()) : src.submeshes[s].indexCount;
      // Taken before the vertices are appended, as the offset for their indices: with 24 already
      // present, source index 3 becomes 27. The full vertex list is copied for each part, so this
      // single offset is enough.
      const uint32_t base = static_cast<uint32_t>(dst->vertices.size());
      for (const Vertex& v : src.vertices) {
        Vertex w = v;
        w.position = Vec3(m * Vec4(v.position, 1.0f));
        w.normal = glm::normalize(nm * v.normal);
        dst->vertices.push_back(w);
      }
      for (uint32_t i = first; i < first + count && i < src.indices.size(); ++i)
        dst->indices.push_back(base + src.indices[i]);
    }
    r->setEnabled(false);
  }
  for (Material* key : order) {
    GameObject* o = root->scene().create("combined", root);
    auto* r = o->add<MeshRenderer>();
    // Culling relies on the mesh's bounds, so they must be computed once all pieces are in.
    groups[key]->recalculateBounds();
    r->mesh = groups[key];
    r->materials = {keep[key]};
    made.push_back(r);
  }
  return made;
}

// --- frame building ----------------------------------------------------------------------

void buildRenderFrame(Scene& scene, RenderFrame& f, int width, int height) {
  f.clear();
  f.width = width;
  f.height = height;
  f.environment = RenderSettings::environment();
  Camera* cam = Camera::main();
  // Without a camera the frame keeps its size and environment but has nothing to draw.
  if (!cam) return;
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  f.camera.view = cam->viewMatrix();
  f.camera.projection = cam->projectionMatrix(aspect);
  f.camera.position = cam->transform().position();
  f.camera.fovDegrees = cam->fieldOfView;
  f.camera.nearPlane = cam->nearClip;
  f.camera.farPlane = cam->farClip;
  f.camera.clearColor = cam->clearColor;
  const Frustum frustum(f.camera.projection * f.camera.view);
  const Vec3 camPos = f.camera.position;
  const Vec3 camFwd = cam->transform().forward();

  for (MeshRenderer* r : scene.registry<MeshRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->mesh || r->materials.empty()) continue;
    if (!frustum.sees(r->worldBounds())) continue;
    const Mat4& model = r->transform().localToWorld();
    // Distance along the view direction to the object's origin, not to its nearest point; moving
    // sideways does not change it.
    const float depth = glm::dot(r->transform().position() - camPos, camFwd);
    const Mesh& mesh = *r->mesh;
    const size_t parts = mesh.submeshes.empty() ? 1 : mesh.submeshes.size();
    for (size_t s = 0; s < parts; ++s) {
      const Material* mat = r->materials[std::min(s, r->materials.size() - 1)].get();
      if (!mat) continue;
      DrawItem item;
      // The item borrows mesh and material by raw pointer, so both must outlive the use of the
      // frame.
      item.mesh = &mesh;
      item.material = mat;
      item.model = model;
      item.viewDepth = depth;
      if (!mesh.submeshes.empty()) {
        item.firstIndex = mesh.submeshes[s].firstIndex;
        item.indexCount = mesh.submeshes[s].indexCount;
      }
      const bool transparent = mat->blend == BlendMode::Alpha || mat->blend == BlendMode::Additive;
      (transparent ? f.transparent : f.opaque).push_back(item);
    }
  }
  // Farthest first, so that nearer surfaces blend over those behind. Parts of one renderer share a
  // depth, and there the lower renderQueue goes first.
  std::sort(f.transparent.begin(), f.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.viewDepth != b.viewDepth) return a.viewDepth > b.viewDepth;
    return a.material->renderQueue < b.material->renderQueue;
  });

  for (Light* l : scene.registry<Light>()) {
    if (!l->isActiveAndEnabled() || l->intensity <= 0.0f) continue;
    LightData d;
    d.type = l->type;
    d.position = l->transform().position();
    d.direction = l->transform().forward();
    d.color = l->color;
    d.intensity = l->intensity;
    d.range = l->range;
    d.spotAngle = l->spotAngle;
    // A directional light reaches everywhere and is never culled. Others are tested by a cube of
    // their range, so a lamp outside the view still counts while its light may reach in.
    if (d.type != LightType::Directional &&
        !frustum.sees({d.position - Vec3(d.range), d.position + Vec3(d.range)}))
      continue;
    f.lights.push_back(d);
  }
  // Nearest lights first: the backend keeps as many as it can.
  std::sort(f.lights.begin(), f.lights.end(), [&](const LightData& a, const LightData& b) {
    return glm::length(a.position - camPos) < glm::length(b.position - camPos);
  });

  for (ParticleSystem* p : scene.registry<ParticleSystem>()) {
    if (!p->isActiveAndEnabled() || p->particleCount() == 0) continue;
    f.billboards.emplace_back();
    // The reference holds only until the next batch is added, as the vector may then move its
    // elements.
    BillboardBatch& b = f.billboards.back();
    b.texture = p->texture.get();
    b.blend = p->blend;
    p->appendBillboards(b);
  }
  // All visible flares share one batch, added after the particle batches and only if it holds
  // something.
  BillboardBatch flares;
  flares.blend = BlendMode::Additive;
  for (Flare* fl : scene.registry<Flare>()) {
    if (!fl->isActiveAndEnabled() || fl->brightness <= 0.0f) continue;
    const Vec3 p = fl->transform().position();
    if (!frustum.sees({p - Vec3(fl->size), p + Vec3(fl->size)})) continue;
    Billboard bb;
    bb.position = p;
    // Brightness scales red, green and blue but not alpha: the default colour at brightness 2
    // becomes (2, 1.8, 1.4, 1).
    bb.color = fl->color * Vec4(Vec3(fl->brightness), 1.0f);
    bb.size = Vec2(fl->size);
    flares.billboards.push_back(bb);
  }
  if (!flares.billboards.empty()) f.billboards.push_back(std::move(flares));
}

}  // namespace eng
