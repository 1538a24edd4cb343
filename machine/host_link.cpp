#include "machine/host_link.h"

namespace {
HostLink nobody;
HostLink* current = &nobody;
}  // namespace

HostLink& Host() { return *current; }

void SetHostLink(HostLink* host) { current = host ? host : &nobody; }
