/*
 * Defines the one shared video state, whose members start at zero.
 */
#include "video/display_modes.h"

VideoLibraryRecord videoLibrary;
