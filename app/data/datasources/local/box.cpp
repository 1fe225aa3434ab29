/*
 * Keeps key-value boxes on disk, each as an append-only file of frames mirrored by an in-memory
 * index. Opening takes the box's lock file, settles any leftover compaction copy, then replays the
 * frames in file order into the index. Puts, adds and removes all meet in one write path that
 * encodes, updates the index, appends and syncs, and undoes both sides on failure. Once enough
 * frames are stale, the live ones are copied to a second file that is renamed over the first. The
 * store keeps weak pointers, so callers own the open boxes, and each side clears its link to the
 * other when it goes.
 */
#include "app/data/datasources/local/box.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtCore/QDir>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "app/common/json/json_list_parts.h"
#include "app/common/utils/logger.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr const char* kDataExt = ".box";
constexpr const char* kCompactionExt = ".boxc";
constexpr const char* kLockExt = ".lock";
constexpr const char* kLockContent = "{\"isolated\":false}";
constexpr size_t kMaxStaleFrames = 60;
constexpr size_t kStalePercent = 15;

// Reads errno at the moment of the call, so it must run before another system call overwrites it.
// The write and compaction paths store its text before they truncate or close anything.
QString lastError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray nativePath(const QString& path) {
  return QFile::encodeName(path);
}

[[noreturn]] void fail(const QString& what) {
  throw BoxError(what + u": "_s + lastError());
}

// Repeats pwrite until all bytes are out, since one call may write fewer than asked. A false
// result can leave part of the data in the file, so the caller has to cut or delete it.
bool writeAll(int fd, const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// End of file counts as failure: callers ask for an exact number of bytes and must not go on with
// a half-filled buffer. A size of zero succeeds without a read.
bool readAll(int fd, char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool exists(const QString& path) {
  struct stat st;
  return ::stat(nativePath(path).constData(), &st) == 0;
}

// A rename or unlink survives a power loss only once the directory itself is synced. This is best
// effort: failing to open or sync the directory is not reported.
void syncDirectory(const QString& dir) {
  const int fd = ::open(nativePath(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void removeFile(const QString& path) {
  if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
    fail(u"Cannot delete '%1'"_s.arg(path));
}

// Takes the exclusive lock of a box. The lock file may be deleted by the holder on close, so
// after locking we check that the path still names the file we locked.
int acquireLock(const QString& path, const QString& boxName) {
  const QByteArray native = nativePath(path);
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Opened without O_TRUNC, because at this point the file may belong to another holder; its
    // content is replaced further down, once the lock is held.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fail(u"Cannot open the lock file of box '%1'"_s.arg(boxName));
    // LOCK_NB makes a held lock an immediate error instead of a wait. The lock belongs to this
    // open of the file, so a second open within the same process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Kept aside because close may change errno before it is examined.
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK)
        throw BoxError(u"Box '%1' is already open elsewhere (its lock is held)"_s.arg(boxName));
      errno = err;
      fail(u"Cannot lock box '%1'"_s.arg(boxName));
    }
    struct stat held, named;
    // If the former holder unlinked the file between our open and our lock, we hold a file without
    // a name, and another opener could create and lock a new one at the path. Matching inode and
    // device rule that out; otherwise the loop tries again.
    if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      const size_t len = std::strlen(kLockContent);
      if (::ftruncate(fd, 0) != 0 || !writeAll(fd, kLockContent, len, 0)) {
        ::close(fd);
        fail(u"Cannot write the lock file of box '%1'"_s.arg(boxName));
      }
      return fd;
    }
    ::close(fd);
  }
  throw BoxError(u"Cannot lock box '%1': its lock file keeps changing"_s.arg(boxName));
}

// Unlinks while the lock is still held. After the close another opener could already have locked
// this very file, and the unlink would take its name away.
void releaseLock(int fd, const QString& path) {
  ::unlink(nativePath(path).constData());
  ::close(fd);
}

}  // namespace

// --- BoxStore ---

BoxStore::BoxStore(QString directory) : directory_(std::move(directory)) {}

// Callers may keep a box longer than the store. Such a box is closed here and loses its store
// pointer, so its own destructor does not reach into a map that is gone.
BoxStore::~BoxStore() {
  for (auto& [name, weak] : open_)
    if (auto box = weak.lock()) {
      box->close();
      box->store_ = nullptr;
    }
}

// Lower-casing matches the keys of open_: "Users" and "users" are one box with one set of files.
QString BoxStore::dataFileName(const QString& name) {
  return name.toLower() + QLatin1StringView(kDataExt);
}
QString BoxStore::compactionFileName(const QString& name) {
  return name.toLower() + QLatin1StringView(kCompactionExt);
}
QString BoxStore::lockFileName(const QString& name) {
  return name.toLower() + QLatin1StringView(kLockExt);
}

std::shared_ptr<Box> BoxStore::openBox(const QString& name) {
  return openBoxKeepingReadable(name, nullptr);
}

std::shared_ptr<Box> BoxStore::openBoxKeepingReadable(
    const QString& name, const std::function<void(const UnreadableBoxFrame&)>& onUnreadable) {
  // A box that was closed but is still held by a caller does not count as open: its map entry is
  // dropped and a new Box is loaded from disk.
  auto it = open_.find(name.toLower());
  if (it != open_.end()) {
    if (auto box = it->second.lock(); box && box->isOpen()) return box;
    open_.erase(it);
  }
  if (!QDir().mkpath(directory_))
    throw BoxError(u"Cannot create the box directory '%1'"_s.arg(directory_));
  // The constructor is private to Box and its friends, so make_shared cannot be used here.
  std::shared_ptr<Box> box(new Box(*this, name, directory_));
  box->load(onUnreadable);
  // Registered after load, so a box that fails to load leaves nothing behind in the map.
  open_[name.toLower()] = box;
  return box;
}

void BoxStore::deleteBoxFromDisk(const QString& name) {
  auto it = open_.find(name.toLower());
  if (it != open_.end()) {
    // Our own box has to let go of its lock first, or acquireLock below would find it held.
    if (auto box = it->second.lock()) box->close();
    open_.erase(it);
  }
  const QString dir = directory_ + u'/';
  // With none of the three files there, returning now avoids creating a lock file just to delete
  // it.
  if (!exists(dir + dataFileName(name)) && !exists(dir + compactionFileName(name)) &&
      !exists(dir + lockFileName(name)))
    return;
  const QString lockPath = dir + lockFileName(name);
  const int lockFd = acquireLock(lockPath, name);
  try {
    removeFile(dir + dataFileName(name));
    removeFile(dir + compactionFileName(name));
  } catch (...) {
    releaseLock(lockFd, lockPath);
    throw;
  }
  releaseLock(lockFd, lockPath);
  syncDirectory(directory_);
}

// --- Box ---

Box::Box(BoxStore& store, QString name, QString dir)
    : store_(&store), name_(std::move(name)), dir_(std::move(dir)) {}

// The weak pointer to this box has already expired when the destructor runs. If the name was
// opened again after a close, the map entry belongs to the newer, living box and must stay.
Box::~Box() {
  close();
  if (store_) {
    auto it = store_->open_.find(name_.toLower());
    if (it != store_->open_.end() && it->second.expired()) store_->open_.erase(it);
  }
}

QString Box::dataFilePath() const {
  return dir_ + u'/' + BoxStore::dataFileName(name_);
}

void Box::load(const std::function<void(const UnreadableBoxFrame&)>& onUnreadable) {
  const QString dataPath = dataFilePath();
  const QString compactionPath = dir_ + u'/' + BoxStore::compactionFileName(name_);
  const QString lockPath = dir_ + u'/' + BoxStore::lockFileName(name_);

  // Lock before touching the data files, so an opener never disturbs a box in use.
  lockFd_ = acquireLock(lockPath, name_);
  try {
    // Compaction renames its copy over the data file as its last step, so a copy lying beside a
    // data file is a leftover and the data file counts. A copy on its own is taken as the box.
    if (exists(dataPath)) {
      removeFile(compactionPath);
    } else if (exists(compactionPath)) {
      if (::rename(nativePath(compactionPath).constData(), nativePath(dataPath).constData()) != 0)
        fail(u"Cannot restore the compacted copy of box '%1'"_s.arg(name_));
      syncDirectory(dir_);
      logger().i(u"[BoxStore] Restored the compacted copy of box '%1'."_s.arg(name_));
    }
    fd_ = ::open(nativePath(dataPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) fail(u"Cannot open box '%1'"_s.arg(name_));

    struct stat st;
    if (::fstat(fd_, &st) != 0) fail(u"Cannot read box '%1'"_s.arg(name_));
    // Not zeroed first: every byte is read over (a catalogue's box is tens of megabytes).
    const size_t size = static_cast<size_t>(st.st_size);
    const std::unique_ptr<char[]> bytes(new char[size]);
    if (!readAll(fd_, bytes.get(), size, 0)) fail(u"Cannot read box '%1'"_s.arg(name_));

    BoxScan scan = scanBoxFrames(reinterpret_cast<const uint8_t*>(bytes.get()), size,
                                 store_->adapters(), onUnreadable != nullptr);
    // The tail goes before anything is appended; frames written behind it would be lost at the
    // next open. With 1000 bytes and a valid end of 900, 100 bytes are cut and the next frame
    // starts at 900.
    if (scan.validEnd < size) {
      logger().w(u"[BoxStore] Recovering corrupted box."_s,
                 u"box '%1': %2 bytes cut off at byte %3"_s.arg(name_)
                     .arg(size - scan.validEnd)
                     .arg(scan.validEnd));
      if (::ftruncate(fd_, static_cast<off_t>(scan.validEnd)) != 0 || ::fdatasync(fd_) != 0)
        fail(u"Cannot cut off the damaged tail of box '%1'"_s.arg(name_));
    }
    fileEnd_ = scan.validEnd;
    // Frames in file order; an unreadable one that names its key ends what came before it.
    auto unreadable = scan.unreadable.begin();
    // Merges the unreadable frames into the replay by offset. If key 5 has a good frame at 0, an
    // unreadable one at 100 and a good one at 200, reaching 200 first erases the value from 0 and
    // then adds the new one. A frame without a known key just counts as stale.
    const auto dropUnreadableBefore = [&](uint64_t offset) {
      for (; unreadable != scan.unreadable.end() && unreadable->offset < offset; ++unreadable) {
        ++stale_;
        if (!unreadable->key) continue;
        const BoxKey& key = *unreadable->key;
        if (!key.isText() && key.integer() >= nextKey_) nextKey_ = uint64_t(key.integer()) + 1;
        entries_.erase(key);
      }
    };
    for (BoxFrame& f : scan.frames) {
      dropUnreadableBefore(f.offset);
      // Deleted keys raise the next key as well, so add does not hand out a number that a frame in
      // the file has used. This must come before the key is moved into the index below.
      if (!f.key.isText() && f.key.integer() >= nextKey_) nextKey_ = uint64_t(f.key.integer()) + 1;
      auto it = entries_.find(f.key);
      if (f.value) {
        if (it != entries_.end()) {
          ++stale_;
          it->second = Entry{std::move(*f.value), f.offset, f.length};
        } else {
          entries_.emplace(std::move(f.key), Entry{std::move(*f.value), f.offset, f.length});
        }
      } else if (it != entries_.end()) {
        // A delete counts one stale frame, for the value it ends, and is not counted itself: put,
        // put, delete of one key gives 2.
        ++stale_;
        entries_.erase(it);
      }
    }
    // Handles the unreadable frames that lie after the last good one.
    dropUnreadableBefore(UINT64_MAX);
    // Reported before compaction drops these frames from the file. If the callback throws, the
    // open fails and the file still contains them.
    for (const UnreadableBoxFrame& frame : scan.unreadable) onUnreadable(frame);
    if (!scan.unreadable.empty()) {
      // Written back without them, so the next open reads every frame again.
      try {
        compact();
      } catch (const BoxError& e) {
        // A negative descriptor means compaction could not reopen the data file, so there is no
        // box to return. Otherwise the old file is still in use and the open succeeds.
        if (fd_ < 0) throw;
        logger().w(
            u"[BoxStore] Could not write back box '%1' without its unreadable records: %2"_s.arg(
                name_, e.message()));
      }
    }
  } catch (...) {
    releaseFiles();
    throw;
  }
}

// The data file is closed before the lock is given up, so the next holder does not meet our
// descriptor. Setting both to -1 makes a repeated call do nothing.
void Box::releaseFiles() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (lockFd_ >= 0) releaseLock(lockFd_, dir_ + u'/' + BoxStore::lockFileName(name_));
  lockFd_ = -1;
}

void Box::close() {
  releaseFiles();
  // A decoded catalogue is one list of tens of thousands of records: freed in parts on several
  // threads, it no longer holds up whoever closes the box.
  for (auto& [key, entry] : entries_) {
    if (!entry.value) continue;
    std::optional<BoxValue::List> list = entry.value->takeSoleList();
    if (!list) continue;
    json_parts::runRanges(list->size(), [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) (*list)[i] = BoxValue();
    });
  }
  entries_.clear();
  stale_ = 0;
}

void Box::ensureOpen() const {
  if (fd_ < 0) throw BoxError(u"Box '%1' is not open"_s.arg(name_));
}

// Reads just this entry's bytes and scans them like a file of one frame. It must yield one frame
// with the same key and a value, so a file changed underneath gives an error and not another
// entry's data.
BoxValue Box::readBack(const BoxKey& key, const Entry& entry) const {
  ensureOpen();
  std::string bytes(entry.length, '\0');
  if (!readAll(fd_, bytes.data(), bytes.size(), entry.offset))
    fail(u"Cannot read back the entry '%1' of box '%2'"_s.arg(key.toString(), name_));
  BoxScan scan = scanBoxFrames(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                               store_->adapters());
  if (scan.frames.size() != 1 || !(scan.frames.front().key == key) || !scan.frames.front().value)
    throw BoxError(u"The entry '%1' of box '%2' changed on disk"_s.arg(key.toString(), name_));
  return std::move(*scan.frames.front().value);
}

// The pointer leads into the index and holds until that entry is written, removed or taken, or the
// box is cleared or closed. A closed box has an empty index and gives null.
const BoxValue* Box::get(const BoxKey& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  if (!it->second.value) it->second.value = readBack(key, it->second);
  return &*it->second.value;
}

std::optional<BoxValue> Box::take(const BoxKey& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  // The value was taken before and is decoded afresh for the caller; the entry stays without a
  // copy.
  if (!it->second.value) return readBack(key, it->second);
  std::optional<BoxValue> value = std::move(it->second.value);
  // Moving out of an optional leaves it engaged, so without the reset get would hand out the
  // emptied value.
  it->second.value.reset();
  return value;
}

std::vector<BoxKey> Box::keys() const {
  std::vector<BoxKey> out;
  out.reserve(entries_.size());
  for (const auto& [k, e] : entries_) out.push_back(k);
  return out;
}

std::vector<BoxValue> Box::values() const {
  std::vector<BoxValue> out;
  out.reserve(entries_.size());
  for (const auto& [k, e] : entries_) out.push_back(*get(k));
  return out;
}

void Box::put(const BoxKey& key, const BoxValue& value) {
  write({Op{key, value}});
}

// The entries go out as one append, so they are kept or undone together. When a key occurs twice
// the later value wins and the earlier frame is stale from the start.
void Box::putAll(const std::vector<std::pair<BoxKey, BoxValue>>& entries) {
  std::vector<Op> ops;
  ops.reserve(entries.size());
  for (const auto& [k, v] : entries) ops.push_back(Op{k, v});
  write(ops);
}

uint32_t Box::add(const BoxValue& value) {
  return addAll({value}).front();
}

std::vector<uint32_t> Box::addAll(const std::vector<BoxValue>& values) {
  ensureOpen();
  // Keys end at 4294967295. When that is the next key, one more value fits and two are refused
  // before anything is written. The counter has 64 bits so that it can stand one past the end.
  if (nextKey_ + values.size() > uint64_t(UINT32_MAX) + 1)
    throw BoxError(u"Box '%1' has no integer keys left"_s.arg(name_));
  std::vector<Op> ops;
  std::vector<uint32_t> keys;
  for (size_t i = 0; i < values.size(); ++i) {
    // The counter itself is moved by write, whose rollback puts it back, so keys from a failed
    // call are given out again.
    keys.push_back(static_cast<uint32_t>(nextKey_ + i));
    ops.push_back(Op{keys.back(), values[i]});
  }
  write(ops);
  return keys;
}

void Box::remove(const BoxKey& key) {
  write({Op{key, std::nullopt}});
}

void Box::removeAll(const std::vector<BoxKey>& keys) {
  std::vector<Op> ops;
  for (const BoxKey& k : keys) ops.push_back(Op{k, std::nullopt});
  write(ops);
}

void Box::write(const std::vector<Op>& ops) {
  ensureOpen();
  const uint64_t oldEnd = fileEnd_;
  const size_t oldStale = stale_;
  const uint64_t oldNextKey = nextKey_;
  std::vector<std::pair<BoxKey, std::optional<Entry>>> undo;
  auto rollback = [&] {
    // Undone backwards, because a key may occur twice in one batch. Over an old value 0, puts of 1
    // and 2 record 0 and then 1; going back restores 1 and finally 0.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      if (it->second)
        entries_[it->first] = std::move(*it->second);
      else
        entries_.erase(it->first);
    }
    stale_ = oldStale;
    nextKey_ = oldNextKey;
    fileEnd_ = oldEnd;
  };

  std::string bytes;
  try {
    for (const Op& op : ops) {
      auto it = entries_.find(op.key);
      if (!op.value && it == entries_.end()) continue;  // nothing to delete
      // Encoding comes before the index is touched for this operation, so a value that cannot be
      // encoded leaves just the earlier operations to undo.
      std::string frame =
          encodeBoxFrame(op.key, op.value ? &*op.value : nullptr, store_->adapters());
      // Where the frame will lie once the batch is appended: with the file ending at 500 and a
      // first frame of 40 bytes, the first two offsets are 500 and 540.
      const uint64_t offset = oldEnd + bytes.size();
      const auto length = static_cast<uint32_t>(frame.size());
      bytes += frame;
      if (it != entries_.end()) {
        ++stale_;
        undo.emplace_back(op.key, it->second);
        if (op.value)
          it->second = Entry{*op.value, offset, length};
        else
          entries_.erase(it);
      } else {
        undo.emplace_back(op.key, std::nullopt);
        entries_.emplace(op.key, Entry{*op.value, offset, length});
      }
      if (!op.key.isText() && op.key.integer() >= nextKey_)
        nextKey_ = uint64_t(op.key.integer()) + 1;
    }
  } catch (...) {
    rollback();
    throw;
  }
  if (bytes.empty()) return;

  if (!writeAll(fd_, bytes.data(), bytes.size(), oldEnd) || ::fdatasync(fd_) != 0) {
    const QString error = lastError();
    // Cut the file back too: whole frames of this write would otherwise return at the next open.
    const bool cut = ::ftruncate(fd_, static_cast<off_t>(oldEnd)) == 0;
    rollback();
    throw BoxError(u"Write to box '%1' failed: %2%3"_s.arg(
        name_, error, cut ? QString() : u" (the file could not be cut back)"_s));
  }
  fileEnd_ = oldEnd + bytes.size();
  // The write is already synced here, so an exception from compaction does not undo it.
  compactIfDue();
}

void Box::clear() {
  ensureOpen();
  if (::ftruncate(fd_, 0) != 0) fail(u"Cannot clear box '%1'"_s.arg(name_));
  // The file is empty now even if the sync fails: the index follows it, or the next append
  // would land behind a hole and be lost with everything after it at the next open.
  entries_.clear();
  fileEnd_ = 0;
  stale_ = 0;
  // Numbering starts again at 0, as in a new box.
  nextKey_ = 0;
  if (::fdatasync(fd_) != 0) fail(u"Cannot clear box '%1'"_s.arg(name_));
}

// Both limits must be passed. With 61 stale frames, 400 entries compact (6100 > 6000) and 407 do
// not (6100 < 6105), so small boxes are not rewritten all the time.
void Box::compactIfDue() {
  if (stale_ > kMaxStaleFrames && stale_ * 100 > entries_.size() * kStalePercent) compact();
}

// Copies the live frames as raw bytes, without decoding, so entries whose value was taken need no
// special care. Until the rename succeeds the old file and the index stay as they were.
void Box::compact() {
  const QString dataPath = dataFilePath();
  const QString compactionPath = dir_ + u'/' + BoxStore::compactionFileName(name_);
  const QByteArray nativeCompaction = nativePath(compactionPath);

  std::vector<Entry*> live;
  live.reserve(entries_.size());
  for (auto& [k, e] : entries_) live.push_back(&e);
  // The index is in key order; sorting by offset makes the reads run forward through the file and
  // keeps the frames in their written order.
  std::sort(live.begin(), live.end(),
            [](const Entry* a, const Entry* b) { return a->offset < b->offset; });

  // Kept apart from the entries, which must go on pointing into the old file in case a later step
  // fails.
  std::vector<uint64_t> newOffsets;
  newOffsets.reserve(live.size());
  const int out =
      ::open(nativeCompaction.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) fail(u"Compaction of box '%1' failed"_s.arg(name_));
  uint64_t written = 0;
  std::string chunk;
  bool ok = true;
  for (const Entry* e : live) {
    newOffsets.push_back(written + chunk.size());
    const size_t at = chunk.size();
    chunk.resize(at + e->length);
    if (!readAll(fd_, chunk.data() + at, e->length, e->offset)) {
      ok = false;
      break;
    }
    // Frames are gathered to about 1 MiB per write, and the rest goes out after the loop.
    if (chunk.size() >= (1u << 20)) {
      if (!writeAll(out, chunk.data(), chunk.size(), written)) {
        ok = false;
        break;
      }
      written += chunk.size();
      chunk.clear();
    }
  }
  if (ok && !writeAll(out, chunk.data(), chunk.size(), written)) ok = false;
  written += chunk.size();
  // Synced before the rename, or a crash could leave the data file's name on incomplete content.
  if (ok && ::fdatasync(out) != 0) ok = false;
  if (!ok) {
    const QString error = lastError();
    ::close(out);
    ::unlink(nativeCompaction.constData());
    throw BoxError(u"Compaction of box '%1' failed: %2"_s.arg(name_, error));
  }
  ::close(out);

  ::close(fd_);
  fd_ = -1;
  const bool renamed =
      ::rename(nativeCompaction.constData(), nativePath(dataPath).constData()) == 0;
  const QString renameError = renamed ? QString() : lastError();
  if (!renamed) ::unlink(nativeCompaction.constData());
  syncDirectory(dir_);
  // Opens the new file after a successful rename and the old one after a failed one. There is no
  // O_CREAT: a missing file has to be an error, not an empty box.
  fd_ = ::open(nativePath(dataPath).constData(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    const QString error = lastError();
    close();
    throw BoxError(u"Box '%1' could not be reopened after compaction: %2"_s.arg(name_, error));
  }
  // The box remains open on the old file, whose offsets the index still has.
  if (!renamed)
    throw BoxError(u"Compaction of box '%1' failed: cannot replace the data file: %2"_s.arg(
        name_, renameError));
  // The entry pointers are still good, since nothing was added to or erased from the map
  // meanwhile, and both vectors share one order.
  for (size_t i = 0; i < live.size(); ++i) live[i]->offset = newOffsets[i];
  fileEnd_ = written;
  stale_ = 0;
}

}  // namespace zelmora
