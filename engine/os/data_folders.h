#pragma once
// Where the game keeps its files: the user data folder (settings, saves; writable) and the content
// folder (scenes, templates, textures; read-only). The data-folder override and the content folder
// the build knows of are kept by the host (engine/core/host.h): the forms without a host use the
// current engine's, and with no engine running the queries answer from the environment alone. Each
// query reads the environment and, for the writable folders, creates the folder if needed: call
// them at start-up, not per frame.
#include <filesystem>

namespace engine {
class Host;
}

namespace engine::os {

/// Makes the user data folder `p` (the --data-dir option) on the current engine's host; an empty
/// path clears the override. With no engine running it sets nothing (and logs an error line unless
/// `p` is empty).
void setDataFolderOverride(std::filesystem::path p);
void setDataFolderOverride(Host& host, std::filesystem::path p);
/// The user data folder: the host's override if set, else $XDG_DATA_HOME/tovren (when that is an
/// absolute path), else $HOME/.local/share/tovren (the home folder from the user database when HOME
/// is unset). Created on use; a failure to create it is logged once per call and the path still
/// returned.
[[nodiscard]] std::filesystem::path userDataFolder();
[[nodiscard]] std::filesystem::path userDataFolder(const Host& host);
/// The folder userDataFolder(host) answers, neither made nor logged about (a start-up check).
/// Empty when neither XDG_DATA_HOME nor a home folder is known (it falls back to ./tovren-data).
[[nodiscard]] std::filesystem::path plannedUserDataFolder(const Host& host);
/// The game's persistent data folder: the user data folder.
[[nodiscard]] std::filesystem::path persistentDataPath();
/// The application's own data folder: userDataFolder()/"app", created on use.
[[nodiscard]] std::filesystem::path applicationDataPath();

/// The content folder the build knows of, on the current engine's host (the program sets its own
/// host's at start-up with its compiled-in path); an empty path clears it. With no engine running
/// it sets nothing (and logs an error line unless `p` is empty).
void setContentFolder(std::filesystem::path p);
void setContentFolder(Host& host, std::filesystem::path p);
/// The read-only content folder: $TOVREN_CONTENT if set and not empty, else the path set on the
/// host, else "data" (relative to the working folder).
[[nodiscard]] std::filesystem::path contentFolder();
[[nodiscard]] std::filesystem::path contentFolder(const Host& host);

}  // namespace engine::os
