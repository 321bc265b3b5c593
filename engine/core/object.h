#pragma once
// Every scene object and component is an Object: it owns a slot in the process-wide handle table,
// so weak references (Ref<T>) can tell a live target from a destroyed one.
#include <cstdint>

namespace engine {

/// A generational handle: the slot index and the generation it was issued for. Index 0 is null.
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(Handle, Handle) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] Handle handle() const { return handle_; }

    /// The live object behind a handle, or null once it has been destroyed. O(1).
    [[nodiscard]] static Object* resolve(Handle h);

private:
    Handle handle_;
};

}  // namespace engine
