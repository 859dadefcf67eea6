// Reading a session file (session_reader.h). The lists the merge needs are
// read by one function each, every one a loop over the list's items that
// looks the item's keyword up in a table; the nesting of these functions is
// fixed by the language, never by the input. Every other list is passed
// over with a depth counter, so no nesting of the file can exhaust the stack.
#include "session/session_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <initializer_list>
#include <vector>

#include "base/report.h"
#include "platform/platform.h"
#include "scan/ascii_case.h"
#include "session/session_reasons.h"
#include "session/session_scanner.h"

namespace {

// A list being read, for the reason of a file that ends inside it. The name
// is its keyword as it stands in the text (or a fixed word); a reason shows
// it through shown_keyword.
struct OpenList {
  std::string_view name;
  int32_t line = 0;
};

struct ReadState {
  SessionScanner scanner;
  const std::string& file_name;
  Report& report;
  Session& session;
  std::vector<OpenList> open;
  bool placement_seen = false;
  bool network_out_seen = false;
  int32_t last_open_line = 0;  // of the last "(" that opens a list being read
  // How many coordinates each wire or via took, in file order: the items'
  // views into the store are set once the store no longer grows.
  std::vector<uint32_t> coordinate_counts;
  // The word kept last for each kind of word of the items: one after
  // another mostly name the same.
  std::string_view last_figure;
  std::string_view last_layer;
  std::string_view last_padstack;
};

// The session's own copy of a word of an item, made once for each distinct
// word; `last` is the one kept last for the same kind of word.
std::string_view kept_word(ReadState& state, std::string_view word, std::string_view& last) {
  if (last.data() != nullptr && last == word) return last;
  SessionWords& words = state.session.words;
  auto found = words.find(word);
  if (found == words.end()) found = words.emplace(word).first;
  last = *found;
  return last;
}

using ListReader = int16_t (*)(ReadState&, const SessionToken& keyword);

struct ListHandler {
  std::string_view keyword;
  ListReader read;
};

bool is_text(const SessionToken& token) {
  return token.kind == session_token_word || token.kind == session_token_quoted;
}

bool is_keyword(const SessionToken& token, std::string_view keyword) {
  return is_text(token) && equals_ignore_case(token.value, keyword);
}

// The name of an unknown list as a reason shows it.
std::string shown_keyword(std::string_view keyword) {
  const std::string quoted = printable_session_token(keyword);
  return quoted.substr(1, quoted.size() - 2);
}

int16_t fail(ReadState& state, SessionPlace place, SessionReason reason,
             std::initializer_list<std::string_view> arguments = {}) {
  report_session_failure(state.report, state.file_name, place,
                         session_reason_text(reason, arguments));
  return 1;
}

// The failure for a token that is not what the list wants. The end of the
// input and an unclosed quoted string have reasons of their own; otherwise
// the reason takes the list's name (when it has one) and the token.
int16_t fail_found(ReadState& state, const SessionToken& token, SessionReason reason,
                   std::string_view list = {}) {
  if (token.kind == session_token_end) {
    const OpenList innermost = state.open.empty() ? OpenList{"session", 1} : state.open.back();
    return fail(state, token.place, reason_ends_inside,
                {shown_keyword(innermost.name), std::to_string(innermost.line)});
  }
  if (token.kind == session_token_unclosed)
    return fail(state, token.place, reason_unclosed_quote);
  const std::string found = printable_session_token(token.raw);
  if (list.empty()) return fail(state, token.place, reason, {found});
  return fail(state, token.place, reason, {list, found});
}

std::string innermost_name(const ReadState& state) {
  return state.open.empty() ? std::string("session") : shown_keyword(state.open.back().name);
}

// A list whose keyword has just been read; it opened at the last "(".
void enter(ReadState& state, std::string_view name) {
  state.open.push_back(OpenList{name, state.last_open_line});
}

SessionToken next(ReadState& state) { return next_session_token(state.scanner); }

int16_t expect_close(ReadState& state) {
  const SessionToken token = next(state);
  if (token.kind != session_token_close)
    return fail_found(state, token, reason_list_close, innermost_name(state));
  state.open.pop_back();
  return 0;
}

bool is_string_quote(const SessionToken& token) {
  return token.kind == session_token_word && equals_ignore_case(token.value, "string_quote");
}

// Passes over the rest of the innermost list, its ")" included. The
// character after a "string_quote" keyword is taken as it stands, so that
// a quote character there does not open a string (`raw_first`: the list
// being passed over is such a list).
int16_t skip_to_close(ReadState& state, bool raw_first = false) {
  int64_t depth = 1;
  bool after_open = false;
  bool raw_next = raw_first;
  while (depth > 0) {
    const SessionToken token =
        raw_next ? next_raw_character(state.scanner) : next(state);
    raw_next = false;
    switch (token.kind) {
      case session_token_open:
        ++depth;
        break;
      case session_token_close:
        --depth;
        break;
      case session_token_word:
        raw_next = after_open && is_string_quote(token);
        break;
      case session_token_quoted:
        break;
      case session_token_end:
      case session_token_unclosed:
        return fail_found(state, token, reason_list_close);
    }
    after_open = token.kind == session_token_open;
  }
  state.open.pop_back();
  return 0;
}

int16_t skip_list(ReadState& state, const SessionToken& keyword) {
  enter(state, keyword.value);
  return skip_to_close(state, is_string_quote(keyword));
}

// The next item of a list: a list's keyword (its "(" read), or the list's
// own ")" (then `closed` is set, the list is left and `token` is the ")").
// Words where a list is expected are an error unless `words_allowed`, when
// they are passed over.
int16_t next_item(ReadState& state, SessionToken& token, bool& closed,
                  bool words_allowed = false) {
  closed = false;
  for (;;) {
    token = next(state);
    if (token.kind == session_token_close) {
      closed = true;
      state.open.pop_back();
      return 0;
    }
    if (token.kind == session_token_open) {
      state.last_open_line = token.place.line;
      token = next(state);
      if (is_text(token)) return 0;
      return fail_found(state, token, reason_list_keyword);
    }
    if (words_allowed && is_text(token)) continue;
    return fail_found(state, token, reason_list_item, innermost_name(state));
  }
}

// Reads the items of the innermost list up to its ")": each list whose
// keyword is in the table goes to its reader, every other list is skipped.
template <size_t N>
int16_t read_items(ReadState& state, const ListHandler (&table)[N], SessionToken& close,
                   bool words_allowed = false) {
  for (;;) {
    bool closed = false;
    if (next_item(state, close, closed, words_allowed) != 0) return 1;
    if (closed) return 0;
    ListReader reader = nullptr;
    for (const ListHandler& handler : table)
      if (equals_ignore_case(close.value, handler.keyword)) reader = handler.read;
    const int16_t status = reader != nullptr ? reader(state, close) : skip_list(state, close);
    if (status != 0) return status;
  }
}

// A name as a view into the session's text.
int16_t read_word(ReadState& state, std::string_view& name, SessionPlace* place = nullptr) {
  const SessionToken token = next(state);
  if (!is_text(token)) return fail_found(state, token, reason_name);
  name = token.value;
  if (place != nullptr) *place = token.place;
  return 0;
}

int16_t read_name(ReadState& state, std::string& name, SessionPlace* place = nullptr) {
  std::string_view word;
  if (read_word(state, word, place) != 0) return 1;
  name.assign(word);
  return 0;
}

enum NumberParse { number_read, number_malformed, number_out_of_range };

// No board comes near this many steps; below it every whole number of steps
// is exact in a double, and the merge's conversions stay in range.
constexpr double largest_number = 1e15;

// Whole numbers of up to 15 digits, the bulk of a session's numbers, are
// exact in a double and are converted here without the general conversion.
bool parse_whole_number(std::string_view text, double& value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) at = 1;
  const size_t digits = text.size() - at;
  if (digits == 0 || digits > 15) return false;
  int64_t whole = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (!ascii_is_digit(c)) return false;
    whole = whole * 10 + (c - '0');
  }
  value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  return true;
}

// An integer or a real with an optional sign and an optional exponent.
NumberParse parse_number(std::string_view text, double& value) {
  if (parse_whole_number(text, value)) return number_read;
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const size_t digits_from = at;
  while (at < text.size() && ascii_is_digit(text[at])) ++at;
  size_t digits = at - digits_from;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const size_t fraction_from = at;
    while (at < text.size() && ascii_is_digit(text[at])) ++at;
    digits += at - fraction_from;
  }
  if (digits == 0) return number_malformed;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const size_t exponent_from = at;
    while (at < text.size() && ascii_is_digit(text[at])) ++at;
    if (at == exponent_from) return number_malformed;
  }
  if (at != text.size()) return number_malformed;
  // from_chars takes no "+" sign.
  const size_t from = text[0] == '+' ? 1 : 0;
  const auto result = std::from_chars(text.data() + from, text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) return number_out_of_range;
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return number_malformed;
  if (!(std::fabs(value) <= largest_number)) return number_out_of_range;
  return number_read;
}

// A token that must be a number.
int16_t number_of(ReadState& state, const SessionToken& token, double& value) {
  if (token.kind != session_token_word) return fail_found(state, token, reason_number);
  const NumberParse parsed = parse_number(token.value, value);
  if (parsed == number_malformed) return fail_found(state, token, reason_number);
  if (parsed == number_out_of_range) return fail_found(state, token, reason_number_range);
  return 0;
}

int16_t read_number(ReadState& state, double& value) {
  if (next_plain_whole_number(state.scanner, value)) return 0;
  return number_of(state, next(state), value);
}

// ---- resolution ----

constexpr std::string_view unit_words[] = {"inch", "in", "mil", "mm", "um", "cm"};

bool is_unit_word(std::string_view word) {
  for (std::string_view unit : unit_words)
    if (equals_ignore_case(word, unit)) return true;
  return false;
}

int16_t read_resolution(ReadState& state, const SessionToken& keyword,
                        SessionResolution& resolution, std::string_view list) {
  if (resolution.given) return fail(state, keyword.place, reason_second_list, {"resolution", list});
  enter(state, "resolution");
  const SessionToken unit = next(state);
  if (!is_text(unit)) return fail_found(state, unit, reason_name);
  if (!is_unit_word(unit.value)) return fail_found(state, unit, reason_unknown_unit);
  const SessionToken steps = next(state);
  double steps_per_unit = 0.0;
  if (number_of(state, steps, steps_per_unit) != 0) return 1;
  if (!(steps_per_unit > 0.0)) return fail_found(state, steps, reason_resolution_steps);
  resolution.given = true;
  resolution.unit.assign(unit.value);
  resolution.steps_per_unit = steps_per_unit;
  return expect_close(state);
}

// ---- placement ----

int16_t read_lock_type(ReadState& state, const SessionToken&) {
  enter(state, "lock_type");
  std::string_view word;
  if (read_word(state, word) != 0) return 1;
  if (equals_ignore_case(word, "position")) state.session.components.back().locked = true;
  return expect_close(state);
}

constexpr ListHandler place_items[] = {{"lock_type", read_lock_type}};

int16_t read_side(ReadState& state, std::string& side) {
  const SessionToken token = next(state);
  if (!is_text(token)) return fail_found(state, token, reason_name);
  if (!equals_ignore_case(token.value, "front") && !equals_ignore_case(token.value, "back"))
    return fail_found(state, token, reason_side);
  side.assign(token.value);
  return 0;
}

int16_t read_place(ReadState& state, const SessionToken&) {
  enter(state, "place");
  SessionComponentPlace place;
  if (read_name(state, place.reference, &place.place) != 0 || read_number(state, place.x) != 0 ||
      read_number(state, place.y) != 0 || read_side(state, place.side) != 0 ||
      read_number(state, place.rotation) != 0)
    return 1;
  state.session.components.push_back(std::move(place));
  SessionToken close;
  return read_items(state, place_items, close, true);
}

// The image of the component list being read, given to each place in it.
int16_t read_component(ReadState& state, const SessionToken&) {
  enter(state, "component");
  std::string image;
  if (read_name(state, image) != 0) return 1;
  static constexpr ListHandler component_items[] = {{"place", read_place}};
  const size_t first = state.session.components.size();
  SessionToken close;
  if (read_items(state, component_items, close) != 0) return 1;
  for (size_t i = first; i < state.session.components.size(); ++i)
    state.session.components[i].image = image;
  return 0;
}

int16_t read_placement_resolution(ReadState& state, const SessionToken& keyword) {
  return read_resolution(state, keyword, state.session.placement_resolution, "placement");
}

constexpr ListHandler placement_items[] = {
    {"resolution", read_placement_resolution},
    {"component", read_component},
};

int16_t read_placement(ReadState& state, const SessionToken& keyword) {
  if (state.placement_seen)
    return fail(state, keyword.place, reason_second_list, {"placement", "session"});
  state.placement_seen = true;
  enter(state, "placement");
  SessionToken close;
  if (read_items(state, placement_items, close) != 0) return 1;
  if (!state.session.components.empty() && !state.session.placement_resolution.given)
    return fail(state, close.place, reason_no_resolution, {"placement"});
  return 0;
}

// ---- was_is ----

int16_t read_pins(ReadState& state, const SessionToken& keyword) {
  if (state.session.pin_swaps < INT32_MAX) state.session.pin_swaps++;
  return skip_list(state, keyword);
}

constexpr ListHandler was_is_items[] = {{"pins", read_pins}};

int16_t read_was_is(ReadState& state, const SessionToken&) {
  enter(state, "was_is");
  SessionToken close;
  return read_items(state, was_is_items, close);
}

// ---- parser ----

int16_t read_string_quote(ReadState& state, const SessionToken&) {
  enter(state, "string_quote");
  const SessionToken quote = next_raw_character(state.scanner);
  if (quote.kind != session_token_word) return fail_found(state, quote, reason_quote_character);
  state.session.string_quote = quote.value[0];
  state.scanner.second_quote = quote.value[0] == '"' ? 0 : quote.value[0];
  return expect_close(state);
}

constexpr ListHandler parser_items[] = {{"string_quote", read_string_quote}};

int16_t read_parser(ReadState& state, const SessionToken&) {
  enter(state, "parser");
  SessionToken close;
  return read_items(state, parser_items, close);
}

// ---- library_out ----

int16_t read_padstack(ReadState& state, const SessionToken&) {
  enter(state, "padstack");
  std::string_view name;
  if (read_word(state, name) != 0) return 1;
  state.session.padstacks.emplace_back(name);
  return skip_to_close(state);
}

constexpr ListHandler library_items[] = {{"padstack", read_padstack}};

int16_t read_library_out(ReadState& state, const SessionToken&) {
  enter(state, "library_out");
  SessionToken close;
  return read_items(state, library_items, close);
}

// ---- wires and vias ----

struct FigureWord {
  std::string_view word;
  SessionFigure figure;
};

constexpr FigureWord figure_words[] = {
    {"path", figure_path},  {"polyline_path", figure_path}, {"qarc", figure_qarc},
    {"poly", figure_poly},  {"polygon", figure_poly},
};

const FigureWord* known_figure(std::string_view word) {
  for (const FigureWord& entry : figure_words)
    if (equals_ignore_case(word, entry.word)) return &entry;
  return nullptr;
}

// The figure's layer, width and numbers, up to its ")"; lists among the
// numbers are skipped.
// The numbers go to the session's store; `count` says how many.
int16_t read_figure_numbers(ReadState& state, SessionItem& item, uint32_t& count) {
  if (read_word(state, item.layer) != 0 || read_number(state, item.width) != 0) return 1;
  item.layer = kept_word(state, item.layer, state.last_layer);
  std::vector<double>& store = state.session.numbers;
  const size_t first = store.size();
  for (;;) {
    double value = 0.0;
    if (store.size() - first < UINT32_MAX && next_plain_whole_number(state.scanner, value)) {
      store.push_back(value);
      continue;
    }
    const SessionToken token = next(state);
    if (token.kind == session_token_close) {
      state.open.pop_back();
      count = static_cast<uint32_t>(store.size() - first);
      return 0;
    }
    if (token.kind == session_token_open) {
      state.last_open_line = token.place.line;
      const SessionToken keyword = next(state);
      if (!is_text(keyword)) return fail_found(state, keyword, reason_list_keyword);
      if (skip_list(state, keyword) != 0) return 1;
      continue;
    }
    if (number_of(state, token, value) != 0) return 1;
    if (store.size() - first >= UINT32_MAX) return fail_found(state, token, reason_number_range);
    store.push_back(value);
  }
}

int16_t check_figure_count(ReadState& state, const SessionItem& item, uint32_t count) {
  if (item.figure == figure_qarc && count != 6)
    return fail(state, item.place, reason_qarc_numbers);
  if (item.figure != figure_qarc && count % 2 != 0)
    return fail(state, item.place, reason_odd_count, {item.figure_word});
  return 0;
}

int16_t read_figure(ReadState& state, const SessionToken& keyword, SessionItem& item,
                    uint32_t& count) {
  item.kind = item_wire;
  item.place = keyword.place;
  item.figure_word = kept_word(state, keyword.value, state.last_figure);
  const FigureWord* known = known_figure(keyword.value);
  if (known == nullptr) {
    // Only the warning needs it; its layer is kept when it has one.
    item.figure = figure_other;
    enter(state, keyword.value);
    const SessionScanner before = state.scanner;
    const SessionToken layer = next(state);
    if (is_text(layer)) {
      item.layer = kept_word(state, layer.value, state.last_layer);
    } else {
      state.scanner = before;
    }
    return skip_to_close(state);
  }
  item.figure = known->figure;
  enter(state, known->word);
  if (read_figure_numbers(state, item, count) != 0) return 1;
  return check_figure_count(state, item, count);
}

// "(type WORD)", lowercased into `type`.
int16_t read_type(ReadState& state, std::string& type) {
  enter(state, "type");
  if (read_name(state, type) != 0) return 1;
  type = ascii_lowered(type);
  return expect_close(state);
}

// The lists after an item's own fields up to its ")": "(type WORD)" is
// read, a second figure of a wire is an error, everything else is skipped.
int16_t read_item_tail(ReadState& state, std::string& type, bool is_wire) {
  for (;;) {
    SessionToken keyword;
    bool closed = false;
    if (next_item(state, keyword, closed, true) != 0) return 1;
    if (closed) return 0;
    int16_t status = 0;
    if (equals_ignore_case(keyword.value, "type")) {
      status = read_type(state, type);
    } else if (is_wire && known_figure(keyword.value) != nullptr) {
      status = fail(state, keyword.place, reason_second_figure);
    } else {
      status = skip_list(state, keyword);
    }
    if (status != 0) return status;
  }
}

// The figure routers write for nearly every wire, "(path LAYER WIDTH X Y
// ...)" with a plain layer name and whole numbers alone, read in one pass.
// False, with nothing read, for any other form, which read_figure then reads
// and judges.
bool read_usual_path(ReadState& state, SessionItem& item, uint32_t& count) {
  SessionScanner& scanner = state.scanner;
  const SessionScanner before = scanner;
  std::vector<double>& store = state.session.numbers;
  const size_t first = store.size();
  const auto not_usual = [&] {
    scanner = before;
    store.resize(first);
    return false;
  };
  const SessionToken open = next_session_token(scanner);
  if (open.kind != session_token_open) return not_usual();
  const SessionToken figure = next_session_token(scanner);
  if (figure.kind != session_token_word || figure.value != "path") return not_usual();
  const SessionToken layer = next_session_token(scanner);
  double width = 0.0;
  if (layer.kind != session_token_word || !next_plain_whole_number(scanner, width))
    return not_usual();
  double value = 0.0;
  while (store.size() - first < UINT32_MAX && next_plain_whole_number(scanner, value))
    store.push_back(value);
  if (next_session_token(scanner).kind != session_token_close || (store.size() - first) % 2 != 0)
    return not_usual();
  state.last_open_line = open.place.line;
  item.kind = item_wire;
  item.place = figure.place;
  item.figure = figure_path;
  item.figure_word = kept_word(state, figure.value, state.last_figure);
  item.layer = kept_word(state, layer.value, state.last_layer);
  item.width = width;
  count = static_cast<uint32_t>(store.size() - first);
  return true;
}

// The wire's figure, in its usual form or any other.
int16_t read_wire_figure(ReadState& state, SessionItem& item, uint32_t& count) {
  if (read_usual_path(state, item, count)) return 0;
  SessionToken figure;
  bool closed = false;
  if (next_item(state, figure, closed) != 0) return 1;
  if (closed || equals_ignore_case(figure.value, "type"))
    return fail(state, figure.place, reason_no_figure);
  return read_figure(state, figure, item, count);
}

int16_t read_wire(ReadState& state, const SessionToken&) {
  enter(state, "wire");
  SessionItem item;
  uint32_t count = 0;
  if (read_wire_figure(state, item, count) != 0 || read_item_tail(state, item.type, true) != 0)
    return 1;
  state.session.nets.back().items.push_back(std::move(item));
  state.coordinate_counts.push_back(count);
  return 0;
}

// "(via PADSTACK X Y [X Y ...] ...)": one item for each place.
int16_t read_via(ReadState& state, const SessionToken&) {
  enter(state, "via");
  SessionItem via;
  via.kind = item_via;
  if (read_word(state, via.padstack, &via.place) != 0) return 1;
  via.padstack = kept_word(state, via.padstack, state.last_padstack);
  const SessionToken first = next(state);
  if (first.kind == session_token_open || first.kind == session_token_close)
    return fail(state, first.place, reason_via_place);
  std::vector<double>& numbers = state.session.numbers;
  const size_t from = numbers.size();
  double x = 0.0;
  double y = 0.0;
  if (number_of(state, first, x) != 0 || read_number(state, y) != 0) return 1;
  numbers.push_back(x);
  numbers.push_back(y);
  // Further places follow as long as numbers do.
  SessionScanner before = state.scanner;
  for (;;) {
    double value = 0.0;
    if (!next_plain_whole_number(state.scanner, value)) {
      const SessionToken token = next(state);
      if (token.kind != session_token_word || parse_number(token.value, value) != number_read)
        break;
    }
    numbers.push_back(value);
    before = state.scanner;
  }
  state.scanner = before;
  const size_t count = numbers.size() - from;
  if (count % 2 != 0) return fail(state, via.place, reason_odd_count, {"via"});
  if (read_item_tail(state, via.type, false) != 0) return 1;
  std::vector<SessionItem>& items = state.session.nets.back().items;
  for (size_t i = 0; i < count; i += 2) {
    items.push_back(via);
    state.coordinate_counts.push_back(2);
  }
  return 0;
}

constexpr ListHandler net_items[] = {{"wire", read_wire}, {"via", read_via}};

int16_t read_net(ReadState& state, const SessionToken&) {
  enter(state, "net");
  SessionNet net;
  if (read_name(state, net.name, &net.place) != 0) return 1;
  state.session.nets.push_back(std::move(net));
  SessionToken close;
  return read_items(state, net_items, close);
}

constexpr ListHandler network_items[] = {{"net", read_net}};

int16_t read_network_out(ReadState& state, const SessionToken& keyword) {
  if (state.network_out_seen)
    return fail(state, keyword.place, reason_second_list, {"network_out", "routes"});
  state.network_out_seen = true;
  state.session.has_network_out = true;
  enter(state, "network_out");
  SessionToken close;
  return read_items(state, network_items, close);
}

// ---- routes and session ----

int16_t read_routes_resolution(ReadState& state, const SessionToken& keyword) {
  return read_resolution(state, keyword, state.session.routes_resolution, "routes");
}

constexpr ListHandler routes_items[] = {
    {"resolution", read_routes_resolution},
    {"parser", read_parser},
    {"library_out", read_library_out},
    {"network_out", read_network_out},
};

int16_t read_routes(ReadState& state, const SessionToken& keyword) {
  if (state.session.has_routes)
    return fail(state, keyword.place, reason_second_list, {"routes", "session"});
  state.session.has_routes = true;
  enter(state, "routes");
  SessionToken close;
  if (read_items(state, routes_items, close) != 0) return 1;
  if (!state.session.has_network_out) return fail(state, close.place, reason_no_routes);
  if (!state.session.routes_resolution.given)
    return fail(state, close.place, reason_no_resolution, {"routes"});
  return 0;
}

int16_t read_base_design(ReadState& state, const SessionToken&) {
  enter(state, "base_design");
  if (read_name(state, state.session.base_design) != 0) return 1;
  return expect_close(state);
}

constexpr ListHandler session_items[] = {
    {"base_design", read_base_design}, {"placement", read_placement},
    {"was_is", read_was_is},           {"routes", read_routes},
    {"parser", read_parser},
};

int16_t read_session_list(ReadState& state, const SessionToken&) {
  enter(state, "session");
  if (read_name(state, state.session.name) != 0) return 1;
  SessionToken close;
  if (read_items(state, session_items, close) != 0) return 1;
  if (!state.session.has_routes) return fail(state, close.place, reason_no_routes);
  return 0;
}

int16_t read_whole_file(ReadState& state) {
  const SessionToken open = next(state);
  if (open.kind == session_token_end) return fail(state, open.place, reason_empty_file);
  if (open.kind != session_token_open) return fail_found(state, open, reason_session_open);
  state.last_open_line = open.place.line;
  // Until its keyword is read, the "(" counts as the session list's.
  enter(state, "session");
  const SessionToken keyword = next(state);
  if (!is_keyword(keyword, "session")) return fail_found(state, keyword, reason_session_keyword);
  state.open.pop_back();
  if (read_session_list(state, open) != 0) return 1;
  const SessionToken after = next(state);
  if (after.kind != session_token_end) return fail_found(state, after, reason_text_after);
  return 0;
}

// Points every item's view at its coordinates in the store, which is whole.
void view_coordinates(Session& session, const std::vector<uint32_t>& counts) {
  size_t item = 0;
  size_t offset = 0;
  const double* store = session.numbers.data();
  for (SessionNet& net : session.nets) {
    for (SessionItem& entry : net.items) {
      const uint32_t count = counts[item++];
      entry.coordinates = std::span<const double>(store + offset, count);
      offset += count;
    }
  }
}

int16_t read_text(std::string_view text, const std::string& file_name, char design_quote,
                  Session& session, Report& report) {
  ReadState state{SessionScanner{}, file_name, report, session, {}, false, false, 0, {}, {}, {},
                  {}};
  start_scanner(state.scanner, text, design_quote);
  // Room for a number in every eight bytes, more than routes hold, so that
  // the store does not move as it fills; the pages never written to cost
  // nothing.
  session.numbers.reserve(text.size() / 8);
  if (read_whole_file(state) != 0) return 1;
  view_coordinates(session, state.coordinate_counts);
  return 0;
}

// A mapped session file, given back on every way out of the reading.
struct MappedText {
  MappedFile file;
  MappedText() = default;
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;
  ~MappedText() { unmap_file(file); }
};

}  // namespace

int16_t read_session_text(std::string_view text, const std::string& file_name,
                          char design_quote, Session& session, Report& report) {
  session = Session{};
  return read_text(text, file_name, design_quote, session, report);
}

int16_t read_session_file(const std::string& file_name, char design_quote, Session& session,
                          Report& report) {
  session = Session{};
  // The records keep nothing of the text: the file is read where it is
  // mapped when it can be, without copying it first.
  MappedText mapped;
  if (map_file(file_name, mapped.file))
    return read_text(std::string_view(mapped.file.data, mapped.file.size), file_name,
                     design_quote, session, report);
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  bool read_well = file != nullptr;
  std::vector<char> text;
  if (read_well) {
    // Read straight into one buffer: first as much as the file
    // is said to hold and one byte more, then in blocks while it goes on.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file_name, error);
    const size_t first = !error && size < (uintmax_t{1} << 40) ? static_cast<size_t>(size) + 1 : 0;
    for (size_t block = std::max(first, size_t{1} << 20);; block = size_t{1} << 20) {
      const size_t had = text.size();
      text.resize(had + block);
      const size_t got = std::fread(text.data() + had, 1, block, file);
      text.resize(had + got);
      if (got < block) break;
    }
    read_well = std::ferror(file) == 0;
    std::fclose(file);
  }
  if (!read_well) {
    report_text(report, "# ERROR: cannot open session file " + file_name + ".\n");
    return 1;
  }
  return read_text(std::string_view(text.data(), text.size()), file_name, design_quote, session,
                   report);
}
