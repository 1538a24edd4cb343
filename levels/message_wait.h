// The wait that ends the level-start and lost-ball screens: a key after a half-second mark.
#pragma once

void MessageWait();
