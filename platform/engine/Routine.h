// Routines: resumable work as C++20 coroutines, stepped by the engine once
// per frame after the per-frame step. A routine is started on a behaviour
// (Behaviour::StartRoutine) and runs at once up to its first wait:
//
//   engine::Routine LauncherMain::loadConfig() {
//     engine::WebRequest request(url);
//     co_await request;                    // until the request is done
//     co_await engine::NextFrame{};        // one frame
//     co_await engine::Seconds{2};         // game time (follows the time scale)
//     co_await engine::RealSeconds{0.1f};  // real time
//   }
//
// Stopping a routine, or destroying its behaviour, destroys the coroutine
// frame, so its locals (requests, buffers) are released then (RAII).
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

struct NextFrame {};
struct Seconds {
  float value;
};
struct RealSeconds {
  float value;
};
struct WaitUntil {
  std::function<bool()> ready;
};

// Anything a routine can wait for until it is done (a web request, a download).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct Wait {
    std::function<bool()> ready;  // empty: no wait
    bool await_ready() const noexcept { return !ready; }
    void await_suspend(Handle h) noexcept { h.promise().ready = std::move(ready); }
    void await_resume() const noexcept {}
  };

  struct promise_type {
    std::function<bool()> ready;  // the current wait; the engine resumes once it holds
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    Wait await_transform(NextFrame);
    Wait await_transform(Seconds wait);
    Wait await_transform(RealSeconds wait);
    Wait await_transform(WaitUntil wait) { return Wait{std::move(wait.ready)}; }
    template <std::derived_from<AsyncOperation> Op>
    Wait await_transform(Op& op) {
      if (op.IsDone()) return Wait{};
      return Wait{[&op] { return op.IsDone(); }};
    }
    template <std::derived_from<AsyncOperation> Op>
    Wait await_transform(const std::shared_ptr<Op>& op) {
      if (!op || op->IsDone()) return Wait{};
      return Wait{[op] { return op->IsDone(); }};
    }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Release();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Release(); }

  // Hands the coroutine to the scheduler, which destroys it when done.
  Handle Take() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Release() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies a started routine, for Behaviour::StopRoutine. 0 is none.
using RoutineId = unsigned long long;

}  // namespace engine
