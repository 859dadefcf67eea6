// Splitting one line into the reader's token table: words, quoted parts and
// separators, each token classified as a word, an integer or a real as soon
// as it ends; a usual wire line is recognised whole on the way.
#include <cstdint>
#include <cstring>

#include "scan/ascii_case.h"
#include "scan/token_kinds.h"
#include "scan/token_reader.h"
#include "scan/wire_lines.h"

namespace {

// Room for 256 more tokens in the token table.
[[gnu::noinline]] void grow_token_table(TokenReader& reader) {
  reader.token_table.resize(reader.token_table.size() + 256);
}

// Splits one line into the token table. A token's text points into the line;
// a text joined from pieces that the line holds apart (around quote
// characters) is copied into token_chars, which is never longer than the
// line. Runs of characters of one class are taken in one piece, and each
// token is classified as soon as it ends.
class LineSplitter {
 public:
  LineSplitter(TokenReader& reader, const uint8_t* classes, std::string_view line, bool wires)
      : reader_(reader),
        classes_(classes),
        begin_(line.data()),
        end_(line.data() + line.size()),
        digits_ordinary_(reader.digits_ordinary),
        wires_(wires) {
    reader.line_has_wire = false;
    if (reader.token_chars.size() < line.size()) reader.token_chars.resize(line.size());
    chars_ = reader.token_chars.data();
    reader.token_count = 0;
    first_ = reader.token_base;
    next_ = reader.token_table.data() + first_;
    room_end_ = reader.token_table.data() + reader.token_table.size();
  }
  ~LineSplitter() {
    reader_.token_count = count();
    reader_.token_chars_used = used_;
  }

  // False at the first stop character (only a line taken straight from the
  // input block has any): the line is then read as a logical line instead.
  bool split(const char* at) {
    if (wires_) at = take_wire_line(at);
    for (;;) {
      const uint8_t kind = class_of(at);
      if (kind == char_blank) {
        do ++at;
        while (class_of(at) == char_blank);
      } else if (kind == char_separator) {
        Token& token = new_token(at, 1);
        if (!number_starts[static_cast<unsigned char>(*at)])
          make_word(token);
        else
          classify_token(token);
        ++at;
      } else if (kind == char_end) {
        return true;
      } else if (kind == char_stop) {
        return false;
      } else if (!take_plain_word(at) && !take_word(at)) {
        return false;
      }
    }
  }

 private:
  // A wire line at the line's start taken in one look: its record made, and
  // of its tokens only the first two and the ")" closing the item. The
  // place the splitting goes on from.
  const char* take_wire_line(const char* at) {
    const char* start = at;
    while (class_of(start) == char_blank) ++start;
    WireLineTokens kept;
    const char* const after =
        recognise_wire_line(classes_, begin_, start, end_, reader_.line_wire, kept);
    if (after == nullptr) return at;
    make_room(3);
    make_word(new_token(kept.open, 1));
    make_word(new_token(kept.open + 1, 4));
    make_word(new_token(kept.close, 1));
    reader_.line_has_wire = true;
    return after;
  }

  // The common words in one look: a run of ordinary characters, or one quoted
  // part without backslashes, that a blank, a separator or the line end
  // closes. False, with `at` left as it was, for any other word.
  bool take_plain_word(const char*& at) {
    const char* from = at;
    const char* to = at;
    uint8_t kind = char_ordinary;
    if (class_of(at) == char_quote) {
      from = ++to;
      while ((kind = class_of(to)) < char_quote && kind != char_backslash) ++to;
      if (kind != char_quote) return false;
      if (to == from) return false;  // an empty quoted part makes no token alone
      ++to;
      if (!closes_word(class_of(to))) return false;
      Token& token = new_token(from, static_cast<size_t>(to - 1 - from));
      token.line_position = static_cast<int32_t>(at - begin_);
      finish_word(token);
      at = to;
      return true;
    }
    if (digits_ordinary_ && ascii_is_digit(*to) && take_digits(at)) return true;
    ++to;
    while ((kind = class_of(to)) <= char_backslash) ++to;
    if (!closes_word(kind)) return false;
    Token& token = new_token(from, static_cast<size_t>(to - from));
    finish_word(token);
    at = to;
    return true;
  }

  // A word of digits alone, its value taken as the digits are passed (the
  // same arithmetic as classify_token's, which it would come to). False, with
  // `at` left as it was, when something else follows the digits.
  bool take_digits(const char*& at) {
    const char* to = at;
    uint32_t mantissa = 0;
    do mantissa = mantissa * 10u + static_cast<uint32_t>(*to++ - '0');
    while (ascii_is_digit(*to));
    if (!closes_word(class_of(to))) return false;
    Token& token = new_token(at, static_cast<size_t>(to - at));
    make_integer(token, false, mantissa);
    cut_to_longest(token);
    at = to;
    return true;
  }

  static bool closes_word(uint8_t kind) {
    return kind == char_blank || kind == char_separator || kind == char_end;
  }

  // A token is handed out cut to the longest length.
  static void cut_to_longest(Token& token) {
    if (static_cast<size_t>(token.length) > max_token_length)
      token.length = static_cast<int32_t>(max_token_length);
  }

  // Classified by its whole text, handed out cut to the longest length.
  static void finish_word(Token& word) {
    classify_token(word);
    cut_to_longest(word);
  }

  int32_t count() const {
    return static_cast<int32_t>(next_ - (reader_.token_table.data() + first_));
  }

  uint8_t class_of(const char* at) const { return classes_[static_cast<unsigned char>(*at)]; }

  // Room in the token table for `wanted` more tokens.
  void make_room(size_t wanted) {
    while (static_cast<size_t>(room_end_ - next_) < wanted) {
      const int32_t made = count();
      reader_.token_count = made;
      grow_token_table(reader_);
      next_ = reader_.token_table.data() + first_ + made;
      room_end_ = reader_.token_table.data() + reader_.token_table.size();
    }
  }

  Token& new_token(const char* text, size_t length) {
    if (next_ == room_end_) make_room(1);
    Token& token = *next_++;
    token.text = text;
    token.length = static_cast<int32_t>(length);
    token.line_position = static_cast<int32_t>(text - begin_);
    return token;
  }

  // Adds [from, to) to the word being built, starting it when none is.
  void take(Token*& word, bool& copied, const char* from, const char* to) {
    const size_t length = static_cast<size_t>(to - from);
    if (word == nullptr) {
      word = &new_token(from, length);
      return;
    }
    if (!copied) {
      if (word->text + word->length == from) {
        word->length += static_cast<int32_t>(length);
        return;
      }
      std::memcpy(chars_ + used_, word->text, static_cast<size_t>(word->length));
      word->text = chars_ + used_;
      used_ += static_cast<size_t>(word->length);
      copied = true;
    }
    std::memcpy(chars_ + used_, from, length);
    used_ += length;
    word->length += static_cast<int32_t>(length);
  }

  // One word from `at` on: runs of ordinary characters and quoted parts, up
  // to a blank or separator outside quotes or the line end. A quoted part
  // holds anything up to its closing quote (a backslash takes the character
  // after it along); an empty one alone makes no token. False at a stop
  // character.
  bool take_word(const char*& at) {
    Token* word = nullptr;
    bool copied = false;
    const char* const word_start = at;
    for (;;) {
      uint8_t kind = class_of(at);
      if (kind <= char_backslash) {
        const char* from = at++;
        while (class_of(at) <= char_backslash) ++at;
        take(word, copied, from, at);
      } else if (kind == char_quote) {
        ++at;
        while ((kind = class_of(at)) != char_quote && kind != char_end) {
          if (kind == char_stop) return false;
          if (kind == char_backslash && class_of(at + 1) != char_end) {
            take(word, copied, at, at + 2);
            at += 2;
            continue;
          }
          const char* from = at++;
          while ((kind = class_of(at)) < char_quote && kind != char_backslash) ++at;
          take(word, copied, from, at);
        }
        if (kind == char_quote) ++at;  // the closing quote
      } else {
        break;
      }
    }
    if (word != nullptr) {
      word->line_position = static_cast<int32_t>(word_start - begin_);
      finish_word(*word);
    }
    return true;
  }

  TokenReader& reader_;
  const uint8_t* const classes_;
  const char* const begin_;
  const char* const end_;
  // Set: no digit is a separator, blank or quote.
  const bool digits_ordinary_;
  // Set: a wire line is recognised whole.
  const bool wires_;
  char* chars_;
  size_t used_ = 0;
  // Where the line's tokens begin in the token table.
  size_t first_ = 0;
  // The next free entry of the token table and the end of the table.
  Token* next_;
  Token* room_end_;
};

}  // namespace

bool split_line(TokenReader& reader, const std::array<uint8_t, 256>& classes,
                std::string_view line, bool wires) {
  return LineSplitter(reader, classes.data(), line, wires).split(line.data());
}
