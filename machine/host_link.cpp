/*
 * Keeps a pointer to the current host; setting null restores the built-in default, so Host() stays
 * valid.
 */
#include "machine/host_link.h"

#include <cstdio>

namespace {
HostLink nobody;
HostLink* current = &nobody;
}  // namespace

HostLink& Host() { return *current; }

void SetHostLink(HostLink* host) { current = host ? host : &nobody; }

void HostLink::PrintLine(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
