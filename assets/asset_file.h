// The one rule every loader follows with the file services: any failure they report stops
// the program with its message (a missing or short file is not a failure there).
#pragma once
#include "machine/dos_files.h"
#include "machine/stop_report.h"

inline void StopOnFailure(const char* message) {
  if (message != nullptr) StopReport(message);
}
