// Splitting lines by the marks of their block against splitting them byte by
// byte: every input gives the same tokens (texts, kinds, values, places) and
// the same line numbers either way, whatever the characters are configured
// to be and however the input falls into blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scan/token_reader.h"
#include "test_support.h"

namespace {

// The characters one run is configured with. The separators are a C string, so a NUL byte cannot
// be one of them.
struct Characters {
  char quote;
  char comment;
  const char* separators;
};

constexpr Characters usual = {'"', '#', "()"};

// One line of text per token and one at the end, so that a difference shows
// where it is.
std::vector<std::string> read_all(TokenReader& reader) {
  // Reads until the first nonzero result and turns each token into text at once, so nothing
  // depends on a view after the next read.
  std::vector<std::string> seen;
  std::string_view text;
  while (next_token_view(reader, text) == 0) {
    uint32_t real_bits = 0;
    // Compares the bits of the real value, because to_string would round to six decimals and hide
    // small differences.
    std::memcpy(&real_bits, &reader.real_value, sizeof real_bits);
    seen.push_back("[" + std::string(text) + "] kind " + std::to_string(reader.kind) + " int " +
                   std::to_string(reader.integer_value) + " real " + std::to_string(real_bits) +
                   " at " + std::to_string(last_token_offset(reader)) + " line " +
                   std::to_string(reader.line_number));
  }
  // Shows a run that gives the same tokens but stops at another line or place in the input.
  seen.push_back("end line " + std::to_string(reader.line_number) + " input " +
                 std::to_string(input_end_offset(reader)));
  return seen;
}

// The two ways of splitting are told apart by the flag `marked` alone; the text and the characters
// are the same for both.
std::vector<std::string> read_text(const std::string& text, bool marked, Characters with) {
  TokenReader reader;
  reader.may_split_wide = marked;
  open_token_reader_on_text(reader, text, "t.pcb");
  configure_token_reader(reader, with.quote, with.comment, with.separators);
  return read_all(reader);
}

// From a file read in blocks of `block_size` bytes, so that lines straddle
// block ends.
std::vector<std::string> read_file_in_blocks(const std::string& path, bool marked,
                                             size_t block_size, Characters with) {
  TokenReader reader;
  reader.may_split_wide = marked;
  reader.block_size = block_size;
  Report report;
  if (open_token_reader(reader, path, report) != 0) return {"cannot open"};
  configure_token_reader(reader, with.quote, with.comment, with.separators);
  return read_all(reader);
}

// Takes the byte by byte result as the reference. The sizes are checked first because the loop
// indexes both lists. A failed ASSERT leaves this helper but not its caller, so the remaining
// cases still run.
void expect_same_tokens(const std::string& title, const std::string& text,
                        Characters with = usual) {
  const std::vector<std::string> bytewise = read_text(text, false, with);
  const std::vector<std::string> marked = read_text(text, true, with);
  ASSERT_EQ(marked.size(), bytewise.size()) << title;
  for (size_t index = 0; index < marked.size(); ++index)
    ASSERT_EQ(marked[index], bytewise[index]) << title << ", token " << index;
}

// A random line of pieces of every kind the splitter tells apart.
std::string random_line(std::mt19937& random) {
  // Pieces are joined without blanks of their own, so neighbours merge into new tokens: "12345678"
  // followed by "7" makes nine digits, and a lone quote can open a string that later pieces close.
  // Pieces holding a NUL are built with a length, as a plain literal would end there. The long
  // ones lie around 64 bytes and around 1024.
  static const std::vector<std::string> pieces = {
      " ", "  ", "    ", "\t", " \t ", "(", ")", "((", "))", "pt", "line", "netNameRef", "N6257",
      "\"N6257\"", "\"a b\"", "\"a(b)\"", "\"\"", "\"\"x", "x\"\"", "a\"b\"c", "\"a\\\"b\"",
      "\"a\\", "\\", "a\\b", std::string(1, '\0'), std::string("\"q\0r\"", 5), "\r", "\xe9t\xe9",
      "\xff", "\x80(\x80)", "0", "7", "161940", "12345678", "123456789", "99999999999",
      "4294967296", "-5", "+17", "-", "+", ".", "1.5", "-.5", "+.5e3", "1e40", "1E-1", "3e",
      "007", "-0", "0x10", "e5", "E", "1 2", "\"12\"", "\"-3.5\"", "#", "#x", "'", "'a b'",
      "-(", ".)", std::string(1023, 'w'), std::string(1024, 'w'), std::string(2000, 'w'),
      "\"" + std::string(1030, 'q') + "\"", std::string(63, 'd'), std::string(64, '5'),
      std::string(65, 'y'),
  };
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  // Zero pieces are allowed and give a line that is nothing but its end.
  std::uniform_int_distribution<int> count(0, 14);
  std::string line;
  for (int n = count(random); n > 0; --n) line += pieces[pick(random)];
  // The line ends of a random kind: LF, CR LF, a backslash join, none.
  static const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\\\n", "\\\r\n"};
  // A plain LF fills three of the six places, so about half of the lines end normally and the rest
  // are split between CR LF and the two backslash joins.
  std::uniform_int_distribution<size_t> pick_end(0, std::size(ends) - 1);
  return line + ends[pick_end(random)];
}

std::string random_text(uint32_t seed, size_t lines) {
  // A fixed seed gives the same text on each run with the same standard library, so a failure can
  // be repeated from its title.
  std::mt19937 random(seed);
  std::string text;
  for (size_t n = 0; n < lines; ++n) text += random_line(random);
  return text;
}

TEST(MarkedSplit, CraftedLinesGiveTheSameTokens) {
  // Joined in as a string, since a NUL inside a literal would cut the text short when it is
  // converted.
  const std::string nul(1, '\0');
  // The lengths put the critical byte at a chosen place in a window of 64. In "quote ends the
  // window", 62 letters and a blank fill bytes 0 to 62, so the quote is byte 63, the last one. In
  // "line ends at a multiple of 64", the second line starts at byte 64 and the third at byte 192.
  const struct {
    const char* title;
    std::string text;
  } cases[] = {
      {"typical line", "    (line (pt 161940 182720) (pt 161980 182740) (width 8) "
                       "(netNameRef \"N6257\"))\n"},
      {"no line end", "(a b) c"},
      {"CR LF", "(a b)\r\nc\r\n\r\n"},
      {"a lone CR before the end", "a\r\r\nb \r\n\r"},
      {"quotes", "\"a b\" x\"y\"z \"\" \"\"\"\" \"a\"(b) \"open (x\n\"closed\"\n"},
      {"quote ends the window", std::string(62, 'a') + " \"bc\" d\n"},
      {"quote just past the window", std::string(63, ' ') + "\"bc\"\n"},
      {"backslashes and NUL", "a\\b \"c\\\"d\" e" + nul + "f \"g" + nul + "h\"\n\\\n"},
      {"comment lines", "# a \\\nb\n#c" + nul + "\n  # not a comment\n#\n"},
      {"words of 63, 64, 65 and 128 bytes",
       std::string(63, 'a') + " " + std::string(64, 'b') + "\n" + std::string(65, 'c') + "(" +
           std::string(128, 'd') + ")\n"},
      {"long tokens are cut after classifying",
       std::string(1023, '1') + " " + std::string(1024, '2') + " \"" + std::string(2000, 'q') +
           "\"\n"},
      {"numbers", "0 7 12345678 123456789 99999999999 4294967295 4294967296 -1 +1 - + . 1.5 "
                  "-.5e3 1e40 1E-1 3e 007 -0 e5 E x1 1x\n"},
      {"separators next to everything", "(()) a(b)c \"(\"(\")\" 1(2)3\n"},
      {"line ends at a multiple of 64", std::string(63, 'x') + "\n" + std::string(127, 'y') +
                                            "\n" + std::string(64, 'z')},
      {"empty", ""},
      {"blanks only", "   \t \n\t\n"},
  };
  for (const auto& c : cases) expect_same_tokens(c.title, c.text);
}

TEST(MarkedSplit, RandomLinesGiveTheSameTokens) {
  for (uint32_t seed = 1; seed <= 8; ++seed)
    expect_same_tokens("seed " + std::to_string(seed), random_text(seed, 500));
}

TEST(MarkedSplit, OtherCharactersGiveTheSameTokens) {
  // A quote that is a separator too, separators that can start numbers, a
  // blank made a separator, and more separators than the compared lists
  // hold (marked byte by byte then).
  const Characters configurations[] = {
      {'\'', ';', "()"},
      {'"', '#', "(\"."},
      {'"', '#', "-+.e"},
      {'"', '#', " ()"},
      {'"', '#', "()[]{}<>,;:=!?&|~^"},
  };
  for (const Characters& with : configurations) {
    const std::string title = std::string("separators ") + with.separators;
    // The random pieces were chosen with the usual characters in mind; here the same text is read
    // under each configuration, so its brackets, quotes and signs change their roles.
    expect_same_tokens(title, random_text(11, 400), with);
    // Adds what the random pieces lack: the character ';' both within a line and at the start of
    // one, and a quoted text with a blank for the configuration whose quote is the apostrophe.
    expect_same_tokens(title, "a;b 'x y'z - 1.5e3 (1+2) \"q\"\n;c\n", with);
  }
}

TEST(MarkedSplit, LinesAcrossBlockEndsGiveTheSameTokens) {
  const std::string text = random_text(21, 600);
  const std::string path = write_temp_file("blocks.pcb", text);
  // The sizes are below, at and above 64 as well as large. With blocks of 61 bytes, a word of 2000
  // bytes runs through more than thirty of them.
  for (size_t block_size : {size_t{61}, size_t{64}, size_t{100}, size_t{4096}}) {
    const std::vector<std::string> bytewise = read_file_in_blocks(path, false, block_size, usual);
    const std::vector<std::string> marked = read_file_in_blocks(path, true, block_size, usual);
    // EXPECT rather than ASSERT, so that a difference does not skip the other sizes or the removal
    // of the file.
    EXPECT_EQ(marked, bytewise) << "blocks of " << block_size;
  }
  std::remove(path.c_str());
}

TEST(MarkedSplit, ShortDigitTokensClassifyAsTheFullReadingDoes) {
  std::mt19937 random(5);
  const char alphabet[] = "0123456789+-.eE xa\x80\xff";
  // The array's size counts the closing NUL, and the bounds are inclusive, so the last usable
  // index is two less than the size.
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(1, 12);
  for (int n = 0; n < 200000; ++n) {
    char bytes[16];
    // Fills the whole buffer, although a token has at most 12 bytes. What follows the token is
    // thus arbitrary and must not change how it is classified.
    for (char& c : bytes) c = alphabet[pick(random)];
    const int size = length(random);
    // Makes every second token digits alone. Half of the alphabet is digits, so a random token of
    // eight bytes would be a plain number just once in 256.
    if (n % 2 == 0)
      for (int at = 0; at < size; ++at) bytes[at] = static_cast<char>('0' + random() % 10);
    Token full;
    full.text = bytes;
    full.length = size;
    // Copied before either call, so both start from the same fields.
    Token quick = full;
    classify_token(full);
    classify_padded_token(quick);
    const std::string text(bytes, static_cast<size_t>(size));
    ASSERT_EQ(quick.kind, full.kind) << text;
    ASSERT_EQ(quick.integer_value, full.integer_value) << text;
    // A comparison of bits also tells -0 from 0, which == would not.
    ASSERT_EQ(std::memcmp(&quick.real_value, &full.real_value, sizeof(float)), 0) << text;
  }
}

}  // namespace
