#pragma once
// StateSlots: the state an owner (the World, the Engine, the Host) holds for modules whose types it
// does not know: the World's canvas and renderer lists, the Engine's vehicle package player, the
// Host's settings store in use and mixer. One value of each type, made on first use and destroyed
// with the owner (in the reverse order of making), so a second owner starts from nothing and no one
// resets anything.
// Lookup is an index into a small vector: cheap enough for every frame.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
std::size_t nextSlotIndex();
/// A number per type, given out on first use; the same for every owner.
template <class T>
std::size_t slotIndex() {
    static const std::size_t index = nextSlotIndex();
    return index;
}
}  // namespace detail

class StateSlots {
public:
    StateSlots() = default;
    ~StateSlots() {
        while (!made_.empty()) {
            const std::size_t i = made_.back();
            made_.pop_back();
            slots_[i].reset();
        }
    }
    StateSlots(const StateSlots&) = delete;
    StateSlots& operator=(const StateSlots&) = delete;

    /// The owner's T, default-made the first time it is asked for.
    template <class T>
    T& get() {
        const std::size_t i = detail::slotIndex<T>();
        if (i >= slots_.size()) slots_.resize(i + 1);
        if (!slots_[i]) {
            slots_[i] = std::make_shared<T>();
            made_.push_back(i);
        }
        return *static_cast<T*>(slots_[i].get());
    }
    /// The owner's T if it was made, else null.
    template <class T>
    [[nodiscard]] T* find() const {
        const std::size_t i = detail::slotIndex<T>();
        return i < slots_.size() ? static_cast<T*>(slots_[i].get()) : nullptr;
    }

private:
    std::vector<std::shared_ptr<void>> slots_;  // shared_ptr<void> remembers how to delete its T
    std::vector<std::size_t> made_;
};

}  // namespace engine
