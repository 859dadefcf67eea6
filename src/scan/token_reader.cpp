// The token reader: logical lines from large input blocks, split into tokens
// that are classified as words, integers or reals, handed out one at a time.
#include "scan/token_reader.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "base/slot_ring.h"
#include "platform/platform.h"
#include "scan/ascii_case.h"

namespace {

// On the reading thread: hands the lines of the block read so far over and
// takes an empty batch for the next block. False when the reading is to stop.
bool pass_full_block(ReadPipe& pipe);

bool refill(TokenReader& reader) {
  if (reader.source_ended || reader.source == nullptr) {
    reader.source_ended = true;
    return false;
  }
  if (reader.feeds != nullptr && !pass_full_block(*reader.feeds)) {
    reader.source_ended = true;
    return false;
  }
  if (reader.block.size() < reader.block_size) reader.block.resize(reader.block_size);
  reader.block_offset += static_cast<int64_t>(reader.block_len);
  size_t got = std::fread(reader.block.data(), 1, reader.block_size, reader.source);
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

// Notes that the next character of the logical line comes from the byte at
// block position `block_pos`.
inline void note_segment(TokenReader& reader, size_t block_pos) {
  reader.line_segments.push_back(
      {reader.line_buffer.size(), reader.block_offset + static_cast<int64_t>(block_pos)});
}

// Reads one logical line (physical lines joined by a backslash before their
// line end) into line_buffer. Returns false when the end of input was met.
// Runs of plain bytes are copied in one piece; backslashes and NUL bytes are
// handled one at a time.
bool read_logical_line(TokenReader& reader) {
  std::string& line = reader.line_buffer;
  line.clear();
  reader.line_is_logical = true;
  reader.line_segments.clear();
  reader.line_offset = reader.block_offset + static_cast<int64_t>(reader.block_pos);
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
    if (at != begin) note_segment(reader, reader.block_pos);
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
      note_segment(reader, reader.block_pos - 1);
      line.push_back(' ');
      continue;
    }
    // Noted before the next byte is fetched, which may load a new block.
    note_segment(reader, reader.block_pos - 1);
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

// Splits a line of the input block. Its end is marked for the splitter by a
// line feed in the byte after it (the carriage return of a line end is put
// back afterwards).
bool split_block_line(TokenReader& reader, char* begin, size_t length) {
  char& after = begin[length];
  const char saved = after;
  after = '\n';
  const bool split = split_line(reader, reader.plain_classes, std::string_view(begin, length),
                                reader.recognises_wire_lines);
  after = saved;
  return split;
}

// Whether the bytes hold a backslash or a NUL, which only a logical line's
// reading takes care of.
bool holds_stop_byte(const char* begin, size_t length) {
  return std::memchr(begin, '\\', length) != nullptr || std::memchr(begin, '\0', length) != nullptr;
}

// The common case without copying: the next physical line lies whole in the
// block and holds no backslash and no NUL, so it is the logical line itself.
// True when the line has been taken (its tokens split, or none for a comment).
bool take_plain_line(TokenReader& reader) {
  char* begin = reader.block.data() + reader.block_pos;
  size_t available = reader.block_len - reader.block_pos;
  const void* feed = std::memchr(begin, '\n', available);
  if (feed == nullptr) return false;
  const size_t taken = static_cast<size_t>(static_cast<const char*>(feed) - begin) + 1;
  size_t length = taken - 1;
  if (length > 0 && begin[length - 1] == '\r') --length;
  reader.line_is_logical = false;
  reader.line_offset = reader.block_offset + static_cast<int64_t>(reader.block_pos);
  if (length > 0 && begin[0] == reader.comment_char) {
    if (holds_stop_byte(begin, length)) return false;
    reader.token_count = 0;
  } else if (reader.hands_over_unsplit && !holds_stop_byte(begin, length)) {
    reader.line_unsplit = true;
    reader.unsplit_begin = reader.block_pos;
    reader.unsplit_length = length;
  } else if (!split_block_line(reader, begin, length)) {
    reader.token_count = 0;
    return false;
  }
  reader.block_pos += taken;
  reader.line_number++;
  return true;
}

}  // namespace

// Loads the next line holding tokens into the reader's own tables. False at
// the end of input.
bool read_token_line_here(TokenReader& reader) {
  reader.line_has_wire = false;
  reader.line_unsplit = false;
  reader.token_count = 0;
  reader.token_index = 0;
  if (!reader.has_source) return false;
  for (;;) {
    if (reader.block_pos < reader.block_len && take_plain_line(reader)) {
      if (reader.token_count > 0 || reader.line_unsplit) return true;
      continue;
    }
    const bool more = read_logical_line(reader);
    const std::string_view line = reader.line_buffer;
    const bool comment = !line.empty() && line[0] == reader.comment_char;
    if (!comment) split_line(reader, reader.char_classes, line);
    if (reader.token_count > 0) return true;
    if (!more) return false;
  }
}

namespace {

// Lets the current line show only its first two tokens, the wire record
// standing for the others.
void show_wire_line(TokenReader& reader, const WireLine& wire, const WireLine* wires_end) {
  reader.wire = &wire;
  reader.wires_end = wires_end;
  reader.wire_rest = reader.token_count - 2;
  reader.token_count = 2;
}

// The same, with the current line's tokens and segments pointed at.
bool read_token_line(TokenReader& reader) {
  const bool loaded = read_token_line_here(reader);
  reader.line_tokens = reader.token_table.data() + reader.token_base;
  reader.segments = reader.line_segments.data();
  reader.segment_count = reader.line_segments.size();
  reader.wire = nullptr;
  if (loaded && reader.line_has_wire) show_wire_line(reader, reader.line_wire, &reader.line_wire + 1);
  return loaded;
}

void reset(TokenReader& reader) {
  reader.current_file_name.clear();
  reader.line_number = 0;
  reader.block_pos = 0;
  reader.block_len = 0;
  reader.block_offset = 0;
  reader.source_ended = false;
  reader.line_buffer.clear();
  reader.line_is_logical = false;
  reader.line_offset = 0;
  reader.line_segments.clear();
  reader.token_chars.clear();
  reader.token_base = 0;
  reader.token_chars_used = 0;
  reader.line_tokens = nullptr;
  reader.segments = nullptr;
  reader.segment_count = 0;
  reader.token_count = 0;
  reader.token_index = 0;
  reader.line_has_wire = false;
  reader.wire = nullptr;
  reader.wire_rest = 0;
  reader.kind = token_none;
  reader.context = ReadingContext();
}

}  // namespace

// A line as the reading thread handed it over: what read_token_line leaves
// in the reader about it, its tokens and segments kept in its batch.
// Kept small (the caller's processor fetches each from the other's): what
// only the rare logical lines need lies beside, in the batch's
// `logical_lines`.
struct PipedLine {
  int64_t line_offset = 0;
  size_t token_begin = 0;
  int32_t line_number = 0;
  int32_t token_count = 0;
  // The line's wire record in its batch's `wires`, or -1.
  int32_t wire = -1;
  // Where a logical line's segments are, in its batch's `logical_lines`;
  // -1 for a line taken straight from the input.
  int32_t logical = -1;
  // At least 0 for a line handed over unsplit: its length, the line lying in
  // its batch's `bytes` from token_begin on.
  int32_t unsplit_length = -1;
};

// The segments of a logical line in its batch's `segments`.
struct LogicalLine {
  size_t segment_begin = 0;
  size_t segment_count = 0;
};

// A token whose text is kept in the batch's `extra` from `offset` on: the
// pointer is set once the batch is complete, as `extra` may still move.
struct TextFixup {
  size_t token = 0;
  size_t offset = 0;
};

// The lines holding tokens that the reading thread found while one block of
// input was its current block. Tokens of lines taken straight from the block
// point into `bytes`, the block itself; texts that came from elsewhere (a
// logical line, a text joined from quoted parts) are copied into `extra`.
// Batches lie next to each other in the ring: each starts a cache line of its
// own, as the reading thread writes one while the caller reads another.
struct alignas(cache_line_size) LineBatch {
  std::vector<char> bytes;
  std::vector<PipedLine> lines;
  std::vector<Token> tokens;
  std::vector<LineSegment> segments;
  std::vector<LogicalLine> logical_lines;
  std::string extra;
  std::vector<TextFixup> fixups;
  std::vector<WireLine> wires;
  // input_end_offset and line_number as reading the batch's last line left
  // them; the end of input when `last` is set.
  int64_t input_end = 0;
  int32_t end_line_number = 0;
  // Set: no batch follows. memory_ran_out: the reading met a memory
  // shortage after the batch's lines.
  bool last = false;
  bool memory_ran_out = false;
};

// The batches in flight bound the memory of the reading ahead (a few
// megabytes). The reading thread reads smaller blocks than a reader on its
// own, since a batch holds a block's tokens as well, several times the
// block's bytes; but large enough that the system's reads and the hand-overs
// between the threads stay few. There are enough batches that the one the
// reading thread fills next has left the caller's processor cache: writing
// lines that the other processor still holds costs each of them a transfer
// between the two.
constexpr size_t pipe_batch_count = 8;
constexpr size_t pipe_block_size = size_t{1} << 16;

// What each thread writes lies on cache lines of its own: a line that both
// threads touch for every input line would travel between the processors
// each time.
struct ReadPipe {
  SlotRing<LineBatch> ring;
  // The reading thread's own reader, configured as the caller's, on the same
  // file; the caller keeps the file and closes it.
  alignas(cache_line_size) TokenReader producer;
  LineBatch* filling = nullptr;  // the reading thread's batch
  // The caller's.
  alignas(cache_line_size) SideWork work;
  LineBatch* taken = nullptr;  // the caller's batch
  const PipedLine* next_line = nullptr;
  const PipedLine* lines_end = nullptr;
  bool looked_past_end = false;
  // Set once the caller has stopped the thread: no batch comes any more.
  bool thread_stopped = false;

  ~ReadPipe() { producer.source = nullptr; }
};

namespace {

// The reading thread's side.

bool take_empty_batch(ReadPipe& pipe) {
  LineBatch& batch = wait_for_empty_slot(pipe.ring);
  if (slot_ring_stopped(pipe.ring)) return false;
  batch.lines.clear();
  batch.segments.clear();
  batch.logical_lines.clear();
  batch.extra.clear();
  batch.fixups.clear();
  batch.wires.clear();
  batch.last = false;
  batch.memory_ran_out = false;
  pipe.filling = &batch;
  return true;
}

// Completes the batch being filled with the current block and hands it over.
void pass_batch(ReadPipe& pipe) {
  TokenReader& reader = pipe.producer;
  LineBatch& batch = *pipe.filling;
  batch.input_end = reader.block_offset + static_cast<int64_t>(reader.block_len);
  batch.end_line_number = reader.line_number;
  // The batch takes the block its tokens point into and the tokens; the
  // reader goes on with the buffers the batch held, which the caller is done
  // with.
  batch.bytes.swap(reader.block);
  batch.tokens.swap(reader.token_table);
  reader.token_base = 0;
  for (const TextFixup& fixup : batch.fixups)
    batch.tokens[fixup.token].text = batch.extra.data() + fixup.offset;
  pipe.filling = nullptr;
  pass_filled_slot(pipe.ring);
}

bool pass_full_block(ReadPipe& pipe) {
  if (pipe.filling != nullptr) pass_batch(pipe);
  return take_empty_batch(pipe);
}

// Adds the line read_token_line_here has just loaded to the batch being
// filled. Its tokens are in the reader's token table already, which the batch
// takes over when it is passed on; only the texts that lie outside the block
// (those of a logical line, and texts joined from quoted parts) are copied.
void record_line(ReadPipe& pipe) {
  if (pipe.filling == nullptr) return;
  TokenReader& reader = pipe.producer;
  LineBatch& batch = *pipe.filling;
  if (reader.line_unsplit) {
    PipedLine& line = batch.lines.emplace_back();
    line.line_offset = reader.line_offset;
    line.line_number = reader.line_number;
    line.token_begin = reader.unsplit_begin;
    line.unsplit_length = static_cast<int32_t>(reader.unsplit_length);
    return;
  }
  int32_t logical = -1;
  if (reader.line_is_logical) {
    logical = static_cast<int32_t>(batch.logical_lines.size());
    batch.logical_lines.push_back({batch.segments.size(), reader.line_segments.size()});
    batch.segments.insert(batch.segments.end(), reader.line_segments.begin(),
                          reader.line_segments.end());
  }
  const size_t end = reader.token_base + static_cast<size_t>(reader.token_count);
  if (reader.line_is_logical || reader.token_chars_used > 0) {
    const char* block_begin = reader.block.data();
    const char* block_end = block_begin + reader.block_len;
    const std::less<const char*> before;
    for (size_t index = reader.token_base; index < end; ++index) {
      const Token& token = reader.token_table[index];
      if (!before(token.text, block_begin) && before(token.text, block_end)) continue;
      const size_t offset = batch.extra.size();
      batch.extra.append(token.text, static_cast<size_t>(token.length));
      batch.fixups.push_back({index, offset});
    }
  }
  int32_t wire = -1;
  if (reader.line_has_wire) {
    wire = static_cast<int32_t>(batch.wires.size());
    batch.wires.push_back(reader.line_wire);
  }
  // Made in its place in the batch, field by field, once nothing else can
  // fail: a copy of a line assembled beside it would be read back right
  // after its narrow stores, which the processor cannot forward.
  PipedLine& line = batch.lines.emplace_back();
  line.line_offset = reader.line_offset;
  line.line_number = reader.line_number;
  line.token_count = reader.token_count;
  line.token_begin = reader.token_base;
  line.wire = wire;
  line.logical = logical;
  reader.token_base = end;
}

// The last batch, marked so; none when the caller has stopped the reading.
void pass_last_batch(ReadPipe& pipe, bool memory_ran_out) {
  if (pipe.filling == nullptr || slot_ring_stopped(pipe.ring)) return;
  pipe.filling->last = true;
  pipe.filling->memory_ran_out = memory_ran_out;
  pass_batch(pipe);
}

// How often the reading thread looks whether the caller waits, in lines.
constexpr size_t unsplit_look_every = 16;

// Whether plain lines are to be handed over unsplit now: while the caller
// has no more than the batch it works on, it would soon wait for the reading
// thread, which then leaves it the splitting of plain lines. The caller then
// catches up more slowly, and batches gather again.
bool hands_over_unsplit(const ReadPipe& pipe) {
  switch (pipe.producer.unsplit_hand_over) {
    case UnsplitHandOver::always:
      return true;
    case UnsplitHandOver::never:
      return false;
    case UnsplitHandOver::while_caller_waits:
      break;
  }
  return slots_not_given_back(pipe.ring) <= 1;
}

// The reading thread: reads the whole input as the caller would, line by
// line, and hands the lines over block by block. A memory shortage ends the
// reading; the caller meets it after the lines read before it.
void fill_batches(void* data) {
  ReadPipe& pipe = *static_cast<ReadPipe*>(data);
  try {
    if (!take_empty_batch(pipe)) return;
    TokenReader& reader = pipe.producer;
    for (size_t line = 0; read_token_line_here(reader); ++line) {
      record_line(pipe);
      if (line % unsplit_look_every == 0) reader.hands_over_unsplit = hands_over_unsplit(pipe);
    }
    pass_last_batch(pipe, false);
  } catch (const std::bad_alloc&) {
    pass_last_batch(pipe, true);
  }
}

// The caller's side.

// Starts reading the reader's file on a thread beside the caller, from its
// start (the first block is read already). False when no thread can be had;
// the reader is then as it was.
bool start_pipe(TokenReader& reader) {
  std::unique_ptr<ReadPipe> pipe(new (std::nothrow) ReadPipe);
  if (pipe == nullptr || !open_slot_ring(pipe->ring, pipe_batch_count)) return false;
  TokenReader& producer = pipe->producer;
  producer.quote_char = reader.quote_char;
  producer.comment_char = reader.comment_char;
  producer.separators = reader.separators;
  producer.char_classes = reader.char_classes;
  producer.plain_classes = reader.plain_classes;
  producer.digits_ordinary = reader.digits_ordinary;
  producer.recognises_wire_lines = reader.recognises_wire_lines;
  producer.unsplit_hand_over = reader.unsplit_hand_over;
  producer.current_file_name = reader.current_file_name;
  producer.block_size = pipe_block_size;
  producer.source = reader.source;
  producer.has_source = true;
  producer.block.swap(reader.block);
  producer.block_pos = reader.block_pos;
  producer.block_len = reader.block_len;
  producer.block_offset = reader.block_offset;
  producer.source_ended = reader.source_ended;
  producer.feeds = pipe.get();
  pipe->work.run = fill_batches;
  pipe->work.data = pipe.get();
  if (!start_side_work_beside(pipe->work)) {
    producer.block.swap(reader.block);
    return false;
  }
  reader.pipe = pipe.release();
  return true;
}

// Stops the reading thread and waits for it to end; its batches stay.
void stop_pipe_thread(ReadPipe& pipe) {
  stop_slot_ring(pipe.ring);
  wait_for_side_work(pipe.work);
  pipe.thread_stopped = true;
}

// Stops the reading thread and drops its batches.
void stop_pipe(TokenReader& reader) {
  if (reader.pipe == nullptr) return;
  stop_pipe_thread(*reader.pipe);
  delete reader.pipe;
  reader.pipe = nullptr;
}

// Moves on to the next batch, giving the current one back. False at the end
// of input; a memory shortage the reading met is raised here.
bool take_next_batch(TokenReader& reader, ReadPipe& pipe) {
  if (pipe.taken != nullptr) {
    const LineBatch& batch = *pipe.taken;
    if (batch.last) {
      // Each look past the end counts one more line, as reading in one
      // thread does.
      reader.line_number = pipe.looked_past_end ? reader.line_number + 1 : batch.end_line_number;
      pipe.looked_past_end = true;
      if (batch.memory_ran_out) throw std::bad_alloc();
      return false;
    }
    pipe.taken = nullptr;
    give_back_slot(pipe.ring);
  }
  LineBatch& batch = wait_for_filled_slot(pipe.ring);
  pipe.taken = &batch;
  pipe.next_line = batch.lines.data();
  pipe.lines_end = pipe.next_line + batch.lines.size();
  reader.block_offset = batch.input_end;
  reader.block_len = 0;
  return true;
}

// Splits a line the reading thread handed over unsplit into the caller's own
// token table, as a reader on its own splits it. The reading thread has made
// sure it holds no stop byte, so the splitting cannot fail.
void split_handed_line(TokenReader& reader, LineBatch& batch, const PipedLine& line) {
  reader.token_base = 0;
  split_block_line(reader, batch.bytes.data() + line.token_begin,
                   static_cast<size_t>(line.unsplit_length));
  reader.line_tokens = reader.token_table.data();
  if (reader.line_has_wire) show_wire_line(reader, reader.line_wire, &reader.line_wire + 1);
}

// Points the reader at a line of the batch: at its tokens there, or at those
// split here of a line handed over unsplit. False for a handed-over line that
// holds no token (blanks alone).
bool show_piped_line(TokenReader& reader, LineBatch& batch, const PipedLine& line) {
  reader.line_number = line.line_number;
  reader.line_is_logical = line.logical >= 0;
  reader.line_offset = line.line_offset;
  reader.segments = batch.segments.data();
  reader.segment_count = 0;
  if (line.unsplit_length >= 0) {
    split_handed_line(reader, batch, line);
    return reader.token_count > 0;
  }
  reader.line_tokens = batch.tokens.data() + line.token_begin;
  if (line.logical >= 0) {
    const LogicalLine& logical = batch.logical_lines[static_cast<size_t>(line.logical)];
    reader.segments += logical.segment_begin;
    reader.segment_count = logical.segment_count;
  }
  reader.token_count = line.token_count;
  if (line.wire >= 0)
    show_wire_line(reader, batch.wires[static_cast<size_t>(line.wire)],
                   batch.wires.data() + batch.wires.size());
  return true;
}

// read_token_line over the batches of the pipe.
bool take_piped_line(TokenReader& reader) {
  ReadPipe& pipe = *reader.pipe;
  reader.token_count = 0;
  reader.token_index = 0;
  reader.wire = nullptr;
  if (pipe.thread_stopped) return false;
  for (;;) {
    while (pipe.next_line == pipe.lines_end)
      if (!take_next_batch(reader, pipe)) return false;
    if (show_piped_line(reader, *pipe.taken, *pipe.next_line++)) return true;
  }
}

// The next line holding tokens, from the pipe when one runs or can be
// started (only before the first line is read), else read here.
bool load_line(TokenReader& reader) {
  if (reader.wire != nullptr) {
    split_wire_line(reader);
    return true;
  }
  if (reader.pipe != nullptr) return take_piped_line(reader);
  if (reader.may_read_beside && reader.source != nullptr && reader.line_number == 0 &&
      reader.block_offset == 0 && reader.block_pos == 0 && start_pipe(reader))
    return take_piped_line(reader);
  return read_token_line(reader);
}

}  // namespace

TokenReader::~TokenReader() {
  stop_pipe(*this);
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
  classes[0] = char_end;
  reader.plain_classes = plain_line_classes(classes);
  reader.recognises_wire_lines = wire_lines_recognisable(reader.plain_classes);
  reader.digits_ordinary = true;
  for (char digit = '0'; digit <= '9'; ++digit)
    if (classes[static_cast<unsigned char>(digit)] != char_ordinary) reader.digits_ordinary = false;
}

void close_token_reader(TokenReader& reader) {
  stop_pipe(reader);
  if (reader.source != nullptr) std::fclose(reader.source);
  reader.source = nullptr;
  reader.has_source = false;
  reset(reader);
}

void stop_reading_beside(TokenReader& reader) {
  if (reader.pipe != nullptr) stop_pipe_thread(*reader.pipe);
}

void pass_wire_line(TokenReader& reader) {
  reader.wire = nullptr;
  reader.line_tokens += 2;
  reader.token_count = reader.wire_rest;
  hand_out_up_to(reader, 1);
}

void split_wire_line(TokenReader& reader) {
  if (reader.wire == nullptr) return;
  const WireLine& wire = *reader.wire;
  reader.wire = nullptr;
  // Copied with the line feed that marks its end for the splitter; the
  // tokens' places in the line stay what they were.
  reader.unfolded_line.assign(wire.line, wire.line_length);
  reader.unfolded_line.push_back('\n');
  split_line(reader, reader.plain_classes, std::string_view(reader.unfolded_line.data(), wire.line_length));
  reader.line_tokens = reader.token_table.data() + reader.token_base;
}

bool load_token_line(TokenReader& reader) {
  if (load_line(reader)) return true;
  reader.kind = token_none;
  return false;
}

int16_t next_token(TokenReader& reader, std::string& text) {
  std::string_view view;
  if (next_token_view(reader, view) != 0) return 1;
  text.assign(view);
  return 0;
}

int16_t next_token_is(TokenReader& reader, std::string_view keyword, std::string& text) {
  if (next_token(reader, text) != 0) return -1;
  return equals_ignore_case(text, keyword) ? 0 : 1;
}

int16_t scan_to_token(TokenReader& reader, std::string_view keyword) {
  std::string_view text;
  for (;;) {
    if (next_token_view(reader, text) != 0) return 1;
    if (equals_ignore_case(text, keyword)) return 0;
  }
}

int16_t skip_to_close(TokenReader& reader) {
  std::string_view text;
  long depth = 0;
  for (;;) {
    if (next_token_view(reader, text) != 0) return -1;
    if (text == "(") {
      depth++;
    } else if (text == ")") {
      if (depth == 0) return 0;
      depth--;
    }
  }
}

namespace {

// The input offset of a character of the current line.
int64_t offset_in_line(const TokenReader& reader, int32_t line_position) {
  const size_t position = static_cast<size_t>(line_position < 0 ? 0 : line_position);
  if (!reader.line_is_logical || reader.segment_count == 0)
    return reader.line_offset + static_cast<int64_t>(position);
  const LineSegment* segments = reader.segments;
  size_t low = 0;
  size_t high = reader.segment_count;
  while (high - low > 1) {
    const size_t middle = low + (high - low) / 2;
    if (segments[middle].line_position <= position)
      low = middle;
    else
      high = middle;
  }
  const LineSegment& segment = segments[low];
  if (segment.line_position > position) return segment.input_offset;
  return segment.input_offset + static_cast<int64_t>(position - segment.line_position);
}

}  // namespace

int64_t last_token_offset(const TokenReader& reader) {
  if (reader.token_count == 0) return input_end_offset(reader);
  const int32_t index = reader.token_index > 0 ? reader.token_index - 1 : 0;
  return offset_in_line(reader, reader.line_tokens[index].line_position);
}

int64_t next_token_offset(TokenReader& reader) {
  if (reader.token_index >= reader.token_count && !load_line(reader))
    return input_end_offset(reader);
  return offset_in_line(reader, reader.line_tokens[reader.token_index].line_position);
}

int64_t input_end_offset(const TokenReader& reader) {
  return reader.block_offset + static_cast<int64_t>(reader.block_len);
}

TextPosition position_of_offset(const TokenReader& reader, int64_t offset) {
  if (reader.source == nullptr)
    return position_in_text(std::string_view(reader.block.data(), reader.block_len), offset);
  std::FILE* file = std::fopen(reader.current_file_name.c_str(), "rb");
  if (file == nullptr) return {reader.line_number, 0};
  PositionCounter counter;
  counter.target = offset;
  std::vector<char> buffer(input_block_size);
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    if (got == 0) break;
    counter.feed(buffer.data(), got);
  }
  std::fclose(file);
  return counter.finish();
}
