/*
 * Defines the one program value and binds its references to the two lower records.
 */
#include "game/program.h"

Program program{PlayRecord{}, loaderState, videoLibrary};
