// The libretro core: the functions a frontend (RetroArch, for one) calls. One retro_run is one
// frame: the program runs on its own thread to its next retrace and parks there (core_game).
// The picture goes out in XRGB8888 from the hosts' one presenter; the RetroPad and the
// keyboard become the machine's keys; silence goes out at the frame's real rate, so that the
// frontend paces the game by it; a program end asks the frontend to shut down. The content
// is one of the game's files (the game plays that folder) or a level set (the game's own files
// with the set's levels).
#include <libretro-common/libretro.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/frame_trace.h"
#include "game/program_entry.h"
#include "game/program_state.h"
#include "hosts/common/game_folder.h"
#include "hosts/common/picture_colours.h"
#include "hosts/common/presenter.h"
#include "hosts/libretro/built_in_files.h"
#include "hosts/libretro/core_game.h"
#include "hosts/libretro/core_keys.h"
#include "hosts/libretro/silent_audio.h"
#include "levels/level_data.h"
#include "levels/level_set.h"
#include "machine/dos_files.h"
#include "machine/keyboard_state.h"
#include "machine/machine.h"
#include "machine/picture.h"
#include "machine/time_of_day.h"
#include "machine/vga_timing.h"
#include "video/display_modes.h"

namespace {

constexpr unsigned SCREEN_WIDTH = 320;
constexpr unsigned SCREEN_HEIGHT = 240;
// The largest picture the machine shows: the BIOS's 80 x 25 text screen (the start and the
// end of the program).
constexpr unsigned MAX_WIDTH = 640;
constexpr unsigned MAX_HEIGHT = 400;
// Debugging aid: a file that receives the game's frame trace.
constexpr const char* TRACE_VARIABLE = "BRAKKEL_TRACE";
// How long the frontend shows a message: five seconds.
constexpr unsigned MESSAGE_FRAMES = 300;

retro_environment_t environment = nullptr;
retro_video_refresh_t videoRefresh = nullptr;
retro_audio_sample_batch_t audioBatch = nullptr;
retro_input_poll_t inputPoll = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logPrintf = nullptr;

void Log(retro_log_level level, const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (logPrintf != nullptr) {
    logPrintf(level, "%s\n", line);
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
}

// Every key as the frontend holds it, from the RetroPad and from the keyboard; the machine is
// handed the difference from what it has before every frame.
struct HeldKeys {
  std::array<bool, KEY_ID_COUNT> pad{};
  std::array<bool, KEY_ID_COUNT> keyboard{};
};

// The display mode the game plays in, as the VGA times it.
DisplayTiming PlayModeTiming() {
  ResetMachine();
  OpenMode(PLAY_MODE);
  const DisplayTiming timing = vga.Timing();
  ResetMachine();
  ResetProgramState();
  return timing;
}

struct Core {
  explicit Core(const DisplayTiming& play)
      : framesPerSecond(play.FramesPerSecond()),
        audio(play.dotClockHz, play.dotsPerLine * play.linesPerFrame) {}
  CoreGame game;
  Presenter presenter;
  std::vector<uint32_t> frame;  // the picture in XRGB8888
  unsigned frameWidth = 0;
  unsigned frameHeight = 0;
  HeldKeys held;
  double framesPerSecond;
  SilentAudio audio;  // at the play mode's rate, the one the frontend is told
};

std::unique_ptr<Core> core;
// When the game plays: every run starts at noon, as a headless run does, so that the same
// keys give the same game (run-ahead, netplay and replays rely on it).
constexpr int64_t START_HUNDREDTHS = NOON_HUNDREDTHS;

void KeyboardEvent(bool down, unsigned keycode, uint32_t, uint16_t) {
  if (!core) return;
  const KeyId id = KeyIdForRetroKey(keycode);
  if (id != 0) core->held.keyboard[id] = down;
}

void ReadPad() {
  inputPoll();
  for (size_t i = 0; i < PAD_BUTTON_COUNT; ++i) {
    const KeyInfo* key = FindKeyByName(PAD_BUTTONS[i].keyName);
    core->held.pad[key->id] = inputState(0, RETRO_DEVICE_JOYPAD, 0, PAD_BUTTONS[i].button) != 0;
  }
}

void HandKeys() {
  for (size_t id = 0; id < KEY_ID_COUNT; ++id) {
    const bool wanted = core->held.pad[id] || core->held.keyboard[id];
    if (wanted != KeyboardKeyIsDown(static_cast<KeyId>(id))) {
      core->game.HandKey(static_cast<KeyId>(id), wanted);
      // For whoever drives the frontend from outside (the tests type through X): a key is
      // the game's only once it is in this line.
      const KeyInfo* key = FindKeyById(static_cast<KeyId>(id));
      Log(RETRO_LOG_DEBUG, "brakkel: key %s %s", key != nullptr ? key->name : "?",
          wanted ? "down" : "up");
    }
  }
}

void Convert(const Picture& picture) {
  core->frameWidth = picture.width;
  core->frameHeight = picture.height;
  core->frame.resize(picture.pixels.size());  // allocates only when the screen size changes
  PictureToPixels(picture, XRGB8888, core->frame.data());
}

void Present() {
  if (core->frameWidth == 0 || core->frameWidth > MAX_WIDTH || core->frameHeight > MAX_HEIGHT) {
    return;
  }
  videoRefresh(core->frame.data(), core->frameWidth, core->frameHeight,
               core->frameWidth * sizeof(uint32_t));
}

void LogPrintedLines() {
  for (const std::string& line : core->game.TakePrintedLines()) {
    Log(RETRO_LOG_INFO, "%s", line.c_str());
  }
}

void EndOfProgram() {
  // The last picture is what the machine shows now (the credit line on the text screen).
  Picture last;
  RenderDisplayedPicture(last);
  Convert(last);
  if (core->game.ExitCode() != 0) {
    Log(RETRO_LOG_ERROR, "brakkel: the game ended with exit code %d", core->game.ExitCode());
  }
  environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
}

void ShowMessage(const std::string& text) {
  retro_message message{text.c_str(), MESSAGE_FRAMES};
  environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

// The start of a content file, and its size: enough to tell a level set by its first line,
// and a byte more than a set may hold, so that a larger one is refused without reading it all.
// False for what is not a plain file that reads (a folder, a missing file): the game's
// folder rule judges those.
bool ReadContentStart(const char* path, std::string& text, uintmax_t& fileBytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  fileBytes = std::filesystem::file_size(path, error);
  if (error) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.resize(MAX_LEVEL_SET_BYTES + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return false;
  text.resize(static_cast<size_t>(in.gcount()));
  fileBytes = std::max<uintmax_t>(fileBytes, text.size());  // one that grew meanwhile
  return true;
}

// A set as content plays on the game's files built into the core; a bad one is refused whole,
// with its line, on screen and in the log.
bool UseLevelSet(const char* path, const std::string& text, uintmax_t fileBytes,
                 LevelSet& set) {
  LevelSetProblem problem;
  // Said as the parser says it of a whole file.
  if (fileBytes > MAX_LEVEL_SET_BYTES) {
    problem.message = "the file has " + std::to_string(fileBytes) +
                      " bytes; a level set has at most " + std::to_string(MAX_LEVEL_SET_BYTES);
  }
  if (!problem.message.empty() || !ParseLevelSet(text, set, problem)) {
    const std::string where = problem.line > 0 ? ":" + std::to_string(problem.line) : "";
    const std::string name = std::filesystem::path(path).filename().string();
    ShowMessage("Brakkel: " + name + where + ": " + problem.message);
    Log(RETRO_LOG_ERROR, "brakkel: %s%s: %s; nothing was loaded", path, where.c_str(),
        problem.message.c_str());
    return false;
  }
  DosUseMemoryFiles(BUILT_IN_GAME_FILES, BUILT_IN_GAME_FILE_COUNT);
  return true;
}

enum class Content { None, GameFolder, LevelSet, Refused };

Content UseContent(const retro_game_info* game, LevelSet& set) {
  if (game == nullptr || game->path == nullptr || game->path[0] == '\0') {
    DosUseMemoryFiles(BUILT_IN_GAME_FILES, BUILT_IN_GAME_FILE_COUNT);
    return Content::None;
  }
  // A set by its first line, whatever its name: a set saved as levels.txt is still one.
  std::string start;
  uintmax_t fileBytes = 0;
  if (ReadContentStart(game->path, start, fileBytes) && StartsAsLevelSet(start)) {
    return UseLevelSet(game->path, start, fileBytes, set) ? Content::LevelSet
                                                          : Content::Refused;
  }
  // The content is one of the game's files: the game reads its folder, as with --data.
  const std::string parent = std::filesystem::path(game->path).parent_path().string();
  const std::string folder = parent.empty() ? "." : parent;
  std::string error;
  if (!DosUseFolder(folder.c_str(), error)) {
    Log(RETRO_LOG_ERROR, "brakkel: cannot open the game's folder %s: %s", folder.c_str(),
        error.c_str());
    return Content::Refused;
  }
  // Any other file, in a folder without the game's: the game would create its files there,
  // empty, and show a black screen. The window refuses such a folder too.
  if (!HoldsAnyGameFile(folder)) {
    ShowMessage("Brakkel: " + std::filesystem::path(game->path).filename().string() +
                " is not in a folder of the game's files (.raw, .pal, .fnt) nor a level set");
    Log(RETRO_LOG_ERROR, "brakkel: %s holds none of the game's files; nothing was loaded",
        folder.c_str());
    DosUseCurrentFolder();
    return Content::Refused;
  }
  return Content::GameFolder;
}

void DescribeInput() {
  static std::vector<retro_input_descriptor> descriptors;
  descriptors.clear();
  for (size_t i = 0; i < PAD_BUTTON_COUNT; ++i) {
    descriptors.push_back(
        {0, RETRO_DEVICE_JOYPAD, 0, PAD_BUTTONS[i].button, PAD_BUTTONS[i].description});
  }
  descriptors.push_back({0, 0, 0, 0, nullptr});
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
  retro_keyboard_callback keyboard{KeyboardEvent};
  environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
}

}  // namespace

RETRO_API void retro_set_environment(retro_environment_t callback) {
  environment = callback;
  bool noGame = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  retro_log_callback log{};
  logPrintf = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) { videoRefresh = callback; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) {
  audioBatch = callback;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) { inputPoll = callback; }
RETRO_API void retro_set_input_state(retro_input_state_t callback) { inputState = callback; }

RETRO_API void retro_init() {}
RETRO_API void retro_deinit() {}
RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = retro_system_info{};
  info->library_name = "Brakkel";
  info->library_version = BRAKKEL_VERSION;
  info->valid_extensions = "raw|pal|fnt|brakkel";
  // The game reads its files from the content's folder; a set the core reads itself, as it
  // must first tell it from a game file.
  info->need_fullpath = true;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = retro_system_av_info{};
  info->geometry.base_width = SCREEN_WIDTH;
  info->geometry.base_height = SCREEN_HEIGHT;
  info->geometry.max_width = MAX_WIDTH;
  info->geometry.max_height = MAX_HEIGHT;
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  info->timing.fps = core ? core->framesPerSecond : 0;
  // The game has no sound; the silence it gives paces the frontend.
  info->timing.sample_rate = static_cast<double>(SilentAudio::SAMPLE_RATE);
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "brakkel: the frontend cannot show XRGB8888 pictures");
    return false;
  }
  LevelSet set;
  const Content content = UseContent(game, set);
  if (content == Content::Refused) return false;
  uint64_t quirks = RETRO_SERIALIZATION_QUIRK_ENDIAN_DEPENDENT |
                    RETRO_SERIALIZATION_QUIRK_PLATFORM_DEPENDENT;
  // Without content a state of a set may be loaded, and the states grow by its text.
  if (content == Content::None) quirks |= RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE;
  environment(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
  DescribeInput();
  if (const char* tracePath = std::getenv(TRACE_VARIABLE)) {
    std::string error;
    if (!OpenFrameTrace(tracePath, error)) {
      Log(RETRO_LOG_WARN, "brakkel: cannot write the trace %s: %s", tracePath, error.c_str());
    }
  }
  core = std::make_unique<Core>(PlayModeTiming());
  switch (content) {
    case Content::LevelSet:
      core->game.UseLevels(CoreGame::Levels::GivenSet, &set);
      break;
    case Content::GameFolder:
      core->game.UseLevels(CoreGame::Levels::BuiltIn);
      break;
    default:
      core->game.UseLevels(CoreGame::Levels::FromStates);
      break;
  }
  core->game.Start(START_HUNDREDTHS);
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
  core.reset();
  CloseFrameTrace();
  DosUseCurrentFolder();
}

RETRO_API void retro_reset() {
  if (!core) return;
  core->presenter = Presenter{};
  core->game.Start(START_HUNDREDTHS);
}

// What the frontend takes of this frame: everything when it cannot say.
constexpr int VIDEO_ENABLED = 1;
constexpr int AUDIO_HARD_DISABLED = 8;
int FrameOutputs() {
  int enabled = 0;
  return environment(RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE, &enabled) ? enabled
                                                                         : VIDEO_ENABLED;
}

// Every frame gives its share of silence, the end screen's too: the frontend waits for it to
// play, and that wait is its pace. Frames whose sound the frontend throws away (run-ahead's)
// still count, so that the share stays the same at any frame.
void GiveAudio(int outputs) {
  const size_t samples = core->audio.NextFrame();
  if (audioBatch == nullptr || (outputs & AUDIO_HARD_DISABLED) != 0) return;
  for (size_t given = 0; given < samples;) {
    const size_t taken = audioBatch(core->audio.Samples() + 2 * given, samples - given);
    if (taken == 0) break;  // a frontend that takes nothing now will take nothing more
    given += taken;
  }
}

RETRO_API void retro_run() {
  if (!core) return;
  ReadPad();
  // Run-ahead's frames run unseen, and the picture, most of a frame's cost, need not be made
  // for them.
  const int outputs = FrameOutputs();
  GiveAudio(outputs);
  if (core->game.Ended()) {
    Present();
    return;
  }
  HandKeys();
  const CoreGame::Step step = core->game.Resume();
  LogPrintedLines();
  FlushFrameTrace();
  if (step == CoreGame::Step::Ended) {
    EndOfProgram();
  } else if ((outputs & VIDEO_ENABLED) == 0) {
    return;
  } else if (core->presenter.TakeRetrace()) {
    Convert(core->presenter.Shown());
  }
  Present();
}

// Without content, a load of a set's state makes the states larger by the set's text.
RETRO_API size_t retro_serialize_size() {
  return core ? core->game.StateBytes() : CoreGame::FixedStateBytes();
}

RETRO_API bool retro_serialize(void* data, size_t size) {
  if (!core) return false;
  std::string refusal;
  if (core->game.Save(static_cast<uint8_t*>(data), size, refusal)) return true;
  Log(RETRO_LOG_DEBUG, "brakkel: no state saved: %s", refusal.c_str());
  return false;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!core) return false;
  std::string refusal;
  if (!core->game.Load(static_cast<const uint8_t*>(data), size, refusal)) {
    Log(RETRO_LOG_ERROR, "brakkel: cannot load the state: %s", refusal.c_str());
    return false;
  }
  return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
