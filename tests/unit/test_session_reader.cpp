// Session reader: the router's sample sessions, damaged sessions and their
// error lines, quote characters, deep nesting, CR LF line ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "session/session_reader.h"
#include "test_support.h"

namespace {

// Checks what the session reader stores and the exact lines it prints, on sample files and on
// small texts built here. with_net wraps items in a net and with_network wraps that in a complete
// session on one line, so an item starts at a known column. read_text runs the reader under the
// name t.ses and returns the status, the session and the captured console text together. Messages
// are compared whole, so a changed prefix or column shows up in many tests at once.
const std::string fixtures = std::string(PROJECT_SOURCE_DIR) + "/tests/fixtures/sessions/";

// Copies the coordinates into a plain vector of double, keeping their order, so that they compare
// with a literal list and a failure prints both.
std::vector<double> numbers_of(const SessionItem& item) {
  return std::vector<double>(item.coordinates.begin(), item.coordinates.end());
}

// Reads a session text named t.ses; gives the status and what was printed.
struct TextRead {
  Session session;
  int16_t status = 0;
  std::string console;
};

// The apostrophe is the default design quote here; the sample files are read with the double quote
// instead.
TextRead read_text(const std::string& text, char design_quote = '\'') {
  CapturedReport captured;
  TextRead out;
  // The name given here becomes the prefix of each error line, as in t.ses:1:1.
  out.status = read_session_text(text, "t.ses", design_quote, out.session, captured.report);
  out.console = captured.console_text();
  return out;
}

// A session whose routes hold `network`, all on one line.
std::string with_network(const std::string& network) {
  // The text before network is 53 characters long, so network starts at column 54. The columns in
  // the expected errors depend on this prefix: any change to it moves them.
  return "(session s (routes (resolution mil 100) (network_out " + network + ")))";
}

std::string with_net(const std::string& items) {
  // "(net A " adds 7 characters, so items start at column 61. In "(wire (path Top 10 0 0 1O 0))"
  // the bad number lies 23 characters further on, hence the expected column 84.
  return with_network("(net A " + items + ")");
}

TEST(SessionReader, ReadsTheSampleSessions) {
  struct Case {
    const char* name;
    size_t nets, items, components, padstacks;
    const char* unit;
    double steps;
  };
  // The items column is the total over all nets of a file, not a count per net, and the steps
  // belong to the unit before them.
  const Case cases[] = {
      {"basic", 1, 1, 2, 2, "mil", 100},
      {"demo", 2, 4, 3, 2, "mil", 100},
      {"random5-inch", 5, 16, 4, 2, "inch", 100000},
      {"scale10-mm", 11, 47, 10, 6, "mm", 1000},
      {"scale12-mil", 12, 34, 12, 6, "mil", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedReport captured;
    Session session;
    const std::string path = fixtures + c.name + ".ses";
    // Stops the test on a failed read, since the counts below would then mean nothing.
    ASSERT_EQ(read_session_file(path, '"', session, captured.report), 0);
    EXPECT_EQ(captured.console_text(), "");
    EXPECT_EQ(session.nets.size(), c.nets);
    size_t items = 0;
    for (const SessionNet& net : session.nets) items += net.items.size();
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(session.components.size(), c.components);
    EXPECT_EQ(session.padstacks.size(), c.padstacks);
    EXPECT_TRUE(session.has_routes && session.has_network_out);
    EXPECT_EQ(session.routes_resolution.unit, c.unit);
    EXPECT_EQ(session.routes_resolution.steps_per_unit, c.steps);
    EXPECT_EQ(session.placement_resolution.unit, c.unit);
    EXPECT_EQ(session.pin_swaps, 0);
    // Zero stands for no quote character having been read; a string_quote list in the session
    // would store its character here.
    EXPECT_EQ(session.string_quote, 0);
  }
}

TEST(SessionReader, KeepsTheValuesOfTheDemoSession) {
  CapturedReport captured;
  Session s;
  ASSERT_EQ(read_session_file(fixtures + "demo.ses", '"', s, captured.report), 0);
  EXPECT_EQ(s.name, "demo.ses");
  EXPECT_EQ(s.base_design, "demo.dsn");
  // The size is asserted because the lines below index the list; going on with fewer entries would
  // read past its end.
  ASSERT_EQ(s.components.size(), 3u);
  const SessionComponentPlace& r2 = s.components[1];
  EXPECT_EQ(r2.image, "RES");
  EXPECT_EQ(r2.reference, "R2");
  EXPECT_EQ(r2.place.line, 10);
  EXPECT_EQ(r2.place.column, 14);
  EXPECT_EQ(r2.x, 200000);
  EXPECT_EQ(r2.y, 100000);
  EXPECT_EQ(r2.side, "back");
  EXPECT_EQ(r2.rotation, 315);
  EXPECT_TRUE(r2.locked);
  EXPECT_FALSE(s.components[2].locked);
  // The names keep their order, so the list is compared as a sequence, not as a set.
  EXPECT_EQ((std::vector<std::string>{"V32", "RECT50"}), s.padstacks);

  ASSERT_EQ(s.nets.size(), 2u);
  const SessionNet& gnd = s.nets[0];
  EXPECT_EQ(gnd.name, "GND");
  EXPECT_EQ(gnd.place.line, 51);
  EXPECT_EQ(gnd.place.column, 12);
  ASSERT_EQ(gnd.items.size(), 2u);
  const SessionItem& via = gnd.items[0];
  EXPECT_EQ(via.kind, item_via);
  EXPECT_EQ(via.padstack, "V32");
  EXPECT_EQ((std::vector<double>{120000, 150000}), numbers_of(via));
  EXPECT_EQ(via.type, "protect");
  EXPECT_EQ(via.place.line, 52);
  EXPECT_EQ(via.place.column, 14);
  const SessionItem& wire = gnd.items[1];
  EXPECT_EQ(wire.kind, item_wire);
  EXPECT_EQ(wire.figure, figure_path);
  EXPECT_EQ(wire.layer, "Top");
  // Numbers stay in steps of the resolution: 1200 at 100 steps per mil is a width of 12 mil.
  // Dividing is left to whoever uses the session.
  EXPECT_EQ(wire.width, 1200);
  EXPECT_EQ((std::vector<double>{100000, 100000, 120000, 150000}), numbers_of(wire));
  EXPECT_EQ(wire.type, "protect");
  EXPECT_EQ(wire.place.line, 56);
  EXPECT_EQ(wire.place.column, 12);
  const SessionItem& polygon = s.nets[1].items[1];
  EXPECT_EQ(polygon.figure, figure_poly);
  // The figure gives the class of shape, while figure_word keeps the word from the file, so that
  // several words can share one figure.
  EXPECT_EQ(polygon.figure_word, "polygon");
  EXPECT_EQ(polygon.width, 0);
  // Three corners with two numbers each.
  EXPECT_EQ(polygon.coordinates.size(), 6u);
  // An empty type means that the item gave none.
  EXPECT_EQ(polygon.type, "");
}

TEST(SessionReader, ReadsQuotedNamesOfTheInchSample) {
  CapturedReport captured;
  Session s;
  ASSERT_EQ(read_session_file(fixtures + "random5-inch.ses", '"', s, captured.report), 0);
  EXPECT_EQ(s.name, "random5-inch.ses");
  const SessionItem& inner = s.nets[1].items[0];
  // The layer name holds a blank, so it stays one name only if the quotes are honored and then
  // removed.
  EXPECT_EQ(inner.layer, "Inner 1");
  EXPECT_EQ((std::vector<double>{32044, 138417, 32044, 72359, 48831, 55572}), numbers_of(inner));
  EXPECT_EQ(s.nets[1].items[1].kind, item_via);
  EXPECT_EQ(s.nets[1].items[1].type, "");
}

TEST(SessionReader, ReadsTheItemsOfANet) {
  // Three wires and one via list give five items. Lists inside them that the reader has no use
  // for, such as aperture_type and via_number, have to be passed over without ending the item or
  // adding numbers.
  const TextRead r = read_text(with_net(
      "(wire (polyline_path Top 10 +12 -0.5 1e3 .5 (aperture_type round)) (net A) (type ROUTE))"
      " (wire (qarc L1 8 0 10 10 0 0 0))"
      " (wire (rect Top 0 0 10 10) (type fix))"
      " (via V1 5 6 7 8 A (via_number 3) (type Protect))"));
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<SessionItem>& items = r.session.nets[0].items;
  ASSERT_EQ(items.size(), 5u);
  // polyline_path is taken as a path, and only figure_word still tells the two apart.
  EXPECT_EQ(items[0].figure, figure_path);
  EXPECT_EQ(items[0].figure_word, "polyline_path");
  // The 10 before these is the width. The rest cover a plus sign, a negative fraction, an exponent
  // and a number that starts with its point.
  EXPECT_EQ((std::vector<double>{12, -0.5, 1000, 0.5}), numbers_of(items[0]));
  // Type words are stored in lower case: ROUTE becomes route, and Protect becomes protect further
  // down.
  EXPECT_EQ(items[0].type, "route");
  EXPECT_EQ(items[1].figure, figure_qarc);
  EXPECT_EQ(items[1].layer, "L1");
  // A qarc needs exactly six numbers after its width of 8.
  EXPECT_EQ(items[1].coordinates.size(), 6u);
  // A rect is no error at this stage: it is kept as figure_other with its word and layer, so a
  // later step can name it in a warning.
  EXPECT_EQ(items[2].figure, figure_other);
  EXPECT_EQ(items[2].figure_word, "rect");
  EXPECT_EQ(items[2].layer, "Top");
  EXPECT_EQ(items[2].type, "fix");
  // A via with two places is one via at each.
  for (size_t i = 3; i < 5; ++i) {
    EXPECT_EQ(items[i].kind, item_via);
    EXPECT_EQ(items[i].padstack, "V1");
    EXPECT_EQ(items[i].type, "protect");
  }
  // The four numbers are split in pairs, 5 6 for the first via and 7 8 for the second; both share
  // the padstack and the type.
  EXPECT_EQ((std::vector<double>{5, 6}), numbers_of(items[3]));
  EXPECT_EQ((std::vector<double>{7, 8}), numbers_of(items[4]));
}

// The usual path and its near misses, which are read the long way, give the
// same item, at the same place.
TEST(SessionReader, ReadsAPathAlikeInEveryForm) {
  // The first form is the usual one. Each of the others departs from it in one respect: upper
  // case, a quoted layer, decimals or an exponent, a list among the numbers, or a blank before the
  // closing or after the opening parenthesis.
  const std::string forms[] = {
      "(path Top 8 1 2\n 3 4)",  "(PATH Top 8 1 2\n 3 4)",      "(path \"Top\" 8 1 2\n 3 4)",
      "(path Top 8.0 1 2\n 3 4)", "(path Top 8 1.0 2\n 3 4e0)", "(path Top 8 1 2\n (x) 3 4)",
      "(path Top 8 1 2\n 3 4 )",  "( path Top 8 1 2\n 3 4)",
  };
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    const std::string text = with_net("(wire " + form + " (type fix))");
    const TextRead r = read_text(text);
    ASSERT_EQ(r.status, 0) << r.console;
    const SessionItem& item = r.session.nets[0].items.at(0);
    EXPECT_EQ(item.figure, figure_path);
    EXPECT_EQ(item.layer, "Top");
    EXPECT_EQ(item.width, 8);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), numbers_of(item));
    EXPECT_EQ(item.type, "fix");
    EXPECT_EQ(item.place.line, 1);
    // Finds the figure's keyword from zero: one past the parenthesis, or two when a blank follows
    // it. The usual form starts at index 66, its keyword at 67, and adding 1 for columns counted
    // from one gives 68.
    const size_t word = text.find(form) + (form[1] == ' ' ? 2 : 1);
    EXPECT_EQ(item.place.column, static_cast<int32_t>(word + 1));
  }
  // An odd count is still reported.
  const TextRead odd = read_text(with_net("(wire (path Top 8 1 2 3))"));
  EXPECT_EQ(odd.status, 1);
}

TEST(SessionReader, CountsPinSwapsAndSkipsUnknownLists) {
  // Unknown lists are skipped with care for their contents: the quoted ")" in history does not
  // close a list, and the lone double quote after string_quote does not open a string. The
  // network_out inside odd is skipped as well, so net Z must not appear.
  const TextRead r = read_text(
      "(session s (history (x (y \")\"))) (stuff (string_quote \")) (string_quote \")"
      " (was_is (pins U1-1 U1-2) (gates a b) (pins U2-1 U2-2))"
      " (placement (resolution MM 1000) (component IMG (place U1 1 2 front 0 X (PN 5)"
      " (lock_type gate)) (extra)))"
      " (routes (resolution mil 100) (odd (network_out (net Z))) (network_out (net A))))");
  ASSERT_EQ(r.status, 0) << r.console;
  // Both pins lists in was_is count and the gates list between them does not.
  EXPECT_EQ(r.session.pin_swaps, 2);
  ASSERT_EQ(r.session.components.size(), 1u);
  EXPECT_EQ(r.session.components[0].image, "IMG");
  // The lock type is gate here, and that does not make the component locked.
  EXPECT_FALSE(r.session.components[0].locked);
  // The unit keeps the case it had in the file, though MM is accepted as mm.
  EXPECT_EQ(r.session.placement_resolution.unit, "MM");
  ASSERT_EQ(r.session.nets.size(), 1u);
  EXPECT_EQ(r.session.nets[0].name, "A");
}

TEST(SessionReader, ReportsEachDamageWithItsPlaceAndReason) {
  struct Case {
    std::string text;
    std::string line;
  };
  // Five characters over the 40 that a message shows, so the word is cut and ends in dots when it
  // is the token at fault. As the session's name it is accepted, and the x after it stands at
  // column 9 + 45 + 2 = 56.
  const std::string long_word(45, 'w');
  // Lines and columns count from one and columns count bytes: the three bytes of a byte order mark
  // put the next word at column 4, and a tab counts as one. The end of the text is placed before
  // its last line end, so "(session s" with one CR LF ends at 1:11 and with two line feeds at 2:1.
  // A list missing a required part is reported at its closing parenthesis, a repeated list at its
  // keyword. When skipped lists stay open, the outermost is named: zone, not a or b.
  const std::vector<Case> cases = {
      {"", "t.ses:1:1: the session file is empty"},
      {"  \n\t\n", "t.ses:2:2: the session file is empty"},
      {"session s", "t.ses:1:1: expected \"(\" to open the session list, found \"session\""},
      {"\xEF\xBB\xBFsession", "t.ses:1:4: expected \"(\" to open the session list, found "
                                 "\"session\""},
      {"(sesion s)", "t.ses:1:2: expected \"session\" after \"(\", found \"sesion\""},
      {"(", "t.ses:1:2: the session file ends inside the session list, opened on line 1"},
      {"(session s\n (routes (resolution mil 100)\n  (network_out\n   (net A\n",
       "t.ses:4:10: the session file ends inside the net list, opened on line 4"},
      {"(session s (routes (resolution mil 1) (network_out (\nnet A",
       "t.ses:2:6: the session file ends inside the net list, opened on line 1"},
      {"(session s\n  (zone (a (b\n", "t.ses:2:14: the session file ends inside the zone list, "
                                      "opened on line 2"},
      {"(session s\r\n", "t.ses:1:11: the session file ends inside the session list, opened on "
                         "line 1"},
      {"(session s\n\n", "t.ses:2:1: the session file ends inside the session list, opened on "
                         "line 1"},
      {"(session s (placement))", "t.ses:1:23: the session file holds no routes"},
      {"(session s (routes (resolution mil 100)))", "t.ses:1:40: the session file holds no routes"},
      {"(session s (routes (network_out)))", "t.ses:1:33: the routes list holds no resolution"},
      {"(session s (routes (resolution mil 1) (network_out)) (routes))",
       "t.ses:1:55: a second routes list in the session list"},
      {"(session s (routes (resolution mil 1) (resolution mm 1) (network_out)))",
       "t.ses:1:40: a second resolution list in the routes list"},
      {"(session s (routes (resolution foot 10) (network_out)))",
       "t.ses:1:32: the resolution unit \"foot\" is not one of inch, in, mil, mm, um, cm"},
      {"(session s (routes (resolution mil 0) (network_out)))",
       "t.ses:1:36: the resolution \"0\" is not a positive number of steps"},
      {"(session s (routes (resolution mil -1e2) (network_out)))",
       "t.ses:1:36: the resolution \"-1e2\" is not a positive number of steps"},
      {"(session s (placement (component I (place U1 1 2 front 0))) (routes))",
       "t.ses:1:59: the placement list holds no resolution"},
      {"(session s (placement (resolution mil 1) (component I (place U1 1 2 top 0))))",
       "t.ses:1:69: the side \"top\" is not front or back"},
      {"(session s (base_design a b))",
       "t.ses:1:27: expected \")\" to close the base_design list, found \"b\""},
      {"(session s stray)",
       "t.ses:1:12: expected \"(\" or \")\" in the session list, found \"stray\""},
      // Long runs of blanks, a tab among them, still count every byte.
      {"(session s\n         \t   stray)",
       "t.ses:2:14: expected \"(\" or \")\" in the session list, found \"stray\""},
      {"(session s (()))", "t.ses:1:13: expected a keyword after \"(\", found \"(\""},
      {"(session )", "t.ses:1:10: a name was expected, found \")\""},
      {with_net("(wire (path Top 10 0 0 1O 0))"),
       "t.ses:1:84: a number was expected, found \"1O\""},
      {with_net("(wire (path Top 10 0 0 \"5\" 0))"),
       "t.ses:1:84: a number was expected, found \"\"5\"\""},
      {with_net("(wire (path Top 10 0 0 1e999 0))"),
       "t.ses:1:84: the number \"1e999\" is out of range"},
      {with_net("(wire (path Top 10 0 0 -2e15 0))"),
       "t.ses:1:84: the number \"-2e15\" is out of range"},
      {with_net("(wire (path Top 10 0 0 10))"),
       "t.ses:1:68: a path with an odd count of numbers"},
      {with_net("(wire (Polygon Top 0 0 0 10 0 5))"),
       "t.ses:1:68: a Polygon with an odd count of numbers"},
      {with_net("(wire (qarc Top 10 0 0 10 0 5))"), "t.ses:1:68: a qarc without its six numbers"},
      {with_net("(wire (type fix))"), "t.ses:1:68: a wire without its figure"},
      {with_net("(wire )"), "t.ses:1:67: a wire without its figure"},
      {with_net("(wire (path Top 1 0 0 1 1) (path Top 1 0 0 1 1))"),
       "t.ses:1:89: a wire with a second figure"},
      {with_net("(via V1)"), "t.ses:1:68: a via without its place"},
      {with_net("(via V1 1 2 3 (type protect))"), "t.ses:1:66: a via with an odd count of numbers"},
      {with_net("(via V1 x 2)"), "t.ses:1:69: a number was expected, found \"x\""},
      {with_net("(wire (path \"Top 10 0 0 10))))))"), "t.ses:1:73: a quoted string is not closed"},
      {with_network("(net A stray)"),
       "t.ses:1:61: expected \"(\" or \")\" in the net list, found \"stray\""},
      {"(session s (routes (parser (string_quote ))", "t.ses:1:42: a quote character was "
                                                     "expected, found \")\""},
      {with_network("") + " )", "t.ses:1:58: expected the end of the file after the session "
                                "list, found \")\""},
      {"(session " + long_word + " x)",
       "t.ses:1:56: expected \"(\" or \")\" in the session list, found \"x\""},
      {"(session s " + long_word + ")", "t.ses:1:12: expected \"(\" or \")\" in the session list, "
                                        "found \"" + std::string(40, 'w') + "...\""},
      {"(session s a\x01\xE9)", "t.ses:1:12: expected \"(\" or \")\" in the session list, "
                                "found \"a\\x01\\xE9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TextRead r = read_text(c.text);
    EXPECT_EQ(r.status, 1);
    // Comparing the whole console text also proves that reading stops at the first error, since a
    // second message would show. The prefix and the final period are added here, which is why the
    // table leaves them out.
    EXPECT_EQ(r.console, "# ERROR: " + c.line + ".\n");
  }
}

TEST(SessionReader, ReadsWholeNumbersOfEveryLengthAndSign) {
  // Of the seven numbers after Top the first is the width, which leaves six coordinates, an even
  // count. Tabs and CR LF separate numbers as blanks do, and 1000000000000000 is still within
  // range, whereas -2e15 is refused in the test above.
  const TextRead r = read_text(with_net(
      "(wire (path Top +10 +7 -0 123456789012345 1000000000000000 -999999999999999 0))"
      " (via V1 -3\t+4\r\n0012 5)"));
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<SessionItem>& items = r.session.nets[0].items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].width, 10);
  EXPECT_EQ((std::vector<double>{7, 0, 123456789012345, 1e15, -999999999999999, 0}),
            numbers_of(items[0]));
  // Needed because -0 and 0 compare equal, so the vector comparison above cannot see a lost sign.
  EXPECT_TRUE(std::signbit(items[0].coordinates[1]));
  EXPECT_EQ((std::vector<double>{-3, 4}), numbers_of(items[1]));
  // Leading zeros do not change the value: 0012 is twelve.
  EXPECT_EQ((std::vector<double>{12, 5}), numbers_of(items[2]));
  // Every length of one to fifteen digits, with and without a sign, each
  // followed by a blank or a line end: the last ones lie too near the end of
  // the text to be looked at eight bytes at a time.
  std::string coordinates;
  std::vector<double> expected;
  const char* const afters[] = {" ", "\n", "\t", "\r\n"};
  for (int length = 1; length <= 15; ++length) {
    std::string digits;
    for (int at = 0; at < length; ++at)
      digits.push_back(static_cast<char>('0' + (at * 7 + length) % 10));
    for (const char* sign : {"", "-", "+"}) {
      // The size before the push picks the separator, so the four take turns. With three signs per
      // length, a given sign meets a different separator at the next length.
      coordinates += std::string(sign) + digits + afters[expected.size() % 4];
      // Fifteen digits stay below 2^53, so the values are exact and can be compared for equality.
      const double value = std::stod(digits);
      expected.push_back(*sign == '-' ? -value : value);
    }
  }
  // The loops give 15 * 3 = 45 numbers, and a path with an odd count is refused; this one makes
  // 46. It is also the only one followed directly by the closing parenthesis.
  coordinates += "7";
  expected.push_back(7);
  const TextRead lengths = read_text(with_net("(wire (path Top 1 " + coordinates + "))"));
  ASSERT_EQ(lengths.status, 0) << lengths.console;
  EXPECT_EQ(expected, numbers_of(lengths.session.nets[0].items[0]));
}

TEST(SessionReader, PlacesAWordAfterNumbersOnLinesOfTheirOwn) {
  // Digits that run into other characters are one word, not a number.
  for (const char* tail : {"4x", "4\"y\"", "4'z'"}) {
    SCOPED_TRACE(tail);
    const TextRead r = read_text("(session s (routes (resolution mil 100) (network_out\n"
                                 "(net A (wire (path Top 10\n  1 2\n  3 " +
                                 std::string(tail) + ")))))");
    EXPECT_EQ(r.console, "# ERROR: t.ses:4:5: a number was expected, found \"" +
                             std::string(tail) + "\".\n");
  }
}

TEST(SessionReader, RejectsWhatIsNotANumber) {
  // Includes words that the C library's strtod would take, 0x10, nan and inf, as well as
  // unfinished exponents, a lone sign and a comma.
  for (const char* word : {"1e", "+", "-", ".", "0x10", "1.2.3", "nan", "inf", "1,5", "e5"}) {
    SCOPED_TRACE(word);
    // The word follows "(via V1 ", 8 characters from column 61, hence column 69.
    const TextRead r = read_text(with_net(std::string("(via V1 ") + word + " 0)"));
    EXPECT_EQ(r.console, "# ERROR: t.ses:1:69: a number was expected, found \"" +
                             std::string(word) + "\".\n");
  }
}

TEST(SessionReader, QuotesWithTheDesignQuoteAndTheParsersQuote) {
  // The default profile's apostrophe and the double quote both quote; each
  // string ends at the quote it began with.
  TextRead r = read_text(with_network("(net 'A \"B\"' (wire (path \"x 'y\" 1)))"
                                      " (net it's) (net \"\")"));
  ASSERT_EQ(r.status, 0) << r.console;
  // The double quotes inside are part of the name, since the string was opened by an apostrophe.
  EXPECT_EQ(r.session.nets[0].name, "A \"B\"");
  EXPECT_EQ(r.session.nets[0].items[0].layer, "x 'y");
  // An apostrophe opens a string only at the start of a word, so this one is an ordinary letter.
  EXPECT_EQ(r.session.nets[1].name, "it's");
  // Two quotes with nothing between them are a valid empty name, not a missing one.
  EXPECT_EQ(r.session.nets[2].name, "");
  // Under the basic profile the apostrophe is an ordinary character.
  r = read_text(with_network("(net 'A (wire (path 'x 1))) (net \"C D\")"), '"');
  ASSERT_EQ(r.status, 0) << r.console;
  // The apostrophe stays in the name, and the word ends at the next blank as usual.
  EXPECT_EQ(r.session.nets[0].name, "'A");
  EXPECT_EQ(r.session.nets[0].items[0].layer, "'x");
  EXPECT_EQ(r.session.nets[1].name, "C D");
  // A parser's string_quote replaces the design's quote from there on; the
  // character after the keyword is taken as it stands, also a double quote.
  r = read_text("(session 'a b' (routes (resolution mil 1) (parser (string_quote $))"
                " (network_out (net $N 1$) (net 'x))))");
  ASSERT_EQ(r.status, 0) << r.console;
  // This name was read before the string_quote list, so the apostrophe still quoted it.
  EXPECT_EQ(r.session.name, "a b");
  EXPECT_EQ(r.session.string_quote, '$');
  EXPECT_EQ(r.session.nets[0].name, "N 1");
  // After the switch to $ the apostrophe no longer quotes, and the unpaired one causes no error.
  EXPECT_EQ(r.session.nets[1].name, "'x");
  r = read_text("(session s (routes (parser (string_quote \")) (resolution mil 1)"
                " (network_out (net \"N 1\") (net 'x))))");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.session.string_quote, '"');
  EXPECT_EQ(r.session.nets[0].name, "N 1");
  EXPECT_EQ(r.session.nets[1].name, "'x");
  // A quoted string may hold a line end; the lines after it still count.
  r = read_text("(session \"a\nb\"\n stray)");
  EXPECT_EQ(r.console,
            "# ERROR: t.ses:3:2: expected \"(\" or \")\" in the session list, found \"stray\".\n");
}

TEST(SessionReader, PassesOverAMillionNestedLists) {
  // Deep enough that a reader calling itself once per list would be likely to run out of stack.
  const size_t depth = 1000000;
  const std::string deep = "(deep " + std::string(depth, '(') + std::string(depth, ')') + ")";
  // Cutting 10 characters removes "(session s" from the wrapped text, so its routes follow the
  // deep list inside the session opened here.
  TextRead r = read_text("(session s " + deep + with_network("(net A)").substr(10));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.session.nets.size(), 1u);
  r = read_text("(session s\n(deep " + std::string(depth, '('));
  // "(deep " takes 6 columns and the open parentheses a million more, so the text ends at column
  // 1000007. The message names deep, the list whose skipping began there.
  EXPECT_EQ(r.console, "# ERROR: t.ses:2:" + std::to_string(depth + 7) +
                           ": the session file ends inside the deep list, opened on line 2.\n");
}

// Puts a CR before each LF, so it expects text with bare line feeds; text that already had CR LF
// would get a second CR.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(SessionReader, GivesTheSamePlacesWithCrLfLineEnds) {
  const std::string demo = read_file(fixtures + "demo.ses");
  const TextRead lf = read_text(demo);
  const TextRead crlf = read_text(with_crlf(demo));
  ASSERT_EQ(lf.status, 0);
  ASSERT_EQ(crlf.status, 0) << crlf.console;
  // Both sessions are indexed with the same counter below, so their sizes have to agree first.
  ASSERT_EQ(crlf.session.nets.size(), lf.session.nets.size());
  for (size_t n = 0; n < lf.session.nets.size(); ++n) {
    EXPECT_EQ(crlf.session.nets[n].place.line, lf.session.nets[n].place.line);
    EXPECT_EQ(crlf.session.nets[n].place.column, lf.session.nets[n].place.column);
    for (size_t i = 0; i < lf.session.nets[n].items.size(); ++i) {
      EXPECT_EQ(crlf.session.nets[n].items[i].place.line, lf.session.nets[n].items[i].place.line);
      EXPECT_EQ(crlf.session.nets[n].items[i].place.column,
                lf.session.nets[n].items[i].place.column);
    }
  }
  // Errors, also at the end of the input, stand on the same line and column.
  for (const std::string text : {"(session s\n  (routes x)\n", "(session s\n  (routes\n"}) {
    EXPECT_EQ(read_text(with_crlf(text)).console, read_text(text).console);
  }
  // Checks the place itself, as the loop would also pass if both forms were wrong alike. "
  // (routes" is 9 characters, so the end is at column 10 and the CR is not counted.
  EXPECT_EQ(read_text("(session s\r\n  (routes\r\n").console,
            "# ERROR: t.ses:2:10: the session file ends inside the routes list, opened on line "
            "2.\n");
}

TEST(SessionReader, CannotOpenAMissingFileOrAFolder) {
  ScratchDir scratch;
  // A folder is tried as well because on some platforms it can be opened and fails only when read;
  // both have to give the same message.
  for (const std::string& name : {(scratch.dir / "none.ses").string(), scratch.dir.string()}) {
    CapturedReport captured;
    Session session;
    EXPECT_EQ(read_session_file(name, '\'', session, captured.report), 1);
    // No line or column is given, since there is no text to point into.
    EXPECT_EQ(captured.console_text(), "# ERROR: cannot open session file " + name + ".\n");
  }
}

TEST(SessionReader, PrintsTokensAndWarningsInTheReasonForm) {
  EXPECT_EQ(printable_session_token("abc"), "\"abc\"");
  // The length 5 is passed because the text holds a nul. Control characters, DEL and bytes above
  // it are shown as \x with two upper-case hex digits.
  EXPECT_EQ(printable_session_token(std::string("a\0\r\x7F\xFF", 5)), "\"a\\x00\\x0D\\x7F\\xFF\"");
  // Forty characters are still shown whole; the next line has one more and is the first length to
  // be cut.
  EXPECT_EQ(printable_session_token(std::string(40, 'x')), "\"" + std::string(40, 'x') + "\"");
  EXPECT_EQ(printable_session_token(std::string(41, 'x')), "\"" + std::string(40, 'x') + "...\"");
  CapturedReport captured;
  // The warning's text brings its own period, while the failure below is given without one and
  // gets it added. A caller that mixes the two up prints no period or two.
  report_session_warning(captured.report, "b.ses", SessionPlace{3, 7},
                         "a wire of net \"N\" is a rect, which cannot be carried back.");
  report_session_failure(captured.report, "b.ses", SessionPlace{4, 1},
                         "net \"X\" is not a net of the design");
  EXPECT_EQ(captured.console_text(),
            "# WARNING: b.ses:3:7: a wire of net \"N\" is a rect, which cannot be carried back.\n"
            "# ERROR: b.ses:4:1: net \"X\" is not a net of the design.\n");
}

}  // namespace
