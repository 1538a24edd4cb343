// The shared library a frontend loads: every function of the libretro interface is there, the
// game's own names are not (they would clash with a frontend's), and a run of it shows the
// game's pictures.
#include <dlfcn.h>

#include <gtest/gtest.h>
#include <libretro-common/libretro.h>

#include <string>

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

}  // namespace
