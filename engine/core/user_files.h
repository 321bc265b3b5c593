#pragma once
// Keeping what the game writes to the user data folder. Natively a file is on disk once it is
// written, and this does nothing. In the web build the folder lives in memory, copied from the
// browser's persistent storage when the page loads; this starts copying it back, so a page closed
// right after a write keeps it. Call it after each write that must last (the settings store calls it
// after every write it makes), not per frame: a copy costs milliseconds.
namespace engine {

void userFilesWritten();

}  // namespace engine
