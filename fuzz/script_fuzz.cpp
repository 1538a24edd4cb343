// The script parser on any text: it either refuses with "line N: ..." naming a line that
// exists, in a message of one short line, or gives at most MAX_SCRIPT_EVENTS events whose
// times never decrease and stay within the limit, whose keys alternate down and up, whose
// shots are relative names that never climb with "..", and which read back the same after a
// round through the recorder.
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

// Longer than any refusal: a line of the script is never echoed whole.
constexpr size_t MAX_REFUSAL_LENGTH = 400;

int64_t CountLines(const std::string& text) {
  int64_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (text.empty() || text.back() == '\n' ? 0 : 1);
}

bool ClimbsOrIsAbsolute(const std::string& name) {
  if (name.empty() || name.front() == '/') return true;
  for (size_t start = 0; start <= name.size();) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    if (name.compare(start, slash - start, "..") == 0) return true;
    start = slash + 1;
  }
  return false;
}

void CheckEvents(const Script& script) {
  if (script.events.size() > MAX_SCRIPT_EVENTS) Fail("more events than a script may hold");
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
    if (event.kind == ScriptEvent::Kind::Shot && ClimbsOrIsAbsolute(event.shotPath)) {
      Fail("a shot that leaves the folder: " + event.shotPath);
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
    long long line = 0;
    if (std::sscanf(error.c_str(), "line %lld: ", &line) != 1 || line < 1 ||
        line > CountLines(text) + 1) {
      Fail("a refusal that names no line of the script: " + error);
    }
    if (error.size() > MAX_REFUSAL_LENGTH || error.find('\n') != std::string::npos) {
      Fail("a refusal longer than a line: " + error.substr(0, MAX_REFUSAL_LENGTH));
    }
    return 0;
  }
  CheckEvents(script);
  CheckRoundTrip(script);
  return 0;
}
