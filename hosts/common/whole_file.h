// Files written whole or not at all: the bytes go to a hidden temporary beside the file,
// ".NAME.XXXXXX", which is renamed into place only once every byte is written and the file
// closed. A full disk, a file too large or a signal then leaves the old file or the whole new
// one, never a cut one.
#pragma once
#include <cstdio>
#include <string>

class WholeFile {
 public:
  WholeFile() = default;
  ~WholeFile() { Discard(); }
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Creates the temporary in the file's folder; false with the reason (errno's text). A path
  // that names something other than a plain file (a FIFO, a terminal, /dev/null) is written
  // in place: there is nothing to keep whole there, and its folder is not ours to write in.
  bool Open(const std::string& path, std::string& error);
  std::FILE* Stream() const { return file_; }
  // Flushes what is buffered; false with the reason when a write so far has failed.
  bool Flush(std::string& error);
  // Flushes and closes the temporary and renames it to the path; false with the reason, the
  // temporary removed and the path as it was.
  bool Commit(std::string& error);
  // Closes and removes the temporary; the path keeps what it had.
  void Discard();

 private:
  std::string path_;
  std::string temporary_;  // "" when written in place
  std::FILE* file_ = nullptr;
  int error_ = 0;  // the first write error seen, kept for Commit
};
