/*
 * Turns the stored marker into its menu word; any value but CONTINUE_MARKER gives "Start".
 */
#include "game/game_state.h"

const char* StartMarkerText(uint8_t marker) { return marker == CONTINUE_MARKER ? "Continue" : "Start"; }
