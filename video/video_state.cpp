#include "video/display_modes.h"

VideoStateRecord VideoState{};
