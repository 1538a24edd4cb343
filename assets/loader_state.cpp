/*
 * Defines the single record that the sprite and palette loaders share.
 */
#include "assets/loader_state.h"

LoaderRecord loaderState;
