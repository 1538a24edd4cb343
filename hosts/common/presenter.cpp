/*
 * Renders into a spare picture and swaps it in on change.
 */
#include "hosts/common/presenter.h"

#include <utility>

bool Presenter::TakeRetrace() {
  RenderDisplayedPicture(next_);
  if (SamePicture(next_, shown_)) return false;
  std::swap(next_, shown_);
  return true;
}
