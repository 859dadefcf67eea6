// How names and numbers are written under each output profile. The "basic"
// output form is a design file that routers reading only a basic subset of
// the format load without loss. This unit holds the pieces that form differs
// by: how a name is written (double quotes where such a router needs them,
// UTF-8 text) and numbers with every step of the resolution, beside the
// default quoting of names. The writers ask here at the few places where the
// basic form differs; under the default profile every helper writes exactly
// what the default output always wrote.
#pragma once

#include <string>
#include <string_view>

#include "writer/design_stream.h"

// Where a name stands decides which characters force double quotes.
enum class NameRule {
  general,        // any name
  via_list,       // a later name of the via list or of its spare sublist
  pin_component,  // the component part of a pin reference in a pins line
};

inline bool is_basic(const DesignStream& stream) {
  return stream.profile == OutputProfile::basic;
}

// Rewrites blanks (code 31) and apostrophes (code 30) in the stored name, for
// good, and gives the name, in apostrophes when it holds a parenthesis. Under
// the basic profile the stored name stays as it is and the name is given in
// its basic form. The view is valid until the next call.
std::string_view quote_name(DesignStream& stream, std::string& name);
// What quote_name gives for the name, leaving the name as it is: for work
// that may only read the names (several threads writing one section). The
// view is valid until the next name is formed.
std::string_view name_form(DesignStream& stream, std::string_view name);
// What quote_name does to the stored name under the default profile, without
// forming anything: blanks and apostrophes replaced by their codes.
void store_name_form(std::string& name);
// True when `word` equals, ignoring ASCII letter case, a word that basic
// routers reserve.
bool is_reserved_word(std::string_view word);
// True when the name must stand in double quotes where `rule` holds.
bool needs_double_quotes(std::string_view name, NameRule rule);
// Appends the text as UTF-8, each byte taken as the ISO-8859-1 character it
// stands for (bytes below 128 stay as they are).
void append_utf8(std::string& out, std::string_view text);
// Appends the basic form of a name: between double quotes when `rule` asks
// for them (with each double quote of the name written as an apostrophe),
// otherwise as it is; always as UTF-8.
void append_basic_form(std::string& out, std::string_view name, NameRule rule);
std::string basic_form(std::string_view name, NameRule rule);
// The basic form of a name for `rule`: the name itself where that form
// changes nothing (nearly every name), else formed in `room`.
std::string_view basic_form_in(std::string& room, std::string_view name, NameRule rule);
// Under basic, the basic form of the name for `rule`; under the default
// profile quote_name, which may rewrite the stored name. The view is valid
// until the next name is formed.
std::string_view output_name(DesignStream& stream, std::string& name, NameRule rule);

// A text written as stored (an attribute value): unchanged, but as UTF-8
// under basic.
void put_stored_text(DesignStream& stream, std::string_view text);

// The basic number form: "%.*f" of the float widened to double with
// `decimals` decimals (the resolution's, resolution_decimals), then without
// zeros after the point and without a point left last; a negative zero, or a
// value that rounds to one, is "0"; a value that is not finite is written as
// "%g" writes it. `decimals` is taken between 0 and max_basic_decimals.
constexpr int max_basic_decimals = 100;
// Room for any float in the basic form (39 whole digits, sign, point and
// max_basic_decimals decimals) and for "%g".
constexpr size_t basic_number_capacity = 160;
// Writes the basic form from `first` on and gives the end of the text;
// basic_number_capacity bytes are always enough.
char* format_basic_number(char* first, char* last, float value, int decimals);
void append_basic_number(std::string& out, float value, int decimals);

// "%g" of the float widened to double; under basic the basic number form
// with the stream's decimals.
void put_number(DesignStream& stream, float value);
struct NumberText {
  char digits[basic_number_capacity];
};
// The number as put_number writes it to `stream`, held in `text`.
std::string_view number_text(NumberText& text, const DesignStream& stream, float value);
