#pragma once
// The tracking-consent binding: asks the player once per process whether adverts may track them.
// The answer arrives later, as text, through ConsentReceiver::SetResult on the main thread at the
// platform-messages point of a frame. In a window the question is a small dialog; its answer is
// remembered in the user data folder, so a later run answers at once, as a real device would.
#include <stdexcept>
#include <string>

namespace sdk::tracking {

/// The file in the user data folder that remembers the answer given in a window (one line).
inline constexpr const char* kRememberedAnswerFile = "tracking-consent.txt";

/// Raised by requestAuthorization when the platform cannot ask (configurable in the simulation).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Asks for tracking authorisation; only the first call in a process asks, later ones do nothing.
/// May throw Error.
void requestAuthorization();

/// A component that takes the answer. The binding delivers each answer to every such component on
/// an active scene object, in scene order (as a message to the scene object would).
class ConsentReceiver {
public:
    virtual ~ConsentReceiver() = default;
    virtual void SetResult(const std::string& result) = 0;
};

}  // namespace sdk::tracking
