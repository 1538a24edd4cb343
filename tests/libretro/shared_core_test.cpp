// The shared library a frontend loads: every function of the libretro interface is there, the
// game's own names are not (they would clash with a frontend's), and a run of it shows the
// game's pictures; and two copies of it in one process (a frontend's second core for
// run-ahead) write one trace between them.
#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>
#include <libretro-common/libretro.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

unsigned framesShown = 0;
unsigned lastWidth = 0;

bool Environment(unsigned command, void* data) {
  if (command == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT) {
    return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
  }
  return command == RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME;
}

class SharedCore : public ::testing::Test {
 protected:
  void SetUp() override {
    core = dlopen(BRAKKEL_CORE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(core, nullptr) << dlerror();
  }
  void TearDown() override {
    if (core != nullptr) dlclose(core);
  }
  template <typename F>
  F Function(const char* name) {
    return reinterpret_cast<F>(dlsym(core, name));
  }
  void* core = nullptr;
};

TEST_F(SharedCore, ShowsTheLibretroInterfaceAndNothingOfTheGame) {
  const char* functions[] = {
      "retro_set_environment", "retro_set_video_refresh", "retro_set_audio_sample",
      "retro_set_audio_sample_batch", "retro_set_input_poll", "retro_set_input_state",
      "retro_init", "retro_deinit", "retro_api_version", "retro_get_system_info",
      "retro_get_system_av_info", "retro_set_controller_port_device", "retro_reset", "retro_run",
      "retro_serialize_size", "retro_serialize", "retro_unserialize", "retro_cheat_reset",
      "retro_cheat_set", "retro_load_game", "retro_load_game_special", "retro_unload_game",
      "retro_get_region", "retro_get_memory_data", "retro_get_memory_size"};
  for (const char* name : functions) EXPECT_NE(dlsym(core, name), nullptr) << name;
  // The machine, the host link, the game's state and its loop, by their linker names.
  for (const char* name : {"machine", "_Z4Hostv", "GameState", "_Z8RunFramev", "VideoState"}) {
    EXPECT_EQ(dlsym(core, name), nullptr) << name << " is visible outside the core";
  }
}

TEST_F(SharedCore, RunsTheGameWithoutContent) {
  Function<void (*)(retro_environment_t)>("retro_set_environment")(Environment);
  Function<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(
      [](const void* data, unsigned width, unsigned, size_t) {
        if (data != nullptr) ++framesShown;
        lastWidth = width;
      });
  Function<void (*)(retro_input_poll_t)>("retro_set_input_poll")([] {});
  Function<void (*)(retro_input_state_t)>("retro_set_input_state")(
      [](unsigned, unsigned, unsigned, unsigned) -> int16_t { return 0; });
  Function<void (*)()>("retro_init")();
  ASSERT_TRUE(Function<bool (*)(const retro_game_info*)>("retro_load_game")(nullptr));
  for (int i = 0; i < 300; ++i) Function<void (*)()>("retro_run")();
  EXPECT_EQ(framesShown, 300u);
  EXPECT_EQ(lastWidth, 320u) << "the title menu, in the game's mode";
  Function<void (*)()>("retro_unload_game")();
  Function<void (*)()>("retro_deinit")();
}

// A core loaded from its own file, with callbacks of its own: two of them keep apart, as a
// frontend's two cores do. N tells the copies' callbacks apart.
template <int N>
struct CoreCopy {
  static inline std::vector<std::string> log;
  static inline bool pad[16] = {};

  static bool Environment(unsigned command, void* data) {
    switch (command) {
      case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = Log;
        return true;
      default:
        return command == RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME;
    }
  }
  static void Log(retro_log_level, const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    log.push_back(line);
  }

  explicit CoreCopy(const fs::path& file) {
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    log.clear();
    for (bool& button : pad) button = false;
  }
  ~CoreCopy() {
    if (library == nullptr) return;
    if (loaded) Call<void (*)()>("retro_unload_game")();
    Call<void (*)()>("retro_deinit")();
    dlclose(library);
  }
  template <typename F>
  F Call(const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
  }
  bool Load() {
    if (library == nullptr) return false;
    Call<void (*)(retro_environment_t)>("retro_set_environment")(Environment);
    Call<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(
        [](const void*, unsigned, unsigned, size_t) {});
    Call<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(
        [](const int16_t*, size_t frames) { return frames; });
    Call<void (*)(retro_input_poll_t)>("retro_set_input_poll")([] {});
    Call<void (*)(retro_input_state_t)>("retro_set_input_state")(
        [](unsigned port, unsigned device, unsigned, unsigned id) -> int16_t {
          return port == 0 && device == RETRO_DEVICE_JOYPAD && id < 16 && pad[id] ? 1 : 0;
        });
    Call<void (*)()>("retro_init")();
    loaded = Call<bool (*)(const retro_game_info*)>("retro_load_game")(nullptr);
    return loaded;
  }
  // Frame `frame` of a run that opens Start Game with A at `start` and ends the level's
  // message with B a hundred frames later; in play, Right is held when turning is asked for.
  void Run(int frame, int start, bool turning) {
    pad[RETRO_DEVICE_ID_JOYPAD_A] = frame >= start && frame < start + 2;
    pad[RETRO_DEVICE_ID_JOYPAD_B] = frame >= start + 100 && frame < start + 102;
    pad[RETRO_DEVICE_ID_JOYPAD_RIGHT] = turning && frame > start + 110;
    Call<void (*)()>("retro_run")();
  }

  void* library = nullptr;
  bool loaded = false;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The second core, five frames behind and turning the pad, asks for the same BRAKKEL_TRACE
// file: it is refused with the reason in its log, and the file is, byte for byte, the trace
// the first core writes alone.
TEST(SharedCoreTrace, ASecondCoreInTheProcessWritesNoTraceIntoTheFirstsFile) {
  std::string pattern = (fs::temp_directory_path() / "brakkel-trace.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path trace = folder / "trace.txt";
  const fs::path alone = folder / "alone.txt";
  // The second copy from a file of its own, as a frontend loads its second core.
  const fs::path copy = folder / "second_core.so";
  fs::copy_file(BRAKKEL_CORE_PATH, copy);
  constexpr int FRAMES = 220;

  setenv("BRAKKEL_TRACE", alone.c_str(), 1);
  {
    CoreCopy<1> first(BRAKKEL_CORE_PATH);
    ASSERT_TRUE(first.Load());
    for (int frame = 1; frame <= FRAMES; ++frame) first.Run(frame, 20, false);
  }
  const std::string expected = ReadText(alone);
  ASSERT_GT(expected.size(), 0u) << "the lone core wrote no trace";

  setenv("BRAKKEL_TRACE", trace.c_str(), 1);
  {
    CoreCopy<1> first(BRAKKEL_CORE_PATH);
    CoreCopy<2> second(copy);
    ASSERT_TRUE(first.Load());
    ASSERT_TRUE(second.Load());
    for (int frame = 1; frame <= FRAMES; ++frame) {
      first.Run(frame, 20, false);
      second.Run(frame, 25, true);
    }
    bool refused = false;
    for (const std::string& line : CoreCopy<2>::log) {
      refused = refused || line.find("cannot write the trace " + trace.string()) != std::string::npos;
    }
    EXPECT_TRUE(refused) << "the second core's log has " << CoreCopy<2>::log.size()
                         << " lines and no refusal of the trace";
    // The first core says nothing but the keys it hands its game.
    for (const std::string& line : CoreCopy<1>::log) {
      EXPECT_EQ(line.rfind("brakkel: key ", 0), 0u) << line;
    }
  }
  unsetenv("BRAKKEL_TRACE");
  EXPECT_EQ(ReadText(trace), expected);
  fs::remove_all(folder);
}

}  // namespace
