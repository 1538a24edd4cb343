// The script parser on any text: it either refuses with "line N: ..." naming a line that
// exists, or gives events whose times never decrease and stay within the limit, whose keys
// alternate down and up, and which read back the same after a round through the recorder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "hosts/common/script.h"

namespace {

constexpr int64_t MAX_SCRIPT_MS = int64_t{100} * 86400 * 1000;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "script_fuzz: %s\n", what.c_str());
  std::abort();
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (text.empty() || text.back() == '\n' ? 0 : 1);
}

void CheckEvents(const Script& script) {
  int64_t last = 0;
  bool down[512] = {};
  for (const ScriptEvent& event : script.events) {
    if (event.ms < last || event.ms > MAX_SCRIPT_MS) Fail("event time out of order or range");
    last = event.ms;
    if (event.kind == ScriptEvent::Kind::Down || event.kind == ScriptEvent::Kind::Up) {
      if (event.key >= 512) Fail("key id out of range");
      const bool isDown = event.kind == ScriptEvent::Kind::Down;
      if (down[event.key] == isDown) Fail("a key went down twice or up while not down");
      down[event.key] = isDown;
    }
  }
}

// The recorder writes key events only; they must read back as the same keys at the same times.
void CheckRoundTrip(const Script& script) {
  const std::string path = "recorded.txt";
  ScriptRecorder recorder;
  std::string error;
  if (!recorder.Open(path, script.startHundredths, error)) Fail(error);
  int64_t last = 0;
  for (const ScriptEvent& event : script.events) {
    if (event.kind == ScriptEvent::Kind::Down || event.kind == ScriptEvent::Kind::Up) {
      recorder.KeyEvent(event.ms, event.key, event.kind == ScriptEvent::Kind::Down);
    }
    last = event.ms;
  }
  recorder.End(last);
  recorder.Close();
  std::ifstream in(path);
  Script again;
  if (!ParseScript(in, again, error)) Fail("the recording does not read back: " + error);
  if (again.startHundredths != script.startHundredths) Fail("start time changed");
  size_t j = 0;
  for (const ScriptEvent& event : script.events) {
    if (event.kind != ScriptEvent::Kind::Down && event.kind != ScriptEvent::Kind::Up) continue;
    if (j >= again.events.size()) Fail("recorded events lost");
    const ScriptEvent& back = again.events[j++];
    if (back.ms != event.ms || back.kind != event.kind || back.key != event.key) {
      Fail("a recorded event reads back differently");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratchFolder();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  Script script;
  std::string error;
  if (!ParseScript(in, script, error)) {
    int line = 0;
    if (std::sscanf(error.c_str(), "line %d: ", &line) != 1 || line < 1 ||
        line > CountLines(text) + 1) {
      Fail("a refusal that names no line of the script: " + error);
    }
    return 0;
  }
  CheckEvents(script);
  CheckRoundTrip(script);
  return 0;
}
