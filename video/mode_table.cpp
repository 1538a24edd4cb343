#include "video/mode_table.h"

namespace {
constexpr CrtcPair H320[] = {{0x00, 0x5F}, {0x01, 0x4F}, {0x02, 0x50},
                             {0x03, 0x82}, {0x04, 0x54}, {0x05, 0x80}};
constexpr CrtcPair H360[] = {{0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A},
                             {0x03, 0x8E}, {0x04, 0x5E}, {0x05, 0x8A}};
// The vertical lists set the write protection of 00h-07h again with register 11h, so they
// come after the horizontal list and write 06h and 07h before 11h.
constexpr CrtcPair V400[] = {{0x06, 0xBF}, {0x07, 0x1F}, {0x10, 0x9C}, {0x11, 0x8E},
                             {0x12, 0x8F}, {0x15, 0x96}, {0x16, 0xB9}};
constexpr CrtcPair V480[] = {{0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0x8C},
                             {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x06}};
constexpr CrtcPair Single[] = {{0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3}};
constexpr CrtcPair Doubled[] = {{0x09, 0x41}, {0x14, 0x00}, {0x17, 0xE3}};
}  // namespace

const ModeRecord ModeTable[MODE_COUNT] = {
    {0x63, 4, 320, 200, 1302, 816, {H320, V400, Doubled}},
    {0x63, 2, 320, 400, 648, 816, {H320, V400, Single}},
    {0x67, 3, 360, 200, 1302, 728, {H360, V400, Doubled}},
    {0x67, 1, 360, 400, 648, 816, {H360, V400, Single}},
    {0xE3, 3, 320, 240, 1088, 818, {H320, V480, Doubled}},
    {0xE3, 1, 320, 480, 540, 818, {H320, V480, Single}},
    {0xE7, 3, 360, 240, 1092, 728, {H360, V480, Doubled}},
    {0xE7, 1, 360, 480, 544, 728, {H360, V480, Single}},
};
