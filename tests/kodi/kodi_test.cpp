// The add-on in Debian's Kodi under a private Xvfb: installed by cmake --install into a scratch
// prefix and put into a private Kodi home, enabled over Kodi's JSON-RPC, started standalone,
// and the screen shows the title as the headless game draws it. Every process started here is
// a tied child: in a process group of its own, dead with the test and ended when the test ends.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "tests/kodi/x_screen.h"
#include "tests/libretro/retroarch_session.h"
#include "tests/libretro/rgb_picture.h"
#include "tests/support/brakkel_run.h"  // RUN_DEADLINE
#include "tests/support/programs_and_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tied_child.h"
#include "tests/support/waits.h"
#include "tests/support/xvfb_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string ADDON_ID = "game.libretro.brakkel";
// Kodi's windows, as GUI.GetProperties names them by number.
constexpr int HOME = 10000;
constexpr int YES_NO_DIALOG = 10100;
constexpr int FULLSCREEN_GAME = 12906;

// A TCP port nobody listens on now, for Kodi's JSON-RPC (its own 9090 may be taken by another
// test or another engineer's Kodi).
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(s);
  return port;
}

// Kodi's JSON-RPC on its TCP port, on one connection kept open: Kodi 20 was seen to crash
// (in JSONRPC::CTCPServer::Announce) when clients came and went while it told them of a game
// starting. Each message is one JSON object, whole when its braces balance; the notifications
// Kodi sends every client (Player.OnPlay, ...) have no id and are passed over.
class KodiRpc {
 public:
  explicit KodiRpc(int port) : port_(port) {}
  ~KodiRpc() { Close(); }
  KodiRpc(const KodiRpc&) = delete;
  KodiRpc& operator=(const KodiRpc&) = delete;

  // The whole answer to one call, "" when Kodi does not listen or did not answer within two
  // seconds.
  std::string Call(const std::string& method, const std::string& params = "{}") {
    if (socket_ < 0 && !Connect()) return "";
    const std::string id = std::to_string(++lastId_);
    const std::string request =
        R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + R"(","params":)" + params + "}";
    if (write(socket_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
      Close();
      return "";
    }
    const auto until = Clock::now() + 2s;
    pollfd readable{socket_, POLLIN, 0};
    while (Clock::now() < until) {
      for (std::string message; NextMessage(message);) {
        if (message.find(R"("id":)" + id + ",") != std::string::npos) return message;
      }
      if (poll(&readable, 1, 100) < 0) break;
      if (!(readable.revents & POLLIN)) continue;
      char buffer[4096];
      const ssize_t n = read(socket_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, n);
    }
    Close();
    return "";
  }

 private:
  bool Connect() {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    Close();
    return false;
  }
  void Close() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    received_.clear();
  }
  // The first whole message received, taken from what was received.
  bool NextMessage(std::string& message) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < received_.size(); ++i) {
      const char c = received_[i];
      if (escaped) escaped = false;
      else if (inString && c == '\\') escaped = true;
      else if (c == '"') inString = !inString;
      else if (!inString && c == '{') ++depth;
      else if (!inString && c == '}' && --depth == 0) {
        message = received_.substr(0, i + 1);
        received_.erase(0, i + 1);
        return true;
      }
    }
    return false;
  }

  int port_;
  int socket_ = -1;
  int lastId_ = 0;
  std::string received_;
};

// A screen that shows a picture twice its size, each pixel a 2 x 2 block (Kodi's nearest
// scaling of 320 x 240 onto a 640 x 480 screen), as that picture; false where a block is not
// one colour.
bool Halved(const RgbPicture& screen, RgbPicture& half) {
  half.width = screen.width / 2;
  half.height = screen.height / 2;
  half.rgb.assign(size_t{half.width} * half.height * 3, 0);
  auto at = [&](unsigned x, unsigned y) { return &screen.rgb[(size_t{y} * screen.width + x) * 3]; };
  for (unsigned y = 0; y < half.height; ++y) {
    for (unsigned x = 0; x < half.width; ++x) {
      const uint8_t* p = at(2 * x, 2 * y);
      for (const uint8_t* q : {at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1)}) {
        if (!std::equal(p, p + 3, q)) return false;
      }
      std::copy(p, p + 3, &half.rgb[(size_t{y} * half.width + x) * 3]);
    }
  }
  return true;
}

int WindowId(const std::string& properties) {
  std::smatch match;
  if (!std::regex_search(properties, match, std::regex(R"("currentwindow":\{"id":(\d+))"))) {
    return -1;
  }
  return std::stoi(match[1]);
}

class KodiUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BRAKKEL_SANITIZED_CORE) {
      GTEST_SKIP() << "a core built with the sanitizers cannot be loaded by a Kodi built without "
                      "them; the plain build runs this test";
    }
    for (const char* program : {"kodi", "Xvfb", "dbus-run-session"}) {
      if (!OnPath(program)) GTEST_SKIP() << "needs Kodi, Xvfb and dbus-run-session";
    }
    if (!fs::exists("/usr/share/kodi/addons/game.libretro/addon.xml")) {
      GTEST_SKIP() << "needs Debian's kodi-game-libretro";
    }
    // The add-on as cmake --install puts it, its two folders joined into one in the user's
    // add-ons, as Kodi takes an add-on put there by hand.
    const fs::path prefix = folder_ / "prefix";
    const fs::path installed = folder_ / "install.txt";
    ASSERT_EQ(RunToEnd({.args = {BRAKKEL_CMAKE, "--install", BRAKKEL_BUILD_DIR, "--prefix",
                                 prefix.string(), "--component", "kodi"},
                        .out = installed,
                        .err = installed},
                       60s),
              0)
        << ReadFile(installed);
    const fs::path kodiHome = folder_ / "home/.kodi";
    const fs::path addon = kodiHome / "addons" / ADDON_ID;
    fs::create_directories(addon);
    fs::create_directories(kodiHome / "userdata");
    for (const fs::path& part : {prefix / BRAKKEL_INSTALL_KODI_ADDON_DIR,
                                 prefix / BRAKKEL_INSTALL_KODI_LIBRARY_DIR}) {
      fs::copy(part, addon, fs::copy_options::recursive);
    }
    // JSON-RPC on a port of its own; the first game's help text off, so that the game is all
    // the screen shows.
    port_ = FreePort();
    ASSERT_GT(port_, 0);
    rpc_ = std::make_unique<KodiRpc>(port_);
    std::ofstream(kodiHome / "userdata/advancedsettings.xml")
        << "<advancedsettings><jsonrpc><tcpport>" << port_ << "</tcpport></jsonrpc>"
        << "</advancedsettings>\n";
    std::ofstream(kodiHome / "userdata/guisettings.xml")
        << "<settings version=\"2\">\n"
           "  <setting id=\"services.esenabled\">true</setting>\n"
           "  <setting id=\"gamesgeneral.showosdhelp\">false</setting>\n"
           "</settings>\n";
    log_ = kodiHome / "temp/kodi.log";

    // A 640 x 480 screen shows the game's 320 x 240 at twice its size.
    ASSERT_TRUE(xvfb_.Start("640x480x24", folder_ / "xvfb.log"));
    display_ = xvfb_.display();

    // A sound output that plays at real speed: the core gives its silence, and Kodi, which
    // paces a game by its sound, found no sink without one and at times showed no picture.
    std::string pulseSeen;
    fs::path pulseRuntime;
    ASSERT_TRUE(StartPulseAudio(folder_.path(), pulseAudio_, pulseRuntime, pulseSeen)) << pulseSeen;

    // In the scratch folder, and with no core file should it crash: Kodi's start script leaves
    // one in the folder it runs in, for its crash log (in the private home).
    kodi_ = std::make_unique<TiedChild>(ChildStart{
        .args = {"sh", "-c", "ulimit -c 0 && exec dbus-run-session -- kodi"},
        .set = {{"DISPLAY", display_},
                {"HOME", (folder_ / "home").string()},
                {"XDG_RUNTIME_DIR", pulseRuntime.string()},
                {"KODI_AE_SINK", "PULSE"}},
        .folder = folder_.path(),
        .out = folder_ / "kodi.out",
        .err = folder_ / "kodi.out"});
    ASSERT_TRUE(kodi_->Started()) << kodi_->Outcome();
    const bool answered = WaitUntil(Clock::now() + 30s, [&] {
      return rpc_->Call("JSONRPC.Ping").find("\"pong\"") != std::string::npos ||
             !kodi_->Running();
    });
    ASSERT_TRUE(answered && kodi_->Running())
        << "waited 30 s for Kodi's JSON-RPC on port " << port_ << " to answer a ping; Kodi "
        << (kodi_->Running() ? "ran but did not answer" : "ended") << LogTail();
  }

  void TearDown() override {
    if (kodi_ != nullptr && kodi_->Running()) {
      rpc_->Call("Application.Quit");
      kodi_->Wait(10s);
    }
    kodi_.reset();
    xvfb_.Stop();
    pulseAudio_.reset();
  }

  // What Kodi said, for a failure: its output, whether it still runs, and the end of its log.
  std::string LogTail() {
    const std::string log = ReadFile(log_);
    return "\nKodi " + std::string(kodi_ != nullptr && kodi_->Running() ? "runs" : "has ended") +
           "; it said:\n" + ReadFile(folder_ / "kodi.out") + "\nthe end of its log:\n" +
           log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }

  ScratchFolder folder_{"kodi"};
  int port_ = 0;
  std::string display_;
  fs::path log_;
  XvfbServer xvfb_;
  std::unique_ptr<TiedChild> kodi_;
  std::unique_ptr<TiedChild> pulseAudio_;
  std::unique_ptr<KodiRpc> rpc_;
};

TEST_F(KodiUnderXvfb, StartsTheAddOnStandaloneAndShowsTheTitle) {
  // The title as the headless game shows it, from the build's files: the same files the core
  // carries for a start without content.
  const fs::path shots = folder_ / "headless";
  fs::create_directory(shots);
  std::ofstream(shots / "script.txt") << "3000 shot title.png\n3100 quit\n";
  const fs::path said = shots / "said.txt";
  ASSERT_EQ(RunToEnd({.args = {BRAKKEL_PROGRAM, "--headless", "--script", "script.txt", "--data",
                               BRAKKEL_RUN_DIR},
                      .folder = shots,
                      .out = said,
                      .err = said},
                     RUN_DEADLINE),
            0)
      << ReadFile(said);
  RgbPicture title;
  std::string error;
  ASSERT_TRUE(RgbPicture::FromPng((shots / "title.png").string(), title, error)) << error;

  // Kodi asks, as it starts, whether to enable each add-on it found off (this one, the libretro
  // layer and its own visualisation), one Yes / No question after another; Back answers No
  // (and does nothing at the home window, should the question have gone already). Its home window shows for a moment between two questions, so the questions are over
  // once it has shown for two seconds on end; then this test enables the two add-ons the game
  // needs itself.
  std::string window;
  auto home = Clock::now();
  const bool atHome = WaitUntil(Clock::now() + 30s, [&] {
    window = rpc_->Call("GUI.GetProperties", R"({"properties":["currentwindow"]})");
    if (WindowId(window) == YES_NO_DIALOG) rpc_->Call("Input.Back");
    if (WindowId(window) != HOME) home = Clock::now();
    return Clock::now() - home >= 2s || !kodi_->Running();
  });
  ASSERT_TRUE(atHome && kodi_->Running())
      << "waited 30 s for Kodi's home window to show for two seconds on end; last saw: " << window
      << LogTail();

  // Kodi found the add-on in the private home.
  const std::string details = rpc_->Call(
      "Addons.GetAddonDetails",
      R"({"addonid":")" + ADDON_ID + R"(","properties":["path","name","version"]})");
  EXPECT_NE(details.find(R"("type":"kodi.gameclient")"), std::string::npos) << details;
  EXPECT_NE(details.find(R"("name":"Brakkel")"), std::string::npos) << details;
  EXPECT_NE(details.find((folder_ / "home/.kodi/addons" / ADDON_ID).string()), std::string::npos)
      << details;
  for (const std::string& id : {std::string("game.libretro"), ADDON_ID}) {
    const std::string enabled = rpc_->Call("Addons.SetAddonEnabled",
                                     R"({"addonid":")" + id + R"(","enabled":true})");
    ASSERT_NE(enabled.find(R"("result":"OK")"), std::string::npos) << id << ": " << enabled;
  }
  const std::string started =
      rpc_->Call("Addons.ExecuteAddon", R"({"addonid":")" + ADDON_ID + R"("})");
  ASSERT_NE(started.find(R"("result":"OK")"), std::string::npos) << started;
  const bool inGame = WaitUntil(Clock::now() + 20s, [&] {
    window = rpc_->Call("GUI.GetProperties", R"({"properties":["currentwindow"]})");
    return WindowId(window) == FULLSCREEN_GAME || !kodi_->Running();
  });
  ASSERT_TRUE(inGame && kodi_->Running())
      << "waited 20 s for Kodi's full-screen game window; last saw: " << window << LogTail();
  const std::string log = ReadFile(log_);
  EXPECT_NE(log.find("GAME: Loaded DLL for " + ADDON_ID), std::string::npos) << LogTail();
  EXPECT_NE(log.find("RetroPlayer[PLAYER]: Opening standalone"), std::string::npos) << LogTail();

  // The screen, halved, is the headless title, pixel for pixel.
  RgbPicture screen, shown;
  std::string seen = "no picture of the screen";
  const bool showsTitle = WaitUntil(Clock::now() + 20s, [&] {
    if (!GrabScreen(display_, screen)) return false;
    if (!Halved(screen, shown)) {
      seen = "a screen that is not a picture at twice its size";
      return false;
    }
    seen = PictureDifference(title, shown);
    return seen.empty();
  });
  EXPECT_TRUE(showsTitle)
      << "waited 20 s for the screen to show the headless title at twice its size; last saw: "
      << seen << ", in Kodi's window "
      << rpc_->Call("GUI.GetProperties", R"({"properties":["currentwindow"]})") << LogTail();
  // The game's sound reached Kodi's output: without one Kodi showed a black screen at times.
  EXPECT_EQ(ReadFile(log_).find("Failed to open audio stream"), std::string::npos) << LogTail();
}

}  // namespace
