#pragma once
// Everything the engine offers about the platform, in one include.
#include "engine/os/data_folders.h"
#include "engine/os/platform.h"
#include "engine/os/url_opener.h"
