/*
 * Resolves a pad action to a key id through its key's name.
 */
#include "hosts/common/pad_buttons.h"

#include <cassert>

namespace {

constexpr bool InActionOrder() {
  for (size_t i = 0; i < PAD_ACTION_COUNT; ++i) {
    if (static_cast<size_t>(PAD_ACTIONS[i].action) != i) return false;
  }
  return true;
}
static_assert(InActionOrder(), "PadActionKeyOf indexes PAD_ACTIONS by the action");

}  // namespace

KeyId KeyIdForPadAction(PadAction action) {
  const KeyInfo* key = FindKeyByName(PadActionKeyOf(action).keyName);
  assert(key != nullptr);
  // With NDEBUG the assert is gone, and an unknown name gives 0.
  return key != nullptr ? key->id : 0;
}
