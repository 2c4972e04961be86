// Routines: timed sequences written as C++20 coroutines.
//
//   eng::Routine Blinker::blink() {
//     for (int i = 0; i < 10; ++i) { toggle(); co_await eng::seconds(0.1f); }
//   }
//   startRoutine(blink());
//
// A routine runs on a component. It starts at once and runs to its first wait. Deactivating
// or destroying the component's object stops it; disabling the component does not.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Component;
class RoutineScheduler;

// Sanitizer builds give every frame its own heap block, so that AddressSanitizer still
// reports a frame used after it was destroyed.
#if defined(__SANITIZE_ADDRESS__)
#define REDLINE_ROUTINE_FRAME_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REDLINE_ROUTINE_FRAME_POOL 0
#endif
#endif
#ifndef REDLINE_ROUTINE_FRAME_POOL
#define REDLINE_ROUTINE_FRAME_POOL 1
#endif

// Memory for coroutine frames: one free list per size class. Routines start all through a
// run (lane changes, gear shifts, blinkers); a new one takes the frame of one that ended
// instead of going to the heap. An empty class grows by a chunk of several frames, and the
// pool keeps what it has (about the most frames alive at once). Main-loop thread only, like
// the scheduler: no locking.
class RoutineFramePool {
 public:
  static constexpr size_t kGranule = 64;      // size classes step by this much
  static constexpr size_t kMaxPooled = 4096;  // bigger frames go straight to the heap
  static constexpr bool kEnabled = REDLINE_ROUTINE_FRAME_POOL != 0;

  static void* allocate(size_t bytes);
  // `bytes` as given to allocate.
  static void release(void* p, size_t bytes) noexcept;

  // Frames waiting in the free lists, and chunks the pool has taken from the heap.
  static size_t freeFrames();
  static size_t heapChunks();
};

// Identifies a started routine; id 0 is "none".
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class Routine {
 public:
  enum class Wait : uint8_t { None, NextFrame, GameTime, RealTime, Other };

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0.0;
    uint64_t frame = 0;
    uint64_t waitFor = 0;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }

#if REDLINE_ROUTINE_FRAME_POOL
    static void* operator new(size_t bytes) { return RoutineFramePool::allocate(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { RoutineFramePool::release(p, bytes); }
#endif
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle release() { return std::exchange(h_, {}); }

  // `co_await child()` inside a routine runs the child on the same component and waits
  // for it to end.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

struct Routine::ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.valid(); }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

// --- Waits -------------------------------------------------------------------------------

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  double seconds;
  bool realTime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitRoutine {
  RoutineHandle target;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume in the next frame.
inline WaitNextFrame nextFrame() { return {}; }
// Resume after t seconds of game time (stands still while the game is paused).
inline WaitSeconds seconds(double t) { return {t, false}; }
// Resume after t seconds of real time (runs on while the game is paused).
inline WaitSeconds realSeconds(double t) { return {t, true}; }
// Resume once another routine has ended.
inline WaitRoutine waitFor(RoutineHandle r) { return {r}; }

// --- Scheduler (one per scene) -----------------------------------------------------------

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  RoutineHandle start(Component* owner, Routine routine);
  void stop(RoutineHandle h);
  // Stops the owner's routines (its timed calls go on: see cancelInvoke).
  void stopOwner(const Component* owner);
  bool running(RoutineHandle h) const;
  size_t count() const;

  // Timed calls: after `delay` seconds of game time, then every `rate` seconds (rate < 0:
  // once). Cancelled by name or with the owner.
  void invoke(Component* owner, std::string name, double delay, double rate, std::function<void()> fn);
  void cancelInvoke(const Component* owner, const std::string& name);  // empty name: all
  bool isInvoking(const Component* owner, const std::string& name) const;

  // Resumes the routines whose wait is over and fires due timed calls.
  void tick();
  void clear();

 private:
  struct Slot {
    Routine::Handle h;
    Component* owner;
    uint64_t id;
    bool dead;
  };
  struct Timer {
    Component* owner;
    std::string name;
    double next;
    double rate;
    std::function<void()> fn;
    bool dead;
  };
  bool due(const Routine::promise_type& p) const;
  const Slot* findSlot(uint64_t id) const;
  void resume(size_t index);
  void sweep();

  static constexpr size_t kSlotReserve = 128;
  std::vector<Slot> slots_;
  std::vector<Timer> timers_;
  uint64_t nextId_ = 1;
  uint64_t runningId_ = 0;
  int tickDepth_ = 0;
  friend struct Routine::ChildAwaiter;
};

}  // namespace eng
