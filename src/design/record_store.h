// Allocation of design records in the stores of the design state: a record
// comes zero-filled with a stable address; a shortage is reported once. Also
// the linking of records into newest-first lists and their index lookups.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "design/design_state.h"
#include "base/report.h"

inline void report_record_shortage(DesignState& design, long long size) {
  if (design.report != nullptr) report_memory_shortage(*design.report, size);
}

// Runs `fill` on a new record of `store`; null (message 1 printed) when memory
// runs out on the way. `fill` may allocate (names, index entries).
template <class T, class Fill>
T* make_record(DesignState& design, RecordChunks<T>& store, Fill&& fill) {
  try {
    T& record = store.emplace_back();
    fill(record);
    return &record;
  } catch (const std::bad_alloc&) {
    report_record_shortage(design, static_cast<long long>(sizeof(T)));
    return nullptr;
  }
}

template <class T>
T* make_record(DesignState& design, RecordChunks<T>& store) {
  return make_record(design, store, [](T&) {});
}

// Links the record in at the head of a newest-first list.
template <class T>
void push_front(T*& head, T* record) {
  record->next = head;
  head = record;
}

// The record an index holds for the key, or null.
template <class Map, class Key>
typename Map::mapped_type find_in(const Map& index, const Key& key) {
  auto found = index.find(key);
  return found == index.end() ? nullptr : found->second;
}

template <class Record, class Hash, class Equal>
Record* find_in(const NameIndex<Record, Hash, Equal>& index, std::string_view key) {
  return index.find(key);
}

// A new zero-filled record linked in at the head of `list`; null (message 1
// printed) on shortage.
template <class T>
T* new_record_at_head(DesignState& design, RecordChunks<T>& store, T*& list) {
  T* record = make_record(design, store);
  if (record != nullptr) push_front(list, record);
  return record;
}

// Inserts key -> record so that the index always gives the newest record.
template <class Map, class Record>
void index_newest(Map& index, const typename Map::key_type& key, Record* record) {
  index.insert_or_assign(key, record);
}

// A new record named `name`, indexed under its name as the newest and linked
// in at the head of its list; null (message 1 printed) on shortage.
template <class T, class Map>
T* new_named_record(DesignState& design, RecordChunks<T>& store, Map& index, T*& list,
                    std::string_view name) {
  T* record = make_record(design, store, [&](T& made) {
    made.name.assign(name);
    index.insert_or_assign(name, &made);
  });
  if (record != nullptr) push_front(list, record);
  return record;
}
