#pragma once
// Host: what the game keeps of the machine it runs on, for as long as the program runs — the
// settings store in use, the data folders and the content folder, the platform kind, screen size and
// URL opener, and the audio mixer. The program owns one and hands it to its engine; an engine given
// none makes its own default host and owns it. The subsystems keep their pieces in its state slots
// (the store in engine/store/settings.cpp, the folders in engine/os/data_folders.cpp, the os state in
// engine/os/os_state.h, the mixer in engine/audio/mixer.cpp), so this class does not know their types.
//
// A new host is headless at 1280x720, with no settings store, no data-folder override, no content
// folder set and a silent mixer at full volume: nothing carries over from another host.
//
// The program's host must outlive its engine and its audio device (the device plays the host's mixer
// on its own thread). Not thread-safe, except that the mixer locks itself.
#include "engine/core/state_slots.h"

namespace engine {

class Host {
public:
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The subsystem's T kept by this host, default-made the first time it is asked for.
    template <class T>
    [[nodiscard]] T& state() {
        return state_.get<T>();
    }
    /// The subsystem's T if it was made, else null.
    template <class T>
    [[nodiscard]] T* findState() const {
        return state_.find<T>();
    }

private:
    StateSlots state_;
};

}  // namespace engine
