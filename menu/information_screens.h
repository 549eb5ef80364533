// Menu items 11 and 22: texts only, each in a colour of its own.
#pragma once

#include "menu/dialog.h"

ScreenEnd show_version_info();
ScreenEnd show_about();
