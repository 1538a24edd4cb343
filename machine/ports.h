// The bus as the program sees it: port output and input, and byte reads and writes in the
// A000h window, all of them reaching the machine's VGA.
#pragma once
#include <cstdint>

#include "machine/machine.h"

inline void outb(uint16_t port, uint8_t value) { vga.Out(port, value); }
// Index in the low byte to the port, value in the high byte to the port after it.
inline void outw(uint16_t port, uint16_t value) {
  vga.Out(port, static_cast<uint8_t>(value));
  vga.Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}
inline uint8_t inb(uint16_t port) { return vga.In(port); }

// Byte reads and writes in the A000h window; offsets wrap modulo 65536.
inline uint8_t ReadVideoMemory(uint16_t offset) { return vga.Read(offset); }
inline void WriteVideoMemory(uint16_t offset, uint8_t value) { vga.Write(offset, value); }
// A 16-bit write: the low byte at the offset, the high byte at the next.
inline void WriteVideoMemoryWord(uint16_t offset, uint16_t value) {
  vga.Write(offset, static_cast<uint8_t>(value));
  vga.Write(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}
// REP MOVSB in the window: `count` byte moves, each a read at from + i then a write of that
// byte at to + i, in ascending order.
inline void MoveVideoMemory(uint16_t from, uint16_t to, uint32_t count) {
  vga.LatchCopy(from, to, count);
}
