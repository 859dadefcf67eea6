// Token reader: splitting, classification, line counting and the reading idioms.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "scan/token_reader.h"

namespace {

struct Tok {
  std::string text;
  int32_t kind;
};

void open_text(TokenReader& reader, const std::string& text) {
  open_token_reader_on_text(reader, text, "t.pcb");
  configure_token_reader(reader, '"', '#', "()");
}

std::vector<Tok> all_tokens(const std::string& text) {
  TokenReader reader;
  open_text(reader, text);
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
  EXPECT_EQ(texts("last line"), (V{"last", "line"}));
  EXPECT_EQ(texts("a\tb\r\nc"), (V{"a", "b", "c"}));
  EXPECT_EQ(texts(std::string("a\0b", 3)), (V{"a", "b"}));
  EXPECT_EQ(texts("\xe9t\xe9 (x)"), (V{"\xe9t\xe9", "(", "x", ")"}));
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
      {"3e-50", token_real, 3, 0.0f},
  };
  for (const Case& c : cases) {
    TokenReader reader;
    open_text(reader, c.text);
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

TEST(TokenReader, RealsRoundInSinglePrecisionPerDigit) {
  TokenReader reader;
  open_text(reader, "0.1 123.456");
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
  open_text(reader, "a\nb \\\nc\nd\n");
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
  open_text(reader, "x ) (a (b c) d) e");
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

  open_text(reader, "a b\nc KEY d");
  EXPECT_EQ(scan_to_token(reader, "key"), 0);
  next_token(reader, buffer);
  EXPECT_EQ(buffer, "d");
  EXPECT_EQ(scan_to_token(reader, "key"), 1);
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
