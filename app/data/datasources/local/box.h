#pragma once

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/datasources/local/box_codec.h"
#include "app/data/datasources/local/box_frame.h"

namespace zelmora {

class BoxStore;

// One open box: an append-only file of frames and its in-memory index. Every write is applied
// to the index, appended in one write and synced before it returns; a failed write is cut off
// the file and undone in memory, and throws BoxError. Single-threaded.
class Box {
 public:
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  const QString& name() const { return name_; }
  bool isOpen() const { return fd_ >= 0; }
  size_t size() const { return entries_.size(); }
  bool contains(const BoxKey& key) const { return entries_.count(key) > 0; }
  // The value under a key, or null when there is none. A value handed over by `take` is read
  // back from its frame first; throws BoxError when that fails.
  const BoxValue* get(const BoxKey& key) const;
  // The value under a key, handed over (none when there is none): the box keeps the entry but
  // no decoded copy of it, so a large list leaves without being copied, and reads the entry's
  // frame again when it is next asked for. Throws BoxError when that read fails.
  std::optional<BoxValue> take(const BoxKey& key);
  std::vector<BoxKey> keys() const;      // in key order
  std::vector<BoxValue> values() const;  // in key order

  void put(const BoxKey& key, const BoxValue& value);
  void putAll(const std::vector<std::pair<BoxKey, BoxValue>>& entries);
  // Adds under the next integer key (one more than the highest seen, the first is 0).
  uint32_t add(const BoxValue& value);
  std::vector<uint32_t> addAll(const std::vector<BoxValue>& values);
  void remove(const BoxKey& key);
  void removeAll(const std::vector<BoxKey>& keys);
  void clear();
  void close();

  // Frames in the file that a later frame replaced or removed.
  size_t staleFrames() const { return stale_; }
  QString dataFilePath() const;

 private:
  friend class BoxStore;
  struct Entry {
    std::optional<BoxValue> value;  // none once handed over by take
    uint64_t offset = 0;
    uint32_t length = 0;
  };
  struct Op {
    BoxKey key;
    std::optional<BoxValue> value;
  };

  Box(BoxStore& store, QString name, QString dir);
  void load(const std::function<void(const UnreadableBoxFrame&)>& onUnreadable);
  void write(const std::vector<Op>& ops);
  void compactIfDue();
  void compact();
  void ensureOpen() const;
  // The value of an entry's frame, decoded again from the file.
  BoxValue readBack(const BoxKey& key, const Entry& entry) const;
  void releaseFiles();

  BoxStore* store_;
  QString name_;
  QString dir_;
  int fd_ = -1;
  int lockFd_ = -1;
  uint64_t fileEnd_ = 0;
  size_t stale_ = 0;
  uint64_t nextKey_ = 0;
  // Mutable: reading back a handed-over value fills in what `get` gives.
  mutable std::map<BoxKey, Entry> entries_;
};

// The box directory and the adapters every box of it reads and writes with.
class BoxStore {
 public:
  explicit BoxStore(QString directory);
  ~BoxStore();

  const QString& directory() const { return directory_; }
  AdapterRegistry& adapters() { return adapters_; }
  const AdapterRegistry& adapters() const { return adapters_; }

  // Opens a box (or returns it when this store has it open already). Throws BoxError when the
  // box is locked by another opener, its files cannot be used, or a checked frame cannot be
  // decoded. A torn or damaged tail is cut off and the box opens with the frames before it.
  std::shared_ptr<Box> openBox(const QString& name);
  // As openBox, for a box whose records exist nowhere else: a whole frame that cannot be decoded
  // is handed to `onUnreadable` and left out (an unreadable update of a key removes the key), and
  // so is a whole frame damaged in place (a failed checksum with checked frames after it); the
  // other records open, and the file is rewritten without the unreadable frames. A box already
  // open is returned as it is.
  std::shared_ptr<Box> openBoxKeepingReadable(
      const QString& name, const std::function<void(const UnreadableBoxFrame&)>& onUnreadable);
  // Closes the box when open, then deletes its data, compaction and lock files. Refuses (throws)
  // while another opener holds the box's lock.
  void deleteBoxFromDisk(const QString& name);

  static QString dataFileName(const QString& name);
  static QString compactionFileName(const QString& name);
  static QString lockFileName(const QString& name);

 private:
  friend class Box;
  QString directory_;
  AdapterRegistry adapters_;
  std::map<QString, std::weak_ptr<Box>> open_;
};

}  // namespace zelmora
