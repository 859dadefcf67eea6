// The small item readers shared by the section readers: one value, then the
// item's ")".
#include "reader/item_lists.h"

#include "scan/numbers.h"

bool close_follows(TokenReader& tokens) {
  std::string_view token;
  return next_token_view(tokens, token) == 0 && token == ")";
}

int16_t read_closed_word(TokenReader& tokens, std::string& word) {
  if (next_token(tokens, word) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_short(TokenReader& tokens, int16_t& value) {
  if (read_short(tokens, value) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_real(TokenReader& tokens, float& value) {
  if (read_real(tokens, value) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_number(TokenReader& tokens, const DesignState& design, float& value) {
  if (read_number(tokens, design, value) != 0) return 1;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_point(TokenReader& tokens, DesignState& design, Point*& point) {
  Point* read = read_point(tokens, design);
  if (read == nullptr) return 1;
  point = read;
  return close_follows(tokens) ? 0 : 1;
}

int16_t read_closed_coordinates(TokenReader& tokens, DesignState& design, Point& at) {
  Point* point = nullptr;
  if (read_closed_point(tokens, design, point) != 0) return 1;
  at.x = point->x;
  at.y = point->y;
  return 0;
}

int16_t read_closed_truth(TokenReader& tokens, int32_t& flag) {
  std::string word;
  if (read_closed_word(tokens, word) != 0) return 1;
  if (equals_ignore_case(word, "True")) flag = 1;
  return 0;
}

int16_t read_closed_net(TokenReader& tokens, const DesignState& design, Net*& net) {
  std::string_view name;
  if (next_token_view(tokens, name) != 0) return 1;
  // Looked up while the view of the name still stands, before the ")".
  Net* found = find_net(design, name);
  if (!close_follows(tokens)) return 1;
  net = found;
  return net != nullptr ? 0 : 1;
}
