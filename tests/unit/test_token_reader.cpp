// Token reader: splitting, classification, line counting and the reading idioms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "scan/token_reader.h"
#include "test_support.h"

namespace {

struct Tok {
  std::string text;
  int32_t kind;
};

std::vector<Tok> all_tokens(const std::string& text) {
  TokenReader reader;
  open_reader_on_text(reader, text);
  std::vector<Tok> out;
  std::string buffer;
  while (next_token(reader, buffer) == 0) out.push_back({buffer, reader.kind});
  return out;
}

std::vector<std::string> texts(const std::string& text) {
  std::vector<std::string> out;
  for (const Tok& t : all_tokens(text)) out.push_back(t.text);
  return out;
}

TEST(TokenReader, SplitsLinesIntoTokens) {
  using V = std::vector<std::string>;
  EXPECT_EQ(texts("(via \"x\" 1.5 )"), (V{"(", "via", "x", "1.5", ")"}));
  EXPECT_EQ(texts("(pt 10 20)"), (V{"(", "pt", "10", "20", ")"}));
  EXPECT_EQ(texts("\"A (B)\" c"), (V{"A (B)", "c"}));
  EXPECT_EQ(texts("a \"\" b"), (V{"a", "b"}));
  EXPECT_EQ(texts("# comment\n # x\n"), (V{"#", "x"}));
  EXPECT_EQ(texts("ab\"cd\" \"ab\"cd x"), (V{"abcd", "abcd", "x"}));
  EXPECT_EQ(texts("\"a\\\"b\" c"), (V{"a\\\"b", "c"}));
  EXPECT_EQ(texts("\"open (x\nnext"), (V{"open (x", "next"}));
  EXPECT_EQ(texts("\"ab\\"), (V{"ab\\"}));
  EXPECT_EQ(texts("last line"), (V{"last", "line"}));
  EXPECT_EQ(texts("a\tb\r\nc"), (V{"a", "b", "c"}));
  EXPECT_EQ(texts(std::string("a\0b", 3)), (V{"a", "b"}));
  EXPECT_EQ(texts("\xe9t\xe9 (x)"), (V{"\xe9t\xe9", "(", "x", ")"}));
  // Tokens joined from pieces around quotes, several on one line.
  EXPECT_EQ(texts("x\"a b\"y \"p\"q\"r\" s"), (V{"xa by", "pqr", "s"}));
  EXPECT_EQ(texts("\"a\"\"b\" \"\"c (d\"e\")"), (V{"ab", "c", "(", "de", ")"}));
  EXPECT_EQ(texts(std::string("\"a\0b\" c\nd", 9)), (V{"a b", "c", "d"}));
  EXPECT_EQ(texts("\"a\"(b)\"c d\"\t\"\"\"e\" f\"g"), (V{"a", "(", "b", ")", "c d", "e", "fg"}));
}

TEST(TokenReader, ClassifiesNumbers) {
  struct Case {
    const char* text;
    int32_t kind;
    int32_t integer;
    float real;
  } cases[] = {
      {"10", token_integer, 10, 10.0f},    {"007", token_integer, 7, 7.0f},
      {"-", token_integer, 0, 0.0f},       {"+", token_integer, 0, 0.0f},
      {".", token_real, 0, 0.0f},          {"-0.5", token_real, 0, -0.5f},
      {"1.5", token_real, 15, 1.5f},       {"1.2.3", token_word, 0, 0.0f},
      {"5-", token_word, 0, 0.0f},         {"--1", token_word, 0, 0.0f},
      {"e", token_word, 0, 0.0f},          {"E", token_word, 0, 0.0f},
      {"1e", token_word, 0, 0.0f},         {"e5", token_word, 0, 0.0f},
      {"1/2", token_word, 0, 0.0f},        {"2e3", token_real, 2, 2000.0f},
      {"1.5E-2", token_real, 15, 0.015f},  {"4294967297", token_integer, 1, 1.0f},
      {"0e999", token_real, 0, 0.0f},      {"-0.0E+400", token_real, 0, -0.0f},
      {"1e400", token_real, 1, std::numeric_limits<float>::infinity()},
      {"3e-50", token_real, 3, 0.0f},      {"1\"2\"3", token_integer, 123, 123.0f},
      {"\"-\"5", token_integer, -5, -5.0f}, {"\"+\"", token_integer, 0, 0.0f},
  };
  for (const Case& c : cases) {
    TokenReader reader;
    open_reader_on_text(reader, c.text);
    std::string buffer;
    ASSERT_EQ(next_token(reader, buffer), 0) << c.text;
    EXPECT_EQ(reader.kind, c.kind) << c.text;
    if (c.kind == token_integer) {
      EXPECT_EQ(reader.integer_value, c.integer) << c.text;
    }
    if (c.kind != token_word) {
      EXPECT_EQ(reader.real_value, c.real) << c.text;
    }
  }
}

// A blank inside quotes never changes a number, but it takes the token past
// the quick checks of plain words and integers to the full scan: both ways
// must classify alike.
TEST(TokenReader, QuickAndFullClassificationAgree) {
  const std::string alphabet = "0123456789+-.eEx";
  std::mt19937 random(2024);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const size_t length = 1 + random() % 7;
    for (size_t j = 0; j < length; ++j) text.push_back(alphabet[random() % alphabet.size()]);
    TokenReader quick;
    TokenReader full;
    open_reader_on_text(quick, text);
    open_reader_on_text(full, "\"" + text + " \"");
    std::string quick_text;
    std::string full_text;
    ASSERT_EQ(next_token(quick, quick_text), 0) << text;
    ASSERT_EQ(next_token(full, full_text), 0) << text;
    EXPECT_EQ(quick.kind, full.kind) << text;
    EXPECT_EQ(quick.integer_value, full.integer_value) << text;
    EXPECT_EQ(std::signbit(quick.real_value), std::signbit(full.real_value)) << text;
    if (!std::isnan(quick.real_value)) {
      EXPECT_EQ(quick.real_value, full.real_value) << text;
    }
  }
}

// Words of digits alone are valued as they are split: the same values as the
// full scan gives, for digits of every count (overflowing, and past the cut
// at the longest length too), whatever follows them.
TEST(TokenReader, DigitWordsAgreeWithTheFullScan) {
  std::mt19937 random(77);
  for (size_t length : {1, 2, 8, 9, 10, 11, 20, 1022, 1023, 1024, 2000}) {
    std::string digits;
    for (size_t at = 0; at < length; ++at) digits.push_back(static_cast<char>('0' + random() % 10));
    const struct {
      const char* after;
      const char* joined;  // what of it the word takes
    } follows[] = {{"", ""},   {" ", ""},     {")", ""},     {"\t", ""},      {"\r\n", ""},
                   {"x", "x"}, {".5", ".5"}, {"e2", "e2"}, {"\"q\"", "q"}};
    for (const auto& [after, joined] : follows) {
      const std::string text = digits + after;
      TokenReader plain;
      TokenReader full;
      open_reader_on_text(plain, text);
      open_reader_on_text(full, "\"" + digits + " \"" + after);
      std::string plain_text;
      std::string full_text;
      ASSERT_EQ(next_token(plain, plain_text), 0) << length << after;
      ASSERT_EQ(next_token(full, full_text), 0) << length << after;
      EXPECT_EQ(plain_text, (digits + joined).substr(0, 1023)) << length << after;
      EXPECT_EQ(plain.kind, full.kind) << length << after;
      EXPECT_EQ(plain.integer_value, full.integer_value) << length << after;
      EXPECT_EQ(plain.real_value, full.real_value) << length << after;
    }
  }
  // Digits that are separators end a word of digits, in a text and in a file
  // read beside the caller.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"1", 1}, {"5", 5}, {"2", 2}, {"5", 5}, {"12", 12}};
  const std::string path = write_temp_file("digits.pcb", "1525 12\n");
  for (bool from_file : {false, true}) {
    TokenReader reader;
    Report report;
    if (from_file) {
      reader.may_read_beside = true;
      ASSERT_EQ(open_token_reader(reader, path, report), 0);
    } else {
      open_token_reader_on_text(reader, "1525 12", "t.pcb");
    }
    configure_token_reader(reader, '"', '#', "5");
    std::vector<std::pair<std::string, int32_t>> got;
    std::string text;
    while (next_token(reader, text) == 0) got.push_back({text, reader.integer_value});
    EXPECT_EQ(got, expected) << (from_file ? "file" : "text");
  }
  std::remove(path.c_str());
}

TEST(TokenReader, RealsRoundInSinglePrecisionPerDigit) {
  TokenReader reader;
  open_reader_on_text(reader, "0.1 123.456");
  std::string buffer;
  ASSERT_EQ(next_token(reader, buffer), 0);
  EXPECT_EQ(reader.real_value, 1.0f / 10.0f);
  ASSERT_EQ(next_token(reader, buffer), 0);
  float fraction = 456.0f;
  for (int i = 0; i < 3; ++i) fraction = fraction / 10.0f;
  EXPECT_EQ(reader.real_value, static_cast<float>(123.0 + static_cast<double>(fraction)));
}

TEST(TokenReader, CountsLineEnds) {
  TokenReader reader;
  open_reader_on_text(reader, "a\nb \\\nc\nd\n");
  std::string buffer;
  next_token(reader, buffer);
  EXPECT_EQ(reader.line_number, 1);
  next_token(reader, buffer);  // b, joined with c
  EXPECT_EQ(buffer, "b");
  EXPECT_EQ(reader.line_number, 2);
  next_token(reader, buffer);
  EXPECT_EQ(buffer, "c");
  next_token(reader, buffer);
  EXPECT_EQ(reader.line_number, 3);
  EXPECT_EQ(next_token(reader, buffer), 1);
  EXPECT_EQ(reader.kind, token_none);
  EXPECT_EQ(buffer, "d");
  EXPECT_EQ(reader.line_number, 4);
  EXPECT_EQ(next_token(reader, buffer), 1);
  EXPECT_EQ(reader.line_number, 5);
}

TEST(TokenReader, CutsLongTokensAndKeepsLongLines) {
  std::string line(2000, 'x');
  line += " y";
  std::vector<std::string> got = texts(line);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(1023, 'x'));
  EXPECT_EQ(got[1], "y");
}

TEST(TokenReader, ReadingIdioms) {
  TokenReader reader;
  open_reader_on_text(reader, "x ) (a (b c) d) e");
  std::string buffer;
  EXPECT_EQ(next_token_is(reader, "X", buffer), 0);
  EXPECT_EQ(next_token_is(reader, "(", buffer), 1);
  EXPECT_EQ(buffer, ")");
  EXPECT_EQ(next_token_is(reader, "(", buffer), 0);
  EXPECT_EQ(skip_to_close(reader), 0);
  next_token(reader, buffer);
  EXPECT_EQ(buffer, "e");
  unread_token(reader);
  next_token(reader, buffer);
  EXPECT_EQ(buffer, "e");
  EXPECT_EQ(next_token_is(reader, "(", buffer), -1);
  EXPECT_EQ(skip_to_close(reader), -1);

  open_reader_on_text(reader, "a b\nc KEY d");
  EXPECT_EQ(scan_to_token(reader, "key"), 0);
  next_token(reader, buffer);
  EXPECT_EQ(buffer, "d");
  EXPECT_EQ(scan_to_token(reader, "key"), 1);
}

// Every pair of bytes against the plain definition: letters A-Z and a-z
// match across case, every other byte (0x80-0xFF included) only itself.
TEST(TokenReader, KeywordsMatchIgnoringAsciiCaseOnly) {
  const auto folded = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char x[] = {'k', static_cast<char>(a)};
      const char y[] = {'K', static_cast<char>(b)};
      ASSERT_EQ(equals_ignore_case(std::string_view(x, 2), std::string_view(y, 2)),
                folded(a) == folded(b))
          << a << " " << b;
    }
  }
  EXPECT_FALSE(equals_ignore_case("key", "keys"));
}

// Texts are compared in groups of eight bytes, a shorter one in two loads
// that may overlap: one differing byte pair at every place of texts whose
// last group or loads overlap the ones before or not, against the plain
// definition.
TEST(TokenReader, LongKeywordsMatchIgnoringAsciiCaseAtEveryPlace) {
  const auto folded = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  const unsigned char pairs[][2] = {{'a', 'A'}, {'Z', 'z'}, {'@', '`'}, {'[', '{'},
                                    {0xC1, 0xE1}, {'q', 'r'}};
  for (size_t size : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 23u}) {
    for (size_t at = 0; at < size; ++at) {
      for (const auto& pair : pairs) {
        std::string x(size, 'm');
        std::string y(size, 'M');
        x[at] = static_cast<char>(pair[0]);
        y[at] = static_cast<char>(pair[1]);
        ASSERT_EQ(equals_ignore_case(x, y), folded(pair[0]) == folded(pair[1]))
            << size << " " << at << " " << int(pair[0]);
      }
    }
  }
  EXPECT_TRUE(equals_ignore_case("NETNAMEREF", "netNameRef"));
  EXPECT_FALSE(equals_ignore_case("netNameRef", "netNameReg"));
}

// Names that are the same but for ASCII letter case hash the same, eight
// bytes at a time or in the tail, whatever the byte at any place: the word
// folding agrees with the byte folding on every byte value; a byte of 0x80
// or more is its own.
TEST(TokenReader, FoldedHashIgnoresAsciiCaseOnly) {
  for (int byte = 0; byte < 256; ++byte) {
    for (size_t at = 0; at < 8; ++at) {
      unsigned char bytes[8] = {'Q', '@', '[', 'z', 0xC1, '`', '{', 'A'};
      bytes[at] = static_cast<unsigned char>(byte);
      uint64_t word = 0;
      std::memcpy(&word, bytes, sizeof word);
      const uint64_t lowered = ascii_lowered_word(word);
      for (size_t i = 0; i < 8; ++i)
        ASSERT_EQ(static_cast<char>((lowered >> (8 * i)) & 0xFF),
                  ascii_lower(static_cast<char>(bytes[i])))
            << byte << " " << at << " " << i;
    }
  }
  for (size_t size : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 30u}) {
    std::string lower(size, 'n');
    for (size_t i = 0; i < size; ++i) lower[i] = static_cast<char>('a' + i % 26);
    std::string upper = ascii_lowered(lower);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(folded_hash(lower), folded_hash(upper)) << size;
    if (size == 0) continue;
    std::string other = lower;
    other[size - 1] = static_cast<char>(0xE1);
    std::string other_upper = lower;
    other_upper[size - 1] = static_cast<char>(0xC1);
    EXPECT_NE(folded_hash(other), folded_hash(other_upper)) << size;
    EXPECT_NE(folded_hash(lower), folded_hash(lower + '\0')) << size;
  }
}

// Files are read in blocks of input_block_size bytes; these inputs put the
// interesting bytes on both sides of a block end, after a comment line that
// fills the rest.
constexpr size_t input_block = input_block_size;

struct FileRead {
  std::vector<std::string> tokens;
  int32_t line_at_end = 0;  // after the first read that found no token
};

FileRead read_file_tokens(const std::string& name, const std::string& content) {
  FileRead got;
  TokenReader reader;
  Report report;
  std::string path = write_temp_file(name, content);
  if (open_token_reader(reader, path, report) != 0) return got;
  configure_input_reader(reader);
  std::string buffer;
  while (next_token(reader, buffer) == 0) got.tokens.push_back(buffer);
  got.line_at_end = reader.line_number;
  std::remove(path.c_str());
  return got;
}

TEST(TokenReader, BytesOnBothSidesOfABlockEnd) {
  using V = std::vector<std::string>;
  const struct {
    const char* title;
    std::string tail;
    size_t split;  // bytes of the tail that stay in the first block
    V tokens;
    int32_t line_at_end;
  } cases[] = {
      {"CR LF split", "a\r\nb\n", 2, {"a", "b"}, 4},
      {"lone CR at the block end", "a\rb\n", 2, {"a\rb"}, 3},
      {"backslash, then LF", "a\\\nb\n", 2, {"ab"}, 3},
      {"backslash, then CR LF", "a\\\r\nb\n", 2, {"ab"}, 3},
      {"backslash CR, then LF", "a\\\r\nb\n", 3, {"ab"}, 3},
      {"backslash, then an ordinary byte", "a\\xb\n", 2, {"a\\xb"}, 3},
      {"escape inside quotes", "\"q \\\" r\" s\n", 4, {"q \\\" r", "s"}, 3},
      {"token across the block end", "abc def\n", 1, {"abc", "def"}, 3},
      {"quotes touching a token", "ab\"c)d\"ef\n", 3, {"abc)def"}, 3},
      {"backslash as the last byte", "a\\", 2, {"a\\"}, 3},
      {"CR as the last byte", "a\r", 2, {"a\r"}, 3},
      {"no final line feed", "x y", 1, {"x", "y"}, 3},
      {"comment line after the block end", "a\n# b\n", 2, {"a"}, 4},
  };
  for (const auto& c : cases) {
    std::string filler(input_block - c.split, 'c');
    filler.front() = '#';
    filler.back() = '\n';
    FileRead got = read_file_tokens("split", filler + c.tail);
    EXPECT_EQ(got.tokens, c.tokens) << c.title;
    EXPECT_EQ(got.line_at_end, c.line_at_end) << c.title;
  }
}

TEST(TokenReader, FilesOfEveryLength) {
  using V = std::vector<std::string>;
  EXPECT_EQ(read_file_tokens("empty", "").line_at_end, 1);
  EXPECT_EQ(read_file_tokens("blank_lines", "\n\r\n\n").line_at_end, 4);

  // One line of 2.5 MiB: a long token is cut, the rest of the line stays.
  std::string long_line(input_block * 5 / 2, 'x');
  FileRead got = read_file_tokens("long_line", long_line + " (y)\nz");
  EXPECT_EQ(got.tokens, (V{std::string(1023, 'x'), "(", "y", ")", "z"}));
  EXPECT_EQ(got.line_at_end, 3);

  // Many plain lines over several blocks, joined ones among them.
  std::string many;
  V expected;
  int32_t lines = 0;
  const std::string word(60, 'w');
  for (int i = 0; many.size() < 2 * input_block + 4096; ++i) {
    std::string n = std::to_string(i);
    if (i % 1000 == 7) {
      many += "(j " + n + "\\\r\n" + n + ")\r\n";
      expected.insert(expected.end(), {"(", "j", n + n, ")"});
    } else {
      many += "(pt " + n + " " + word + ")\n";
      expected.insert(expected.end(), {"(", "pt", n, word, ")"});
    }
    ++lines;
  }
  got = read_file_tokens("many_lines", many);
  EXPECT_EQ(got.tokens, expected);
  EXPECT_EQ(got.line_at_end, lines + 1);
}

TEST(TokenReader, OpeningFailuresPrintMessage13) {
  TokenReader reader;
  Report report;
  EXPECT_EQ(open_token_reader(reader, "no/such/file.pcb", report), 1);
  EXPECT_EQ(reader.current_file_name, "");
  EXPECT_EQ(reader.line_number, 0);
  EXPECT_EQ(open_token_reader(reader, ".", report), 1);  // a directory
}

}  // namespace

namespace {

// Every token of the input with the physical line and column it begins on,
// then the place reported at the end of input.
std::vector<std::string> token_places(TokenReader& reader) {
  std::vector<std::string> out;
  std::string buffer;
  auto place = [&](const std::string& what) {
    const TextPosition at = position_of_offset(reader, last_token_offset(reader));
    out.push_back(what + "@" + std::to_string(at.line) + ":" + std::to_string(at.column));
  };
  while (next_token(reader, buffer) == 0) place(buffer);
  place("end");
  return out;
}

}  // namespace

TEST(TokenReader, TokensKnowTheirPhysicalPlace) {
  using V = std::vector<std::string>;
  const struct {
    const char* title;
    std::string text;
    V places;
  } cases[] = {
      {"plain lines", "(a b)\n  c\n", {"(@1:1", "a@1:2", "b@1:4", ")@1:5", "c@2:3", "end@2:4"}},
      {"quoted token at its quote", "x \"q r\" s\n", {"x@1:1", "q r@1:3", "s@1:9", "end@1:10"}},
      {"quotes inside a word", "ab\"c d\"e f\n", {"abc de@1:1", "f@1:10", "end@1:11"}},
      {"joined lines count apart", "a \\\nb \\\r\n c\nd", {"a@1:1", "b@2:1", "c@3:2", "d@4:1",
                                                          "end@4:2"}},
      {"CR LF line ends", "a\r\n b\r\n", {"a@1:1", "b@2:2", "end@2:3"}},
      // The first try at the line stops at the backslash; the second must
      // still see the carriage return of its line end.
      {"CR LF line read again", "p\\q r\r\ns\n", {"p\\q@1:1", "r@1:5", "s@2:1", "end@2:2"}},
      {"comments and blank lines", "# x\n\n  y\n\n", {"y@3:3", "end@4:1"}},
      {"NUL is a blank", std::string("a\0b\n", 4), {"a@1:1", "b@1:3", "end@1:4"}},
      {"no final line end", "a\nbc", {"a@1:1", "bc@2:1", "end@2:3"}},
      {"empty input", "", {"end@1:1"}},
  };
  for (const auto& c : cases) {
    TokenReader reader;
    open_reader_on_text(reader, c.text);
    EXPECT_EQ(token_places(reader), c.places) << c.title;
    const std::string path = write_temp_file("places", c.text);
    TokenReader from_file;
    Report report;
    ASSERT_EQ(open_token_reader(from_file, path, report), 0);
    configure_input_reader(from_file);
    EXPECT_EQ(token_places(from_file), c.places) << c.title << " (file)";
    std::remove(path.c_str());
  }
}

TEST(TokenReader, PlacesAcrossABlockEnd) {
  // The second line's tokens lie on both sides of the first block's end, so
  // the line is joined from two blocks.
  std::string filler(input_block - 3, 'c');
  filler.front() = '#';
  filler.back() = '\n';
  const std::string path = write_temp_file("places_block", filler + "ab \\\n cd \"e f\" g\n");
  TokenReader reader;
  Report report;
  ASSERT_EQ(open_token_reader(reader, path, report), 0);
  configure_input_reader(reader);
  const std::vector<std::string> expected = {"ab@2:1", "cd@3:2", "e f@3:5", "g@3:11", "end@3:12"};
  EXPECT_EQ(token_places(reader), expected);
  std::remove(path.c_str());
}

TEST(TokenReader, NextTokenOffsetLeavesTheTokenUnread) {
  TokenReader reader;
  open_reader_on_text(reader, "a\n  b\n");
  std::string buffer;
  ASSERT_EQ(next_token(reader, buffer), 0);
  EXPECT_EQ(next_token_offset(reader), 4);
  ASSERT_EQ(next_token(reader, buffer), 0);
  EXPECT_EQ(buffer, "b");
  EXPECT_EQ(next_token_offset(reader), 6);
}

namespace {

// Everything a reading of a file shows, one entry per token: its text, kind
// and values, the line number and the token's offset. Every third token also
// asks for the next token's offset, which may load the next line early. The
// end of input and a few places found by reading the file again close it.
struct ReadingTrace {
  std::vector<std::string> steps;
  bool piped = false;  // the lines came from a thread beside the test
};

std::string token_step(const TokenReader& reader, std::string_view text) {
  char real[48];
  std::snprintf(real, sizeof real, "%a", static_cast<double>(reader.real_value));
  return std::string(text) + " |" + std::to_string(reader.kind) + " " +
         std::to_string(reader.integer_value) + " " + real + " line " +
         std::to_string(reader.line_number) + " at " + std::to_string(last_token_offset(reader));
}

std::string place_step(const TokenReader& reader, int64_t offset) {
  const TextPosition at = position_of_offset(reader, offset);
  return "place of " + std::to_string(offset) + ": " + std::to_string(at.line) + ":" +
         std::to_string(at.column);
}

ReadingTrace trace_reading(const std::string& path, bool beside, bool wire_records = true,
                           UnsplitHandOver hand_over = UnsplitHandOver::while_caller_waits) {
  ReadingTrace trace;
  TokenReader reader;
  reader.may_read_beside = beside;
  reader.unsplit_hand_over = hand_over;
  Report report;
  if (open_token_reader(reader, path, report) != 0) return trace;
  configure_input_reader(reader);
  reader.recognises_wire_lines = wire_records;
  trace.steps.push_back("start " + std::to_string(input_end_offset(reader)) + " " +
                        std::to_string(last_token_offset(reader)));
  std::string_view text;
  for (size_t n = 0; next_token_view(reader, text) == 0; ++n) {
    trace.piped = trace.piped || reader.pipe != nullptr;
    trace.steps.push_back(token_step(reader, text));
    if (n % 3 == 2) trace.steps.push_back("next " + std::to_string(next_token_offset(reader)));
  }
  trace.piped = trace.piped || reader.pipe != nullptr;
  const int64_t end = input_end_offset(reader);
  trace.steps.push_back("end: line " + std::to_string(reader.line_number) + " input " +
                        std::to_string(end) + " last " +
                        std::to_string(last_token_offset(reader)) + " next " +
                        std::to_string(next_token_offset(reader)) + " kind " +
                        std::to_string(reader.kind));
  for (int64_t offset : {int64_t{0}, end / 3, end / 2, end - 1, end, end + 5})
    trace.steps.push_back(place_step(reader, offset));
  return trace;
}

void expect_same_steps(const std::string& title, const ReadingTrace& alone,
                       const ReadingTrace& beside) {
  size_t same = 0;
  while (same < alone.steps.size() && same < beside.steps.size() &&
         alone.steps[same] == beside.steps[same])
    ++same;
  EXPECT_EQ(same, alone.steps.size()) << title << ": first difference at step " << same;
  EXPECT_EQ(alone.steps.size(), beside.steps.size()) << title;
  if (same < alone.steps.size() && same < beside.steps.size()) {
    EXPECT_EQ(alone.steps[same], beside.steps[same]) << title;
  }
}

// Reads the content from a file in one thread and with the thread beside,
// the thread splitting every line, none of the plain lines, or as the
// caller's waiting has it, and expects the same steps each time.
void expect_same_reading(const std::string& title, const std::string& content) {
  const std::string path = write_temp_file("pipe.pcb", content);
  const ReadingTrace alone = trace_reading(path, false);
  EXPECT_FALSE(alone.piped) << title;
  for (UnsplitHandOver hand_over : {UnsplitHandOver::while_caller_waits, UnsplitHandOver::always,
                                    UnsplitHandOver::never}) {
    const ReadingTrace beside = trace_reading(path, true, true, hand_over);
    const std::string case_title = title + ", hand-over " + std::to_string(int(hand_over));
    EXPECT_TRUE(beside.piped) << case_title;
    expect_same_steps(case_title, alone, beside);
  }
  std::remove(path.c_str());
}

// Lines of every kind the reader treats apart, in a random order: plain and
// CR LF lines, joined lines, NUL bytes, quoted and joined texts, escapes,
// comments and blank lines, long tokens, numbers of every form, bytes above
// 0x7F; one line longer than several blocks somewhere among them. Each "@"
// becomes a running number, so that no two joined texts are alike.
std::string mixed_input(size_t size, uint32_t seed) {
  const std::string pieces[] = {
      "(pt 123 -45.5)\n",
      "  (line (pt 1 2) (pt 3e2 4E-1) (width 8))\r\n",
      "  (line (pt 1 2) (pt -3 40) (width 8) (netNameRef \"N@\"))\n",
      "(line (pt 0 0) (pt 0 0) (width 1) (netNameRef \"@\") ) (x)\r\n",
      "(text \"a b\"c@ \"d\\\"e@\" \"\" x\"\"y@)\n",
      "(join \"a b\"c@ x\"\"y@ \"p\"\"q@\" \"@\")\n",
      "(j 12\\\n34)\n",
      "(j a\\\r\nb \\\n\\\n c)\r\n",
      std::string("(n a\0b \"q\0r\")\n", 15),
      "# comment \\ with a backslash\n",
      "#\n",
      "\n",
      "   \t\n",
      "\r\n",
      std::string(1500, 'L') + " after\n",
      "\"" + std::string(1100, 'q') + "\" y\n",
      "99999999999 -2147483649 1.5e 0x10 +.5 -.e3 1e40 -0 007\n",
      "\xe9t\xe9 \xff(\x80)\n",
      "a\\b \\\\ c \\",
      "\n\"open (x\n",
      "p\\q r\r\ns\n",
      "lone\rcr here\n",
  };
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::string text;
  bool long_line_placed = false;
  while (text.size() < size) {
    if (!long_line_placed && text.size() > size / 2) {
      text += "(long " + std::string(input_block * 3 + 17, 'z') + " end)\n";
      long_line_placed = true;
    }
    std::string piece = pieces[pick(random)];
    for (size_t at = piece.find('@'); at != std::string::npos; at = piece.find('@'))
      piece.replace(at, 1, std::to_string(text.size()));
    text += piece;
  }
  return text + "last line without an end";
}

// A comment line that fills a block up to `keep` bytes before its end.
std::string filler_before_block_end(size_t keep) {
  std::string filler(input_block - keep, 'c');
  filler.front() = '#';
  filler.back() = '\n';
  return filler;
}

}  // namespace

TEST(TokenReader, ReadingBesideGivesTheSameLinesAsReadingAlone) {
  std::string tiny_lines;
  while (tiny_lines.size() < input_block * 6) tiny_lines += "(a)\n";
  const struct {
    const char* title;
    std::string content;
  } cases[] = {
      {"mixed lines over many batches", mixed_input(input_block * 11, 1)},
      {"mixed lines, other order", mixed_input(input_block * 7 + 99, 2)},
      {"a short line per token", tiny_lines},
      {"CR LF across the block end", filler_before_block_end(2) + "a\r\nb\n"},
      {"backslash, then LF across the block end", filler_before_block_end(2) + "a\\\nb\n"},
      {"token across the block end", filler_before_block_end(1) + "abc def\n"},
      {"quoted text across the block end", filler_before_block_end(3) + "x\"a b\"y \"c\n"},
      {"backslash as the last byte of a block", filler_before_block_end(2) + "a\\"},
      {"a block of nothing but a comment", filler_before_block_end(0) + "a\n"},
      {"empty file", ""},
      {"only comments and blank lines", "# a\n\n#b\r\n"},
      {"one line without a line end", "x y"},
  };
  for (const auto& c : cases) expect_same_reading(c.title, c.content);
}

// A wire line the splitter makes a record of shows the same tokens, values
// and places as when it is split token by token, whether its tokens are
// asked for at once, after its first two, or only their places; and so does
// every near miss of the form.
TEST(TokenReader, WireRecordsGiveTheSameTokens) {
  const std::string usual = "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N1\"))";
  std::string content;
  const std::string lines[] = {
      usual,
      "  " + usual + " (next 1)",
      "\t(line (pt -0 -12) (pt 123456789 -987654321) (width 0) (netNameRef \"a b(c)\") )",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"123\"))",
      "(line (pt 12345678 987654321) (pt 00000001 -99999999) (width 1234567) (netNameRef \"x\"))",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"" + std::string(1100, 'n') + "\"))",
      // Near misses: each is split token by token.
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"\"))",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef N1))",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N1\"x))",
      "(line (pt 1 2) (pt 1234567890 4) (width 8) (netNameRef \"N1\"))",
      "(line (pt 1.5 2) (pt 3 4) (width 8) (netNameRef \"N1\"))",
      "(line (pt 1 2) (pt 3 4) (width 8mil) (netNameRef \"N1\"))",
      "(line (pt +1 2) (pt 3 4) (width 8) (netNameRef \"N1\"))",
      "(line (pt - 2) (pt 3 4) (width 8) (netNameRef \"N1\"))",
      "(line  (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N1\"))",
      "(LINE (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N1\"))",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N1\")",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N1\")) \\",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N\\1\"))",
      "(line (pt 1 2) (pt 3 4) (width 8) (netNameRef \"N1",
  };
  for (const std::string& line : lines) content += line + "\n";
  const std::string path = write_temp_file("wires.pcb", content + usual);
  for (bool beside : {false, true}) {
    const ReadingTrace records = trace_reading(path, beside);
    const ReadingTrace tokens = trace_reading(path, beside, false);
    expect_same_steps(beside ? "beside" : "alone", records, tokens);
  }
  // Records the caller makes of lines handed over unsplit.
  const ReadingTrace handed = trace_reading(path, true, true, UnsplitHandOver::always);
  expect_same_steps("handed over unsplit", trace_reading(path, false, false), handed);
  // The first six are recognised, each valued as its tokens are.
  for (size_t index = 0; index < std::size(lines); ++index) {
    TokenReader reader;
    open_reader_on_text(reader, lines[index] + "\n");
    std::string text;
    ASSERT_EQ(next_token(reader, text), 0);
    ASSERT_EQ(next_token(reader, text), 0);
    const WireLine* at_hand = wire_line_at_hand(reader);
    ASSERT_EQ(at_hand != nullptr, index < 6) << lines[index];
    if (at_hand == nullptr) continue;
    const WireLine wire = *at_hand;
    std::vector<float> values;
    std::string name;
    for (int n = 2; next_token(reader, text) == 0; ++n) {
      if (n == 4 || n == 5 || n == 9 || n == 10 || n == 14) values.push_back(reader.real_value);
      if (n == 18) name = text;
    }
    const std::vector<float> recorded = {wire.start_x, wire.start_y, wire.end_x, wire.end_y,
                                         wire.width};
    ASSERT_EQ(values.size(), recorded.size());
    for (size_t at = 0; at < values.size(); ++at) {
      EXPECT_EQ(recorded[at], values[at]) << lines[index];
      EXPECT_EQ(std::signbit(recorded[at]), std::signbit(values[at])) << lines[index];
    }
    EXPECT_EQ(wire_net_name(wire), name) << lines[index];
  }
  // Numbers of every count of digits, with and without a sign: recognised
  // when none has more than nine digits, valued as their tokens either way.
  std::mt19937 random(19);
  for (int round = 0; round < 300; ++round) {
    std::string line = "(line (pt";
    bool all_short = true;
    for (int number = 0; number < 5; ++number) {
      if (number == 2) line += ") (pt";
      if (number == 4) line += ") (width";
      const size_t digits = 1 + random() % 10;
      all_short = all_short && digits <= 9;
      line += random() % 3 == 0 ? " -" : " ";
      for (size_t at = 0; at < digits; ++at) line.push_back(static_cast<char>('0' + random() % 10));
    }
    line += ") (netNameRef \"n\"))";
    TokenReader records;
    TokenReader tokens;
    open_reader_on_text(records, line + "\n");
    open_reader_on_text(tokens, line + "\n");
    tokens.recognises_wire_lines = false;
    std::string text;
    next_token(records, text);
    next_token(records, text);
    const WireLine* at_hand = wire_line_at_hand(records);
    ASSERT_EQ(at_hand != nullptr, all_short) << line;
    if (at_hand == nullptr) continue;
    const float recorded[] = {at_hand->start_x, at_hand->start_y, at_hand->end_x, at_hand->end_y,
                              at_hand->width};
    std::vector<float> values;
    for (int n = 0; next_token(tokens, text) == 0; ++n)
      if (n == 4 || n == 5 || n == 9 || n == 10 || n == 14) values.push_back(tokens.real_value);
    ASSERT_EQ(values.size(), 5u);
    for (size_t at = 0; at < 5; ++at) {
      EXPECT_EQ(recorded[at], values[at]) << line;
      EXPECT_EQ(std::signbit(recorded[at]), std::signbit(values[at])) << line;
    }
  }
  // Passing a record's tokens leaves the reader on the one closing the item.
  TokenReader reader;
  open_reader_on_text(reader, lines[2] + "\n");
  std::string text;
  next_token(reader, text);
  next_token(reader, text);
  pass_wire_line(reader);
  EXPECT_EQ(last_token_offset(reader), static_cast<int64_t>(lines[2].size() - 1));
  EXPECT_EQ(next_token(reader, text), 1);
  std::remove(path.c_str());
}

TEST(TokenReader, ReadingBesideStopsWhenTheReaderCloses) {
  const std::string content = mixed_input(input_block * 12, 3);
  const std::string path = write_temp_file("stop.pcb", content);
  Report report;
  std::string_view text;
  std::string first_token;
  int32_t first_line = 0;
  {
    TokenReader alone;
    ASSERT_EQ(open_token_reader(alone, path, report), 0);
    configure_input_reader(alone);
    ASSERT_EQ(next_token(alone, first_token), 0);
    first_line = alone.line_number;
  }
  {
    // Closed with the thread reading ahead, then opened again: the second
    // reading starts afresh.
    TokenReader reader;
    reader.may_read_beside = true;
    ASSERT_EQ(open_token_reader(reader, path, report), 0);
    configure_input_reader(reader);
    ASSERT_EQ(next_token_view(reader, text), 0);
    EXPECT_NE(reader.pipe, nullptr);
    close_token_reader(reader);
    EXPECT_EQ(reader.pipe, nullptr);
    EXPECT_EQ(reader.line_number, 0);
    EXPECT_EQ(next_token_view(reader, text), 1);
    ASSERT_EQ(open_token_reader(reader, path, report), 0);
    configure_input_reader(reader);
    ASSERT_EQ(next_token_view(reader, text), 0);
    EXPECT_EQ(text, first_token);
    EXPECT_EQ(reader.line_number, first_line);
  }
  {
    // Dropped in the middle of the input, with full batches waiting.
    TokenReader reader;
    reader.may_read_beside = true;
    ASSERT_EQ(open_token_reader(reader, path, report), 0);
    configure_input_reader(reader);
    for (int n = 0; n < 5000; ++n) ASSERT_EQ(next_token_view(reader, text), 0);
  }
  std::remove(path.c_str());
}
