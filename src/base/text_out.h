// Buffered text output to a file, to standard output or into a text in
// memory. Remembers the first write error so that a full disk is reported
// when the stream is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class TextOut {
 public:
  TextOut();
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  ~TextOut();

  // Creates (or truncates) the named file. False when it cannot be created.
  // A text file gets the system's line ends (CR LF where that is the rule);
  // otherwise every byte goes out as it is.
  bool open_file(const std::string& path, bool text = true);
  // Writes to an already open C stream (standard output); never closes it.
  void attach(std::FILE* stream);
  // Writes to an open file that the stream closes, as one from open_file.
  void adopt(std::FILE* file);
  // Collects every byte at the end of `sink` instead of a file, until the
  // stream is attached elsewhere; the sink must outlive the collecting.
  void collect_into(std::string& sink);
  bool is_open() const { return file_ != nullptr || sink_ != nullptr; }
  // Asks the system to start writing the file's bytes to its disk each time
  // `bytes` more have gone out, until the file is closed or the stream
  // attached elsewhere: a file renamed over another is then mostly written
  // when the rename asks for it. 0 asks for nothing.
  void start_disk_writes_every(uint64_t bytes);

  // Both copy into the buffer inline while the text fits.
  void put(std::string_view text) {
    if (text.size() <= capacity - size_) {
      std::char_traits<char>::copy(buffer_.get() + size_, text.data(), text.size());
      size_ += text.size();
    } else {
      put_through(text);
    }
  }
  void put_char(char c) {
    if (size_ < capacity) {
      buffer_[size_++] = c;
    } else {
      put_through(std::string_view(&c, 1));
    }
  }
  // C's "%g" of the float widened to double.
  void put_g(float value);
  // The text that `form(first, last)` writes from `first` on and ends where
  // it gives, formed in place in the buffer: `room` bytes at most, a small
  // number (far below the buffer's size).
  template <class Form>
  void put_formed(size_t room, Form form) {
    if (room > capacity - size_) drain();
    char* const at = buffer_.get() + size_;
    size_ += static_cast<size_t>(form(at, at + room) - at);
  }
  // Decimal integer ("%ld", "%hd", "%d" are all plain decimal here).
  void put_int(long long value);

  // Pushes buffered bytes to the stream. False once any write has failed.
  bool flush();
  // Flushes and closes a file opened by open_file. False when any write,
  // the flush or the close failed.
  bool close();
  bool failed() const { return failed_; }

 private:
  static constexpr size_t capacity = 64 * 1024;

  void drain();
  void put_out(std::string_view text);
  // Counts bytes that went out to the file, starting their disk writes when
  // a step is complete.
  void note_written(size_t bytes);
  void forget_disk_writes();
  // A text that does not fit into the rest of the buffer.
  void put_through(std::string_view text);

  std::FILE* file_ = nullptr;
  std::string* sink_ = nullptr;
  bool owns_file_ = false;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  uint64_t disk_write_step_ = 0;
  uint64_t written_ = 0;       // bytes handed to the file
  uint64_t disk_started_ = 0;  // of those, bytes whose disk writes were asked for
};

// "%g" of a float widened to double, written from `first` on (64 bytes are
// always enough); gives the end of the text.
char* format_g(char* first, char* last, float value);
// "%g" of a float widened to double, appended to out.
void append_g(std::string& out, float value);
