/*
 * Tests set the fixture's fields and its fake order source, then build options whose callbacks
 * read those fields at the moment they are called. A field changed between two calls therefore
 * reaches a repository that already exists. The callbacks capture the fixture's this pointer, so a
 * repository made here must not be called after its fixture is gone. Both asked lists keep the
 * requested ids and template types in call order, while LogTail works on its own, by file offset.
 */
#pragma once

// Fakes the receipt repository tests share: the order-print source and the log's new lines.
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/receipt_repository_impl.h"
#include "repository_fixture.h"

namespace zelmora_test {

using namespace zelmora;

// The value is a by-value parameter so that it lives in the coroutine frame; a reference could
// dangle by the time the task is awaited.
inline QCoro::Task<Json> ready(Json value) {
  co_return value;
}

// getOrderPrint answers as set; the other operations are not used here.
class FakeOrders final : public AppRepository {
 public:
  enum class Mode { order, throws, failed, empty };
  Mode mode = Mode::order;
  OrderPrint print;
  std::vector<QString> asked;

  QCoro::Task<BaseResponse<OrderPrint>> getOrderPrint(QString orderId) override {
    asked.push_back(orderId);
    // The co_return below makes this body a coroutine, so the exception is kept in the task and
    // comes out where the task is awaited, not at the call.
    if (mode == Mode::throws) throw std::runtime_error("order print: unexpected JSON shape");
    BaseResponse<OrderPrint> response;
    // The modes failed and empty both leave data unassigned; they differ in isSuccess, which is
    // false for failed and true for empty.
    response.isSuccess = mode != Mode::failed;
    if (mode == Mode::order) response.data = print;
    co_return response;
  }
  // With no co_return these overrides are plain functions, so the logic_error leaves at the call
  // itself, before there is a task to await.
  QCoro::Task<BaseResponse<GeneralSetting>> getGeneralSetting() override { throw unused(); }
  QCoro::Task<BaseResponse<PaymentSetting>> getPaymentSetting() override { throw unused(); }
  QCoro::Task<BaseListResponse<RefundSetting>> getRefundSetting() override { throw unused(); }
  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override { throw unused(); }
  QCoro::Task<BaseListResponse<PrinterProfile>> getPrinterProfiles() override { throw unused(); }
  QCoro::Task<BaseResponse<UserPayout>> getUserPayouts() override { throw unused(); }
  QCoro::Task<std::optional<QString>> getPublicIP() override { throw unused(); }
  QCoro::Task<bool> isZuzu() override { throw unused(); }

 private:
  static std::logic_error unused() { return std::logic_error("not used by receipts"); }
};

// What the log file gained while the object lived.
class LogTail {
 public:
  LogTail() {
    // Flushing comes before the size is read; otherwise lines still buffered from earlier work
    // would reach the file later and count as new.
    logger().fileOutput().flushBuffer();
    start_ = QFileInfo(logger().fileOutput().logFile()).size();
  }
  std::string text() const {
    logger().fileOutput().flushBuffer();
    QFile log(logger().fileOutput().logFile());
    if (!log.open(QIODevice::ReadOnly) || !log.seek(start_)) return {};
    return log.readAll().toStdString();
  }

 private:
  qint64 start_ = 0;
};

// The receipt repository over the fakes: dollars, prices without tax, the template set here.
class ReceiptFakesFixture : public RepositoryFixture {
 protected:
  ReceiptFakesFixture() {
    data->preferences().saveCurrency(Currency::usd);
    data->preferences().savePriceIncludedTax(false);
  }
  ReceiptRepositoryOptions fakeOptions() {
    ReceiptRepositoryOptions options;
    options.printerV2 = [] { return true; };
    options.newShift = [] { return std::optional<bool>(); };
    options.cachedTemplate = [this](QString type) {
      asked.push_back(type);
      return ready(templateRecord);
    };
    options.appRepository = [this] { return orders; };
    options.signedInUserName = [this] { return signedIn; };
    return options;
  }
  std::shared_ptr<ReceiptRepositoryImpl> repositoryWith(ReceiptRepositoryOptions options) {
    return std::make_shared<ReceiptRepositoryImpl>(std::make_shared<ReceiptApiImpl>(client), data,
                                                   std::move(options));
  }

  std::shared_ptr<FakeOrders> orders = std::make_shared<FakeOrders>();
  std::optional<QString> signedIn;
  Json templateRecord;
  std::vector<QString> asked;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zelmora_test
