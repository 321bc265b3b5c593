#pragma once
// Where the game keeps its files: the user data folder (settings, saves; writable) and the content
// folder (scenes, templates, textures; read-only). Each query reads the environment and, for the
// writable folders, creates the folder if needed: call them at start-up, not per frame.
#include <filesystem>

namespace engine::os {

/// Makes the user data folder `p` (the --data-dir option); an empty path clears the override.
void setDataFolderOverride(std::filesystem::path p);
/// The user data folder: the override if set, else $XDG_DATA_HOME/tovren (when that is an absolute
/// path), else $HOME/.local/share/tovren (the home folder from the user database when HOME is unset).
/// Created on use; a failure to create it is logged once per call and the path still returned.
[[nodiscard]] std::filesystem::path userDataFolder();
/// The game's persistent data folder: the user data folder.
[[nodiscard]] std::filesystem::path persistentDataPath();
/// The application's own data folder: userDataFolder()/"app", created on use.
[[nodiscard]] std::filesystem::path applicationDataPath();

/// The content folder the build knows of (the program calls this at start-up with its compiled-in
/// path); an empty path clears it.
void setContentFolder(std::filesystem::path p);
/// The read-only content folder: $TOVREN_CONTENT if set and not empty, else the path given to
/// setContentFolder, else "data" (relative to the working folder).
[[nodiscard]] std::filesystem::path contentFolder();

}  // namespace engine::os
