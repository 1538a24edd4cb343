#include "tests/libretro/retroarch_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/programs_and_files.h"
#include "tests/support/waits.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

extern char** environ;

namespace {

// How long a tapped key stays down: at the core's 59.71 frames a second, about nine frames.
constexpr auto KEY_LENGTH = 150ms;

}  // namespace

ChildGroup::ChildGroup(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, const fs::path& output,
                       bool withInput) {
  int inputPipe[2] = {-1, -1};
  if (withInput && pipe2(inputPipe, O_CLOEXEC) != 0) return;
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (env.count(name) == 0) environment.push_back(entry);
  }
  for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (withInput) dup2(inputPipe[0], 0);
    if (!output.empty()) {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
    } else {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid_ > 0) setpgid(pid_, pid_);  // whichever of the two runs first
  if (withInput) {
    close(inputPipe[0]);
    input_ = inputPipe[1];
  }
}

ChildGroup::~ChildGroup() {
  End();
  if (input_ >= 0) close(input_);
}

bool ChildGroup::Write(const std::string& text) {
  return input_ >= 0 && write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool ChildGroup::Running() {
  if (pid_ <= 0 || reaped_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

int ChildGroup::Wait(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (Running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  if (!reaped_) return -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ChildGroup::End() {
  if (pid_ <= 0) return;
  if (Running()) {
    kill(-pid_, SIGTERM);
    if (Wait(5s) < 0 && !reaped_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
    }
  }
  // What the leader left behind in its group (a D-Bus daemon) goes too.
  kill(-pid_, SIGKILL);
  pid_ = -1;
}

void RetroArchUnderXvfb::SetUp() {
  if (BRAKKEL_SANITIZED_CORE) {
    GTEST_SKIP() << "a core built with the sanitizers cannot be loaded by a RetroArch built "
                    "without them; the plain build runs these tests";
  }
  for (const char* program : {"retroarch", "Xvfb", "xdotool", "dbus-run-session"}) {
    if (!OnPath(program)) GTEST_SKIP() << "needs RetroArch, Xvfb, xdotool and dbus-run-session";
  }
  std::string pattern = (fs::temp_directory_path() / "brakkel-retroarch.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  for (const char* sub : {"home", "states", "saves", "system", "shots", "cache"}) {
    fs::create_directory(folder_ / sub);
  }
  screenshot_ = folder_ / "screenshot.png";
  log_ = folder_ / "retroarch.log";

  std::string seen;
  ASSERT_TRUE(StartXvfb("1280x1024x24", xvfb_, display_, seen)) << seen;
}

void RetroArchUnderXvfb::TearDown() {
  retroArch_.reset();
  pulseAudio_.reset();
  xvfb_.reset();
  if (!folder_.empty()) fs::remove_all(folder_);
}

bool StartXvfb(const std::string& screen, std::unique_ptr<ChildGroup>& process,
               std::string& display, std::string& seen) {
  // Xvfb picks a free display itself and writes its number to the pipe once it is ready.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    seen = "no pipe for Xvfb's display number";
    return false;
  }
  process = std::make_unique<ChildGroup>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                               screen, "-nolisten", "tcp", "-noreset"},
      std::map<std::string, std::string>{});
  close(pipeFds[1]);
  if (!process->Started()) {
    close(pipeFds[0]);
    seen = "cannot start Xvfb";
    return false;
  }
  pollfd ready{pipeFds[0], POLLIN, 0};
  std::string number;
  while (poll(&ready, 1, 10000) == 1) {
    char c;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (number.empty()) {
    seen = "Xvfb gave no display number within 10 s";
    return false;
  }
  display = ":" + number;
  return true;
}

bool StartPulseAudio(const fs::path& folder, std::unique_ptr<ChildGroup>& process,
                     fs::path& runtime, std::string& seen) {
  if (!OnPath("pulseaudio") || !OnPath("pactl")) {
    seen = "needs PulseAudio (pulseaudio, pactl; scripts/setup.sh installs them)";
    return false;
  }
  const fs::path folderOfItsOwn = folder / "pulse-runtime";
  fs::create_directory(folderOfItsOwn);
  chmod(folderOfItsOwn.c_str(), 0700);  // PulseAudio refuses a runtime folder others can open
  const std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", folderOfItsOwn.string()},
                                                  {"HOME", (folder / "home").string()}};
  process = std::make_unique<ChildGroup>(
      std::vector<std::string>{"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                               "--load=module-null-sink sink_name=null",
                               "--load=module-native-protocol-unix", "--disallow-exit"},
      env, folder / "pulseaudio.log");
  const auto answers = [&] {
    ChildGroup pactl({"pactl", "info"}, env);
    return pactl.Wait(5s) == 0;
  };
  if (!process->Started() ||
      !WaitUntil(std::chrono::steady_clock::now() + 10s, [&] {
        return !process->Running() || answers();
      }) ||
      !process->Running()) {
    seen = "PulseAudio did not answer pactl info within 10 s; its log:\n" +
           ReadFile(folder / "pulseaudio.log");
    return false;
  }
  runtime = folderOfItsOwn;
  return true;
}

bool RetroArchUnderXvfb::StartPulseAudio(std::string& seen) {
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
         "savestate_directory = \"" << (folder_ / "states").string() << "\"\n"
      << "savefile_directory = \"" << (folder_ / "saves").string() << "\"\n"
      << "system_directory = \"" << (folder_ / "system").string() << "\"\n"
      << "screenshot_directory = \"" << (folder_ / "shots").string() << "\"\n"
      << "cache_directory = \"" << (folder_ / "cache").string() << "\"\n"
      // The core and its information file where RetroArch looks for them.
      << "libretro_directory = \"" << BRAKKEL_CORE_DIR << "\"\n"
      << "libretro_info_path = \"" << BRAKKEL_CORE_DIR << "\"\n";
  for (const std::string& line : configuration) out << line << "\n";
  out.close();
  std::vector<std::string> args = {"dbus-run-session", "--", "retroarch", "--verbose",
                                   "-c", config.string(), "-L", BRAKKEL_CORE_PATH,
                                   "--max-frames=" + std::to_string(maxFrames), "--max-frames-ss",
                                   "--max-frames-ss-path=" + screenshot_.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::map<std::string, std::string> variables = env;
  variables["DISPLAY"] = display_;
  variables["HOME"] = (folder_ / "home").string();
  variables["TMPDIR"] = (folder_ / "cache").string();
  variables["XDG_CONFIG_HOME"] = (folder_ / "home" / ".config").string();
  if (!pulseRuntime_.empty()) variables["XDG_RUNTIME_DIR"] = pulseRuntime_.string();
  retroArch_ = std::make_unique<ChildGroup>(args, variables, log_, true);
  ASSERT_TRUE(retroArch_->Started()) << "cannot start RetroArch";
}

int RetroArchUnderXvfb::Xdotool(const std::vector<std::string>& args, const fs::path& output) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  ChildGroup child(command, {{"DISPLAY", display_}}, output);
  return child.Wait(10s);
}

bool RetroArchUnderXvfb::FocusRetroArch(std::string& seen) {
  const fs::path found = folder_ / "window-id";
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < until) {
    if (!retroArch_->Running()) {
      seen = "RetroArch ended before its window came";
      return false;
    }
    if (Xdotool({"search", "--onlyvisible", "--name", "RetroArch"}, found) == 0) {
      std::string id;
      std::istringstream lines(ReadFile(found));
      for (std::string line; id.empty() && std::getline(lines, line);) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) id = line;
      }
      if (!id.empty()) {
        return Xdotool({"mousemove", "--window", id, "20", "20"}) == 0 &&
               Xdotool({"windowfocus", "--sync", id}) == 0;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  seen = "no visible window named RetroArch within 20 s";
  return false;
}

void RetroArchUnderXvfb::Tap(const std::string& key) {
  EXPECT_EQ(Xdotool({"keydown", key}), 0) << key;
  std::this_thread::sleep_for(KEY_LENGTH);
  EXPECT_EQ(Xdotool({"keyup", key}), 0) << key;
}

int RetroArchUnderXvfb::WaitForRetroArch(std::chrono::milliseconds deadline) {
  return retroArch_->Wait(deadline);
}

std::string RetroArchUnderXvfb::Log() const { return ReadFile(log_); }
