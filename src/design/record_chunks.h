// The store of one kind of design record: records are made in place in
// chunks that never move, so every record keeps its address for the whole
// run. Chunks grow from a few records to about a megabyte each, so that a
// small design stays small and a large one takes its memory in few, large
// pieces laid out in the order the records are made.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <class T>
class RecordChunks {
 public:
  RecordChunks() = default;
  RecordChunks(const RecordChunks&) = delete;
  RecordChunks& operator=(const RecordChunks&) = delete;
  ~RecordChunks() {
    std::allocator<T> allocator;
    for (size_t i = 0; i < chunks_.size(); ++i) {
      const Chunk& chunk = chunks_[i];
      const size_t count = i + 1 == chunks_.size() ? used_ : chunk.capacity;
      for (size_t j = 0; j < count; ++j) chunk.records[j].~T();
      allocator.deallocate(chunk.records, chunk.capacity);
    }
  }

  // A new value-initialised record at the end; std::bad_alloc when no
  // memory is left for it.
  T& emplace_back() {
    if (chunks_.empty() || used_ == chunks_.back().capacity) add_chunk();
    T* record = ::new (static_cast<void*>(chunks_.back().records + used_)) T();
    ++used_;
    ++size_;
    return *record;
  }

  size_t size() const { return size_; }

 private:
  static constexpr size_t first_count = 8;
  static constexpr size_t largest_chunk_bytes = size_t(1) << 20;

  struct Chunk {
    T* records;
    size_t capacity;
  };

  // Out of line, so that making a record takes a small frame when its
  // chunk has room, as it nearly always has.
  [[gnu::noinline]] void add_chunk() {
    size_t count = chunks_.empty() ? first_count : chunks_.back().capacity * 2;
    if (count * sizeof(T) > largest_chunk_bytes) count = largest_chunk_bytes / sizeof(T);
    if (count == 0) count = 1;
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back({std::allocator<T>().allocate(count), count});
    used_ = 0;
  }

  std::vector<Chunk> chunks_;
  size_t used_ = 0;
  size_t size_ = 0;
};
