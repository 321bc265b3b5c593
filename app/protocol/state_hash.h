#pragma once
// State hash: one 64-bit figure for the whole state of a running game, so two runs (two processes,
// two builds, a run and its replay) can be compared exactly. It is FNV-1a (64 bits) over, in order:
//   "scene"    the active scene's name and build index;
//   "clock"    frame count, game time, real time, time since the level loaded, this frame's game and
//              real delta, time scale, physics step length, delta cap, and physics time not yet stepped;
//   "random"   the shared generator's four state words, then each queued draw;
//   "settings" every key of the settings store (sorted), its kind and its value;
//   then every root object's subtree in scene order. An object's subtree hash covers its path
//   segment (name, and "[i]" when it is the i-th sibling of that name counting from 0), active flag,
//   tag, local position, rotation and scale, and — when it has a Rigidbody in a physics world — the
//   body's position, rotation matrix, velocity and angular velocity; then its children's subtree
//   hashes in order. Numbers go in as their exact bit patterns (little-endian), texts as a 32-bit
//   length and their bytes, so no rounding hides a difference.
// Each of these pieces is a part with its own hash, as are the children of root objects, so a
// mismatch can be narrowed to "clock", "/Hauler" or "/Hauler/Crate[3]".
// Cost: linear in the objects (about 0.1 µs each); no heap allocation once warm (the settings part is
// recomputed only after a write to the store).
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
class Settings;
}  // namespace engine

namespace app {

/// FNV-1a, 64 bits.
class Fnv64 {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
    }
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void text(std::string_view s) {
        value(static_cast<std::uint32_t>(s.size()));
        bytes(s.data(), s.size());
    }
    [[nodiscard]] std::uint64_t get() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

/// Sixteen lowercase hex digits.
[[nodiscard]] std::string hashText(std::uint64_t h);

struct StatePart {
    /// 0 for scene, clock, random and settings; 1 for a root object; 2 for a root's child.
    int depth = 0;
    /// "scene", "clock", "random", "settings", or the object's path ("/Hauler", "/Hauler/Crate[3]").
    std::string_view name;
    std::uint64_t hash = 0;
};

class StateHasher {
public:
    StateHasher();

    /// The hash of everything listed above; parts() then holds the pieces (their names stay valid
    /// until the next call).
    std::uint64_t hash(engine::Engine& engine, const engine::Settings* settings);
    [[nodiscard]] std::span<const StatePart> parts() const { return parts_; }

    /// The subtree hash of one object, the same figure as its part.
    [[nodiscard]] std::uint64_t subtree(const engine::SceneObject& object);

private:
    /// `path` is the object's kept path when its children are to be parts, else empty.
    std::uint64_t object(const engine::SceneObject& o, std::string_view segment, std::string_view path);
    std::uint64_t settingsHash(const engine::Settings* settings);
    std::string_view keepName(std::string_view prefix, std::string_view segment);

    std::vector<StatePart> parts_;
    std::vector<char> names_;
    const engine::Settings* settingsFor_ = nullptr;
    std::uint64_t settingsRevision_ = 0;
    std::uint64_t settingsHash_ = 0;
    bool settingsKnown_ = false;
};

/// The path segment of `o` among its siblings: "Crate", or "Crate[3]" for the fourth of that name.
/// Written into `out` (at most `size` bytes, cut short when longer); answers the length written.
std::size_t pathSegment(const engine::SceneObject& o, char* out, std::size_t size);

}  // namespace app
