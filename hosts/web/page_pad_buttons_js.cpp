// Writes the page's table of controller buttons, pad_buttons.js, to the file it is given.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "hosts/web/page_pad_buttons.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_pad_buttons_js FILE\n");
    return 2;
  }
  const std::string script = PagePadButtonsScript();
  std::FILE* file = std::fopen(argv[1], "w");
  if (file == nullptr) {
    std::fprintf(stderr, "page_pad_buttons_js: cannot write %s: %s\n", argv[1],
                 std::strerror(errno));
    return 1;
  }
  // Kept rather than acted on at once, so that the file is closed after a short write too.
  const bool written = std::fwrite(script.data(), 1, script.size(), file) == script.size();
  // Buffered bytes may reach the disk only at the close, so a full fwrite alone does not prove the
  // file was written.
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "page_pad_buttons_js: cannot write %s: %s\n", argv[1],
                 std::strerror(errno));
    // A partial script must not stay behind where the page could load it.
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
