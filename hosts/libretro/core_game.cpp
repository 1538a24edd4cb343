#include "hosts/libretro/core_game.h"

#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "game/frame_loop.h"
#include "game/program_entry.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/saved_machine.h"
#include "machine/state_bytes.h"
#include "machine/time_of_day.h"

namespace {

// Unwinds a run that is given up (a reset, a load, the end of the core) from where it parked.
struct AbandonedRun {};

constexpr char STATE_MAGIC[8] = "BRAKKEL";
// Raised whenever the layout of what a state holds, or what it is checked for, changes.
constexpr uint32_t STATE_FORMAT = 2;
// Key events handed in one stretch away from play (a key's down and up are two).
constexpr uint32_t KEY_LOG_CAPACITY = 1024;

struct StateHeader {
  char magic[8];
  uint32_t format;
  uint32_t machineBytes;
  uint32_t programBytes;
  uint32_t keyLogCapacity;
  uint32_t baseKind;
  uint32_t framesSinceBase;
  uint32_t keyCount;
  uint32_t levelSetBytes;  // the set's text after the key log; 0 with the built-in levels
  int64_t startHundredths;
  uint64_t checksum;  // of the header with this field zero, and everything after it
};
static_assert(sizeof(StateHeader) % 8 == 0, "the checksum runs on into the body by whole words");

size_t BaseBytes() { return SavedMachineBytes() + SavedProgramStateBytes(); }

// Eight bytes at a time: a state is a third of a megabyte, saved every frame for rewind.
// (A set's text at the end of it need not be a whole number of words.)
uint64_t Checksum(const uint8_t* data, size_t size, uint64_t hash = 0xCBF29CE484222325u) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    hash = (hash ^ word) * 0x100000001B3u;
    hash ^= hash >> 29;
  }
  for (; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3u;
  return hash;
}

// The whole state's checksum: every header field is under it, so that no flipped bit in the
// header loads as another moment or another game.
uint64_t StateChecksum(StateHeader header, const uint8_t* body, size_t bodyBytes) {
  header.checksum = 0;
  uint8_t headerBytes[sizeof header];
  std::memcpy(headerBytes, &header, sizeof header);
  return Checksum(body, bodyBytes, Checksum(headerBytes, sizeof headerBytes));
}

bool AllZero(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

// A loaded frame of play, before it is put in place: static, as the machine is too large
// for a stack.
Machine loadedMachine;
SavedProgramState loadedProgram;

// The frame loop's state was saved as its retrace wait reached the start of the retrace. The
// loop runs again from the top of its pass: the pass's page copy gives what it gave, and the
// wait must end at that same retrace, so the clock goes back by the least step it has.
void PutLoadedFrameOfPlay() {
  machine = loadedMachine;
  RestoreProgramState(loadedProgram);
  machine.clock.now -= 1;
}

// The levels the program reads: a set, or the built-in five.
void PlayLevels(const LevelSet* set) {
  if (set != nullptr) {
    PlayLevelSet(*set);
  } else {
    PlayBuiltInLevels();
  }
}

// Whether the clock stands exactly at the start of a retrace, as it does when the frame
// loop's wait has just reached one.
bool ClockAtRetraceStart() {
  const DisplayTiming timing = vga.Timing();
  const int64_t now = LogicalNow();
  return timing.RetraceStart(timing.NextRetraceFrame(now - 1)) == now;
}

}  // namespace

CoreGame::CoreGame() {
  keyLog_.reserve(KEY_LOG_CAPACITY);
  base_.reserve(BaseBytes());
  thread_ = std::thread([this] { ThreadMain(); });
}

CoreGame::~CoreGame() {
  Abandon();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    turn_ = Turn::Program;
  }
  turnChanged_.notify_all();
  thread_.join();
  PlayBuiltInLevels();
}

// The program's thread: one run after another, each from RunHosted to its end or until it
// is given up.
void CoreGame::ThreadMain() {
  std::unique_lock lock(mutex_);
  for (;;) {
    turnChanged_.wait(lock, [this] { return turn_ == Turn::Program; });
    if (stopping_) return;
    lock.unlock();
    bool ended = false;
    int code = 0;
    try {
      code = RunHosted(*this, startHundredths_, program_);
      ended = true;
    } catch (const AbandonedRun&) {
    } catch (const std::exception& failure) {
      printed_.push_back(std::string("brakkel: internal failure: ") + failure.what());
      code = 1;
      ended = true;
    }
    lock.lock();
    phase_ = ended ? Phase::Ended : Phase::Idle;
    exitCode_ = code;
    abandoning_ = false;
    turn_ = Turn::Frontend;
    turnChanged_.notify_all();
  }
}

void CoreGame::HandOver() {
  std::unique_lock lock(mutex_);
  turn_ = Turn::Program;
  turnChanged_.notify_all();
  turnChanged_.wait(lock, [this] { return turn_ == Turn::Frontend; });
}

void CoreGame::Park() {
  std::unique_lock lock(mutex_);
  phase_ = Phase::Parked;
  turn_ = Turn::Frontend;
  turnChanged_.notify_all();
  turnChanged_.wait(lock, [this] { return turn_ == Turn::Program; });
  if (abandoning_) throw AbandonedRun{};
  phase_ = Phase::Running;
}

void CoreGame::Abandon() {
  if (phase_ == Phase::Parked) {
    abandoning_ = true;
    HandOver();
  }
  phase_ = Phase::Idle;
}

void CoreGame::UseLevels(Levels levels, const LevelSet* set) {
  Abandon();
  levels_ = levels;
  PlaySet(set != nullptr ? std::make_unique<LevelSet>(*set) : nullptr,
          set != nullptr ? LevelSetText(*set) : std::string());
}

void CoreGame::PlaySet(std::unique_ptr<const LevelSet> set, std::string text) {
  set_ = std::move(set);
  setText_ = std::move(text);
}

void CoreGame::Begin(int64_t startHundredths, HostedProgram program) {
  Abandon();
  PlayLevels(set_.get());
  startHundredths_ = startHundredths;
  program_ = program;
  exitCode_ = 0;
  phase_ = Phase::Starting;
  // To the park at the run's start (or, for a load, at the frame it saved): the machine is
  // then switched on, and the frontend's keys go to it.
  HandOver();
}

void CoreGame::Start(int64_t startHundredths) {
  Abandon();
  restoring_ = false;
  baseKind_ = BASE_PROGRAM_START;
  base_.clear();
  keyLog_.clear();
  keyLogFull_ = false;
  framesSinceBase_ = 0;
  Begin(startHundredths, RunProgram);
}

CoreGame::Step CoreGame::Resume() {
  if (phase_ == Phase::Parked) HandOver();
  return phase_ == Phase::Ended ? Step::Ended : Step::Parked;
}

std::vector<std::string> CoreGame::TakePrintedLines() { return std::exchange(printed_, {}); }

void CoreGame::HandKey(KeyId id, bool down) {
  if (phase_ != Phase::Parked) return;
  if (down) {
    KeyboardPressKey(id);
  } else {
    KeyboardReleaseKey(id);
  }
  if (keyLog_.size() == KEY_LOG_CAPACITY) {
    keyLogFull_ = true;
    return;
  }
  keyLog_.push_back({framesSinceBase_, id, static_cast<uint8_t>(down), 0});
}

void CoreGame::HandLoggedKeys(uint32_t frame) {
  while (replayCursor_ < replayKeys_.size() && replayKeys_[replayCursor_].frame == frame) {
    const HandedKey& key = replayKeys_[replayCursor_++];
    if (key.down != 0) {
      KeyboardPressKey(key.key);
    } else {
      KeyboardReleaseKey(key.key);
    }
    keyLog_.push_back(key);
  }
}

void CoreGame::StartRun() {
  if (restoring_) {
    if (restoreFrameOfPlay_) PutLoadedFrameOfPlay();
    HandLoggedKeys(0);
    if (replayFrames_ > 0) return;  // on to the frame the state was saved at
    restoring_ = false;
  }
  Park();
}

void CoreGame::TakeBase() {
  base_.resize(BaseBytes());
  StateWriter out(base_.data(), base_.size());
  const char* refusal = nullptr;
  SaveMachine(out, &refusal);  // never refused here: no file is open in the frame loop
  SaveProgramState(out);
  baseKind_ = BASE_FRAME_OF_PLAY;
  keyLog_.clear();
  keyLogFull_ = false;
  framesSinceBase_ = 0;
}

void CoreGame::Retrace() {
  if (restoring_) {
    ++framesSinceBase_;
    if (framesSinceBase_ < replayFrames_) {
      HandLoggedKeys(framesSinceBase_);
      return;
    }
    restoring_ = false;
    Park();
    return;
  }
  if (FrameLoopAwaitsRetrace() && ClockAtRetraceStart()) {
    TakeBase();
  } else if (framesSinceBase_ < UINT32_MAX) {  // long refused by then: see Save
    ++framesSinceBase_;
  }
  Park();
}

void CoreGame::PrintLine(const char* text) { printed_.emplace_back(text); }

size_t CoreGame::FixedStateBytes() {
  return sizeof(StateHeader) + BaseBytes() + KEY_LOG_CAPACITY * sizeof(HandedKey);
}

bool CoreGame::Save(uint8_t* data, size_t size, std::string& refusal) {
  if (size < StateBytes()) {
    refusal = "the buffer is smaller than a state";
    return false;
  }
  if (phase_ != Phase::Parked) {
    refusal = phase_ == Phase::Ended ? "the game has ended" : "the game is not running";
    return false;
  }
  if (keyLogFull_) {
    refusal = "too many keys since the last frame of play";
    return false;
  }
  if (framesSinceBase_ > replayFrameLimit_) {
    refusal = "too long since the last frame of play (a load would replay more than " +
              std::to_string(replayFrameLimit_) + " frames)";
    return false;
  }
  StateHeader header{};
  std::memcpy(header.magic, STATE_MAGIC, sizeof header.magic);
  header.format = STATE_FORMAT;
  header.machineBytes = static_cast<uint32_t>(SavedMachineBytes());
  header.programBytes = static_cast<uint32_t>(SavedProgramStateBytes());
  header.keyLogCapacity = KEY_LOG_CAPACITY;
  header.baseKind = baseKind_;
  header.framesSinceBase = framesSinceBase_;
  header.keyCount = static_cast<uint32_t>(keyLog_.size());
  header.levelSetBytes = static_cast<uint32_t>(setText_.size());
  header.startHundredths = startHundredths_;
  uint8_t* body = data + sizeof header;
  const size_t bodyBytes = StateBytes() - sizeof header;
  std::memset(body, 0, FixedStateBytes() - sizeof header);
  if (baseKind_ == BASE_FRAME_OF_PLAY) std::memcpy(body, base_.data(), base_.size());
  if (!keyLog_.empty()) {
    std::memcpy(body + BaseBytes(), keyLog_.data(), keyLog_.size() * sizeof(HandedKey));
  }
  if (!setText_.empty()) {
    std::memcpy(data + FixedStateBytes(), setText_.data(), setText_.size());
  }
  header.checksum = StateChecksum(header, body, bodyBytes);
  std::memcpy(data, &header, sizeof header);
  std::memset(data + StateBytes(), 0, size - StateBytes());
  return true;
}

void CoreGame::Seal(uint8_t* data, size_t size) {
  if (size < FixedStateBytes()) return;
  StateHeader header{};
  std::memcpy(&header, data, sizeof header);
  const size_t stateBytes = FixedStateBytes() + header.levelSetBytes;
  if (size < stateBytes) return;
  header.checksum = StateChecksum(header, data + sizeof header, stateBytes - sizeof header);
  std::memcpy(data, &header, sizeof header);
}

uint32_t CoreGame::SetReplayFrameLimit(uint32_t frames) {
  return std::exchange(replayFrameLimit_, frames);
}

bool CoreGame::Load(const uint8_t* data, size_t size, std::string& refusal) {
  StateHeader header{};
  if (size < sizeof header) {
    refusal = "too short for a state";
    return false;
  }
  std::memcpy(&header, data, sizeof header);
  if (std::memcmp(header.magic, STATE_MAGIC, sizeof header.magic) != 0) {
    refusal = "not a state of this core";
    return false;
  }
  if (header.format != STATE_FORMAT || header.machineBytes != SavedMachineBytes() ||
      header.programBytes != SavedProgramStateBytes() ||
      header.keyLogCapacity != KEY_LOG_CAPACITY) {
    refusal = "a state of another version of the core";
    return false;
  }
  const size_t stateBytes = FixedStateBytes() + size_t{header.levelSetBytes};
  if (size < stateBytes) {
    refusal = "the state is cut short";
    return false;
  }
  const uint8_t* body = data + sizeof header;
  const size_t bodyBytes = stateBytes - sizeof header;
  if (StateChecksum(header, body, bodyBytes) != header.checksum) {
    refusal = "the state is damaged (its checksum is wrong)";
    return false;
  }
  // Under a good checksum every field is still checked: a state is bytes from anywhere.
  const bool knownBase =
      header.baseKind == BASE_PROGRAM_START || header.baseKind == BASE_FRAME_OF_PLAY;
  if (!knownBase || header.keyCount > KEY_LOG_CAPACITY ||
      header.levelSetBytes > MAX_LEVEL_SET_BYTES ||
      header.startHundredths < 0 || header.startHundredths >= HUNDREDTHS_PER_DAY) {
    refusal = "the state is damaged (its header holds what no state holds)";
    return false;
  }
  if (header.framesSinceBase > replayFrameLimit_) {
    refusal = "the state would replay " + std::to_string(header.framesSinceBase) +
              " frames, more than the " + std::to_string(replayFrameLimit_) + " a load may";
    return false;
  }
  // What Save leaves zero is zero: the base of a state saved before any play, and the key
  // log's slots past its keys.
  const uint8_t* keyBytes = body + BaseBytes();
  const size_t usedKeyBytes = size_t{header.keyCount} * sizeof(HandedKey);
  const bool zerosWhereUnused =
      (header.baseKind == BASE_FRAME_OF_PLAY || AllZero(body, BaseBytes())) &&
      AllZero(keyBytes + usedKeyBytes, KEY_LOG_CAPACITY * sizeof(HandedKey) - usedKeyBytes);
  if (!zerosWhereUnused) {
    refusal = "the state is damaged (bytes it leaves unused are not zero)";
    return false;
  }
  std::vector<HandedKey> keys(header.keyCount);
  if (!keys.empty()) std::memcpy(keys.data(), keyBytes, usedKeyBytes);
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool inOrder = i == 0 || keys[i].frame >= keys[i - 1].frame;
    if (!inOrder || keys[i].frame > header.framesSinceBase || keys[i].down > 1 ||
        keys[i].unused != 0 || FindKeyById(keys[i].key) == nullptr) {
      refusal = "the state's keys are damaged";
      return false;
    }
  }
  // The levels it plays: the core's own when it carries the same set or none, as the core
  // does; else the set it carries, read as a set file is, if this core takes it.
  const std::string_view stateSetText(reinterpret_cast<const char*>(data + FixedStateBytes()),
                                      header.levelSetBytes);
  const bool sameLevels = stateSetText == setText_;
  std::unique_ptr<LevelSet> stateSet;
  if (!sameLevels && levels_ == Levels::GivenSet) {
    refusal = stateSetText.empty() ? "the state has no level set, and this core plays one"
                                   : "the state is of another level set than this core plays";
    return false;
  }
  if (!sameLevels && levels_ == Levels::BuiltIn) {
    refusal = "the state is of a level set, and this core plays the game's files of a folder";
    return false;
  }
  if (!sameLevels && !stateSetText.empty()) {
    stateSet = std::make_unique<LevelSet>();
    LevelSetProblem problem;
    if (!ParseLevelSet(stateSetText, *stateSet, problem)) {
      refusal = "the state's level set is damaged: line " + std::to_string(problem.line) + ": " +
                problem.message;
      return false;
    }
    // Only what a save writes: then the same set is always the same text.
    if (LevelSetText(*stateSet) != stateSetText) {
      refusal = "the state's level set is damaged (it is not as a save writes it)";
      return false;
    }
  }
  const bool frameOfPlay = header.baseKind == BASE_FRAME_OF_PLAY;
  if (frameOfPlay) {
    StateReader in(body, BaseBytes());
    const char* failure = "";
    if (!ReadSavedMachine(in, loadedMachine, &failure)) {
      refusal = std::string("the state's machine is damaged: ") + failure;
      return false;
    }
    // The program's checks follow the levels in play (their count bounds the level and the
    // read position): the state's own are put in play for them, and the run's put back if it
    // is refused. The parked program holds nothing of the levels but its read position.
    if (!sameLevels) PlayLevels(stateSet.get());
    const bool programRead = ReadSavedProgramState(in, loadedProgram);
    if (!sameLevels) PlayLevels(set_.get());
    if (!programRead) {
      refusal = std::string("the state's game is damaged: ") + RefusedProgramField();
      return false;
    }
  }

  // From here on the state replaces the run; the run's own base and keys go with it.
  Abandon();
  if (!sameLevels) PlaySet(std::move(stateSet), std::string(stateSetText));
  baseKind_ = static_cast<BaseKind>(header.baseKind);
  base_.assign(body, body + (frameOfPlay ? BaseBytes() : 0));
  keyLog_.clear();
  keyLogFull_ = false;
  framesSinceBase_ = 0;
  restoring_ = true;
  restoreFrameOfPlay_ = frameOfPlay;
  replayFrames_ = header.framesSinceBase;
  replayKeys_ = std::move(keys);
  replayCursor_ = 0;
  Begin(header.startHundredths, frameOfPlay ? ResumeProgram : RunProgram);
  return true;
}
