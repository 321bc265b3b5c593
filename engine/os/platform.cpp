#include "engine/os/platform.h"

namespace engine::os {

namespace {
Platform g_platform = Platform::Headless;
int g_width = 1280;
int g_height = 720;
}  // namespace

Platform platform() { return g_platform; }
void setPlatform(Platform p) { g_platform = p; }

int screenWidth() { return g_width; }
int screenHeight() { return g_height; }
void setScreenSize(int width, int height) {
    g_width = width;
    g_height = height;
}

}  // namespace engine::os
