/*
 * Runs a real RetroArch with the core on a virtual X display, sends it keys with xdotool and
 * learns from its log what became of them. SetUp makes a scratch folder and starts the display.
 * StartPulseAudio, where sound is wanted, has to come before StartRetroArch, which picks the audio
 * driver by whether pulseRuntime_ is set. FocusRetroArch then waits for the window and gives it
 * the keyboard, and only after that do tapped keys have somewhere to go. RetroArch's two output
 * streams share one log file, and the taps compare counts of a line in it before and after a key.
 */
#include "tests/libretro/retroarch_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/programs_and_files.h"
#include "tests/support/waits.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long a key waits to be seen: far more than a frame on a machine loaded many times over.
constexpr auto KEY_DEADLINE = 10s;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string Tail(const std::string& text) {
  // The size is tested first because it is unsigned: for a text of 100 bytes, 100 - 3000 would
  // wrap to a huge offset and substr would throw.
  return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

}  // namespace

void RetroArchUnderXvfb::SetUp() {
  // A skip returns from SetUp and the test's body is not run, but TearDown still is, so it has to
  // cope with a folder and programs that were never made.
  if (BRAKKEL_SANITIZED_CORE) {
    GTEST_SKIP() << "a core built with the sanitizers cannot be loaded by a RetroArch built "
                    "without them; the plain build runs these tests";
  }
  for (const char* program : {"retroarch", "Xvfb", "xdotool", "dbus-run-session"}) {
    if (!OnPath(program)) GTEST_SKIP() << "needs RetroArch, Xvfb, xdotool and dbus-run-session";
  }
  std::string pattern = (fs::temp_directory_path() / "brakkel-retroarch.XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place; folder_ is set only once the folder
  // exists, so TearDown never removes one that was not made.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  // The configuration and the environment given to RetroArch point into these, so they are made
  // before it starts.
  for (const char* sub : {"home", "states", "saves", "system", "shots", "cache"}) {
    fs::create_directory(folder_ / sub);
  }
  screenshot_ = folder_ / "screenshot.png";
  log_ = folder_ / "retroarch.log";

  ASSERT_TRUE(xvfb_.Start("1280x1024x24", folder_ / "xvfb.log"));
  display_ = xvfb_.display();
}

void RetroArchUnderXvfb::TearDown() {
  // RetroArch goes first, then the sound server and the display it uses, and the folder last,
  // since the logs of all three are in it.
  retroArch_.reset();
  pulseAudio_.reset();
  xvfb_.Stop();
  if (!folder_.empty()) fs::remove_all(folder_);
}

// On failure the reason is left in seen and runtime stays as it was, so a caller that goes on
// regardless gets RetroArch's null audio driver. The folder's "home" has to exist already, as the
// server's HOME.
bool StartPulseAudio(const fs::path& folder, std::unique_ptr<TiedChild>& process,
                     fs::path& runtime, std::string& seen) {
  if (!OnPath("pulseaudio") || !OnPath("pactl")) {
    seen = "needs PulseAudio (pulseaudio, pactl; scripts/setup.sh installs them)";
    return false;
  }
  const fs::path folderOfItsOwn = folder / "pulse-runtime";
  fs::create_directory(folderOfItsOwn);
  chmod(folderOfItsOwn.c_str(), 0700);  // PulseAudio refuses a runtime folder others can open
  // The server and pactl get the same runtime folder, which is how pactl finds this server's
  // socket and not that of a desktop session.
  const std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", folderOfItsOwn.string()},
                                                  {"HOME", (folder / "home").string()}};
  const fs::path log = folder / "pulseaudio.log";
  // The null sink takes sound without any sound card. With -n the default script is not read, so
  // just the two modules named here are loaded, and the idle time of -1 keeps the server up while
  // no client is connected.
  process = std::make_unique<TiedChild>(ChildStart{
      .args = {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
               "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix",
               "--disallow-exit"},
      .set = env,
      .out = log,
      .err = log});
  // A running process may not be listening yet; pactl info succeeds only once the server answers.
  const auto answers = [&] {
    TiedChild pactl({.args = {"pactl", "info"}, .set = env, .out = "/dev/null", .err = "/dev/null"});
    return pactl.Wait(5s) == 0;
  };
  if (!process->Started() ||
      !WaitUntil(std::chrono::steady_clock::now() + 10s, [&] {
        // A server that has died also ends the wait, to save the rest of the 10 s, which is why
        // Running is asked again afterwards.
        return !process->Running() || answers();
      }) ||
      !process->Running()) {
    seen = "PulseAudio did not answer pactl info within 10 s; " + process->Outcome() +
           "; its log:\n" + ReadFile(log);
    return false;
  }
  runtime = folderOfItsOwn;
  return true;
}

bool RetroArchUnderXvfb::StartPulseAudio(std::string& seen) {
  // The leading :: names the free function; without it the member's own name would hide that one.
  return ::StartPulseAudio(folder_, pulseAudio_, pulseRuntime_, seen);
}

void RetroArchUnderXvfb::StartRetroArch(int maxFrames, const std::vector<std::string>& configuration,
                                        const std::map<std::string, std::string>& env,
                                        const std::vector<std::string>& arguments) {
  const fs::path config = folder_ / "retroarch.cfg";
  std::ofstream out(config);
  // No menu, the core's own picture in screenshots, commands on standard input, an end of
  // RetroArch when the core asks for one, and nothing kept outside the scratch folder (its
  // cache too, which RetroArch otherwise makes in TMPDIR). Without PulseAudio, no sound: the
  // frames run at the core's own rate by the frontend's frame limiter, so that a key held for
  // a moment is held for a few frames of the game, as at a desk. With PulseAudio up, RetroArch
  // plays to it, and the core's audio paces it with RetroArch's own settings.
  out << "video_driver = \"gl\"\nmenu_driver = \"null\"\n"
      << (pulseRuntime_.empty() ? "audio_driver = \"null\"\nvrr_runloop_enable = \"true\"\n"
                                : "audio_driver = \"pulse\"\n")
      << "gamemode_enable = \"false\"\nvideo_gpu_screenshot = \"false\"\n"
         "config_save_on_exit = \"false\"\npause_nonactive = \"false\"\n"
         "stdin_cmd_enable = \"true\"\n"
         "load_dummy_on_core_shutdown = \"false\"\n"
         // The core's debug lines too: its "key X down" lines are how Tap knows the game
         // has a key.
         "libretro_log_level = \"0\"\n"
         "savestate_directory = \"" << (folder_ / "states").string() << "\"\n"
      << "savefile_directory = \"" << (folder_ / "saves").string() << "\"\n"
      << "system_directory = \"" << (folder_ / "system").string() << "\"\n"
      << "screenshot_directory = \"" << (folder_ / "shots").string() << "\"\n"
      << "cache_directory = \"" << (folder_ / "cache").string() << "\"\n"
      // The core and its information file where RetroArch looks for them.
      << "libretro_directory = \"" << BRAKKEL_CORE_DIR << "\"\n"
      << "libretro_info_path = \"" << BRAKKEL_CORE_DIR << "\"\n";
  for (const std::string& line : configuration) out << line << "\n";
  // Closed here so that the whole configuration is on disk before RetroArch reads it.
  out.close();
  std::vector<std::string> args = {"dbus-run-session", "--", "retroarch", "--verbose",
                                   "-c", config.string(), "-L", BRAKKEL_CORE_PATH,
                                   "--max-frames=" + std::to_string(maxFrames), "--max-frames-ss",
                                   "--max-frames-ss-path=" + screenshot_.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::map<std::string, std::string> variables = env;
  // Set after the copy of env, so these win over the caller's values of the same names.
  variables["DISPLAY"] = display_;
  variables["HOME"] = (folder_ / "home").string();
  variables["TMPDIR"] = (folder_ / "cache").string();
  variables["XDG_CONFIG_HOME"] = (folder_ / "home" / ".config").string();
  if (!pulseRuntime_.empty()) variables["XDG_RUNTIME_DIR"] = pulseRuntime_.string();
  // The open input goes with stdin_cmd_enable above: commands reach RetroArch through it.
  retroArch_ = std::make_unique<TiedChild>(
      ChildStart{.args = args, .set = variables, .out = log_, .err = log_, .input = true});
  ASSERT_TRUE(retroArch_->Started()) << retroArch_->Outcome();
}

int RetroArchUnderXvfb::Xdotool(const std::vector<std::string>& args, const fs::path& output) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  // Errors go to the same file as the output, so whoever reads it must be ready for lines that are
  // not results.
  const fs::path written = output.empty() ? fs::path("/dev/null") : output;
  TiedChild child({.args = command, .set = {{"DISPLAY", display_}}, .out = written, .err = written});
  return child.Wait(10s);
}

bool RetroArchUnderXvfb::FocusRetroArch(std::string& seen) {
  const fs::path found = folder_ / "window-id";
  std::string id;
  bool ended = false;
  WaitUntil(std::chrono::steady_clock::now() + 20s, [&] {
    // Looked at before each search, so a RetroArch that failed at its start is reported at once
    // and not after 20 s.
    ended = !retroArch_->Running();
    if (ended) return true;
    if (Xdotool({"search", "--onlyvisible", "--name", "RetroArch"}, found) != 0) return false;
    std::istringstream lines(ReadFile(found));
    for (std::string line; id.empty() && std::getline(lines, line);) {
      // The first line made of digits alone is the window's id; a warning from xdotool in the same
      // file is passed over.
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) id = line;
    }
    return !id.empty();
  });
  if (ended) {
    seen = "RetroArch ended before its window came: " + retroArch_->Outcome();
    return false;
  }
  if (id.empty()) {
    seen = "no visible window named RetroArch within 20 s";
    return false;
  }
  return Xdotool({"mousemove", "--window", id, "20", "20"}) == 0 &&
         Xdotool({"windowfocus", "--sync", id}) == 0;
}

bool RetroArchUnderXvfb::Tap(const std::string& key, const std::string& gameKey) {
  const std::string down = "brakkel: key " + gameKey + " down\n";
  const std::string up = "brakkel: key " + gameKey + " up\n";
  // Both counts are taken before the key goes down, since the log keeps the lines of earlier taps:
  // after two taps of a key, this one is seen when the count reaches 3.
  const size_t downsBefore = LogCount(down);
  const size_t upsBefore = LogCount(up);
  EXPECT_EQ(Xdotool({"keydown", key}), 0) << key;
  // Up only once the game has it down, ended or not: a key left down would repeat.
  const bool handed = WaitUntil(std::chrono::steady_clock::now() + KEY_DEADLINE, [&] {
    return LogCount(down) > downsBefore;
  });
  EXPECT_EQ(Xdotool({"keyup", key}), 0) << key;
  if (!handed) {
    ADD_FAILURE() << "waited " << KEY_DEADLINE.count() << " s for the game to be handed " << key
                  << " down (\"" << down.substr(0, down.size() - 1) << "\" in RetroArch's log "
                  << downsBefore + 1 << " times); saw it " << LogCount(down) << " times; "
                  << retroArch_->Outcome() << "; the end of the log:\n" << Tail(Log());
    return false;
  }
  bool ended = false;
  const bool released = WaitUntil(std::chrono::steady_clock::now() + KEY_DEADLINE, [&] {
    // An end of RetroArch counts as the release, because a key that quits the game may leave no
    // time for its "up" line.
    ended = !retroArch_->Running();
    return ended || LogCount(up) > upsBefore;
  });
  if (!released) {
    ADD_FAILURE() << "waited " << KEY_DEADLINE.count() << " s for the game to have " << key
                  << " up (\"" << up.substr(0, up.size() - 1) << "\" in RetroArch's log "
                  << upsBefore + 1 << " times); saw it " << LogCount(up)
                  << " times; the end of the log:\n" << Tail(Log());
  }
  return released;
}

// For a key whose effect shows as some other text in the log: it is held until sign appears once
// more than before, and let go even when that never happens.
bool RetroArchUnderXvfb::TapForRetroArch(const std::string& key, const std::string& sign) {
  const size_t before = LogCount(sign);
  EXPECT_EQ(Xdotool({"keydown", key}), 0) << key;
  const bool seen = WaitUntil(std::chrono::steady_clock::now() + KEY_DEADLINE,
                              [&] { return LogCount(sign) > before; });
  EXPECT_EQ(Xdotool({"keyup", key}), 0) << key;
  if (!seen) {
    ADD_FAILURE() << "waited " << KEY_DEADLINE.count() << " s, " << key << " held, for \"" << sign
                  << "\" in RetroArch's log " << before + 1 << " times; saw it "
                  << LogCount(sign) << " times; " << retroArch_->Outcome()
                  << "; the end of the log:\n" << Tail(Log());
    return false;
  }
  return SawEveryKey();
}

size_t RetroArchUnderXvfb::LogCount(const std::string& text) const {
  // The log is read afresh on each call, so a wait that polls this sees lines as they are written.
  return Occurrences(Log(), text);
}

int RetroArchUnderXvfb::WaitForRetroArch(std::chrono::milliseconds deadline) {
  // Needs StartRetroArch to have been called, as retroArch_ is null until then.
  return retroArch_->Wait(deadline);
}

std::string RetroArchUnderXvfb::Log() const { return ReadFile(log_); }
