// The screens of menu items 1, 2 and 3: a height (and a weight) in, one
// figure out in its box, then the continue pause.
#pragma once

#include "menu/dialog.h"

ScreenEnd run_average_weight();
ScreenEnd run_daily_calories();
ScreenEnd run_obesity_degree();
