// A name index: the record of each key in one flat table, probed linearly,
// so that a lookup on a large design touches one small slot where a chained
// table walks several scattered nodes. The keys are kept as given (a record
// may be renamed on output; its index entry keeps the name as read): a short
// one in its slot, a longer one packed with the others in one block, so that
// table and keys stay small enough for the processor's caches. Lookups take
// string views and build no key. The last lookup is remembered, as drawn
// objects name the same net many times in a row; any change forgets it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

template <class Record, class Hash, class Equal>
class NameIndex {
 public:
  using key_type = std::string;

  // The record held for the key, or null.
  Record* find(std::string_view key) const {
    if (last_valid_ && Equal()(last_key_, key)) return last_record_;
    Record* const found = find_hashed(key, Hash()(key));
    // Remembered only when the key fits the room it has, so that a lookup
    // never allocates.
    if (key.size() <= last_key_.capacity()) {
      last_key_.assign(key);
      last_record_ = found;
      last_valid_ = true;
    }
    return found;
  }

  // As find, leaving the remembered last lookup as it was: a lookup that
  // only reads the index, for writers on two threads at once.
  Record* find_quietly(std::string_view key) const { return find_hashed(key, Hash()(key)); }

  // The hash a lookup of the key starts from, for a caller that looks up
  // many keys in two passes: lookup_start_at in the first, to prefetch, and
  // find_hashed in the second, so that each key is hashed once.
  size_t hash_of(std::string_view key) const { return Hash()(key); }
  // Where a lookup of that hash begins (null while the index is empty), for
  // a caller to start loading it so that a lookup made a little later finds
  // it in the cache. The caller issues the prefetch: inside this function
  // the compiler takes a prefetch for a side-effect-free result and drops it.
  const void* lookup_start_at(size_t hash) const {
    if (used_ == 0) return nullptr;
    return slots_.data() + home(hash);
  }
  // As find, with the key's hash_of, and leaving the last lookup as it was:
  // a caller of this walks keys that rarely repeat.
  Record* find_hashed(std::string_view key, size_t hash) const {
    if (used_ == 0) return nullptr;
    return slots_[slot_of(key, hash)].record;
  }

  // Holds `record` (never null) for the key, replacing what it held before.
  void insert_or_assign(std::string_view key, Record* record) { put(key, record, true); }
  // Holds `record` (never null) for the key unless the key has one already.
  void try_emplace(std::string_view key, Record* record) { put(key, record, false); }

  void clear() {
    slots_.clear();
    keys_.clear();
    used_ = 0;
    shift_ = 64;
    last_valid_ = false;
  }

  size_t size() const { return used_; }

 private:
  // A key of up to eight bytes is held in the slot itself; a longer one is
  // held in keys_, and the slot holds where it starts there.
  struct Slot {
    Record* record = nullptr;  // null: the slot is free
    char key[8] = {};
    uint32_t hash = 0;         // low bits of the key's hash
    uint32_t key_size = 0;
  };

 public:
  // The bytes a lookup reads from where lookup_start_at points, for a caller
  // that loads them ahead: a slot may lie on two cache lines.
  static constexpr size_t lookup_start_size = sizeof(Slot);

 private:
  std::string_view key_of(const Slot& slot) const {
    if (slot.key_size <= sizeof slot.key) return std::string_view(slot.key, slot.key_size);
    uint64_t key_at = 0;
    std::memcpy(&key_at, slot.key, sizeof key_at);
    return std::string_view(keys_.data() + key_at, slot.key_size);
  }

  bool holds(const Slot& slot, std::string_view key, size_t hash) const {
    return slot.hash == static_cast<uint32_t>(hash) && slot.key_size == key.size() &&
           Equal()(key_of(slot), key);
  }

  // The slot holding the key, or the free slot where it would go. The table
  // is never full.
  size_t slot_of(std::string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = home(hash);; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.record == nullptr || holds(slot, key, hash)) return at;
    }
  }

  void put(std::string_view key, Record* record, bool replace) {
    last_valid_ = false;
    // At most half the slots are in use.
    if (2 * (used_ + 1) > slots_.size()) grow();
    const size_t hash = Hash()(key);
    Slot& slot = slots_[slot_of(key, hash)];
    if (slot.record != nullptr) {
      if (replace) slot.record = record;
      return;
    }
    if (key.size() <= sizeof slot.key) {
      std::copy(key.begin(), key.end(), slot.key);
    } else {
      const uint64_t key_at = keys_.size();
      keys_.insert(keys_.end(), key.begin(), key.end());
      std::memcpy(slot.key, &key_at, sizeof key_at);
    }
    slot.key_size = static_cast<uint32_t>(key.size());
    slot.hash = static_cast<uint32_t>(hash);
    slot.record = record;
    ++used_;
  }

  // Where probing for a hash starts: its product with a large odd constant,
  // top bits first, so that every bit of the hash counts.
  size_t home(size_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(hash)) *
                                0x9E3779B97F4A7C15ull) >> shift_);
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
    old.swap(slots_);
    shift_ = 64;
    for (size_t size = slots_.size(); size > 1; size /= 2) --shift_;
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.record == nullptr) continue;
      size_t at = home(slot.hash);
      while (slots_[at].record != nullptr) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<char> keys_;
  size_t used_ = 0;
  int shift_ = 64;
  mutable std::string last_key_;
  mutable Record* last_record_ = nullptr;
  mutable bool last_valid_ = false;
};
