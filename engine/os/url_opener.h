#pragma once
// Opening a web page in the user's browser. The URL goes to the opener program (xdg-open) as one
// argument, exactly as given: no shell is involved, so nothing in a URL can run a command. Headless,
// or with recording on, URLs are only recorded (for tests and automation). The opener, the recording
// switch and the record are kept by the current engine's host. Costs a process spawn:
// call it on a player's action, not per frame.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::os {

/// Records `url` and, unless headless or recording, starts the opener with it and returns at once.
/// False, with an error line, when the opener cannot be started (or the URL holds a NUL byte).
/// Openers that have finished are reaped on later calls, so none is left a zombie for long.
bool openUrl(std::string_view url);
/// On: URLs are recorded and no program is started, whatever the platform.
void setUrlRecording(bool on);
/// Every URL asked for, oldest first.
[[nodiscard]] const std::vector<std::string>& openedUrls();
void clearOpenedUrls();
/// The opener program, looked up on PATH unless it holds a '/' (default "xdg-open").
void setUrlOpener(std::string program);
/// Reaps openers that have finished; answers how many are still running.
[[nodiscard]] std::size_t runningUrlOpeners();

}  // namespace engine::os
