// Key events from a host whose events can bunch up: a window or a page may deliver a tap's
// press and release together. Taken in at one poll, the game, which acts on the keyboard
// controller's last byte once a frame, would see only the release; so a release waits, with
// every event after it, until a poll has taken its press in.
#pragma once
#include <vector>

#include "machine/host_keyboard.h"

class HostKeyEvents {
 public:
  void Press(KeyId id);
  void Release(KeyId id);
  void ReleaseAll();
  // Hands over the events that may go now; the host calls it at every keyboard poll.
  void HandOver();

 private:
  enum class Kind { Press, Release, ReleaseAll };
  struct Event {
    Kind kind;
    KeyId id;
  };
  void Add(Event event);
  static bool MustWait(const Event& event);
  static void Hand(const Event& event);

  std::vector<Event> waiting_;
};
