/*
 * Runs programs on a private X display and judges them by what they leave behind: exit codes,
 * output files, recordings and traces. SetUp makes the scratch folder and starts the server, and
 * the display string it stores is handed to every child started by the fixture. Waits for a
 * condition go through PollUntil, which watches the condition, a program and the clock together;
 * WaitFor adds a report of what was seen. Typed keys go to whichever window has the focus, so
 * FocusBrakkelWindow comes before the typing methods.
 */
#include "tests/window/xvfb_session.h"

#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/written_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto POLL_INTERVAL = 20ms;
constexpr auto WINDOW_DEADLINE = 15s;
constexpr auto XVFB_DEADLINE = 10s;
constexpr auto TAKEN_DEADLINE = 10s;
constexpr auto PLAY_DEADLINE = 15s;
// How long a Space is given to end a message before it is taken to have been thrown away.
constexpr auto ANSWER_INTERVAL = 500ms;
constexpr size_t SEEN_LIMIT = 3000;

// The end of a long text, which is where a failure shows.
std::string Tail(const std::string& text) {
  if (text.size() <= SEEN_LIMIT) return text;
  return "..." + text.substr(text.size() - SEEN_LIMIT);
}

// The condition is tested before the clock, so it gets at least one try whatever the deadline. The
// clock is not looked at while the condition runs, so a slow condition can overrun it. A null
// program means that only the condition and the deadline count.
bool PollUntil(std::chrono::milliseconds deadline, const std::function<bool()>& condition,
               Child* program) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    // The program may have met the condition and ended between the two checks, so a last look
    // decides.
    if (program != nullptr && !program->Running()) return condition();
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

// Without a newline, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

Child::Child(const std::vector<std::string>& args, const std::string& display,
             const fs::path& output, const fs::path& folder)
    : TiedChild(ChildStart{.args = args,
                           // Only a sanitizer build reads it: the system libraries behind a
                           // window leak a little.
                           .set = {{"DISPLAY", display},
                                   {"LSAN_OPTIONS",
                                    std::string("suppressions=") + WINDOW_LSAN_SUPPRESSIONS}},
                           .folder = folder,
                           .out = output}) {}

int RunCommand(const std::vector<std::string>& args, const std::string& display,
               std::chrono::milliseconds deadline) {
  Child child(args, display);
  const int code = child.Wait(deadline);
  // A child still running here has outlasted its deadline. ADD_FAILURE records that without
  // leaving the function, and the destructor of child then ends the program on return.
  if (child.Running()) {
    ADD_FAILURE() << "waited " << deadline.count() << " ms for " << child.Outcome()
                  << "; ending it";
  }
  return code;
}

::testing::AssertionResult WaitFor(const std::string& what, Child& program,
                                   std::chrono::milliseconds deadline,
                                   const std::function<bool()>& condition,
                                   const std::function<std::string()>& seen) {
  const auto start = std::chrono::steady_clock::now();
  if (PollUntil(deadline, condition, &program)) return ::testing::AssertionSuccess();
  // The time really waited is reported beside the deadline: a much shorter time points to a
  // program that ended early.
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                            start);
  // seen() is called only on this path, so it may do costly work such as reading a whole
  // recording.
  return ::testing::AssertionFailure()
         << "waited " << waited.count() << " ms (deadline " << deadline.count() << " ms) for "
         << what << "; " << program.Outcome() << "; saw:\n"
         << Tail(seen());
}

int RecordedCount(const fs::path& recording, const std::string& event) {
  int count = 0;
  std::stringstream lines(WrittenSoFar(recording));
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    // The text up to the first space is ignored and the rest must match in full: "120 up Enter"
    // counts for "up Enter", while "120 up Enter x" does not.
    if (space != std::string::npos && line.substr(space + 1) == event) ++count;
  }
  return count;
}

int TracedFrames(const fs::path& trace) {
  const std::string text = ReadFile(trace);
  int lines = 0;
  // Each newline adds 1, so a last line that is still being written does not count yet.
  for (char c : text) lines += c == '\n';
  return lines;
}

void WindowUnderXvfb::SetUp() {
  // The skip comes before anything is created, which leaves folder_ empty for TearDown.
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  std::string pattern = (fs::temp_directory_path() / "brakkel-window.XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so folder_ can be set only after it has
  // succeeded.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  fs::create_directory(folder_ / "window");
  fs::create_directory(folder_ / "replay");
  ASSERT_TRUE(xvfb_.Start("1280x1024x24", folder_ / "xvfb.log", XVFB_DEADLINE));
  display_ = xvfb_.display();
}

void WindowUnderXvfb::TearDown() {
  // The server goes first because its log lies in the folder that is removed next.
  xvfb_.Stop();
  // TearDown also runs after a skipped or failed SetUp, when there may be no folder to remove.
  if (folder_.empty()) return;
  // With an error code, a failed removal becomes a test failure instead of an exception.
  std::error_code error;
  fs::remove_all(folder_, error);
  if (error) ADD_FAILURE() << "cannot remove the scratch folder " << folder_ << ": " << error.message();
}

::testing::AssertionResult WindowUnderXvfb::FocusBrakkelWindow(Child& program) {
  // Starts a new search on each poll until one ends with 0 and has printed an id; of several
  // matches the first is taken. Each try overwrites window_, so it is meaningful only after
  // success.
  const fs::path out = folder_ / "window-id";
  int lastCode = 0;
  const auto found = WaitFor(
      "a visible window named Brakkel", program, WINDOW_DEADLINE,
      [&] {
        Child search({"xdotool", "search", "--onlyvisible", "--name", "^Brakkel$"}, display_,
                     out);
        // The search must have ended before its output file is read, or the id could be missing or
        // cut short.
        lastCode = search.Wait(5s);
        window_ = FirstLine(ReadFile(out));
        return lastCode == 0 && !window_.empty();
      },
      [&] { return "xdotool search ended with " + std::to_string(lastCode); });
  if (!found) return found;
  // With --sync, xdotool returns only after the focus has moved, so keys typed next reach this
  // window.
  const int focused = RunCommand({"xdotool", "windowfocus", "--sync", window_}, display_);
  if (focused != 0) {
    return ::testing::AssertionFailure()
           << "xdotool windowfocus --sync " << window_ << " gave " << focused;
  }
  return ::testing::AssertionSuccess();
}

// Depth 0 keeps the search at the root window. A search that does not end with 0 gives an empty
// id.
std::string WindowUnderXvfb::RootWindow() {
  const fs::path out = folder_ / "root-id";
  Child search({"xdotool", "search", "--maxdepth", "0", "--name", ""}, display_, out);
  if (search.Wait(5s) != 0) return {};
  return FirstLine(ReadFile(out));
}

int WindowUnderXvfb::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunCommand(args, display_);
}

::testing::AssertionResult WindowUnderXvfb::TapAndWaitUntilTaken(Child& program,
                                                                 const std::string& key,
                                                                 const std::string& recordedKey,
                                                                 const fs::path& recording) {
  const std::string release = "up " + recordedKey;
  // Counted before the key is typed, since the recording may already hold releases of this key.
  // With two "up Enter" lines there already, the wait ends at the third.
  const int before = RecordedCount(recording, release);
  const int typed = Xdotool({"key", key});
  if (typed != 0) return ::testing::AssertionFailure() << "xdotool key " << key << " gave " << typed;
  return WaitFor(
      "the program to take the release of " + recordedKey + " (\"" + release + "\" in the recording)",
      program, TAKEN_DEADLINE, [&] { return RecordedCount(recording, release) > before; },
      [&] { return WrittenSoFar(recording); });
}

::testing::AssertionResult WindowUnderXvfb::AnswerMessageUntilPlay(Child& game,
                                                                   const fs::path& trace,
                                                                   const fs::path& recording) {
  // The frame count before the first Space is the mark for every press: one frame beyond it means
  // that play goes on.
  const int framesBefore = TracedFrames(trace);
  int presses = 0;
  const auto until = std::chrono::steady_clock::now() + PLAY_DEADLINE;
  while (std::chrono::steady_clock::now() < until && game.Running()) {
    const int typed = Xdotool({"key", "space"});
    if (typed != 0) return ::testing::AssertionFailure() << "xdotool key space gave " << typed;
    ++presses;
    // A new Space is sent only after a full interval without a new frame. At 500 ms each, the 15 s
    // leave room for about 30 presses.
    if (PollUntil(ANSWER_INTERVAL, [&] { return TracedFrames(trace) > framesBefore; }, &game)) {
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure()
         << "pressed Space " << presses << " times over "
         << std::chrono::duration_cast<std::chrono::seconds>(PLAY_DEADLINE).count()
         << " s to end a message, waiting for a frame after frame " << framesBefore
         << "; the trace has " << TracedFrames(trace) << "; " << game.Outcome()
         << "; the recording:\n"
         << Tail(WrittenSoFar(recording));
}
