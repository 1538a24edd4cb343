// What a screen shows, kept from retrace to retrace: each retrace's displayed picture, and
// whether it shows anything new. The window and the page present through it.
#pragma once
#include <cstdint>

#include "machine/picture.h"

class Presenter {
 public:
  // Renders this retrace's picture; true when it differs from the one shown, which it then
  // becomes. A picture that shows nothing new need not be drawn again.
  bool TakeRetrace();
  // What the screen shows: nothing (0 x 0) before the first retrace.
  const Picture& Shown() const { return shown_; }

 private:
  Picture shown_;
  Picture next_;  // this retrace's picture, before it is known to differ
};
