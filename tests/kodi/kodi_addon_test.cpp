// The Kodi add-on as cmake --install puts it: the files where Debian's Kodi looks for game
// add-ons, an addon.xml that names the add-on, its library and the core's extensions, a library
// that loads as a libretro core, and a button map whose every input is one the core reads.
#include <dlfcn.h>

#include <gtest/gtest.h>
#include <libretro-common/libretro.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "hosts/libretro/core_keys.h"
#include "tests/support/programs_and_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tied_child.h"

namespace fs = std::filesystem;

namespace {

const std::string ADDON_ID = "game.libretro.brakkel";
const std::string LIBRARY = ADDON_ID + ".so";

// A command's standard output and error, and its exit code.
struct Output {
  int code = -1;
  std::string text;
};

// By the shell, as a tied child; one still going after a minute is ended and fails the test.
Output RunCommand(const std::string& command) {
  const ScratchFolder scratch("command");
  const fs::path written = scratch / "output.txt";
  Output output;
  output.code = RunToEnd({.args = {"sh", "-c", command}, .out = written, .err = written},
                         std::chrono::minutes(1));
  output.text = ReadFile(written);
  return output;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An XPath expression's value in an XML file, by xmllint (its literals in ' ', which become
// " " to pass the shell's quotes).
std::string XPath(const fs::path& file, std::string expression) {
  std::replace(expression.begin(), expression.end(), '\'', '"');
  std::string value = RunCommand("xmllint --xpath " + Quoted(expression) + " " + Quoted(file)).text;
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The numbers libretro.h gives a family of its names: RETRO_DEVICE_ID_JOYPAD_* from its
// #defines, RETROK_* from its enum.
std::map<std::string, unsigned> LibretroNames(const std::regex& pattern) {
  const std::string header = ReadText(fs::path(BRAKKEL_LIBRETRO_INCLUDE_DIR) /
                                      "libretro-common/libretro.h");
  std::map<std::string, unsigned> names;
  for (std::sregex_iterator it(header.begin(), header.end(), pattern), end; it != end; ++it) {
    names[(*it)[1]] = std::stoul((*it)[2]);
  }
  return names;
}

// The feature names and what they map to of one controller in the button map.
std::map<std::string, std::string> Features(const fs::path& buttonMap, const std::string& id) {
  const std::string controller = "/buttonmap/controller[@id='" + id + "']";
  const int count = std::stoi("0" + XPath(buttonMap, "count(" + controller + "/feature)"));
  std::map<std::string, std::string> features;
  for (int i = 1; i <= count; ++i) {
    const std::string feature = controller + "/feature[" + std::to_string(i) + "]";
    features[XPath(buttonMap, "string(" + feature + "/@name)")] =
        XPath(buttonMap, "string(" + feature + "/@mapto)");
  }
  return features;
}

// The names a controller profile of Kodi's gives its buttons or keys, where Kodi is installed.
std::set<std::string> KodiFeatureNames(const std::string& profile) {
  const fs::path layout = "/usr/share/kodi/addons/" + profile + "/resources/layout.xml";
  std::set<std::string> names;
  if (!fs::exists(layout)) return names;
  const std::string text = ReadText(layout);
  const std::regex name(R"(<(?:button|key|analogstick)\s+name="([^"]+)\")");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

class KodiAddonInstalled : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("command -v xmllint").code != 0) GTEST_SKIP() << "needs xmllint (libxml2-utils)";
    const Output install = RunCommand(std::string(BRAKKEL_CMAKE) + " --install " +
                               Quoted(BRAKKEL_BUILD_DIR) + " --prefix " +
                               Quoted(folder_.path()) + " --component kodi");
    ASSERT_EQ(install.code, 0) << install.text;
    addon_ = folder_ / BRAKKEL_INSTALL_KODI_ADDON_DIR;
    library_ = folder_ / BRAKKEL_INSTALL_KODI_LIBRARY_DIR / LIBRARY;
  }

  ScratchFolder folder_{"kodi-addon"};
  fs::path addon_;
  fs::path library_;
};

TEST_F(KodiAddonInstalled, PutsTheAddOnWhereDebiansKodiFindsItAndNothingElse) {
  EXPECT_EQ(fs::path(BRAKKEL_INSTALL_KODI_ADDON_DIR), fs::path("share/kodi/addons") / ADDON_ID);
  EXPECT_EQ(fs::path(BRAKKEL_INSTALL_KODI_LIBRARY_DIR).parent_path().filename(), "addons");
  EXPECT_EQ(fs::path(BRAKKEL_INSTALL_KODI_LIBRARY_DIR).parent_path().parent_path().filename(),
            "kodi");
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder_.path()));
  }
  const std::set<fs::path> expected = {
      fs::path(BRAKKEL_INSTALL_KODI_ADDON_DIR) / "addon.xml",
      fs::path(BRAKKEL_INSTALL_KODI_ADDON_DIR) / "icon.png",
      fs::path(BRAKKEL_INSTALL_KODI_ADDON_DIR) / "resources/buttonmap.xml",
      fs::path(BRAKKEL_INSTALL_KODI_LIBRARY_DIR) / LIBRARY,
      // What its Debian package carries beside it, as every package of the game does.
      "share/doc/kodi-game-libretro-brakkel/copyright",
      "share/doc/kodi-game-libretro-brakkel/changelog.Debian.gz",
      "share/lintian/overrides/kodi-game-libretro-brakkel"};
  EXPECT_EQ(files, expected);
  // The icon is the game's own, as the desktop entry has it.
  EXPECT_EQ(ReadText(addon_ / "icon.png"), ReadText(BRAKKEL_GAME_ICON));
  EXPECT_EQ(ReadText(addon_ / "icon.png").substr(1, 3), "PNG");
}

TEST_F(KodiAddonInstalled, AddonXmlNamesTheAddOnItsLibraryAndWhatItTakes) {
  const fs::path xml = addon_ / "addon.xml";
  const Output valid = RunCommand("xmllint --noout " + Quoted(xml));
  ASSERT_EQ(valid.code, 0) << valid.text;
  EXPECT_EQ(XPath(xml, "string(/addon/@id)"), ADDON_ID);
  EXPECT_EQ(XPath(xml, "string(/addon/@version)"), BRAKKEL_VERSION);
  for (const char* import : {"game.libretro", "game.controller.default",
                             "game.controller.keyboard"}) {
    EXPECT_EQ(XPath(xml, std::string("count(/addon/requires/import[@addon='") + import + "'])"),
              "1")
        << import;
  }
  const std::string client = "/addon/extension[@point='kodi.gameclient']";
  EXPECT_EQ(XPath(xml, "string(" + client + "/@library_linux)"), LIBRARY);
  const std::map<std::string, std::string> settings = {
      {"supports_vfs", "false"},       {"supports_standalone", "true"},
      {"supports_keyboard", "true"},   {"requires_opengl", "false"}};
  for (const auto& [name, value] : settings) {
    EXPECT_EQ(XPath(xml, "string(" + client + "/" + name + ")"), value) << name;
  }
  const std::string metadata = "/addon/extension[@point='xbmc.addon.metadata']";
  EXPECT_EQ(XPath(xml, "string(" + metadata + "/license)"), "MIT");
  EXPECT_EQ(XPath(xml, "string(" + metadata + "/platform)"), "linux");
  EXPECT_EQ(XPath(xml, "string(" + metadata + "/assets/icon)"), "icon.png");
  EXPECT_NE(XPath(xml, "string(" + metadata + "/summary)"), "");
  EXPECT_NE(XPath(xml, "string(" + metadata + "/description)"), "");

  // The library loads as a libretro core of this interface, and takes what addon.xml says.
  void* core = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(core, nullptr) << dlerror();
  auto apiVersion = reinterpret_cast<unsigned (*)()>(dlsym(core, "retro_api_version"));
  auto systemInfo = reinterpret_cast<void (*)(retro_system_info*)>(
      dlsym(core, "retro_get_system_info"));
  ASSERT_NE(apiVersion, nullptr);
  ASSERT_NE(systemInfo, nullptr);
  EXPECT_EQ(apiVersion(), unsigned{RETRO_API_VERSION});
  retro_system_info info{};
  systemInfo(&info);
  EXPECT_EQ(XPath(xml, "string(" + client + "/extensions)"), info.valid_extensions);
  EXPECT_EQ(std::string(info.library_version), BRAKKEL_VERSION);
  dlclose(core);
}

TEST_F(KodiAddonInstalled, ButtonMapGivesEveryPadButtonTheCoreReadsAndOnlyRealInputs) {
  const fs::path buttonMap = addon_ / "resources/buttonmap.xml";
  const Output valid = RunCommand("xmllint --noout " + Quoted(buttonMap));
  ASSERT_EQ(valid.code, 0) << valid.text;
  EXPECT_EQ(XPath(buttonMap, "string(/buttonmap/@version)"), "2");
  EXPECT_EQ(XPath(buttonMap, "count(/buttonmap/controller)"), "2");
  EXPECT_EQ(XPath(buttonMap, "string(/buttonmap/controller[@id='game.controller.default']/@type)"),
            "RETRO_DEVICE_JOYPAD");
  EXPECT_EQ(XPath(buttonMap, "string(/buttonmap/controller[@id='game.controller.keyboard']/@type)"),
            "RETRO_DEVICE_KEYBOARD");

  const auto joypad = LibretroNames(std::regex(R"(#define\s+(RETRO_DEVICE_ID_JOYPAD_[A-Z0-9]+)\s+(\d+))"));
  const auto keys = LibretroNames(std::regex(R"((RETROK_[A-Za-z0-9_]+)\s*=\s*(\d+))"));
  ASSERT_GT(joypad.size(), 10u) << "no RetroPad buttons read from libretro.h";
  ASSERT_GT(keys.size(), 100u) << "no keys read from libretro.h";

  // The pad: every button the core reads once, none it does not, each from a button Kodi's
  // default controller has.
  const std::set<std::string> padNames = KodiFeatureNames("game.controller.default");
  std::set<unsigned> mapped;
  for (const auto& [feature, mapto] : Features(buttonMap, "game.controller.default")) {
    const auto button = joypad.find(mapto);
    ASSERT_NE(button, joypad.end()) << feature << " maps to " << mapto << ", no RetroPad button";
    EXPECT_TRUE(mapped.insert(button->second).second) << mapto << " is mapped twice";
    if (!padNames.empty()) {
      EXPECT_EQ(padNames.count(feature), 1u) << feature << " is no button of Kodi's controller";
    }
  }
  std::set<unsigned> read;
  for (size_t i = 0; i < PAD_BUTTON_COUNT; ++i) read.insert(PAD_BUTTONS[i].button);
  EXPECT_EQ(mapped, read);
  // A on the right face button and B at the bottom, as the RetroPad has them.
  const auto pad = Features(buttonMap, "game.controller.default");
  EXPECT_EQ(pad.at("b"), "RETRO_DEVICE_ID_JOYPAD_A");
  EXPECT_EQ(pad.at("a"), "RETRO_DEVICE_ID_JOYPAD_B");

  // The keyboard: every key a key of the machine, from a key Kodi's keyboard has.
  const std::set<std::string> keyNames = KodiFeatureNames("game.controller.keyboard");
  const auto keyboard = Features(buttonMap, "game.controller.keyboard");
  for (const auto& [feature, mapto] : keyboard) {
    const auto key = keys.find(mapto);
    ASSERT_NE(key, keys.end()) << feature << " maps to " << mapto << ", no libretro key";
    EXPECT_NE(KeyIdForRetroKey(key->second), 0) << mapto << " is no key of the machine";
    if (!keyNames.empty()) {
      EXPECT_EQ(keyNames.count(feature), 1u) << feature << " is no key of Kodi's keyboard";
    }
  }
  for (const char* key : {"RETROK_LEFT", "RETROK_RIGHT", "RETROK_UP", "RETROK_DOWN",
                          "RETROK_RETURN", "RETROK_KP_ENTER", "RETROK_SPACE", "RETROK_ESCAPE",
                          "RETROK_F11", "RETROK_F12"}) {
    bool found = false;
    for (const auto& entry : keyboard) found = found || entry.second == key;
    EXPECT_TRUE(found) << key << " is not on the keyboard map";
  }
}

}  // namespace
