/*
 * Answers the kind of player, screen size and tilt from the current host's state, and changes them
 * there. Queries go through current(), which falls back to constant defaults; setters go through
 * osStateFor(), which logs and yields null with no engine, so the change is dropped.
 */
#include "engine/os/platform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/host.h"
#include "engine/core/log.h"
#include "engine/os/os_state.h"

namespace engine::os {

namespace detail {
OsState* osState() {
    Engine* e = Engine::tryCurrent();
    return e ? &e->host().state<OsState>() : nullptr;
}

OsState* osStateFor(const char* form) {
    OsState* s = osState();
    if (!s) logError(noEngineRunning(form));
    return s;
}
}  // namespace detail

namespace {
const detail::OsState kDefaults;
const detail::OsState& current() {
    const detail::OsState* s = detail::osState();
    return s ? *s : kDefaults;
}
}  // namespace

Platform platform() { return current().platform; }
void setPlatform(Platform p) {
    if (detail::OsState* s = detail::osStateFor("engine::os::setPlatform")) s->platform = p;
}

int screenWidth() { return current().width; }
int screenHeight() { return current().height; }
void setScreenSize(int width, int height) {
    if (detail::OsState* s = detail::osStateFor("engine::os::setScreenSize")) {
        s->width = width;
        s->height = height;
    }
}

std::optional<float> deviceTilt() { return current().tilt; }
void setDeviceTilt(float tilt) {
    if (detail::OsState* s = detail::osStateFor("engine::os::setDeviceTilt")) {
        // NaN is tested first because std::clamp would pass it through and store it as a tilt.
        // Other values are limited: 1.7 is kept as 1.
        if (std::isnan(tilt)) s->tilt.reset();
        else s->tilt = std::clamp(tilt, -1.f, 1.f);
    }
}

}  // namespace engine::os
