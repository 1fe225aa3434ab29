/*
 * Lets station print tests run without the real templates or an HTML engine, and records what was
 * asked of each. The repository numbers its HTML by call and the renderer keeps every HTML it is
 * given, so a test can follow a ticket from request to page and check the order. Both records grow
 * for the life of the object.
 */
#pragma once

// The kitchen template and the HTML renderer of station print tests, replaced: the template
// answers with HTML unless told to fail, the renderer draws a striped page of a set height.

#include <QtGui/QImage>

#include <deque>
#include <optional>
#include <vector>

#include "app/data/printing/printer_customer_util.h"
#include "app/data/repositories/receipt_repository.h"

namespace zelmora::test {

class StripedRenderer : public ReceiptImageRenderer {
 public:
  explicit StripedRenderer(int height = 120) : height_(height) {}
  // The picture depends on width and height alone; the paper size is ignored and rendering never
  // fails.
  QCoro::Task<std::optional<QImage>> renderHtmlToImage(QString html, printer_bridge::PaperSize,
                                                       int widthPx) override {
    htmls.push_back(html);
    QImage image(widthPx, height_, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Every fourth row is black, so ink reaches down the whole page: at height 120, rows 0, 4 and
    // so on to 116.
    for (int y = 0; y < height_; y += 4)
      for (int x = 0; x < widthPx; ++x) image.setPixelColor(x, y, Qt::black);
    co_return image;
  }
  std::vector<QString> htmls;

 private:
  int height_;
};

// The kitchen template: answers each call with HTML unless the next entry of `fails` says no.
class FakeKitchenReceipts : public ReceiptRepository {
 public:
  // The overrides from here to getCustomerReceipt return an empty default answer and record
  // nothing.
  QCoro::Task<BaseResponse<Json>> syncAllTemplates() override { co_return {}; }
  QCoro::Task<std::vector<QString>> getReceiptPrinterTypesInPrinters() override { co_return {}; }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionReceipt(QString) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionDeclineReceipt(
      QString) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftStaffBankReceipt(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftManagerWithdrawalReceipt() override {
    co_return {};
  }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftIngredientReceipt(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftProductReceipt(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftTotalReceipt(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> logPrint(PrintLogRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getCustomerReceipt(QString, QString,
                                                                        QString) override {
    co_return {};
  }

  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getKitchenReceipt(
      KitchenReceiptRequest request) override {
    // Recorded before the outcome is chosen, so failed calls count as well: if the first call
    // fails, the second answers "kitchen 2".
    requests.push_back(request);
    const bool fail = !fails.empty() && fails.front();
    if (!fails.empty()) fails.pop_front();
    BaseResponse<CustomerReceiptImageRes> response;
    // A failure is an answer without data, not an exception.
    if (fail) co_return response;
    CustomerReceiptImageRes image;
    image.html = QStringLiteral("<p>kitchen %1</p>").arg(requests.size());
    response.data = image;
    response.isSuccess = true;
    co_return response;
  }

  std::vector<KitchenReceiptRequest> requests;
  // One entry is used up per call, true meaning failure; once the list is empty, calls succeed.
  std::deque<bool> fails;
};

}  // namespace zelmora::test
