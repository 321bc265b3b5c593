#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
};

// The one process-wide table of the engine, on purpose: static members of game components may hold
// Refs that outlive an engine, and those must keep reading null.
struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
    std::vector<std::uint32_t> freeSlots;
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

}  // namespace

Object::Object() {
    HandleTable& t = table();
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& s = t.slots[index];
    s.object = this;
    handle_ = Handle{index, s.generation};
}

Object::~Object() {
    HandleTable& t = table();
    Slot& s = t.slots[handle_.index];
    s.object = nullptr;
    ++s.generation;  // every outstanding handle to this slot now reads null
    t.freeSlots.push_back(handle_.index);
}

Object* Object::resolve(Handle h) {
    if (h.index == 0) return nullptr;
    const HandleTable& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

}  // namespace engine
