#pragma once
// Routines: C++20 coroutines that run across frames. A routine waits with
//   co_await nextFrame();            // resumes in the next frame's routine pass
//   co_await seconds(0.5f);          // after 0.5 s of game time (never while the time scale is 0)
//   co_await endOfFrame();           // at the end of this frame, after drawing
//   co_await until([&]{ return ...; });  // checked once a frame, e.g. a poll of real time
// Starting a routine (Component::startRoutine) runs it at once up to its first wait. It belongs to the
// component that started it. The coroutine frame is allocated once when the routine is called.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, EndOfFrame, Until };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    std::int64_t notBeforeFrame = 0;  // a wait never ends in the frame it began
    double wakeTime = 0;              // game time, for Seconds
    void* predicateContext = nullptr; // for Until: lives in the suspended coroutine frame
    bool (*predicate)(void*) = nullptr;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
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
    ~Routine() {
        if (h_) h_.destroy();
    }
    [[nodiscard]] bool done() const { return !h_ || h_.done(); }
    /// Gives up ownership of the coroutine (to the scheduler).
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

namespace detail {
/// Frame number and game time as the awaiters see them: the current engine's clock (engine.cpp).
std::int64_t routineFrame();
double routineGameTime();
bool inEndOfFramePass();
}  // namespace detail

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = RoutineWait{WaitKind::NextFrame, detail::routineFrame() + 1};
    }
    void await_resume() const noexcept {}
};

struct SecondsAwaiter {
    float duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = RoutineWait{WaitKind::Seconds, detail::routineFrame() + 1,
                                       detail::routineGameTime() + static_cast<double>(duration)};
    }
    void await_resume() const noexcept {}
};

struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        // Asked for during the end-of-frame pass itself, it means the next frame's end.
        const std::int64_t f = detail::routineFrame() + (detail::inEndOfFramePass() ? 1 : 0);
        h.promise().wait = RoutineWait{WaitKind::EndOfFrame, f};
    }
    void await_resume() const noexcept {}
};

template <class F>
struct UntilAwaiter {
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        RoutineWait w{WaitKind::Until, detail::routineFrame() + 1};
        w.predicateContext = &predicate;
        w.predicate = [](void* p) { return static_cast<bool>((*static_cast<F*>(p))()); };
        h.promise().wait = w;
    }
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() { return {}; }
/// Waits `s` seconds of game time (scaled by the time scale).
inline SecondsAwaiter seconds(float s) { return {s}; }
inline EndOfFrameAwaiter endOfFrame() { return {}; }
/// Waits until `predicate()` is true, checked once a frame from the next frame on.
template <class F>
UntilAwaiter<F> until(F predicate) {
    return {std::move(predicate)};
}

}  // namespace engine
