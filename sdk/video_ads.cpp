#include "sdk/video_ads.h"

namespace sdk::video {

const char* toString(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    return "Failed";
}

Listener::~Listener() = default;
bool isSupported() { return false; }
void addListener(Listener*) {}
void initialize(const std::string&, bool) {}
bool isReady() { return false; }
bool isReady(const std::string&) { return false; }
void show(const std::string&) {}

}  // namespace sdk::video
