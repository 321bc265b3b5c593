/*
 * Reduces the running game to one 64-bit number, along with a list of partial hashes that shows
 * where two states differ. The hash call adds a part each for scene, clock, random numbers and
 * settings, then walks every root object recursively, adding parts for the root and its direct
 * children. An object's hash takes in its children's hashes, so a change deep in the tree carries
 * up to its root and into the total. The parts hold views into a shared name buffer that the next
 * hash call clears, so they must be read before then. Hashing a single subtree leaves the parts
 * alone.
 */
#include "app/protocol/state_hash.h"

#include <charconv>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/settings.h"

namespace app {

namespace {

// Size of the stack buffers for one path segment; pathSegment cuts longer names to fit.
constexpr std::size_t kSegment = 256;

void vec3(Fnv64& h, const glm::vec3& v) {
    h.value(v.x);
    h.value(v.y);
    h.value(v.z);
}

// Counts the siblings ahead of o that share its name, stopping at o itself. The list must hold
// smart pointers, as the world's roots do.
template <class Siblings>
std::size_t sameNamedBefore(const Siblings& siblings, const engine::SceneObject& o) {
    std::size_t same = 0;
    for (const auto& s : siblings) {
        if (s.get() == &o) break;
        same += s->name() == o.name();
    }
    return same;
}

}  // namespace

// Fills the digits from the right and always gives 16 of them, so 255 becomes "00000000000000ff"
// and hashes line up as text.
std::string hashText(std::uint64_t h) {
    char buf[17];
    for (int i = 15; i >= 0; --i, h >>= 4) buf[i] = "0123456789abcdef"[h & 15];
    return std::string(buf, 16);
}

// Writes the name, plus an index when earlier siblings share it: three siblings called "crate"
// become "crate", "crate[1]" and "crate[2]". Returns the length and adds no terminating NUL. An
// object with neither parent nor world gets no index.
std::size_t pathSegment(const engine::SceneObject& o, char* out, std::size_t size) {
    std::size_t same = 0;
    if (o.parent()) {
        for (std::size_t i = 0; i < o.parent()->childCount(); ++i) {
            const engine::SceneObject* s = o.parent()->child(i);
            if (s == &o) break;
            same += s->name() == o.name();
        }
    } else if (o.world()) {
        same = sameNamedBefore(o.world()->roots(), o);
    }
    std::size_t n = std::min(o.name().size(), size);
    std::memcpy(out, o.name().data(), n);
    // The index is left out unless at least 13 bytes remain for the brackets and digits, so a name
    // that fills the buffer stays without one.
    if (same > 0 && n + 12 < size) {
        out[n++] = '[';
        n = static_cast<std::size_t>(std::to_chars(out + n, out + size, same).ptr - out);
        out[n++] = ']';
    }
    return n;
}

StateHasher::StateHasher() {
    // Only a starting size: parts_ may grow past it, which is why its entries are reached by index
    // and not by reference.
    parts_.reserve(256);
    // A real limit, unlike the one above: keepName never lets the names grow beyond this capacity.
    names_.reserve(16 * 1024);
}

// Joins prefix and segment with a slash: "/level" and "crate[1]" give "/level/crate[1]", 15 bytes.
// An empty prefix gives a root's path. A name that no longer fits loses only its label, as the
// object's segment still goes into its hash.
std::string_view StateHasher::keepName(std::string_view prefix, std::string_view segment) {
    // Views into names_ must not move while parts_ holds them: past the reserve the name is cut.
    const std::size_t need = prefix.size() + 1 + segment.size();
    if (names_.size() + need > names_.capacity()) return "/(more objects)";
    const std::size_t at = names_.size();
    names_.insert(names_.end(), prefix.begin(), prefix.end());
    names_.push_back('/');
    names_.insert(names_.end(), segment.begin(), segment.end());
    return {names_.data() + at, need};
}

// A non-empty path marks o as a root and makes its children into parts; the recursive calls pass
// an empty one, so nothing deeper is listed. The order of the values is part of the result: moving
// a line changes every hash.
std::uint64_t StateHasher::object(const engine::SceneObject& o, std::string_view segment, std::string_view path) {
    Fnv64 h;
    h.text(segment);
    h.value(static_cast<std::uint8_t>(o.activeSelf()));
    h.text(o.tag());
    const engine::Transform& t = o.transform();
    vec3(h, t.localPosition());
    h.value(t.localRotation().x);
    h.value(t.localRotation().y);
    h.value(t.localRotation().z);
    h.value(t.localRotation().w);
    vec3(h, t.localScale());
    engine::physics::Rigidbody::SimulatedState body;
    const auto* rb = o.getComponent<engine::physics::Rigidbody>();
    const bool simulated = rb && rb->simulatedState(body);
    // The flag goes in even when false, so an object without a simulated body differs from one
    // whose body is at rest at the origin.
    h.value(static_cast<std::uint8_t>(simulated));
    if (simulated) {
        vec3(h, body.origin);
        for (const auto& row : body.basis) vec3(h, row);
        vec3(h, body.velocity);
        vec3(h, body.angularVelocity);
    }
    // Cast to a fixed width so that the bytes hashed do not depend on the size of size_t.
    h.value(static_cast<std::uint32_t>(o.childCount()));
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const engine::SceneObject& c = *o.child(i);
        char seg[kSegment];
        const std::string_view childSegment(seg, pathSegment(c, seg, sizeof seg));
        // Only a root's children become parts of their own; deeper objects count through them.
        if (path.empty()) {
            h.value(object(c, childSegment, {}));
            continue;
        }
        const std::size_t slot = parts_.size();
        // The name is copied into names_ because childSegment points into a stack buffer that ends
        // with this iteration.
        parts_.push_back({2, keepName(path, childSegment), 0});
        const std::uint64_t ch = object(c, childSegment, {});
        parts_[slot].hash = ch;
        h.value(ch);
    }
    return h.get();
}

std::uint64_t StateHasher::subtree(const engine::SceneObject& o) {
    char seg[kSegment];
    const std::string_view segment(seg, pathSegment(o, seg, sizeof seg));
    return object(o, segment, {});
}

// Reuses the last result while the same store reports the same revision, which spares reading
// every key on each call. No store hashes like a store without keys.
std::uint64_t StateHasher::settingsHash(const engine::Settings* s) {
    if (settingsKnown_ && s == settingsFor_ && (!s || s->revision() == settingsRevision_)) return settingsHash_;
    Fnv64 h;
    if (s) {
        for (const std::string& key : s->keys()) {
            const auto kind = s->kindOf(key);
            if (!kind) continue;
            h.text(key);
            // Hashing the kind keeps an int 1 apart from a float 1 under the same key.
            h.value(static_cast<std::uint8_t>(*kind));
            switch (*kind) {
                case engine::Settings::Kind::Int: h.value(static_cast<std::int32_t>(s->getInt(key, 0))); break;
                case engine::Settings::Kind::Float: h.value(s->getFloat(key, 0.f)); break;
                case engine::Settings::Kind::String: h.text(s->getString(key, {})); break;
            }
        }
    }
    settingsFor_ = s;
    settingsRevision_ = s ? s->revision() : 0;
    settingsHash_ = h.get();
    // Marks the cache as filled; without it, a first call with no store could be mistaken for a
    // cached one.
    settingsKnown_ = true;
    return settingsHash_;
}

// The settings pointer may be null. The clock part includes real time since startup, so two states
// that differ only there get different totals.
std::uint64_t StateHasher::hash(engine::Engine& e, const engine::Settings* settings) {
    parts_.clear();
    names_.clear();
    {
        Fnv64 h;
        h.text(e.scenes().activeName());
        h.value(static_cast<std::int32_t>(e.scenes().activeIndex()));
        parts_.push_back({0, "scene", h.get()});
    }
    {
        const engine::Clock& c = e.clock();
        Fnv64 h;
        h.value(c.frameCount);
        h.value(c.time);
        h.value(c.realtimeSinceStartup);
        h.value(c.timeSinceLevelLoad);
        h.value(c.deltaTime);
        h.value(c.unscaledDeltaTime);
        h.value(c.timeScale);
        h.value(c.fixedDeltaTime);
        h.value(c.maxDelta);
        // The physics time still waiting to be stepped is state too: it decides when the next
        // fixed step falls.
        h.value(e.physicsAccumulator());
        parts_.push_back({0, "clock", h.get()});
    }
    {
        Fnv64 h;
        for (std::uint64_t w : e.random().state()) h.value(w);
        for (double v : e.random().queuedValues()) h.value(v);
        parts_.push_back({0, "random", h.get()});
    }
    parts_.push_back({0, "settings", settingsHash(settings)});
    for (const auto& root : e.world().roots()) {
        char seg[kSegment];
        const std::string_view segment(seg, pathSegment(*root, seg, sizeof seg));
        // The root's entry is added before its children so that it precedes them in the list. Its
        // hash is filled in by index afterwards, since object() may grow parts_ and move the
        // entries.
        const std::size_t slot = parts_.size();
        const std::string_view path = keepName({}, segment);
        parts_.push_back({1, path, 0});
        parts_[slot].hash = object(*root, segment, path);
    }
    Fnv64 total;
    for (const StatePart& p : parts_) {
        // Children at depth 2 are already contained in their root's hash, so only the global parts
        // and the roots are added.
        if (p.depth > 1) continue;
        total.text(p.name);
        total.value(p.hash);
    }
    return total.get();
}

}  // namespace app
