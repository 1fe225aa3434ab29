/*
 * Runs AppHiveImpl against real box files in a temporary directory that is new for each test. A
 * test may first seed files or change `specs`, then start the hive, use its getters and savers,
 * and compare the lines collected in `reports`; an empty list means nothing went wrong. To look at
 * the stored data itself, a test closes the hive and opens the same files through a BoxStore. That
 * order matters, because an open box is locked and a second opener is refused.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/data/datasources/local/app_hive_impl.h"
#include "app/data/datasources/local/box.h"
#include "box_test_records.h"

using namespace zelmora;
using namespace zelmora::box_test;

namespace {

// Gives no id both for a value that is not an Item and for an Item whose id is unset.
std::optional<QString> idOfItem(const BoxValue& v) {
  const Item* i = v.as<Item>();
  return i ? i->id : std::nullopt;
}

// Turns a list into short text such as "a=1", so one comparison covers order, ids and prices.
// Every value must hold an Item, since the price is read through the pointer without a check.
// Items made without a price show up as 100.
std::vector<QString> ids(const std::vector<BoxValue>& values) {
  std::vector<QString> out;
  for (const BoxValue& v : values)
    out.push_back(idOfItem(v).value_or("<none>") + "=" + QString::number(v.as<Item>()->price));
  return out;
}

class AppHiveTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
  // directory.
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

  // `specs` is copied here, so a test has to change it before calling start(). The tracking
  // callback writes into the fixture, which outlives every hive made in a test.
  AppHiveOptions options() {
    AppHiveOptions o;
    o.directory = tmp.path();
    o.registerAdapters = registerTestAdapters;
    o.productId = o.printerId = o.shopId = idOfItem;
    o.tracking = [this](const QString& r) { reports << r; };
    o.specs = specs;
    return o;
  }
  // Returns an owning pointer so that a test can close the boxes with reset() or by leaving a
  // scope, and then start again on the same files.
  std::unique_ptr<AppHiveImpl> start() {
    auto hive = std::make_unique<AppHiveImpl>(options());
    QCoro::waitFor(hive->init());
    return hive;
  }
  // Writes a box directly, as an earlier run of the application would have left it.
  void seed(const QString& box, const std::vector<std::pair<BoxKey, BoxValue>>& entries) {
    // The store is local, so the box is free again when start() wants it. The adapters come before
    // openBox because opening a box decodes its values.
    BoxStore store(tmp.path());
    registerTestAdapters(store.adapters());
    store.openBox(box)->putAll(entries);
  }
  QString file(const QString& box) const { return tmp.path() + '/' + BoxStore::dataFileName(box); }

  QTemporaryDir tmp;
  HiveBoxSpecs specs;
  QStringList reports;
};

TEST_F(AppHiveTest, InitOpensTheEightVersionedBoxesAndTheSchemaBox) {
  auto hive = start();
  EXPECT_EQ(reports, QStringList());
  // QDir sorts by name by default, so the expected list is alphabetical. The schema box has no
  // version in its name; it is the one that records the versions of the others.
  QStringList files = QDir(tmp.path()).entryList({"*.box"}, QDir::Files);
  EXPECT_EQ(files,
            (QStringList{"pos.category.byshop.v1.box", "pos.menu.byshop.v1.box",
                         "pos.printer_device.v1.box", "pos.product.byshop.v1.box",
                         "pos.schema.meta.box", "pos.shop.byid.v1.box", "pos.shop.meta.v1.box",
                         "pos.table.byshopgroup.v1.box", "pos.table_group.byshop.v1.box"}));
  // all versions at 1: the schema box is not written
  EXPECT_EQ(QFile(file("pos.schema.meta")).size(), 0);
}

TEST_F(AppHiveTest, RaisedSchemaVersionPurgesTheOlderBoxes) {
  seed("pos.product.byshop.v1", {{"s1", BoxValue::list({BoxValue::of(item("old1"))})}});
  seed("pos.product.byshop.v2", {{"s1", BoxValue::list({BoxValue::of(item("old2"))})}});
  seed("pos.category.byshop.v1", {{"s1", BoxValue::list({})}});
  seed("pos.schema.meta", {{"pos.product.byshop", BoxValue::integer(1)}});
  // The recorded version is 1 and the wanted one is 3, so both v1 and v2 have to go, although only
  // 1 was ever recorded. The category box stays at version 1 and must survive.
  specs.product.version = 3;
  {
    auto hive = start();
    EXPECT_FALSE(QFile::exists(file("pos.product.byshop.v1")));
    EXPECT_FALSE(QFile::exists(file("pos.product.byshop.v2")));
    EXPECT_TRUE(QFile::exists(file("pos.category.byshop.v1")));
    EXPECT_TRUE(QCoro::waitFor(hive->getProducts("s1")).empty());
    QCoro::waitFor(hive->saveProducts({BoxValue::of(item("new"))}, "s1"));
  }
  BoxStore store(tmp.path());
  auto schema = store.openBox("pos.schema.meta");
  // Only the raised box gets an entry; boxes still at version 1 are not recorded.
  EXPECT_EQ(schema->keys(), (std::vector<BoxKey>{"pos.product.byshop"}));
  EXPECT_EQ(*schema->get("pos.product.byshop"), BoxValue::integer(3));
  // `store` lives to the end of the test, so the box is closed here to let the next start open it.
  schema->close();
  // the next start finds version 3 recorded and keeps the box
  auto hive = start();
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))), (std::vector<QString>{"new=100"}));
  EXPECT_EQ(reports, QStringList());
}

TEST_F(AppHiveTest, UnreadableBoxIsDeletedAndStartsEmptyWhileADamagedTailIsOnlyCut) {
  seed("pos.category.byshop.v1", {{"s1", BoxValue::list({BoxValue::of(item("c"))})}});
  seed("pos.product.byshop.v1", {{"s1", BoxValue::list({BoxValue::of(item("p"))})}});
  // A category value tagged with type id 9, which has no adapter.
  {
    QFile f(file("pos.category.byshop.v1"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    // An integer needs no adapter, so an empty registry can encode it. The frame is then altered
    // to look like a value of an unknown type.
    const BoxValue unknown = BoxValue::integer(0);
    std::string frame = encodeBoxFrame("s2", &unknown, AdapterRegistry());
    // Counted from the end: 4 checksum bytes, 8 bytes of integer, then the tag, which makes 13.
    // Adapter types are tagged as 32 plus their id, so id 9 becomes 41.
    frame[frame.size() - 13] = char(32 + 9);  // the tag byte of the value
    // The checksum covers everything but its own four bytes and has to be computed again after the
    // tag changes. With the old one the frame would count as damaged and not as an unknown type.
    const uint32_t crc = boxCrc32(reinterpret_cast<const uint8_t*>(frame.data()), frame.size() - 4);
    // Stored with the lowest byte first.
    for (int i = 0; i < 4; ++i) frame[frame.size() - 4 + i] = char(crc >> (8 * i));
    f.write(frame.data(), qint64(frame.size()));
  }
  {
    QFile f(file("pos.product.byshop.v1"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    // The length is passed explicitly because the bytes include zeros, at which a plain C string
    // would end.
    f.write("\x20\x00\x00\x00\x01", 5);  // a torn frame
  }
  auto hive = start();
  // One line only: cutting the torn frame off the product box is not reported.
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].startsWith(
      "Open box 'pos.category.byshop.v1' error: No adapter is registered for type id 9"))
      << reports[0].toStdString();
  // The whole box is gone, including the readable "s1" entry that stood before the unknown one.
  EXPECT_TRUE(QCoro::waitFor(hive->getCategories("s1")).empty());
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))), (std::vector<QString>{"p=100"}));
}

TEST_F(AppHiveTest, BoxLockedElsewhereStaysUnopenedAndIsNotWiped) {
  seed("pos.shop.byid.v1", {{"s1", BoxValue::of(item("s1"))}});
  BoxStore other(tmp.path());
  registerTestAdapters(other.adapters());
  // Both handles are kept for the whole test, so the locks are still held while the hive starts.
  auto shops = other.openBox("pos.shop.byid.v1");
  auto held = other.openBox("pos.shop.meta.v1");
  held->put(kCurrentShopIdKey, BoxValue::string("s1"));

  auto hive = start();
  const auto locked = [](const char* box) {
    return QString("Box '%1' is already open elsewhere (its lock is held)").arg(box);
  };
  // A cache box tries delete and reopen (both refused); a device-only box is left alone.
  EXPECT_EQ(reports,
            (QStringList{"Open box 'pos.shop.byid.v1' error: " + locked("pos.shop.byid.v1"),
                         "Delete box error: " + locked("pos.shop.byid.v1"),
                         "Reopen box 'pos.shop.byid.v1' error: " + locked("pos.shop.byid.v1"),
                         "Open box 'pos.shop.meta.v1' error: " + locked("pos.shop.meta.v1"),
                         "Boxes unavailable: pos.shop.byid.v1, pos.shop.meta.v1"}));
  EXPECT_EQ(shops->size(), 1u);
  EXPECT_EQ(*held->get(kCurrentShopIdKey), BoxValue::string("s1"));
  reports.clear();
  EXPECT_EQ(hive->getShop(), std::nullopt);
  EXPECT_EQ(hive->getShop(), std::nullopt);
  // Two calls, one line: the same problem is logged once, not on every read.
  EXPECT_EQ(reports, QStringList{"Cannot resolve current shop: shop boxes are unavailable"});
  QCoro::waitFor(hive->removeShop());  // does nothing
  EXPECT_EQ(held->size(), 1u);
}

TEST_F(AppHiveTest, FailedInitLeavesEveryOperationEmptyAndQuiet) {
  auto o = options();
  // The second ItemAdapter claims type id 0, which is already taken. Init therefore fails before a
  // box is opened, and the directory stays empty.
  o.registerAdapters = [](AdapterRegistry& r) {
    registerTestAdapters(r);
    r.registerAdapter(std::make_shared<ItemAdapter>());
  };
  AppHiveImpl hive(o);
  QCoro::waitFor(hive.init());
  EXPECT_EQ(reports,
            QStringList{"Init error: There is already an adapter for type id 0 (Product)"});
  EXPECT_TRUE(QDir(tmp.path()).isEmpty());
  // From here on, writes return without throwing or creating files, lists come back empty, single
  // reads give nullopt, and printer changes answer false.
  QCoro::waitFor(hive.saveProducts({BoxValue::of(item("p"))}, "s1"));
  EXPECT_TRUE(QCoro::waitFor(hive.getProducts("s1")).empty());
  EXPECT_EQ(QCoro::waitFor(hive.getProduct("p", "s1")), std::nullopt);
  EXPECT_FALSE(QCoro::waitFor(hive.updatePrinter(BoxValue::of(item("d")))));
  EXPECT_FALSE(QCoro::waitFor(hive.deletePrinter("d")));
  EXPECT_TRUE(QCoro::waitFor(hive.getPrinters()).empty());
  QCoro::waitFor(hive.saveShop(BoxValue::of(item("s1"))));  // both steps skipped
  EXPECT_EQ(hive.getShop(), std::nullopt);
  EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(AppHiveTest, CurrentShop) {
  auto hive = start();
  EXPECT_EQ(hive->getShop(), std::nullopt);
  QCoro::waitFor(hive->saveShop(BoxValue::of(item("s1"))));
  EXPECT_EQ(*hive->getShop()->as<Item>(), item("s1"));
  // Only the mark for the current shop is cleared. The shop record stays, which is why "s1" is
  // still among the keys below.
  QCoro::waitFor(hive->removeShop());
  EXPECT_EQ(hive->getShop(), std::nullopt);
  EXPECT_EQ(reports, QStringList());

  Item noId = item("x");
  noId.id.reset();
  QCoro::waitFor(hive->saveShop(BoxValue::of(noId)));
  EXPECT_EQ(hive->getShop(), std::nullopt);  // stored under "" and marked "", which means none
  EXPECT_EQ(reports, QStringList());
  hive.reset();

  BoxStore store(tmp.path());
  registerTestAdapters(store.adapters());
  // The empty key was saved last but is listed first, so keys come back sorted and not in the
  // order of writing.
  EXPECT_EQ(store.openBox("pos.shop.byid.v1")->keys(), (std::vector<BoxKey>{"", "s1"}));
  // Marks a shop that has no record, which is a different case from having no mark: it is
  // reported, and only once for two reads.
  store.openBox("pos.shop.meta.v1")->put(kCurrentShopIdKey, BoxValue::string("gone"));
  store.openBox("pos.shop.meta.v1")->close();
  hive = start();
  EXPECT_EQ(hive->getShop(), std::nullopt);
  EXPECT_EQ(hive->getShop(), std::nullopt);
  EXPECT_EQ(
      reports,
      QStringList{"Cannot resolve current shop: current shop 'gone' is missing from the shop box"});

  // a shop id too long for a key reaches the caller of saveShop
  auto attempt = [&]() -> QCoro::Task<QString> {
    try {
      co_await hive->saveShop(BoxValue::of(item(QString(256, 'k'))));
    } catch (const BoxError& e) {
      co_return e.message();
    }
    co_return QString();
  };
  EXPECT_EQ(QCoro::waitFor(attempt()),
            "Key is 256 bytes long; at most 255 bytes of UTF-8 are allowed");
}

TEST_F(AppHiveTest, ProductsAreReplacedMergedAndDeletedPerShop) {
  {
    auto hive = start();
    QCoro::waitFor(
        hive->saveProducts({BoxValue::of(item("a", 1)), BoxValue::of(item("b", 2))}, "s1"));
    QCoro::waitFor(hive->saveProducts({BoxValue::of(item("z", 9))}, "s2"));
    // Merging goes by id: "b" is replaced in its place and "c" is added at the end, giving a=1,
    // b=20, c=3. The single update then turns a=1 into a=10.
    QCoro::waitFor(
        hive->updateProducts({BoxValue::of(item("b", 20)), BoxValue::of(item("c", 3))}, "s1"));
    QCoro::waitFor(hive->updateProduct(BoxValue::of(item("a", 10)), "s1"));
  }
  auto hive = start();  // everything above survived a restart
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))),
            (std::vector<QString>{"a=10", "b=20", "c=3"}));
  EXPECT_EQ(QCoro::waitFor(hive->getProduct("c", "s1"))->as<Item>()->price, 3);
  EXPECT_EQ(QCoro::waitFor(hive->getProduct("z", "s1")), std::nullopt);
  // "q" is not in the list and is simply passed over. Shop "s2" keeps its own list throughout.
  QCoro::waitFor(hive->deleteProductByIds({"a", "c", "q"}, "s1"));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))), (std::vector<QString>{"b=20"}));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s2"))), (std::vector<QString>{"z=9"}));
  EXPECT_TRUE(QCoro::waitFor(hive->getProducts("s3")).empty());
  EXPECT_EQ(reports, QStringList());
}

// The box keeps the decoded catalogue between reads: each read owns its list (changing one
// changes neither the box nor the next read), and every write is seen by the next read and
// merged over what was last written, never over a list a reader changed.
TEST_F(AppHiveTest, ACatalogueKeptBetweenReadsFollowsEveryWrite) {
  auto hive = start();
  QCoro::waitFor(
      hive->saveProducts({BoxValue::of(item("a", 1)), BoxValue::of(item("b", 2))}, "s1"));
  std::vector<BoxValue> first = QCoro::waitFor(hive->getProducts("s1"));
  EXPECT_EQ(ids(first), (std::vector<QString>{"a=1", "b=2"}));
  // The reader's copy is now b=2, x=9. If the hive shared that list, the next read or the next
  // merge would show it.
  first.erase(first.begin());
  first.push_back(BoxValue::of(item("x", 9)));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))), (std::vector<QString>{"a=1", "b=2"}));

  QCoro::waitFor(hive->updateProduct(BoxValue::of(item("c", 3)), "s1"));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))),
            (std::vector<QString>{"a=1", "b=2", "c=3"}));
  QCoro::waitFor(hive->updateProducts({BoxValue::of(item("a", 5))}, "s1"));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))),
            (std::vector<QString>{"a=5", "b=2", "c=3"}));
  QCoro::waitFor(hive->deleteProductByIds({"b"}, "s1"));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))), (std::vector<QString>{"a=5", "c=3"}));
  QCoro::waitFor(hive->saveProducts({BoxValue::of(item("z", 7))}, "s1"));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getProducts("s1"))), (std::vector<QString>{"z=7"}));
  EXPECT_EQ(reports, QStringList());

  // The first hive has to be closed before the second one can open the files. The temporary
  // returned by start() lives until the end of the whole expression, so it is still there while
  // the read is awaited.
  hive.reset();
  EXPECT_EQ(ids(QCoro::waitFor(start()->getProducts("s1"))), (std::vector<QString>{"z=7"}));
}

TEST_F(AppHiveTest, GuardedWriteTurnsAStorageErrorIntoALogLine) {
  auto hive = start();
  // 256 ASCII letters take 256 bytes in UTF-8, one more than a key may have. Unlike saveShop,
  // which passes this error on, these savers log it and return normally.
  const QString longId(256, 's');
  QCoro::waitFor(hive->saveProducts({BoxValue::of(item("a"))}, longId));
  QCoro::waitFor(hive->saveCategories({BoxValue::of(item("c"))}, longId));
  EXPECT_EQ(
      reports,
      (QStringList{
          "Save products error: Key is 256 bytes long; at most 255 bytes of UTF-8 are allowed",
          "Save categories error: Key is 256 bytes long; at most 255 bytes of UTF-8 are allowed"}));
  // Reading with the same impossible key gives an empty list and does not throw.
  EXPECT_TRUE(QCoro::waitFor(hive->getProducts(longId)).empty());
  EXPECT_EQ(QFile(file("pos.product.byshop.v1")).size(), 0);
}

TEST_F(AppHiveTest, CatalogueAndTableListsUseTheirKeys) {
  {
    auto hive = start();
    QCoro::waitFor(hive->saveCategories({BoxValue::of(item("c"))}, "s1"));
    QCoro::waitFor(hive->saveMenus({BoxValue::of(item("m"))}, "s1"));
    QCoro::waitFor(hive->saveTableGroups({BoxValue::of(item("g1"))}, "s1"));
    QCoro::waitFor(
        hive->saveTables({BoxValue::of(item("t1")), BoxValue::of(item("t2"))}, "g1", "s1"));
    EXPECT_EQ(ids(QCoro::waitFor(hive->getTables("g1", "s1"))),
              (std::vector<QString>{"t1=100", "t2=100"}));
    EXPECT_TRUE(QCoro::waitFor(hive->getTables("g2", "s1")).empty());
    EXPECT_EQ(ids(QCoro::waitFor(hive->getCategories("s1"))), (std::vector<QString>{"c=100"}));
    EXPECT_EQ(ids(QCoro::waitFor(hive->getMenus("s1"))), (std::vector<QString>{"m=100"}));
    EXPECT_EQ(ids(QCoro::waitFor(hive->getTableGroups("s1"))), (std::vector<QString>{"g1=100"}));
  }
  BoxStore store(tmp.path());
  registerTestAdapters(store.adapters());
  // The key puts the shop before the group, the reverse of the argument order of saveTables and
  // getTables.
  EXPECT_EQ(store.openBox("pos.table.byshopgroup.v1")->keys(), (std::vector<BoxKey>{"s1:g1"}));
}

TEST_F(AppHiveTest, PrinterStationsKeepInsertionOrder) {
  auto hive = start();
  QCoro::waitFor(hive->savePrinters({BoxValue::of(item("d1", 1)), BoxValue::of(item("d2", 2))}));
  // Updating a known id keeps its position; an unknown id such as "d3" is added at the end.
  EXPECT_TRUE(QCoro::waitFor(hive->updatePrinter(BoxValue::of(item("d1", 10)))));
  EXPECT_TRUE(QCoro::waitFor(hive->updatePrinter(BoxValue::of(item("d3", 3)))));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getPrinters())),
            (std::vector<QString>{"d1=10", "d2=2", "d3=3"}));
  EXPECT_TRUE(QCoro::waitFor(hive->deletePrinter("d2")));
  // Deleting an id that is not there counts as success; false is what a hive whose init failed
  // answers.
  EXPECT_TRUE(QCoro::waitFor(hive->deletePrinter("nope")));
  EXPECT_EQ(ids(QCoro::waitFor(hive->getPrinters())), (std::vector<QString>{"d1=10", "d3=3"}));
  // saving replaces them all: the new list is written before the old one is dropped
  EXPECT_TRUE(QCoro::waitFor(
      hive->savePrinters({BoxValue::of(item("d9", 9)), BoxValue::of(item("d8", 8))})));
  // "d9" before "d8" shows that the order is that of the saved list and not of the ids.
  EXPECT_EQ(ids(QCoro::waitFor(hive->getPrinters())), (std::vector<QString>{"d9=9", "d8=8"}));
  hive.reset();
  BoxStore store(tmp.path());
  registerTestAdapters(store.adapters());
  // Counts the entries in the file, to prove that the replaced stations were removed from disk
  // too.
  EXPECT_EQ(store.openBox("pos.printer_device.v1")->size(), 2u);
}

}  // namespace
