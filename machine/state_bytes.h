// Saved states as bytes: a writer that lays plain values one after another into a buffer, and
// a reader that takes them back in the same order and never reads past the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class StateWriter {
 public:
  // Into data[0 .. capacity); a null data only counts the bytes.
  StateWriter(uint8_t* data, size_t capacity) : data_(data), capacity_(capacity) {}

  void Bytes(const void* from, size_t count) {
    if (data_ != nullptr && count <= capacity_ - written_ && written_ <= capacity_) {
      std::memcpy(data_ + written_, from, count);
    } else if (data_ != nullptr) {
      overflowed_ = true;
    }
    written_ += count;
  }
  template <typename T>
  void Plain(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&value, sizeof value);
  }

  size_t Written() const { return written_; }
  // Whether a write did not fit (nothing of it was written).
  bool Overflowed() const { return overflowed_; }

 private:
  uint8_t* data_;
  size_t capacity_;
  size_t written_ = 0;
  bool overflowed_ = false;
};

class StateReader {
 public:
  StateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // False, with nothing read, when fewer bytes remain.
  bool Bytes(void* to, size_t count) {
    if (count > size_ - read_) return false;
    std::memcpy(to, data_ + read_, count);
    read_ += count;
    return true;
  }
  template <typename T>
  bool Plain(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Bytes(&value, sizeof value);
  }

  size_t Remaining() const { return size_ - read_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t read_ = 0;
};
