// The token reader: logical lines from large input blocks, split into tokens
// that are classified as words, integers or reals, handed out one at a time.
#include "scan/token_reader.h"

#include <cmath>
#include <cstring>

#include "scan/ascii_case.h"
#include "scan/float_narrowing.h"

namespace {

constexpr size_t block_size = 1 << 20;

bool refill(TokenReader& reader) {
  if (reader.source_ended || reader.source == nullptr) {
    reader.source_ended = true;
    return false;
  }
  if (reader.block.size() < block_size) reader.block.resize(block_size);
  size_t got = std::fread(reader.block.data(), 1, reader.block.size(), reader.source);
  reader.block_pos = 0;
  reader.block_len = got;
  if (got == 0) {
    reader.source_ended = true;
    return false;
  }
  return true;
}

// Next raw byte, or -1 at the end of input.
inline int get_byte(TokenReader& reader) {
  if (reader.block_pos == reader.block_len && !refill(reader)) return -1;
  return static_cast<unsigned char>(reader.block[reader.block_pos++]);
}

inline int peek_byte(TokenReader& reader) {
  if (reader.block_pos == reader.block_len && !refill(reader)) return -1;
  return static_cast<unsigned char>(reader.block[reader.block_pos]);
}

// Consumes a line end starting with `c` ("\n" or "\r\n"); false when `c`
// starts none.
bool take_line_end(TokenReader& reader, int c) {
  if (c == '\n') return true;
  if (c == '\r' && peek_byte(reader) == '\n') {
    reader.block_pos++;
    return true;
  }
  return false;
}

// Reads one logical line (physical lines joined by a backslash before their
// line end) into line_buffer. Returns false when the end of input was met.
// Runs of plain bytes are copied in one piece; backslashes and NUL bytes are
// handled one at a time.
bool read_logical_line(TokenReader& reader) {
  std::string& line = reader.line_buffer;
  line.clear();
  // Where the bytes copied straight from the input since the last escape or
  // join begin: only such a byte can be the carriage return of a line end.
  size_t raw_start = 0;
  for (;;) {
    if (reader.block_pos == reader.block_len && !refill(reader)) {
      reader.line_number++;
      return false;
    }
    const char* begin = reader.block.data() + reader.block_pos;
    const char* end = reader.block.data() + reader.block_len;
    const char* at = begin;
    while (at != end && *at != '\n' && *at != '\\' && *at != '\0') ++at;
    line.append(begin, at);
    reader.block_pos += static_cast<size_t>(at - begin);
    if (at == end) continue;
    reader.block_pos++;
    if (*at == '\n') {
      if (line.size() > raw_start && line.back() == '\r') line.pop_back();
      reader.line_number++;
      return true;
    }
    if (*at == '\0') {
      line.push_back(' ');
      continue;
    }
    int after = get_byte(reader);
    if (after < 0) {
      line.push_back('\\');
      reader.line_number++;
      return false;
    }
    if (!take_line_end(reader, after)) {
      line.push_back('\\');
      line.push_back(after == 0 ? ' ' : static_cast<char>(after));
    }
    raw_start = line.size();
  }
}

// Sign, digits and values of the three parts of a number-like token.
struct NumberScan {
  enum Part { integer_part, fraction_part, exponent_part };
  Part part = integer_part;
  bool is_word = false;
  bool negative = false;
  bool exponent_negative = false;
  bool integer_signed = false;
  bool exponent_signed = false;
  uint32_t integer_value = 0;
  uint32_t fraction_value = 0;
  uint32_t exponent_value = 0;
  uint32_t mantissa_value = 0;
  int integer_digits = 0;
  int fraction_digits = 0;
  int exponent_digits = 0;
};

void scan_number_char(NumberScan& scan, char c) {
  if (ascii_is_digit(c)) {
    uint32_t digit = static_cast<uint32_t>(c - '0');
    if (scan.part == NumberScan::integer_part) {
      scan.integer_value = scan.integer_value * 10u + digit;
      scan.integer_digits++;
    } else if (scan.part == NumberScan::fraction_part) {
      scan.fraction_value = scan.fraction_value * 10u + digit;
      scan.fraction_digits++;
    } else {
      scan.exponent_value = scan.exponent_value * 10u + digit;
      scan.exponent_digits++;
    }
    if (scan.part != NumberScan::exponent_part)
      scan.mantissa_value = scan.mantissa_value * 10u + digit;
    return;
  }
  switch (c) {
    case ' ':
      return;
    case '+':
    case '-':
      if (scan.part == NumberScan::integer_part && scan.integer_digits == 0 &&
          !scan.integer_signed) {
        scan.integer_signed = true;
        scan.negative = (c == '-');
      } else if (scan.part == NumberScan::exponent_part && scan.exponent_digits == 0 &&
                 !scan.exponent_signed) {
        scan.exponent_signed = true;
        scan.exponent_negative = (c == '-');
      } else {
        scan.is_word = true;
      }
      return;
    case '.':
      if (scan.part == NumberScan::integer_part)
        scan.part = NumberScan::fraction_part;
      else
        scan.is_word = true;
      return;
    case 'e':
    case 'E':
      if (scan.part == NumberScan::exponent_part)
        scan.is_word = true;
      else
        scan.part = NumberScan::exponent_part;
      return;
    default:
      scan.is_word = true;
  }
}

void classify_token(Token& token, std::string_view text) {
  NumberScan scan;
  for (char c : text) {
    scan_number_char(scan, c);
    if (scan.is_word) break;
  }
  if (!scan.is_word && scan.part == NumberScan::exponent_part &&
      (scan.integer_digits + scan.fraction_digits == 0 || scan.exponent_digits == 0))
    scan.is_word = true;
  if (scan.is_word) {
    token.kind = token_word;
    token.integer_value = 0;
    token.real_value = 0.0f;
    return;
  }
  // 32-bit accumulators wrap; the signed view of the bits is the value.
  int32_t mantissa = static_cast<int32_t>(scan.mantissa_value);
  token.integer_value = scan.negative ? static_cast<int32_t>(0u - scan.mantissa_value) : mantissa;
  float fraction = static_cast<float>(static_cast<int32_t>(scan.fraction_value));
  for (int i = 0; i < scan.fraction_digits; ++i) fraction = fraction / 10.0f;
  double sum = static_cast<double>(static_cast<int32_t>(scan.integer_value)) +
               static_cast<double>(fraction);
  float real = static_cast<float>(sum);
  if (scan.negative) real = -real;
  // A zero mantissa stays zero whatever the exponent (ten to a huge
  // exponent is an infinity in double, and zero times it no number).
  if (scan.part == NumberScan::exponent_part && real != 0.0f) {
    int32_t exponent = static_cast<int32_t>(scan.exponent_value);
    double power = std::pow(10.0, scan.exponent_negative ? -static_cast<double>(exponent)
                                                         : static_cast<double>(exponent));
    real = narrow_to_float(static_cast<double>(real) * power);
  }
  token.real_value = real;
  token.kind = (scan.part == NumberScan::integer_part) ? token_integer : token_real;
}

// Starts a new token of the current line.
Token& begin_token(TokenReader& reader) {
  if (static_cast<size_t>(reader.token_count) == reader.token_table.size())
    reader.token_table.resize(reader.token_table.size() + 256);
  Token& token = reader.token_table[reader.token_count++];
  token = Token{};
  return token;
}

// Splits one logical line into tokens; token texts go to token_chars without
// the unescaped quote characters (never longer than the line). Runs of
// characters of one class are taken in one piece.
void split_line(TokenReader& reader, std::string_view line) {
  const auto& classes = reader.char_classes;
  if (reader.token_chars.size() < line.size()) reader.token_chars.resize(line.size());
  char* const chars = reader.token_chars.data();
  int32_t used = 0;
  reader.token_count = 0;
  bool in_quote = false;
  Token* building = nullptr;  // the token being built, if any
  const char* const text = line.data();
  auto take = [&](size_t from, size_t to) {
    if (building == nullptr) {
      building = &begin_token(reader);
      building->start = used;
    }
    int32_t length = static_cast<int32_t>(to - from);
    std::memcpy(chars + used, text + from, static_cast<size_t>(length));
    used += length;
    building->length += length;
  };
  auto class_at = [&](size_t i) { return classes[static_cast<unsigned char>(text[i])]; };
  const size_t size = line.size();
  size_t i = 0;
  while (i < size) {
    uint8_t kind = class_at(i);
    if (kind == char_quote) {
      in_quote = !in_quote;
      ++i;
    } else if (in_quote) {
      if (kind == char_backslash && i + 1 < size) {
        take(i, i + 2);
        i += 2;
        continue;
      }
      size_t from = i++;
      while (i < size && class_at(i) != char_quote && class_at(i) != char_backslash) ++i;
      take(from, i);
    } else if (kind == char_blank) {
      building = nullptr;
      ++i;
    } else if (kind == char_separator) {
      building = nullptr;
      take(i, i + 1);
      building = nullptr;
      ++i;
    } else {
      size_t from = i++;
      while (i < size && (class_at(i) == char_ordinary || class_at(i) == char_backslash)) ++i;
      take(from, i);
    }
  }
  for (int32_t t = 0; t < reader.token_count; ++t) {
    Token& token = reader.token_table[t];
    classify_token(token, std::string_view(chars + token.start, static_cast<size_t>(token.length)));
  }
}

// The common case without copying: the next physical line lies whole in the
// block and holds no backslash and no NUL, so it is the logical line itself.
bool take_plain_line(TokenReader& reader, std::string_view& line) {
  const char* begin = reader.block.data() + reader.block_pos;
  size_t available = reader.block_len - reader.block_pos;
  const void* feed = std::memchr(begin, '\n', available);
  if (feed == nullptr) return false;
  size_t length = static_cast<size_t>(static_cast<const char*>(feed) - begin);
  if (std::memchr(begin, '\\', length) != nullptr || std::memchr(begin, '\0', length) != nullptr)
    return false;
  reader.block_pos += length + 1;
  reader.line_number++;
  if (length > 0 && begin[length - 1] == '\r') --length;
  line = std::string_view(begin, length);
  return true;
}

// Loads the next line holding tokens. False at the end of input.
bool read_token_line(TokenReader& reader) {
  reader.token_count = 0;
  reader.token_index = 0;
  if (!reader.has_source) return false;
  for (;;) {
    std::string_view line;
    bool more = true;
    if (reader.block_pos == reader.block_len || !take_plain_line(reader, line)) {
      more = read_logical_line(reader);
      line = reader.line_buffer;
    }
    bool comment = !line.empty() && line[0] == reader.comment_char;
    if (!comment) split_line(reader, line);
    if (reader.token_count > 0) return true;
    if (!more) return false;
  }
}

void reset(TokenReader& reader) {
  reader.current_file_name.clear();
  reader.line_number = 0;
  reader.block_pos = 0;
  reader.block_len = 0;
  reader.source_ended = false;
  reader.line_buffer.clear();
  reader.token_chars.clear();
  reader.token_count = 0;
  reader.token_index = 0;
  reader.kind = token_none;
}

}  // namespace

TokenReader::~TokenReader() {
  if (source != nullptr) std::fclose(source);
}

int16_t open_token_reader(TokenReader& reader, const std::string& file_name, Report& report) {
  close_token_reader(reader);
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  if (file != nullptr) {
    reader.source = file;
    // A first block is read at once, so that a name that opens but cannot be
    // read as a file (a directory) fails here like one that cannot be opened.
    refill(reader);
    if (std::ferror(file)) {
      std::fclose(file);
      reader.source = nullptr;
      file = nullptr;
      reset(reader);
    }
  }
  if (file == nullptr) {
    report_message(report, msg_cannot_open_for_read, {file_name});
    return 1;
  }
  reader.has_source = true;
  reader.current_file_name = file_name;
  return 0;
}

void open_token_reader_on_text(TokenReader& reader, std::string text,
                               const std::string& file_name) {
  close_token_reader(reader);
  reader.block.assign(text.begin(), text.end());
  reader.block_pos = 0;
  reader.block_len = reader.block.size();
  reader.source_ended = true;
  reader.has_source = true;
  reader.current_file_name = file_name;
}

void configure_token_reader(TokenReader& reader, char quote_char, char comment_char,
                            std::string_view separators) {
  reader.quote_char = quote_char;
  reader.comment_char = comment_char;
  reader.separators = std::string(separators);
  auto& classes = reader.char_classes;
  classes.fill(char_ordinary);
  classes[static_cast<unsigned char>(' ')] = char_blank;
  classes[static_cast<unsigned char>('\t')] = char_blank;
  for (char c : separators) classes[static_cast<unsigned char>(c)] = char_separator;
  classes[static_cast<unsigned char>('\\')] = char_backslash;
  classes[static_cast<unsigned char>(quote_char)] = char_quote;
}

void close_token_reader(TokenReader& reader) {
  if (reader.source != nullptr) std::fclose(reader.source);
  reader.source = nullptr;
  reader.has_source = false;
  reset(reader);
}

int16_t next_token(TokenReader& reader, std::string& text) {
  reader.token_index++;
  while (reader.token_index > reader.token_count) {
    if (!read_token_line(reader)) {
      reader.kind = token_none;
      return 1;
    }
    reader.token_index = 1;
  }
  const Token& token = reader.token_table[reader.token_index - 1];
  size_t length = std::min(static_cast<size_t>(token.length), max_token_length);
  text.assign(reader.token_chars, static_cast<size_t>(token.start), length);
  reader.kind = token.kind;
  reader.integer_value = token.integer_value;
  reader.real_value = token.real_value;
  return 0;
}

int16_t next_token_is(TokenReader& reader, std::string_view keyword, std::string& text) {
  if (next_token(reader, text) != 0) return -1;
  return equals_ignore_case(text, keyword) ? 0 : 1;
}

void unread_token(TokenReader& reader) {
  if (reader.token_index > 0) reader.token_index--;
}

int16_t scan_to_token(TokenReader& reader, std::string_view keyword) {
  std::string text;
  for (;;) {
    if (next_token(reader, text) != 0) return 1;
    if (equals_ignore_case(text, keyword)) return 0;
  }
}

int16_t skip_to_close(TokenReader& reader) {
  std::string text;
  long depth = 0;
  for (;;) {
    if (next_token(reader, text) != 0) return -1;
    if (text == "(") {
      depth++;
    } else if (text == ")") {
      if (depth == 0) return 0;
      depth--;
    }
  }
}
