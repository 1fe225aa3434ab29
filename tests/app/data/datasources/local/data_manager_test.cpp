#include "app/data/datasources/local/data_manager.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/data/datasources/local/box.h"
#include "app/data/datasources/local/box_frame.h"
#include "app/data/datasources/local/record_adapters.h"

#include "tests/support/task_runner.h"

using namespace zelmora;
using zelmora_test::runTask;

namespace {

class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    SharedPreferences::releaseAll();
  }
  void TearDown() override { SharedPreferences::releaseAll(); }

  // A fresh process over the same folder: preferences read again, boxes opened again.
  std::shared_ptr<DataManagerImpl> start() {
    SharedPreferences::releaseAll();
    std::shared_ptr<DataManagerImpl> data = runTask(DataManagerImpl::create(
        PreferencesFiles{tmp.path()}, tmp.path() + "/boxes", QStringLiteral("vi"), false));
    runTask(data->init());
    return data;
  }

  // A fresh process over the same boxes, with the box store's reports collected in `reports`;
  // the manager of an earlier call must be gone.
  std::shared_ptr<DataManagerImpl> startReporting(QStringList& reports) {
    SharedPreferences::releaseAll();
    prefs = SharedPreferences::empty(tmp.filePath("prefs.json"));
    AppHiveOptions options = DataManagerImpl::hiveOptions(tmp.path() + "/boxes");
    options.tracking = [&reports](const QString& report) { reports << report; };
    auto data = std::make_shared<DataManagerImpl>(
        std::make_unique<AppPreferencesImpl>(*prefs, QStringLiteral("vi")),
        std::make_unique<WebLocalImpl>(*prefs, nullptr, tmp.filePath("tokens.json")),
        std::make_unique<AppHiveImpl>(options));
    runTask(data->init());
    return data;
  }

  QTemporaryDir tmp;
  std::unique_ptr<SharedPreferences> prefs;
};

Shop shop(bool pricesIncludeTax) {
  Shop s;
  s.shopId = QStringLiteral("s1");
  s.shopName = QStringLiteral("Quán");
  s.isPriceIncludedTax = pricesIncludeTax;
  s.role = UserRole::manager;
  s.passwordWifi = QStringLiteral("guest-wifi");
  return s;
}

TEST_F(DataManagerTest, CatalogueTablesShopAndStationsSurviveARestart) {
  const QString s1 = QStringLiteral("s1");
  Product latte;
  latte.id = QStringLiteral("p1");
  latte.name = QStringLiteral("Latte");
  latte.price = 45000;
  latte.type = ProductType::configurable;
  Product tea = latte;
  tea.id = QStringLiteral("p2");
  tea.name = QStringLiteral("Tea");
  Category drinks;
  drinks.id = QStringLiteral("c1");
  drinks.itemIds = {QStringLiteral("p1"), QStringLiteral("p2")};
  HomeMenu menu;
  menu.id = QStringLiteral("m1");
  menu.categoryIds = {QStringLiteral("c1")};
  TableGroup floor{QStringLiteral("g1"), QStringLiteral("Floor"), true};
  TableInfo table;
  table.id = QStringLiteral("t1");
  table.status = TableStatusEnum::occupied;
  table.seatTime = DateTime::utc(2026, 12, 14, 18, 5);
  POSPrinterDevice kitchen;
  kitchen.id = QStringLiteral("st1");
  kitchen.ip = QStringLiteral("127.0.0.1");
  kitchen.billTypes = {BillType::food_service_counter_receipt};
  kitchen.isSupportDevice = false;

  {
    auto data = start();
    runTask(data->saveShop(shop(true)));
    runTask(data->saveProducts({latte, tea}, s1));
    runTask(data->saveCategories({drinks}, s1));
    runTask(data->saveMenus({menu}, s1));
    runTask(data->saveTableGroups({floor}, s1));
    runTask(data->saveTables({table}, QStringLiteral("g1"), s1));
    runTask(data->savePrinters({kitchen}));
  }

  auto data = start();
  EXPECT_EQ(data->getShop(), shop(true));
  EXPECT_EQ(runTask(data->getProducts(s1)), (std::vector<Product>{latte, tea}));
  // Each read owns its products: changing them changes neither the store nor the next read.
  std::vector<Product> read = runTask(data->getProducts(s1));
  read.front().price = 1;
  EXPECT_EQ(runTask(data->getProducts(s1)), (std::vector<Product>{latte, tea}));
  EXPECT_EQ(runTask(data->getProduct(QStringLiteral("p2"), s1)), tea);
  EXPECT_EQ(runTask(data->getCategories(s1)), std::vector<Category>{drinks});
  EXPECT_EQ(runTask(data->getMenus(s1)), std::vector<HomeMenu>{menu});
  EXPECT_EQ(runTask(data->getTableGroups(s1)), std::vector<TableGroup>{floor});
  EXPECT_EQ(runTask(data->getTables(QStringLiteral("g1"), s1)), std::vector<TableInfo>{table});
  EXPECT_TRUE(runTask(data->getTables(QStringLiteral("g2"), s1)).empty());
  EXPECT_EQ(runTask(data->getPrinters()), std::vector<POSPrinterDevice>{kitchen});

  // Changes go to the box of the shop and survive as well.
  tea.price = 30000;
  runTask(data->updateProduct(tea, s1));
  runTask(data->deleteProductByIds({QStringLiteral("p1")}, s1));
  kitchen.name = QStringLiteral("Kitchen");
  EXPECT_TRUE(runTask(data->updatePrinter(kitchen)));
  POSPrinterDevice bar;
  bar.id = QStringLiteral("st2");
  EXPECT_TRUE(runTask(data->updatePrinter(bar)));  // a station not stored yet is added
  EXPECT_TRUE(runTask(data->deletePrinter(QStringLiteral("st2"))));
  data.reset();
  data = start();
  EXPECT_EQ(runTask(data->getProducts(s1)), std::vector<Product>{tea});
  EXPECT_EQ(runTask(data->getPrinters()), std::vector<POSPrinterDevice>{kitchen});
}

TEST_F(DataManagerTest, PriceIncludedTaxAsksTheStoredShopFirst) {
  auto data = start();
  data->preferences().savePriceIncludedTax(false);
  EXPECT_FALSE(data->getPriceIncludedTax());
  runTask(data->saveShop(shop(true)));
  EXPECT_TRUE(data->getPriceIncludedTax());
  runTask(data->removeShop());
  EXPECT_FALSE(data->getPriceIncludedTax());
  data->preferences().savePriceIncludedTax(true);
  EXPECT_TRUE(data->getPriceIncludedTax());
}

TEST_F(DataManagerTest, BoxOperationsBeforeInitFindNothingAndFailNothing) {
  SharedPreferences::releaseAll();
  auto data = runTask(DataManagerImpl::create(PreferencesFiles{tmp.path()}, tmp.path() + "/boxes",
                                              QStringLiteral("vi"), false));
  EXPECT_FALSE(data->getShop().has_value());
  EXPECT_TRUE(runTask(data->getProducts(QStringLiteral("s1"))).empty());
  EXPECT_FALSE(runTask(data->getProduct(QStringLiteral("p1"), QStringLiteral("s1"))).has_value());
  runTask(data->saveCategories({Category{}}, QStringLiteral("s1")));
  EXPECT_FALSE(runTask(data->updatePrinter(POSPrinterDevice{})));
  EXPECT_FALSE(runTask(data->deletePrinter(QStringLiteral("st1"))));
}

// A manager that outlives a release of the process-wide stores (an earlier walk's objects while
// the next one opens afresh) keeps reading and writing its own store, into its own file.
TEST_F(DataManagerTest, AManagerKeepsItsStoreAcrossAReleaseOfTheStores) {
  auto earlier = start();
  earlier->preferences().saveLanguage(QStringLiteral("en"));
  SharedPreferences::releaseAll();
  auto later = runTask(DataManagerImpl::create(PreferencesFiles{tmp.path()}, tmp.path() + "/later",
                                               QStringLiteral("vi"), false));
  earlier->preferences().saveHomeGridCount(6);
  EXPECT_EQ(earlier->preferences().getLanguage(), QStringLiteral("en"));
  EXPECT_EQ(earlier->preferences().getHomeGridCount(), 6);
  EXPECT_EQ(later->preferences().getLanguage(), QStringLiteral("en"));
  EXPECT_EQ(later->preferences().getHomeGridCount(), 4);  // read from the file before that write
  EXPECT_EQ(
      SharedPreferences::load(PreferencesFiles{tmp.path()}.mainPath())->getInt("homeGridCount"), 6);
}

TEST_F(DataManagerTest, ClearAllRemovesEveryPreferenceAndTheTokens) {
  auto data = start();
  data->preferences().saveHomeGridCount(6);
  data->preferences().saveLanguage(QStringLiteral("en"));
  runTask(data->writeAccessToken(QStringLiteral("access-1")));
  data->clearAll();
  EXPECT_EQ(data->preferences().getHomeGridCount(), 4);
  EXPECT_EQ(data->preferences().getLanguage(), QStringLiteral("vi"));
  EXPECT_FALSE(runTask(data->readAccessToken()).has_value());
}

TEST_F(DataManagerTest, TheTokenViewCarriesTheStoredTokensOnceLoaded) {
  {
    auto data = start();
    runTask(data->writeAccessToken(QStringLiteral("access-1")));
    runTask(data->writeRefreshToken(QStringLiteral("refresh-1")));
  }
  auto data = start();
  DataManagerTokenStorage tokens(data);
  EXPECT_FALSE(tokens.readAccessToken().has_value());
  runTask(tokens.load());
  EXPECT_TRUE(tokens.loaded());
  EXPECT_EQ(tokens.readAccessToken(), QStringLiteral("access-1"));
  EXPECT_EQ(tokens.readRefreshToken(), QStringLiteral("refresh-1"));

  runTask(tokens.writeAccessToken(QStringLiteral("access-2")));
  EXPECT_EQ(tokens.readAccessToken(), QStringLiteral("access-2"));
  EXPECT_EQ(runTask(data->readAccessToken()), QStringLiteral("access-2"));
  // Tokens never reach the preferences file.
  QFile prefs(PreferencesFiles{tmp.path()}.mainPath());
  ASSERT_TRUE(!prefs.exists() || prefs.open(QIODevice::ReadOnly));
  EXPECT_FALSE(prefs.readAll().contains("access-2"));
}

// A box written by a build that knew a record type this one does not: the whole box fails to
// open, is deleted and starts empty; the other boxes and start-up carry on.
TEST_F(DataManagerTest, ABoxWithAnUnknownTypeIdIsRepairedAtInit) {
  const QString s1 = QStringLiteral("s1");
  Product latte;
  latte.id = QStringLiteral("p1");
  latte.name = QStringLiteral("Latte");
  POSPrinterDevice kitchen;
  kitchen.id = QStringLiteral("st1");
  {
    auto data = start();
    runTask(data->saveShop(shop(false)));
    runTask(data->saveProducts({latte}, s1));
    runTask(data->savePrinters({kitchen}));
  }
  {
    // A product list of shop s2 whose only element is tagged with type id 45 (tag 77).
    QFile f(tmp.path() + "/boxes/" + BoxStore::dataFileName("pos.product.byshop.v1"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    const BoxValue list = BoxValue::list({BoxValue::integer(0)});
    std::string frame = encodeBoxFrame("s2", &list, AdapterRegistry());
    ASSERT_EQ(frame[frame.size() - 13], char(box_tag::integer));
    frame[frame.size() - 13] = char(32 + kMaxBoxTypeId + 1);
    const uint32_t crc = boxCrc32(reinterpret_cast<const uint8_t*>(frame.data()), frame.size() - 4);
    for (int i = 0; i < 4; ++i) frame[frame.size() - 4 + i] = char(crc >> (8 * i));
    ASSERT_EQ(f.write(frame.data(), qint64(frame.size())), qint64(frame.size()));
  }

  QStringList reports;
  auto data = startReporting(reports);
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].startsWith("Open box 'pos.product.byshop.v1' error: Unknown tag 77"))
      << reports[0].toStdString();
  EXPECT_TRUE(runTask(data->getProducts(s1)).empty());
  EXPECT_EQ(data->getShop(), shop(false));
  EXPECT_EQ(runTask(data->getPrinters()), std::vector<POSPrinterDevice>{kitchen});

  // The repaired box works like a new one, across a restart too.
  runTask(data->saveProducts({latte}, s1));
  data.reset();
  EXPECT_EQ(runTask(start()->getProducts(s1)), std::vector<Product>{latte});
}

// A station as an older or damaged build could leave it: the record under the station type id
// with its id field empty.
struct IdlessStation {
  bool operator==(const IdlessStation&) const = default;
};
class IdlessStationAdapter final : public RecordAdapter<IdlessStation> {
 public:
  uint8_t typeId() const override { return static_cast<uint8_t>(BoxTypeId::POSPrinterDevice); }
  void write(const IdlessStation&, BoxWriter& w) const override {
    w.writeByte(2);
    w.writeString(0, std::nullopt);
    w.writeString(1, QStringLiteral("Bar"));
  }
  IdlessStation read(BoxReader&) const override { return {}; }
};

// The stations exist only on this device: one unreadable station costs that station alone, the
// others open and are written back, and a later start reads them without another repair.
TEST_F(DataManagerTest, AStationWithoutAnIdIsSkippedAndTheOtherStationsKept) {
  POSPrinterDevice kitchen, counter;
  kitchen.id = QStringLiteral("st1");
  kitchen.name = QStringLiteral("Kitchen");
  counter.id = QStringLiteral("st3");
  counter.name = QStringLiteral("Counter");
  start().reset();  // creates the box folder
  const QString path = tmp.path() + "/boxes/" + BoxStore::dataFileName("pos.printer_device.v1");
  {
    AdapterRegistry real, idless;
    registerRecordAdapters(real);
    idless.registerAdapter(std::make_shared<IdlessStationAdapter>());
    const BoxValue first = BoxValue::of(kitchen), bad = BoxValue::of(IdlessStation{}),
                   third = BoxValue::of(counter);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const std::string& frame :
         {encodeBoxFrame(0u, &first, real), encodeBoxFrame(1u, &bad, idless),
          encodeBoxFrame(2u, &third, real)})
      ASSERT_EQ(f.write(frame.data(), qint64(frame.size())), qint64(frame.size()));
  }

  QStringList reports;
  auto data = startReporting(reports);
  EXPECT_EQ(reports, QStringList{"Skipped unreadable record 1 of box 'pos.printer_device.v1': A "
                                 "printer station is stored without its id"});
  EXPECT_EQ(runTask(data->getPrinters()), (std::vector<POSPrinterDevice>{kitchen, counter}));
  // New stations go after the highest key ever used, never onto the skipped one's place.
  POSPrinterDevice bar;
  bar.id = QStringLiteral("st4");
  EXPECT_TRUE(runTask(data->updatePrinter(bar)));
  data.reset();

  reports.clear();
  data = startReporting(reports);
  EXPECT_EQ(reports, QStringList());
  EXPECT_EQ(runTask(data->getPrinters()), (std::vector<POSPrinterDevice>{kitchen, counter, bar}));
  BoxStore store(tmp.path() + "/boxes");
  registerRecordAdapters(store.adapters());
  data.reset();
  EXPECT_EQ(store.openBox("pos.printer_device.v1")->keys(), (std::vector<BoxKey>{0u, 2u, 3u}));
}

// One byte flipped inside the middle station (its length intact): that station is skipped and
// named in the log, the stations before and after it stay, and the file is written back whole.
TEST_F(DataManagerTest, AStationDamagedInsideTheBoxCostsThatStationAlone) {
  POSPrinterDevice kitchen, bar, counter;
  kitchen.id = QStringLiteral("st1");
  kitchen.name = QStringLiteral("Kitchen");
  bar.id = QStringLiteral("st2");
  bar.name = QStringLiteral("Bar");
  counter.id = QStringLiteral("st3");
  counter.name = QStringLiteral("Counter");
  start().reset();  // creates the box folder
  const QString path = tmp.path() + "/boxes/" + BoxStore::dataFileName("pos.printer_device.v1");
  AdapterRegistry real;
  registerRecordAdapters(real);
  const BoxValue first = BoxValue::of(kitchen), middle = BoxValue::of(bar),
                 third = BoxValue::of(counter);
  const std::string a = encodeBoxFrame(0u, &first, real);
  std::string b = encodeBoxFrame(1u, &middle, real);
  const std::string c = encodeBoxFrame(2u, &third, real);
  b[b.size() - 8] ^= 0x01;
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::string file = a + b + c;
    ASSERT_EQ(f.write(file.data(), qint64(file.size())), qint64(file.size()));
  }

  QStringList reports;
  auto data = startReporting(reports);
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].startsWith(
      QStringLiteral("Skipped unreadable record at byte %1 of box 'pos.printer_device.v1': ")
          .arg(a.size())))
      << reports[0].toStdString();
  EXPECT_EQ(runTask(data->getPrinters()), (std::vector<POSPrinterDevice>{kitchen, counter}));
  data.reset();

  reports.clear();
  data = startReporting(reports);
  EXPECT_EQ(reports, QStringList());
  EXPECT_EQ(runTask(data->getPrinters()), (std::vector<POSPrinterDevice>{kitchen, counter}));
}

}  // namespace
