/*
 * Passes key events straight on while none is held back; otherwise they queue in waiting_, and
 * HandOver sends on the front ones.
 */
#include "machine/host_key_events.h"

#include <cstddef>

void HostKeyEvents::Press(KeyId id) { Add({Kind::Press, id}); }

void HostKeyEvents::Release(KeyId id) { Add({Kind::Release, id}); }

void HostKeyEvents::ReleaseAll() { Add({Kind::ReleaseAll, 0}); }

void HostKeyEvents::HandOver() {
  size_t handed = 0;
  // Asked afresh for each event, since a press just handed on may hold back its own release.
  while (handed < waiting_.size() && !MustWait(waiting_[handed])) {
    Hand(waiting_[handed]);
    ++handed;
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(handed));
}

void HostKeyEvents::Add(Event event) {
  // Anything behind a held release queues too, even a press, so order is kept.
  if (waiting_.empty() && !MustWait(event)) {
    Hand(event);
  } else {
    waiting_.push_back(event);
  }
}

bool HostKeyEvents::MustWait(const Event& event) {
  return event.kind == Kind::Release && KeyboardPressIsWaiting(event.id);
}

void HostKeyEvents::Hand(const Event& event) {
  switch (event.kind) {
    case Kind::Press: KeyboardPressKey(event.id); break;
    case Kind::Release: KeyboardReleaseKey(event.id); break;
    case Kind::ReleaseAll: KeyboardReleaseAll(); break;
  }
}
