// The token reader: logical lines from large input blocks, split into tokens
// that are classified as words, integers or reals, handed out one at a time.
#include "scan/token_reader.h"

#include <cmath>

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

// Reads one physical-line-joined logical line into line_buffer. Returns false
// when the end of input was met.
bool read_logical_line(TokenReader& reader) {
  std::string& line = reader.line_buffer;
  line.clear();
  for (;;) {
    int c = get_byte(reader);
    if (c < 0) {
      reader.line_number++;
      return false;
    }
    if (c == '\\') {
      int after = get_byte(reader);
      if (after < 0) {
        line.push_back('\\');
        reader.line_number++;
        return false;
      }
      if (take_line_end(reader, after)) continue;
      line.push_back('\\');
      line.push_back(after == 0 ? ' ' : static_cast<char>(after));
      continue;
    }
    if (take_line_end(reader, c)) {
      reader.line_number++;
      return true;
    }
    line.push_back(c == 0 ? ' ' : static_cast<char>(c));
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
  if (scan.part == NumberScan::exponent_part) {
    int32_t exponent = static_cast<int32_t>(scan.exponent_value);
    double power = std::pow(10.0, scan.exponent_negative ? -static_cast<double>(exponent)
                                                         : static_cast<double>(exponent));
    real = narrow_to_float(static_cast<double>(real) * power);
  }
  token.real_value = real;
  token.kind = (scan.part == NumberScan::integer_part) ? token_integer : token_real;
}

bool is_separator(const TokenReader& reader, char c) {
  return reader.separators.find(c) != std::string::npos;
}

// Splits line_buffer into tokens; token texts go to token_chars without the
// unescaped quote characters.
void split_line(TokenReader& reader) {
  const std::string& line = reader.line_buffer;
  std::string& chars = reader.token_chars;
  chars.clear();
  reader.token_count = 0;
  bool in_quote = false;
  int32_t run = 0;
  auto begin_or_extend = [&](char c) {
    if (run == 0) {
      if (static_cast<size_t>(reader.token_count) == reader.token_table.size())
        reader.token_table.resize(reader.token_table.size() + 256);
      Token& token = reader.token_table[reader.token_count++];
      token = Token{};
      token.start = static_cast<int32_t>(chars.size());
    }
    chars.push_back(c);
    run++;
    reader.token_table[reader.token_count - 1].length = run;
  };
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (in_quote && c == '\\' && i + 1 < line.size()) {
      begin_or_extend(c);
      begin_or_extend(line[++i]);
      continue;
    }
    if (c == reader.quote_char) {
      in_quote = !in_quote;
      continue;
    }
    if (!in_quote && (c == ' ' || c == '\t')) {
      run = 0;
      continue;
    }
    if (!in_quote && is_separator(reader, c)) {
      run = 0;
      begin_or_extend(c);
      run = 0;
      continue;
    }
    begin_or_extend(c);
  }
  for (int32_t t = 0; t < reader.token_count; ++t) {
    Token& token = reader.token_table[t];
    classify_token(token, std::string_view(chars).substr(token.start, token.length));
  }
}

// Loads the next line holding tokens. False at the end of input.
bool read_token_line(TokenReader& reader) {
  reader.token_count = 0;
  reader.token_index = 0;
  if (!reader.has_source) return false;
  for (;;) {
    bool more = read_logical_line(reader);
    bool comment = !reader.line_buffer.empty() && reader.line_buffer[0] == reader.comment_char;
    if (!comment) split_line(reader);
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
