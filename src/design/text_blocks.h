// A store of short texts copied one after another into large blocks that
// never move: a record can keep a pointer to its text for the whole run
// instead of a string of its own, which costs a string's size and, past a
// few bytes, an allocation of its own. Blocks grow from a few kilobytes to
// about a megabyte, so that a small design stays small.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class TextBlocks {
 public:
  TextBlocks() = default;
  TextBlocks(const TextBlocks&) = delete;
  TextBlocks& operator=(const TextBlocks&) = delete;

  // Copies `first`, then `second` right after it; gives where the copy of
  // `first` starts. std::bad_alloc when no memory is left for them.
  const char* append(std::string_view first, std::string_view second) {
    const size_t size = first.size() + second.size();
    if (blocks_.empty() || size > capacity_ - used_) add_block(size);
    char* start = blocks_.back().get() + used_;
    if (!first.empty()) std::memcpy(start, first.data(), first.size());
    if (!second.empty()) std::memcpy(start + first.size(), second.data(), second.size());
    used_ += size;
    return start;
  }

 private:
  static constexpr size_t first_block_bytes = size_t(4) << 10;
  static constexpr size_t largest_block_bytes = size_t(1) << 20;

  // Out of line, so that a copy into the current block stays small.
  [[gnu::noinline]] void add_block(size_t at_least) {
    size_t size = blocks_.empty() ? first_block_bytes : 2 * capacity_;
    if (size > largest_block_bytes) size = largest_block_bytes;
    if (size < at_least) size = at_least;
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    capacity_ = size;
    used_ = 0;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t capacity_ = 0;
  size_t used_ = 0;
};
