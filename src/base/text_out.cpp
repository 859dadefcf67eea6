// Buffered text output for the design file and the report stream. Bytes
// collect in an own buffer and go to the C stream (or a text in memory) in
// large chunks; the first failed write is remembered so that closing can tell
// a full disk from success.
#include "base/text_out.h"

#include "base/decimal_digits.h"
#include "platform/platform.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

// A whole number below a million has at most six digits, so "%g" writes it
// as the plain integer, digit by digit, in a fraction of the time of a
// general conversion. Negative zero keeps its sign.
char* format_g(char* first, char* last, float value) {
  const double widened = static_cast<double>(value);
  if (std::fabs(widened) < 1e6) {
    const long whole = static_cast<long>(widened);
    if (static_cast<double>(whole) == widened) {
      if (std::signbit(widened)) *first++ = '-';
      return put_decimal_digits(first, static_cast<uint32_t>(whole < 0 ? -whole : whole));
    }
  }
  return std::to_chars(first, last, widened, std::chars_format::general, 6).ptr;
}

TextOut::TextOut() : buffer_(new char[capacity]) {}

TextOut::~TextOut() {
  if (owns_file_) {
    close();
  } else if (file_ != nullptr) {
    flush();
  }
}

bool TextOut::open_file(const std::string& path, bool text) {
  if (owns_file_) close();
  sink_ = nullptr;
  file_ = std::fopen(path.c_str(), text ? "w" : "wb");
  owns_file_ = file_ != nullptr;
  failed_ = false;
  size_ = 0;
  forget_disk_writes();
  return file_ != nullptr;
}

void TextOut::attach(std::FILE* stream) {
  if (owns_file_) close();
  sink_ = nullptr;
  file_ = stream;
  owns_file_ = false;
  failed_ = false;
  size_ = 0;
  forget_disk_writes();
}

void TextOut::adopt(std::FILE* file) {
  attach(file);
  owns_file_ = file != nullptr;
}

void TextOut::collect_into(std::string& sink) {
  if (owns_file_) close();
  file_ = nullptr;
  owns_file_ = false;
  sink_ = &sink;
  failed_ = false;
  size_ = 0;
  forget_disk_writes();
}

// Hands a text on to the sink or the file, past the buffer.
void TextOut::put_out(std::string_view text) {
  if (sink_ != nullptr) {
    sink_->append(text);
  } else if (file_ == nullptr) {
    failed_ = true;
  } else if (!failed_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    failed_ = true;
  } else if (disk_write_step_ != 0) {
    note_written(text.size());
  }
}

void TextOut::start_disk_writes_every(uint64_t bytes) { disk_write_step_ = bytes; }

void TextOut::forget_disk_writes() {
  disk_write_step_ = 0;
  written_ = 0;
  disk_started_ = 0;
}

void TextOut::note_written(size_t bytes) {
  written_ += bytes;
  if (written_ - disk_started_ < disk_write_step_) return;
  // The C stream's own buffer goes to the system first; a failure there is
  // a failed write like any other.
  if (std::fflush(file_) != 0) {
    failed_ = true;
    return;
  }
  start_writing_range_to_disk(file_, disk_started_, written_ - disk_started_);
  disk_started_ = written_;
}

void TextOut::drain() {
  if (size_ == 0) return;
  put_out(std::string_view(buffer_.get(), size_));
  size_ = 0;
}

void TextOut::put_through(std::string_view text) {
  drain();
  if (text.size() >= capacity) {
    // A very long text goes out directly instead of through the buffer.
    put_out(text);
    return;
  }
  std::char_traits<char>::copy(buffer_.get(), text.data(), text.size());
  size_ = text.size();
}

void TextOut::put_g(float value) {
  // Formed in place when the buffer has room for any number.
  if (capacity - size_ >= 64) {
    char* const at = buffer_.get() + size_;
    size_ += static_cast<size_t>(format_g(at, at + 64, value) - at);
    return;
  }
  char digits[64];
  char* end = format_g(digits, digits + sizeof digits, value);
  put(std::string_view(digits, static_cast<size_t>(end - digits)));
}

void TextOut::put_int(long long value) {
  if (capacity - size_ >= 32) {
    char* const at = buffer_.get() + size_;
    size_ += static_cast<size_t>(std::to_chars(at, at + 32, value).ptr - at);
    return;
  }
  char digits[32];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

bool TextOut::flush() {
  drain();
  if (file_ != nullptr && !failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

bool TextOut::close() {
  bool ok = flush();
  if (owns_file_ && file_ != nullptr) {
    if (std::fclose(file_) != 0) ok = false;
  }
  file_ = nullptr;
  sink_ = nullptr;
  owns_file_ = false;
  forget_disk_writes();
  if (!ok) failed_ = true;
  return ok;
}

void append_g(std::string& out, float value) {
  char digits[64];
  char* end = format_g(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<size_t>(end - digits));
}
