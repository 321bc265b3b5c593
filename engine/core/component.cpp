/*
 * Links a component to its owner's world: switching it on or off, starting and stopping its
 * routines, and naming its type for messages. World calls are skipped while there is no owner or
 * world.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_names.h"
#include "engine/core/world.h"

namespace engine {

// Names live in the running engine's state, so an engine must exist first; current() aborts
// otherwise.
void registerTypeName(const std::type_info& type, std::string name) {
    Engine::current().state<TypeNames>().add(type, std::move(name));
}

std::string typeNameOf(const std::type_info& type) {
    // Uses tryCurrent() so that a name can still be had with no engine running.
    if (Engine* e = Engine::tryCurrent())
        if (const std::string* name = e->state<TypeNames>().find(type)) return *name;
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : type.name();
    // The demangler allocates with malloc, so the buffer is freed here, after the copy; null is
    // fine.
    std::free(d);
    return s;
}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

std::string Component::typeName() const { return typeNameOf(typeid(*this)); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, so a change made while detached or inactive is kept without
    // calling the world.
    if (!owner_ || !owner_->world() || !owner_->activeInHierarchy()) return;
    if (on) {
        owner_->world()->bringUp(*this);
    } else {
        owner_->world()->bringDown(*this);
    }
}

void Component::startRoutine(Routine r) {
    // Tested before the activity check, so a routine that has already finished logs no error on an
    // inactive component.
    if (r.done()) return;  // ran to its end without waiting
    if (!owner_ || !owner_->world() || !isActiveAndEnabled()) {
        logError("routine: '" + typeName() + "' on '" + (owner_ ? owner_->name() : std::string("?")) +
                 "' cannot start a routine while inactive");
        return;  // the Routine destructor ends it
    }
    owner_->world()->routines().add(r.release(), this);
}

void Component::stopAllRoutines() {
    if (owner_ && owner_->world()) owner_->world()->routines().stopOwnedBy(this);
}

}  // namespace engine
