#include "platform/core/Routine.h"

#include <algorithm>
#include <new>

#include "platform/core/Time.h"

namespace eng {

namespace {
struct FreeFrame {
  FreeFrame* next;
};
constexpr size_t kFrameClasses = RoutineFramePool::kMaxPooled / RoutineFramePool::kGranule;
// A class grows by a chunk of at least this many frames, or this many bytes for small ones.
constexpr size_t kChunkFrames = 8;
constexpr size_t kChunkBytes = 8192;
// Plain data with no destructor: frames of routines torn down during static destruction
// still have a pool to go back to.
struct FramePoolState {
  FreeFrame* free[kFrameClasses];
  size_t freeCount;
  size_t heapCount;
};
constinit FramePoolState g_framePool{};

size_t frameClass(size_t bytes) { return (std::max<size_t>(bytes, 1) - 1) / RoutineFramePool::kGranule; }
}  // namespace

void* RoutineFramePool::allocate(size_t bytes) {
  if (bytes > kMaxPooled) return ::operator new(bytes);
  const size_t c = frameClass(bytes);
  if (FreeFrame* f = g_framePool.free[c]) {
    g_framePool.free[c] = f->next;
    --g_framePool.freeCount;
    return f;
  }
  // Empty: take a chunk of several frames of the class's full size (so that any frame of
  // the class fits), keep one and free-list the rest. Chunks are never handed back.
  const size_t size = (c + 1) * kGranule;
  const size_t n = std::max<size_t>(kChunkFrames, kChunkBytes / size);
  auto* chunk = static_cast<char*>(::operator new(n * size));
  ++g_framePool.heapCount;
  for (size_t i = n - 1; i > 0; --i) g_framePool.free[c] = new (chunk + i * size) FreeFrame{g_framePool.free[c]};
  g_framePool.freeCount += n - 1;
  return chunk;
}

void RoutineFramePool::release(void* p, size_t bytes) noexcept {
  if (!p) return;
  if (bytes > kMaxPooled) {
    ::operator delete(p);
    return;
  }
  const size_t c = frameClass(bytes);
  g_framePool.free[c] = new (p) FreeFrame{g_framePool.free[c]};
  ++g_framePool.freeCount;
}

size_t RoutineFramePool::freeFrames() { return g_framePool.freeCount; }
size_t RoutineFramePool::heapChunks() { return g_framePool.heapCount; }

void WaitNextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::Wait::NextFrame;
  h.promise().frame = Time::frameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = realTime ? Routine::Wait::RealTime : Routine::Wait::GameTime;
  p.until = (realTime ? Time::realtimeSinceClockStart() : Time::time()) + seconds;
}

bool WaitRoutine::await_ready() const noexcept { return target.id == 0; }

void WaitRoutine::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::Wait::Other;
  h.promise().waitFor = target.id;
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  auto& pp = parent.promise();
  RoutineHandle c = pp.scheduler->start(pp.owner, std::move(child));
  if (!pp.scheduler->running(c)) return false;  // finished at once: carry on
  pp.wait = Wait::Other;
  pp.waitFor = c.id;
  return true;
}

RoutineScheduler::~RoutineScheduler() { clear(); }

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  // Room for a run's routines from the start: growing the list later would allocate mid-run.
  if (slots_.capacity() == 0) slots_.reserve(kSlotReserve);
  const uint64_t id = nextId_++;
  h.promise().owner = owner;
  h.promise().scheduler = this;
  slots_.push_back({h, owner, id, false});
  resume(slots_.size() - 1);
  return {id};
}

const RoutineScheduler::Slot* RoutineScheduler::findSlot(uint64_t id) const {
  // Ids grow monotonically and slots are appended, so the list stays sorted by id.
  auto it = std::lower_bound(slots_.begin(), slots_.end(), id,
                             [](const Slot& s, uint64_t v) { return s.id < v; });
  return (it != slots_.end() && it->id == id) ? &*it : nullptr;
}

bool RoutineScheduler::running(RoutineHandle h) const {
  const Slot* s = findSlot(h.id);
  return s && !s->dead && !s->h.done();
}

size_t RoutineScheduler::count() const {
  return static_cast<size_t>(std::count_if(slots_.begin(), slots_.end(),
                                           [](const Slot& s) { return !s.dead && !s.h.done(); }));
}

void RoutineScheduler::stop(RoutineHandle h) {
  if (const Slot* s = findSlot(h.id)) const_cast<Slot*>(s)->dead = true;
}

void RoutineScheduler::stopOwner(const Component* owner) {
  for (Slot& s : slots_)
    if (s.owner == owner) s.dead = true;
}

void RoutineScheduler::invoke(Component* owner, std::string name, double delay, double rate,
                              std::function<void()> fn) {
  timers_.push_back({owner, std::move(name), Time::time() + delay, rate, std::move(fn), false});
}

void RoutineScheduler::cancelInvoke(const Component* owner, const std::string& name) {
  for (Timer& t : timers_)
    if (t.owner == owner && (name.empty() || t.name == name)) t.dead = true;
}

bool RoutineScheduler::isInvoking(const Component* owner, const std::string& name) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
    return !t.dead && t.owner == owner && (name.empty() || t.name == name);
  });
}

bool RoutineScheduler::due(const Routine::promise_type& p) const {
  switch (p.wait) {
    case Routine::Wait::None: return true;
    case Routine::Wait::NextFrame: return Time::frameCount() > p.frame;
    case Routine::Wait::GameTime: return Time::time() >= p.until;
    case Routine::Wait::RealTime: return Time::realtimeSinceClockStart() >= p.until;
    case Routine::Wait::Other: return !running({p.waitFor});
  }
  return true;
}

void RoutineScheduler::resume(size_t index) {
  Routine::Handle h = slots_[index].h;
  const uint64_t saved = runningId_;
  runningId_ = slots_[index].id;
  h.promise().wait = Routine::Wait::None;
  h.resume();
  runningId_ = saved;
}

void RoutineScheduler::tick() {
  ++tickDepth_;
  // Routines started while ticking are appended; they already ran to their first wait.
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    if (slots_[i].dead || slots_[i].h.done()) continue;
    if (due(slots_[i].h.promise())) resume(i);
  }
  const size_t tn = timers_.size();
  for (size_t i = 0; i < tn; ++i) {
    if (timers_[i].dead || Time::time() < timers_[i].next) continue;
    std::function<void()> fn = timers_[i].fn;  // the call may add timers
    if (timers_[i].rate < 0) {
      timers_[i].dead = true;
    } else {
      timers_[i].next += std::max(timers_[i].rate, 1e-4);
    }
    fn();
  }
  --tickDepth_;
  sweep();
}

void RoutineScheduler::sweep() {
  // Frames are destroyed only here, never while one of them is running.
  if (tickDepth_ > 0 || runningId_ != 0) return;
  auto it = std::remove_if(slots_.begin(), slots_.end(), [](Slot& s) {
    if (s.dead || s.h.done()) {
      s.h.destroy();
      return true;
    }
    return false;
  });
  slots_.erase(it, slots_.end());
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                timers_.end());
}

void RoutineScheduler::clear() {
  for (Slot& s : slots_) s.h.destroy();
  slots_.clear();
  timers_.clear();
}

}  // namespace eng
