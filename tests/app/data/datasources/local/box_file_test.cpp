/*
 * Checks the box store's file handling by writing through BoxStore and Box, then comparing the
 * data file with frames that the fixture encodes itself. The fixture supplies a temporary
 * directory and a store, and tests prepare a file before an open or inspect it after a write, a
 * close or a reopen. Failures are brought about by a replaced fdatasync, file-size limits, a
 * directory placed where a file should go, and altered bytes. The last two tests fork a writer
 * process that a signal ends, then check what the next open recovers.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <csignal>
#include <random>

#include "app/data/datasources/local/box.h"
#include "box_test_records.h"

using namespace zelmora;
using namespace zelmora::box_test;

namespace {
// Number of coming data syncs of this process that fail with EIO, as a failing disk would.
int failingSyncs = 0;
}  // namespace

// Takes the place of the C library's fdatasync for calls made in this test program, so a test sets
// failingSyncs to choose how many coming syncs fail. C linkage is needed for the name to match the
// library's symbol.
extern "C" int fdatasync(int fd) {
  if (failingSyncs > 0) {
    --failingSyncs;
    errno = EIO;
    return -1;
  }
  // Goes straight to the kernel, because calling fdatasync by name here would recurse into this
  // function.
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace {

using State = std::map<BoxKey, BoxValue>;

// Holds one temporary directory and one store per test. Expected bytes come from the same adapter
// registry the store uses, so a frame built here can be compared directly with what a box wrote.
class BoxFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal check, since the store would otherwise be built on a directory that does not exist.
    ASSERT_TRUE(tmp.isValid());
    store = std::make_unique<BoxStore>(tmp.path());
    // Must come before a test opens a box or encodes an Item, because both need the adapters to
    // turn records into bytes and back.
    registerTestAdapters(store->adapters());
  }
  QString path(const QString& file) const { return tmp.path() + '/' + file; }
  QString dataPath(const QString& box) const { return path(BoxStore::dataFileName(box)); }
  // Encodes the bytes expected on file for one write. An empty optional becomes a null value
  // pointer, which stands for the frame of a removal.
  std::string frame(const BoxKey& key, const std::optional<BoxValue>& v) const {
    return encodeBoxFrame(key, v ? &*v : nullptr, store->adapters());
  }
  // Copies the live entries into a plain map, which stays valid after the box is closed and can be
  // compared with ==.
  static State stateOf(const Box& box) {
    State s;
    for (const BoxKey& k : box.keys()) s.emplace(k, *box.get(k));
    return s;
  }

  // Declared before the store so that it is destroyed after it: members go in reverse order, and
  // the store must be gone before its directory is removed.
  QTemporaryDir tmp;
  std::unique_ptr<BoxStore> store;
};

TEST_F(BoxFileTest, WritesAppendFramesAndReopenReadsThemInKeyOrder) {
  {
    auto box = store->openBox("pos.test.v1");
    box->put("s2", BoxValue::list({BoxValue::of(item("a"))}));
    box->put(7u, BoxValue::string("seven"));
    box->put("s1", BoxValue::integer(1));
    box->put("s2", BoxValue::integer(2));  // replaces
    box->remove("s1");
    box->remove("absent");  // no frame
    // The file now has five frames and two live keys, yet the count is 2: the replaced "s2" frame
    // adds one, and putting then removing "s1" adds one. The removal frame is not counted on its
    // own.
    EXPECT_EQ(box->staleFrames(), 2u);
  }
  // Leaving the scope dropped the last reference to the box without an explicit close, and that
  // has to remove the lock file too.
  EXPECT_FALSE(QFile::exists(path("pos.test.v1.lock")));
  const QByteArray expected =
      bytes(frame("s2", BoxValue::list({BoxValue::of(item("a"))})) +
            frame(7u, BoxValue::string("seven")) + frame("s1", BoxValue::integer(1)) +
            frame("s2", BoxValue::integer(2)) + frame("s1", std::nullopt));
  EXPECT_EQ(readFile(dataPath("pos.test.v1")), expected);

  auto box = store->openBox("pos.test.v1");
  // Integer keys sort before string keys, although "s2" was written first.
  EXPECT_EQ(box->keys(), (std::vector<BoxKey>{7u, "s2"}));
  EXPECT_EQ(*box->get("s2"), BoxValue::integer(2));
  EXPECT_EQ(*box->get(7u), BoxValue::string("seven"));
  // The stale count is worked out again from the file at open, so a restart does not postpone a
  // compaction that is coming due.
  EXPECT_EQ(box->staleFrames(), 2u);
  EXPECT_EQ(readFile(path("pos.test.v1.lock")), QByteArray("{\"isolated\":false}"));
}

TEST_F(BoxFileTest, DamagedOrTornTailCostsOnlyTheFramesFromTheDamageOn) {
  const std::string a = frame("a", BoxValue::integer(1));
  const std::string b = frame(3u, BoxValue::of(item("b")));
  const std::string c = frame("c", BoxValue::string("last"));

  // last frame with a wrong checksum
  std::string broken = a + b + c;
  // The last byte belongs to the checksum, so the contents of c are intact and only the check
  // fails.
  broken.back() ^= 0x01;
  writeFile(dataPath("t"), bytes(broken));
  {
    auto box = store->openBox("t");
    EXPECT_EQ(box->keys(), (std::vector<BoxKey>{3u, "a"}));
    EXPECT_EQ(*box->get(3u)->as<Item>(), item("b"));
  }
  // Opening also shortens the file. Otherwise the next append would land behind the damaged frame,
  // where a later open would not reach it.
  EXPECT_EQ(readFile(dataPath("t")), bytes(a + b));

  // every possible cut inside the last frame
  for (size_t cut = 1; cut < c.size(); ++cut) {
    SCOPED_TRACE(cut);
    writeFile(dataPath("t"), bytes(a + b + c.substr(0, cut)));
    auto box = store->openBox("t");
    EXPECT_EQ(box->size(), 2u);
    box->close();
    EXPECT_EQ(QFileInfo(dataPath("t")).size(), qint64(a.size() + b.size()));
  }
}

// A box whose records exist nowhere else: a whole frame that fails its checksum with checked
// frames after it costs that frame alone; only a torn or damaged end is cut.
TEST_F(BoxFileTest, DamageInsideTheDataCostsOnlyTheDamagedFramesWhenKeepingReadable) {
  // The three frames differ in key and value kind, so the keys found after an open tell exactly
  // which frames survived.
  const std::string a = frame("a", BoxValue::integer(1));
  const std::string b = frame(3u, BoxValue::of(item("b")));
  const std::string c = frame("c", BoxValue::string("last"));
  const auto damaged = [](std::string f) {
    f[f.size() / 2] ^= 0x40;  // inside the value; the length stays
    return f;
  };
  // One damaged file with the expected outcome: the live keys, the offsets reported, and the bytes
  // left on file.
  struct Case {
    const char* name;
    std::string file;
    std::vector<BoxKey> keys;
    std::vector<uint64_t> skipped;  // offsets handed over as unreadable
    std::string kept;               // the file after the open
  };
  // A damaged frame is reported only if a checked frame follows it; otherwise it counts as the
  // tail and is cut without a report. In "two in a row" the key "a" is written twice, before and
  // after the damage, and the rewritten file keeps just one copy, because only live frames are
  // carried over.
  const Case cases[] = {
      {"middle", a + damaged(b) + c, {"a", "c"}, {a.size()}, a + c},
      {"first", damaged(a) + b + c, {3u, "c"}, {0}, b + c},
      {"two in a row", a + damaged(b) + damaged(c) + a, {"a"}, {a.size(), a.size() + b.size()}, a},
      {"middle, then a torn tail",
       a + damaged(b) + c + a.substr(0, 5),
       {"a", "c"},
       {a.size()},
       a + c},
      {"last only: a tail", a + b + damaged(c), {3u, "a"}, {}, a + b},
      {"damaged then torn: a tail", a + damaged(b) + c.substr(0, c.size() - 1), {"a"}, {}, a},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    writeFile(dataPath("t"), bytes(k.file));
    // Offsets refer to the file as it was before the open rewrote it, so the second damaged frame
    // is expected at a.size() + b.size().
    std::vector<uint64_t> skipped;
    {
      auto box = store->openBoxKeepingReadable("t", [&](const UnreadableBoxFrame& f) {
        EXPECT_FALSE(f.key);  // a damaged frame's key is not trusted
        EXPECT_TRUE(f.error.contains("damaged")) << f.error.toStdString();
        skipped.push_back(f.offset);
      });
      EXPECT_EQ(box->keys(), k.keys);
      if (box->contains("c")) EXPECT_EQ(*box->get("c")->asString(), "last");
    }
    EXPECT_EQ(skipped, k.skipped);
    EXPECT_EQ(readFile(dataPath("t")), bytes(k.kept));
  }

  // A box that is fetched again keeps the format's rule: the damage ends the data.
  writeFile(dataPath("t"), bytes(a + damaged(b) + c));
  // The same bytes give "a" and "c" through openBoxKeepingReadable, but only "a" here, because
  // openBox stops at the first frame that fails its check.
  EXPECT_EQ(store->openBox("t")->keys(), std::vector<BoxKey>{"a"});
}

// Every one-bit flip of a record, its length field included, costs that record alone: after a
// length that gives no checked frame the scan goes on at the next offset where one holds.
TEST_F(BoxFileTest, AnyFlippedBitOfARecordCostsThatRecordAloneWhenKeepingReadable) {
  const std::string a = frame("a", BoxValue::integer(1));
  const std::string b = frame(3u, BoxValue::of(item("b")));
  const std::string c = frame("c", BoxValue::string("last"));
  struct Case {
    const char* name;
    std::string before, hit, after;
    std::vector<BoxKey> keys;
  };
  const Case cases[] = {
      {"middle", a, b, c, {"a", "c"}},
      {"first", "", a, b + c, {3u, "c"}},
  };
  for (const Case& k : cases) {
    // Counts bits across the whole frame: bit 19 is byte 2, bit 3. This reaches the length field,
    // the key, the value and the checksum in turn.
    for (size_t bit = 0; bit < k.hit.size() * 8; ++bit) {
      SCOPED_TRACE(testing::Message() << k.name << ", bit " << bit);
      std::string hit = k.hit;
      hit[bit / 8] = char(hit[bit / 8] ^ (1 << (bit % 8)));
      writeFile(dataPath("t"), bytes(k.before + hit + k.after));
      std::vector<UnreadableBoxFrame> skipped;
      {
        auto box = store->openBoxKeepingReadable(
            "t", [&](const UnreadableBoxFrame& f) { skipped.push_back(f); });
        EXPECT_EQ(box->keys(), k.keys);
        EXPECT_EQ(*box->get("c")->asString(), "last");
      }
      // Fatal, because front() on an empty vector is undefined.
      ASSERT_FALSE(skipped.empty()) << "the damaged record is named";
      EXPECT_EQ(skipped.front().offset, k.before.size());
      // A flipped length hides where the record ends, so the scan may report more than one place.
      // Each of them must lie inside the damaged record, and the first must be its start.
      for (const UnreadableBoxFrame& f : skipped) {
        EXPECT_LT(f.offset, k.before.size() + k.hit.size());
        EXPECT_TRUE(f.error.contains("damaged")) << f.error.toStdString();
      }
      EXPECT_EQ(readFile(dataPath("t")), bytes(k.before + k.after));
      // Ends the test at the first failing bit, so one fault does not produce a message for each
      // remaining flip.
      if (HasFailure()) return;
    }
  }
}

// The checksum of this frame is right, so it is not handled as damage: the open throws instead of
// cutting the frame off the file.
TEST_F(BoxFileTest, CheckedFrameThatCannotBeDecodedFailsTheOpen) {
  const BoxValue v = BoxValue::of(item("x"));
  writeFile(dataPath("t"), bytes(frame("a", BoxValue::integer(1)) + frame("x", v)));
  BoxStore bare(tmp.path());  // knows no adapters: type id 0 cannot be read
  try {
    bare.openBox("t");
    FAIL() << "opened";
  } catch (const BoxError& e) {
    EXPECT_TRUE(e.message().startsWith("No adapter is registered for type id 0"))
        << e.message().toStdString();
  }
  // A lock left behind by the throwing open would make the next attempt fail with a different
  // error.
  EXPECT_FALSE(QFile::exists(path("t.lock")));  // the failed open let go of the lock
}

// Both limits must be exceeded, not just reached. With one key the fixed limit of 60 decides; with
// 1000 keys the share decides, since 15 % of them is 150 and the 151st stale frame triggers the
// compaction.
TEST_F(BoxFileTest, CompactionRunsAboveSixtyStaleFramesAndFifteenPercentOfLiveKeys) {
  const struct {
    const char* name;
    int liveKeys;
    int replacements;
    bool compacted;
  } cases[] = {
      {"one key, 60 replacements", 1, 60, false},
      {"one key, 61 replacements", 1, 61, true},
      {"1000 keys, 150 stale is exactly 15 %", 1000, 150, false},
      {"1000 keys, 151 stale", 1000, 151, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString("c%1_%2").arg(c.liveKeys).arg(c.replacements);
    auto box = store->openBox(name);
    std::vector<std::pair<BoxKey, BoxValue>> initial;
    for (int i = 0; i < c.liveKeys; ++i)
      initial.emplace_back(BoxKey(uint32_t(i)), BoxValue::integer(i));
    box->putAll(initial);
    for (int r = 1; r <= c.replacements; ++r) box->put(0u, BoxValue::integer(-r));
    // Integer values under integer keys give frames of equal size, so the file size divided by
    // this is the number of frames in the file.
    const qint64 frameSize = qint64(frame(0u, BoxValue::integer(0)).size());
    const qint64 frames = QFileInfo(box->dataFilePath()).size() / frameSize;
    // For one key and 61 replacements the file reaches 62 frames, then the last put compacts it to
    // 1. Without compaction the original frames and the replacements all remain.
    EXPECT_EQ(frames, c.compacted ? c.liveKeys : c.liveKeys + c.replacements);
    EXPECT_EQ(box->staleFrames(), c.compacted ? 0u : size_t(c.replacements));
    EXPECT_FALSE(QFile::exists(path(BoxStore::compactionFileName(name))));
    box->close();
    // the compacted file keeps the live frames in their file order, byte for byte
    box = store->openBox(name);
    EXPECT_EQ(*box->get(0u), BoxValue::integer(-c.replacements));
    EXPECT_EQ(box->size(), size_t(c.liveKeys));
    if (c.compacted && c.liveKeys > 1) {
      // Key 0 was rewritten last, so its live frame sits at the end and key 1 comes first in the
      // compacted file.
      EXPECT_EQ(readFile(box->dataFilePath()).left(int(frameSize)),
                bytes(frame(1u, BoxValue::integer(1))));
    }
  }
}

TEST_F(BoxFileTest, FailedCompactionIsReportedButTheWriteStays) {
  auto box = store->openBox("t");
  box->put("k", BoxValue::integer(0));
  // Sixty replacements leave 60 stale frames, which is just at the limit, so the next put is the
  // first to attempt a compaction.
  for (int r = 1; r <= 60; ++r) box->put("k", BoxValue::integer(r));
  // a directory in the way of the compaction file makes the copy fail
  ASSERT_TRUE(QDir(tmp.path()).mkdir(BoxStore::compactionFileName("t")));
  try {
    // The value is appended before the compaction starts, so this call throws although its write
    // has taken effect. A caller must not read the exception as a lost write.
    box->put("k", BoxValue::integer(61));
    FAIL() << "the failed compaction was not reported";
  } catch (const BoxError& e) {
    EXPECT_TRUE(e.message().startsWith("Compaction of box 't' failed: "))
        << e.message().toStdString();
  }
  EXPECT_EQ(*box->get("k"), BoxValue::integer(61));
  const qint64 frameSize = qint64(frame("k", BoxValue::integer(0)).size());
  // One first write, 60 replacements and the put that threw make 62 frames, so the failed
  // compaction left the data file whole.
  EXPECT_EQ(QFileInfo(box->dataFilePath()).size(), 62 * frameSize);
  ASSERT_TRUE(QDir(tmp.path()).rmdir(BoxStore::compactionFileName("t")));
  box->put("k", BoxValue::integer(62));  // still due: compacts now
  EXPECT_EQ(QFileInfo(box->dataFilePath()).size(), frameSize);
  box->close();
  EXPECT_EQ(*store->openBox("t")->get("k"), BoxValue::integer(62));
}

// A compaction that was interrupted can leave its file behind. Which file counts depends on
// whether a data file exists beside it.
TEST_F(BoxFileTest, LeftoverCompactionFilesAreSettledAtOpen) {
  const QByteArray content = bytes(frame("cat", BoxValue::string("drinks")));
  // only the compaction file: it becomes the data file
  writeFile(path(BoxStore::compactionFileName("pos.category.byshop.v1")), content);
  {
    auto box = store->openBox("pos.category.byshop.v1");
    EXPECT_EQ(*box->get("cat"), BoxValue::string("drinks"));
  }
  EXPECT_FALSE(QFile::exists(path(BoxStore::compactionFileName("pos.category.byshop.v1"))));
  EXPECT_EQ(readFile(dataPath("pos.category.byshop.v1")), content);

  // both: the data file wins and the compaction file is dropped
  writeFile(path(BoxStore::compactionFileName("pos.category.byshop.v1")),
            bytes(frame("x", BoxValue())));
  auto box = store->openBox("pos.category.byshop.v1");
  // The key "x" existed only in the leftover file, so its absence shows that nothing was merged
  // from there.
  EXPECT_EQ(box->keys(), (std::vector<BoxKey>{"cat"}));
  EXPECT_FALSE(QFile::exists(path(BoxStore::compactionFileName("pos.category.byshop.v1"))));
}

TEST_F(BoxFileTest, SecondOpenerIsRefusedByTheLock) {
  auto box = store->openBox("pos.shop.meta.v1");
  box->put("currentShopId", BoxValue::string("s1"));

  // A second store in the same process is refused as well, so the lock guards the box itself and
  // not just one process against another.
  BoxStore other(tmp.path());
  try {
    other.openBox("pos.shop.meta.v1");
    FAIL() << "second open accepted";
  } catch (const BoxError& e) {
    EXPECT_EQ(e.message(), "Box 'pos.shop.meta.v1' is already open elsewhere (its lock is held)");
  }
  // Deleting needs the lock too; without that, the files would vanish under the store that has
  // them open.
  EXPECT_THROW(other.deleteBoxFromDisk("pos.shop.meta.v1"), BoxError);
  EXPECT_TRUE(QFile::exists(dataPath("pos.shop.meta.v1")));
  EXPECT_EQ(*box->get("currentShopId"), BoxValue::string("s1"));

  box->close();
  auto reopened = other.openBox("pos.shop.meta.v1");
  EXPECT_EQ(*reopened->get("currentShopId"), BoxValue::string("s1"));
  // this store's own open box is closed and deleted
  other.deleteBoxFromDisk("pos.shop.meta.v1");
  EXPECT_FALSE(reopened->isOpen());
  // No file of any kind remains, so the lock file is removed together with the data file.
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList());
}

TEST_F(BoxFileTest, FailedAppendIsCutOffTheFileAndUndone) {
  auto box = store->openBox("t");
  box->put("a", BoxValue::integer(1));
  const QByteArray before = readFile(box->dataFilePath());

  // A file-size limit in the middle of the second of two frames: the first one lands whole.
  std::vector<std::pair<BoxKey, BoxValue>> batch = {{"b", BoxValue::string(QString(200, 'x'))},
                                                    {"a", BoxValue::string(QString(200, 'y'))}};
  // The limit is set 50 bytes past the end of this frame, while the second value alone has 200
  // characters, so the write stops inside the second frame.
  const size_t firstFrame = frame("b", batch[0].second).size();
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, the write
  // fails with an error the box can handle.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again, so
  // lowering that would affect the rest of the test run.
  struct rlimit limited = {rlim_t(before.size() + firstFrame + 50), old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool threw = false;
  try {
    box->putAll(batch);
  } catch (const BoxError& e) {
    threw = true;
    EXPECT_TRUE(e.message().startsWith("Write to box 't' failed: ")) << e.message().toStdString();
  }
  // Restored before the checks, so that neither the following put nor the test's own output meets
  // the limit.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(threw);
  // The batch is all or nothing: the frame for "b" had reached the file whole, yet it is cut off
  // again and its key is gone.
  EXPECT_EQ(box->keys(), (std::vector<BoxKey>{"a"}));
  EXPECT_EQ(*box->get("a"), BoxValue::integer(1));
  EXPECT_EQ(readFile(box->dataFilePath()), before);

  box->put("c", BoxValue::boolean(true));
  box->close();
  // The new frame follows the old content directly, so the append position was set back along with
  // the file length.
  EXPECT_EQ(readFile(dataPath("t")), before + bytes(frame("c", BoxValue::boolean(true))));
}

// take hands the value over without removing the key. Later reads fetch it from its frame on file,
// so the box must keep track of where each frame lies.
TEST_F(BoxFileTest, TakenValueLeavesTheIndexAndIsReadBackFromItsFrame) {
  auto box = store->openBox("t");
  const BoxValue list = BoxValue::list({BoxValue::of(item("a", 1)), BoxValue::of(item("b", 2))});
  box->put("k", list);
  box->put("n", BoxValue::integer(0));

  EXPECT_EQ(box->take("k"), list);
  EXPECT_TRUE(box->contains("k"));
  EXPECT_EQ(box->keys(), (std::vector<BoxKey>{"k", "n"}));
  EXPECT_EQ(box->take("k"), list);  // read back and handed over again
  EXPECT_EQ(box->take("missing"), std::nullopt);

  // Compaction moves the frame; the read back finds it at its new place.
  for (int r = 1; r <= 61; ++r) box->put("n", BoxValue::integer(r));
  // Two keys and 61 stale frames exceed both limits, so the last put compacted the file and moved
  // the frame of "k".
  ASSERT_EQ(box->staleFrames(), 0u);
  EXPECT_EQ(*box->get("k"), list);

  // A failed write over a handed-over value leaves the value of the frame on file.
  box->take("k");
  failingSyncs = 1;
  EXPECT_THROW(box->put("k", BoxValue::integer(5)), BoxError);
  // The value is no longer in memory when the put fails, so undoing the write must leave the box
  // pointing at the older frame.
  EXPECT_EQ(*box->get("k"), list);
  box->take("k");
  box->put("k", BoxValue::integer(6));
  EXPECT_EQ(box->take("k"), BoxValue::integer(6));
  EXPECT_EQ(*box->get("k"), BoxValue::integer(6));
  box->close();
  EXPECT_EQ(*store->openBox("t")->get("k"), BoxValue::integer(6));
}

// Reading a taken value back checks its frame again, so damage done while the box is open shows up
// as an exception and not as a wrong value.
TEST_F(BoxFileTest, TakenValueWhoseFrameWasDamagedSinceTheOpenIsAnError) {
  auto box = store->openBox("t");
  box->put("k", BoxValue::string(QString(40, 'x')));
  box->take("k");
  QFile file(box->dataFilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // One byte inside the frame is overwritten in place, so the file keeps its size and only the
  // content check can notice.
  file.seek(20);
  file.write("y");
  file.close();
  EXPECT_THROW(box->get("k"), BoxError);
  EXPECT_THROW(box->take("k"), BoxError);
}

TEST_F(BoxFileTest, ValuesTheReaderWouldRefuseAreNeverWritten) {
  {
    auto box = store->openBox("t");
    box->put("a", BoxValue::of(item("a")));
    box->put(3u, BoxValue::string("three"));
  }
  const QByteArray before = readFile(dataPath("t"));

  // Wraps the integer in kMaxBoxValueDepth lists, one level at a time, to arrive at a nesting the
  // box must refuse.
  BoxValue deep = BoxValue::integer(1);
  for (int i = 0; i < kMaxBoxValueDepth; ++i) deep = BoxValue::list({deep});
  Item lateItem = item("late");
  // One millisecond past the largest accepted date. The date sits in a record field, so the check
  // has to reach inside records and not just plain values.
  lateItem.updatedAt = BoxDateTime{kMaxBoxDateTimeMs + 1, true};
  // Two cases use the existing keys "a" and 3, so a refused replacement must also leave the stored
  // value in place.
  const struct {
    const char* name;
    BoxKey key;
    BoxValue value;
  } cases[] = {
      {"date beyond the calendar", "d", BoxValue::dateTime({-kMaxBoxDateTimeMs - 1, true})},
      {"record with a date beyond the calendar", "a", BoxValue::of(lateItem)},
      {"nesting the reader refuses", 3u, deep},
      {"key with a lone surrogate", BoxKey(QString("k") + QChar(0xD800)), BoxValue::integer(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = store->openBox("t");
    EXPECT_THROW(box->put(c.key, c.value), BoxError);
    // Nor in a batch: the good entry before the bad one is not written either.
    EXPECT_THROW(box->putAll({{"fine", BoxValue::integer(2)}, {c.key, c.value}}), BoxError);
    EXPECT_EQ(box->keys(), (std::vector<BoxKey>{3u, "a"}));
    EXPECT_EQ(*box->get("a"), BoxValue::of(item("a")));
    box->close();
    EXPECT_EQ(readFile(dataPath("t")), before);

    // The box still opens at the next start with its records.
    auto reopened = store->openBox("t");
    EXPECT_EQ(*reopened->get(3u), BoxValue::string("three"));
    EXPECT_EQ(*reopened->get("a"), BoxValue::of(item("a")));
  }
}

TEST_F(BoxFileTest, IntegerKeysFollowTheHighestSeenAndClearStartsAgain) {
  auto box = store->openBox("printers");
  // With no integer key seen yet, numbering starts at 0.
  EXPECT_EQ(box->addAll({BoxValue::integer(10), BoxValue::integer(11)}),
            (std::vector<uint32_t>{0, 1}));
  box->put(40u, BoxValue::integer(40));
  box->remove(40u);
  box->close();
  box = store->openBox("printers");
  // Key 40 was removed before the restart, yet numbering goes on at 41, so removed keys still
  // count towards the highest one seen.
  EXPECT_EQ(box->add(BoxValue::integer(12)), 41u);
  // The largest 32-bit key leaves no higher number, so the next add has to throw.
  box->put(0xFFFFFFFFu, BoxValue::integer(0));
  EXPECT_THROW(box->add(BoxValue::integer(1)), BoxError);  // never wraps onto key 0
  EXPECT_EQ(*box->get(0u), BoxValue::integer(10));
  box->clear();
  EXPECT_EQ(QFileInfo(box->dataFilePath()).size(), 0);
  EXPECT_EQ(box->size(), 0u);
  EXPECT_EQ(box->add(BoxValue::integer(13)), 0u);
}

TEST_F(BoxFileTest, ClearWhoseSyncFailsLeavesTheIndexMatchingTheEmptiedFile) {
  auto box = store->openBox("t");
  box->putAll({{"a", BoxValue::integer(1)}, {"b", BoxValue::integer(2)}});
  // The clear empties the file before its sync fails, so the entries are gone although the call
  // throws. The index has to follow the file, or it would point at frames that no longer exist.
  failingSyncs = 1;
  EXPECT_THROW(box->clear(), BoxError);
  // Makes sure no planned failure is left over for the put below.
  failingSyncs = 0;
  EXPECT_EQ(QFileInfo(box->dataFilePath()).size(), 0);
  EXPECT_EQ(box->size(), 0u);
  // the next write starts the file again instead of landing behind a hole
  box->put("c", BoxValue::integer(3));
  box->close();
  EXPECT_EQ(readFile(dataPath("t")), bytes(frame("c", BoxValue::integer(3))));
  EXPECT_EQ(store->openBox("t")->keys(), (std::vector<BoxKey>{"c"}));
}

// Random damage to a valid file never yields a value that was not written: the box either
// refuses to open or holds exactly the state after some prefix of the original frames, with
// the file cut back to that prefix.
TEST_F(BoxFileTest, RandomMutationsNeverYieldWrongValues) {
  // Mixes integer and string keys, records, lists and removals. Keys repeat, so later operations
  // replace or remove earlier ones and the state differs from one prefix to the next.
  std::vector<std::pair<BoxKey, std::optional<BoxValue>>> ops;
  for (int i = 0; i < 24; ++i) {
    const BoxKey key = i % 3 == 0 ? BoxKey(uint32_t(i % 5)) : BoxKey(QString("k%1").arg(i % 7));
    if (i % 8 == 7)
      ops.emplace_back(key, std::nullopt);
    else if (i % 2)
      ops.emplace_back(key, BoxValue::of(item(QString::number(i), i * 1.5)));
    else
      ops.emplace_back(
          key, BoxValue::list({BoxValue::string(QString("v%1").arg(i)), BoxValue::real(i)}));
  }
  std::string original;
  std::vector<State> states{State()};
  std::vector<size_t> ends{0};
  // Builds the state and file length after each frame. Removing an absent key writes no frame and
  // adds no state: operation 7 removes "k0" before it was ever written, so 24 operations give 23
  // frames and 24 states, counting the empty one.
  for (const auto& [key, value] : ops) {
    State s = states.back();
    if (value)
      s[key] = *value;
    else if (!s.erase(key))
      continue;
    original += frame(key, value);
    states.push_back(std::move(s));
    ends.push_back(original.size());
  }

  // A fixed seed makes each run produce the same mutations, so a reported round can be repeated.
  std::mt19937 rng(20240611);
  // Gives a number from 0 to n - 1, or 0 when n is 0, where the remainder would otherwise be a
  // division by zero.
  auto below = [&](size_t n) { return size_t(rng() % std::max<size_t>(n, 1)); };
  int recovered = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string data = original;
    const int mutations = 1 + int(below(3));
    for (int m = 0; m < mutations; ++m) {
      switch (below(6)) {
        case 0:
          data[below(data.size())] ^= char(1 << below(8));
          break;
        case 1:
          data[below(data.size())] = char(rng());
          break;
        case 2:
          data.resize(below(data.size()));
          break;
        case 3:
          // The + 1 allows an insertion at the very end.
          data.insert(below(data.size() + 1), std::string(1 + below(6), char(rng())));
          break;
        case 4: {
          const size_t at = below(data.size());
          // May ask for more bytes than are left; erase stops at the end of the string.
          data.erase(at, 1 + below(12));
          break;
        }
        default:
          data.append(std::string(1 + below(20), char(rng())));
          break;
      }
      // A truncation or erase can empty the data, and the next mutation needs at least one byte to
      // index.
      if (data.empty()) data.push_back(char(rng()));
    }
    writeFile(dataPath("fuzz"), bytes(data));
    std::shared_ptr<Box> box;
    try {
      box = store->openBox("fuzz");
    } catch (const BoxError&) {
      continue;  // refused as a whole: nothing of it is used
    }
    // Taken before the close, while the box can still be read.
    const State state = stateOf(*box);
    box->close();
    const size_t size = size_t(QFileInfo(dataPath("fuzz")).size());
    size_t k = 0;
    while (k < states.size() && !(states[k] == state && ends[k] == size)) ++k;
    // State and file size must match the same prefix. Each frame makes the file longer, so one
    // size fits at most one prefix, and a right state with leftover bytes behind it fails too.
    ASSERT_LT(k, states.size()) << "round " << round << ": a state that was never written";
    // Counts the rounds that opened with at least one frame lost; a match with the last state
    // means nothing was lost.
    if (k + 1 < states.size()) ++recovered;
  }
  EXPECT_GT(recovered, 1000);  // the damage really reached the frames
}

// --- a writer process that dies while writing ---

int putLoop(const QString& dir, int limitAfter, int fd) {
  BoxStore store(dir);
  registerTestAdapters(store.adapters());
  auto box = store.openBox("crash");
  const QString big(64 * 1024, 'z');
  for (int i = 0; i < 100000; ++i) {
    if (i == limitAfter) {
      // The next frame can only be half written: the kernel stops the process there.
      const auto size = QFileInfo(box->dataFilePath()).size();
      // Leaves room for 1000 more bytes, while the next frame carries over 64 KiB, so it is
      // certain to be torn.
      struct rlimit lim = {rlim_t(size + 1000), RLIM_INFINITY};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
    }
    box->put(QString("k%1").arg(i), BoxValue::string(big + QString::number(i)));
    // Reported only after put has returned, so an index in the pipe stands for a finished write.
    if (fd >= 0 && ::write(fd, &i, sizeof i) != sizeof i) return 4;
  }
  return 0;
}

pid_t forkWriter(const QString& dir, int limitAfter, int fd) {
  const pid_t pid = fork();
  if (pid == 0) {
    // SIGXFSZ dumps core by default, and this death is expected.
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A forked child inherits ignored signals; with this one ignored, the write would fail with an
    // error instead of ending the process.
    std::signal(SIGXFSZ, SIG_DFL);
    int rc = 5;
    try {
      rc = putLoop(dir, limitAfter, fd);
    } catch (...) {
      rc = 6;
    }
    // Leaves without running exit handlers or flushing output buffers copied from the parent, and
    // keeps the child from going on with the parent's tests.
    _exit(rc);
  }
  return pid;
}

// Expects exactly the keys k0 to k(count - 1) with the values putLoop gives them. A failed check
// here ends only this helper, not the calling test.
void expectPrefix(const Box& box, int count) {
  ASSERT_EQ(box.size(), size_t(count));
  const QString big(64 * 1024, 'z');
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(*box.get(QString("k%1").arg(i)), BoxValue::string(big + QString::number(i))) << i;
}

TEST_F(BoxFileTest, WriterKilledMidFrameLosesOnlyThatWrite) {
  const pid_t pid = forkWriter(tmp.path(), 3, -1);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

  const qint64 threeFrames =
      qint64(3 * frame("k0", BoxValue::string(QString(64 * 1024, 'z') + "0")).size());
  // With limitAfter 3, k0 to k2 are whole and k3 stops after 1000 bytes. Their one-digit numbers
  // make the three whole frames equally long.
  EXPECT_EQ(QFileInfo(dataPath("crash")).size(), threeFrames + 1000);  // a torn fourth frame
  // The writer died without closing its box, and its lock must not keep this open out.
  auto box = store->openBox("crash");
  expectPrefix(*box, 3);
  EXPECT_EQ(QFileInfo(dataPath("crash")).size(), threeFrames);
}

// The pipe tells the parent which writes finished, and the kill can land at any point of a later
// one.
TEST_F(BoxFileTest, WriterKilledAtAnyMomentKeepsEveryReportedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = forkWriter(tmp.path(), -1, fds[1]);
  ASSERT_GT(pid, 0);
  ::close(fds[1]);
  int last = -1, value;
  pollfd p{fds[0], POLLIN, 0};
  // Waits until index 40 is reported, or gives up after ten seconds of silence or at the end of
  // the pipe, so a stuck writer cannot hang the test here.
  while (last < 40 && poll(&p, 1, 10000) > 0 &&
         ::read(fds[0], &value, sizeof value) == sizeof value)
    last = value;
  // The writer may have run ahead of the reader, so the reports still in the pipe are read after
  // the kill. That loop ends because the parent has closed its own write end and the child's
  // closes with its death.
  kill(pid, SIGKILL);
  while (::read(fds[0], &value, sizeof value) == sizeof value) last = value;
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 40);

  auto box = store->openBox("crash");
  // Indices start at 0, so last = 40 means 41 reported writes. A 42nd may be on file if the kill
  // came after its frame was written but before its report.
  const int kept = int(box->size());
  // every write the writer saw finish is there; at most the one in flight is lost
  EXPECT_TRUE(kept == last + 1 || kept == last + 2) << kept << " kept, " << last + 1 << " reported";
  expectPrefix(*box, kept);
}

}  // namespace
