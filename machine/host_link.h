// How the machine consults whoever runs it: a window in real time or a script in virtual
// time. The machine calls the host only at a keyboard poll and once a frame.
#pragma once

class HostLink {
 public:
  virtual ~HostLink() = default;
  // At a keyboard poll, once per logical millisecond: the host hands over the key events
  // that are due (KeyboardPressKey / KeyboardReleaseKey) and may sleep to keep real time.
  // It may end the run by throwing ProgramExit.
  virtual void KeyboardPoll() {}
  // Once a frame, as its display begins just after the vertical retrace: the picture that
  // the frame shows is then available from the VGA model (RenderDisplayedPicture).
  virtual void Retrace() {}
  // Whether a stop report waits for a key before the program ends (a window does;
  // a headless run has nobody to press one).
  virtual bool StopReportWaitsForKey() const { return false; }
  // A line the program printed through the BIOS (it is on the text screen too, as the
  // credit line is): standard output, unless the host has a log of its own.
  virtual void PrintLine(const char* text);
};

// The host of this run; a do-nothing host until one is set.
HostLink& Host();
void SetHostLink(HostLink* host);
