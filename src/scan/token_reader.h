// The token reader: turns the input design file into words, numbers and
// parentheses, one logical line at a time, and offers the small reading
// idioms every section reader uses.
#pragma once

#include <cstdint>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/report.h"
#include "scan/ascii_case.h"
#include "scan/char_classes.h"
#include "scan/reading_context.h"
#include "scan/text_position.h"
#include "scan/token_kinds.h"
#include "scan/wire_lines.h"

// Files are read in blocks of this many bytes: small enough that a block
// is still in the processor's cache when it is split into tokens.
constexpr size_t input_block_size = size_t{1} << 17;

// A piece of a logical line copied from the input: the line's characters
// from `line_position` on come from the input's bytes from `input_offset` on.
struct LineSegment {
  size_t line_position = 0;
  int64_t input_offset = 0;
};

// The reading of a file on a thread beside the caller, which hands its lines
// over in batches (token_reader.cpp).
struct ReadPipe;

// Which plain lines the reading thread beside the caller hands over as they
// are, for the caller to split, instead of split: those it comes to while
// the caller is waiting for lines (the thread's share of the work shrinks
// while it is the slower of the two), every one, or none. The same lines and
// tokens come out either way.
enum class UnsplitHandOver : uint8_t { while_caller_waits, always, never };

struct TokenReader {
  // Source: an open file, or an in-memory text (tests, fuzzing).
  std::FILE* source = nullptr;
  bool has_source = false;
  // Set: a file is read and split into tokens on a thread beside the caller,
  // when one can be had; the same lines and tokens come out either way. Kept
  // across opening and closing.
  bool may_read_beside = false;
  // The batches from that thread, while it reads; null otherwise.
  ReadPipe* pipe = nullptr;
  // On the thread's own reader: the pipe its blocks go to.
  ReadPipe* feeds = nullptr;
  // Kept across opening and closing, as may_read_beside.
  UnsplitHandOver unsplit_hand_over = UnsplitHandOver::while_caller_waits;
  // On the thread's own reader: set while plain lines are handed over
  // unsplit; line_unsplit marks the current line as one, which lies in the
  // block from unsplit_begin on, unsplit_length bytes long.
  bool hands_over_unsplit = false;
  bool line_unsplit = false;
  size_t unsplit_begin = 0;
  size_t unsplit_length = 0;

  std::string current_file_name;
  int32_t line_number = 0;

  // Block buffer of raw input bytes; block_offset is the input offset of
  // the block's first byte.
  std::vector<char> block;
  size_t block_size = input_block_size;  // bytes read at a time
  size_t block_pos = 0;
  size_t block_len = 0;
  int64_t block_offset = 0;
  bool source_ended = false;

  std::string line_buffer;
  // Where the current line came from: a line taken straight from the block
  // begins at line_offset; a logical line read into line_buffer is mapped
  // back piece by piece through line_segments.
  bool line_is_logical = false;
  int64_t line_offset = 0;
  std::vector<LineSegment> line_segments;
  std::vector<Token> token_table;
  // Where the current line's tokens begin in token_table (the reading
  // thread's reader keeps a whole block's lines there), and the bytes of
  // token_chars they use.
  size_t token_base = 0;
  size_t token_chars_used = 0;
  // The current line's tokens and, for a logical line, its segments: in
  // token_table and line_segments, or in a batch from the pipe.
  const Token* line_tokens = nullptr;
  const LineSegment* segments = nullptr;
  size_t segment_count = 0;
  int32_t token_count = 0;
  int32_t token_index = 0;
  std::string token_chars;  // texts of the current line's tokens

  char quote_char = '"';
  char comment_char = '#';
  std::string separators = "()";
  std::array<uint8_t, 256> char_classes = default_char_classes();
  // The same classes for lines taken straight from the input block.
  std::array<uint8_t, 256> plain_classes = plain_line_classes(default_char_classes());
  // Set while every digit is an ordinary character: a word of digits alone is
  // then valued as it is split.
  bool digits_ordinary = true;
  // Set while the classes let the usual wire line be recognised whole.
  bool recognises_wire_lines = wire_lines_recognisable(plain_classes);
  // Set by the splitter when the line it split last was a wire line:
  // `line_wire` holds its record, and the line's tokens lack those the record
  // stands for (after its first two comes the ")" closing the line item).
  bool line_has_wire = false;
  WireLine line_wire;
  // The current line's wire record while the reader stands right after the
  // line's first two tokens: only those show (token_count), and `wire_rest`
  // more tokens follow the record. Reading on splits the line whole; a
  // reader that takes the record passes its tokens by pass_wire_line.
  const WireLine* wire = nullptr;
  int32_t wire_rest = 0;
  // The end of the wire records that come with the current line's: those of
  // the lines after it in the batch it came in (none in one thread), for a
  // reader that looks ahead.
  const WireLine* wires_end = nullptr;
  // The wire line split whole.
  std::string unfolded_line;

  // Kind and values of the token handed out last by next_token.
  int32_t kind = token_none;
  int32_t integer_value = 0;
  float real_value = 0.0f;

  // The items the readers have open, and why the reading failed.
  ReadingContext context;

  TokenReader() = default;
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;
  ~TokenReader();
};

// Opens the named file; prints message 13 and returns 1 when it cannot be
// opened or read as a file.
int16_t open_token_reader(TokenReader& reader, const std::string& file_name, Report& report);
// Reads from a text held in memory, under the given file name.
void open_token_reader_on_text(TokenReader& reader, std::string text,
                               const std::string& file_name);
// Sets the reader's characters; called before the first line is read.
void configure_token_reader(TokenReader& reader, char quote_char, char comment_char,
                            std::string_view separators);
void close_token_reader(TokenReader& reader);
// Ends the reading of a file beside the caller, if one runs, for a reading
// that has failed: the thread is stopped, and the reader keeps showing its
// current line (tokens, offsets, line number) until it is closed. No line
// comes after it.
void stop_reading_beside(TokenReader& reader);

// Splits `line` with the given classes into the reader's token table from
// token_base on (token_count tokens); false at a stop character. The byte
// just past the line must be of class char_end. With `wires` set a usual
// wire line is recognised whole: its record is left in line_wire and
// line_has_wire set. The splitter has a file of its own, line_splitter.cpp.
bool split_line(TokenReader& reader, const std::array<uint8_t, 256>& classes,
                std::string_view line, bool wires = false);

// 0 with the token text in `text`; 1 at the end of input (kind token_none,
// `text` left unchanged).
int16_t next_token(TokenReader& reader, std::string& text);
// Loads the next line holding tokens; false (kind token_none) at the end of
// input. next_token_view's way to a new line.
bool load_token_line(TokenReader& reader);
// next_token without a copy: the view stays valid until the next token is
// read.
inline int16_t next_token_view(TokenReader& reader, std::string_view& text) {
  if (reader.token_index >= reader.token_count && !load_token_line(reader)) return 1;
  const Token& token = reader.line_tokens[reader.token_index++];
  text = token_text(token);
  reader.kind = token.kind;
  reader.integer_value = token.integer_value;
  reader.real_value = token.real_value;
  return 0;
}
// Hands the tokens of the current line out up to `end` (counted from the
// line's first), leaving the reader as reading them one by one would.
inline void hand_out_up_to(TokenReader& reader, int32_t end) {
  const Token& last = reader.line_tokens[end - 1];
  reader.token_index = end;
  reader.kind = last.kind;
  reader.integer_value = last.integer_value;
  reader.real_value = last.real_value;
}
// The current line's wire record when the reader stands right after the
// line's "(" and "line"; null otherwise.
inline const WireLine* wire_line_at_hand(const TokenReader& reader) {
  return reader.token_index == reader.token_count ? reader.wire : nullptr;
}
// Passes the tokens of the wire line the record at hand stands for, leaving
// the reader as reading them one by one would.
void pass_wire_line(TokenReader& reader);
// Gives the current line its tokens whole when a wire record stands for some
// of them; the reader stays where it is.
void split_wire_line(TokenReader& reader);
// -1 when no token could be read, 0 when the token equals the keyword
// ignoring ASCII case, 1 otherwise. The token is consumed and stays in `text`.
int16_t next_token_is(TokenReader& reader, std::string_view keyword, std::string& text);
// The same with the token as a view, valid until the next token is read.
inline int16_t next_token_view_is(TokenReader& reader, std::string_view keyword,
                                  std::string_view& text) {
  if (next_token_view(reader, text) != 0) return -1;
  return equals_ignore_case(text, keyword) ? 0 : 1;
}
inline void unread_token(TokenReader& reader) {
  if (reader.token_index > 0) reader.token_index--;
}
// 0 once a token equal to the keyword (ignoring case) has been consumed;
// 1 when the input ends first.
int16_t scan_to_token(TokenReader& reader, std::string_view keyword);
// The input offset of the first character of the token handed out last (the
// opening quote of a quoted token); the end of input when no token of the
// current line has been handed out and none is left.
int64_t last_token_offset(const TokenReader& reader);
// The input offset of the token next_token would hand out, or the end of
// input when none is left. Loads the next line when the current one is used
// up; the token itself stays unread.
int64_t next_token_offset(TokenReader& reader);
// The number of bytes of input read so far: the whole input once it has
// ended.
int64_t input_end_offset(const TokenReader& reader);
// The physical line and column of an input offset, found by reading the
// input again from its start. An offset at or past the end gives the last
// line and the column after its last character.
TextPosition position_of_offset(const TokenReader& reader, int64_t offset);

// Consumes up to and including the ")" closing the current list.
// 0 on success, -1 when the input ends first.
int16_t skip_to_close(TokenReader& reader);
