#pragma once

// Receipts the server renders as printer images (transactions, declined transactions, shift
// reports), the print log, and the package of receipt templates.
//
// `types` are the receipt printer types of the configured stations, sent as "types[]" once per
// type (none when empty); a shift id left as none is not sent.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/customer.h"

namespace zelmora {

class ReceiptApi {
 public:
  virtual ~ReceiptApi() = default;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionReceipt(
      QString id, std::vector<QString> types) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionDeclineReceipt(
      QString id, std::vector<QString> types) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftStaffBankReceipt(
      std::vector<QString> types, std::optional<QString> shiftId) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftManagerWithdrawalReceipt(
      std::vector<QString> types) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftIngredientReceipt(
      std::optional<QString> shiftId, std::vector<QString> types) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftProductReceipt(
      std::optional<QString> shiftId, std::vector<QString> types) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftTotalReceipt(
      std::optional<QString> shiftId, std::vector<QString> types,
      std::optional<bool> isNewShift) = 0;
  virtual QCoro::Task<BaseResponse<bool>> logPrint(Json body) = 0;
  // The JSON body as it arrived, without an envelope; an empty body gives null.
  virtual QCoro::Task<Json> syncAllTemplates() = 0;
};

class ReceiptApiImpl final : public ReceiptApi, public RestApi {
 public:
  explicit ReceiptApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionReceipt(
      QString id, std::vector<QString> types) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionDeclineReceipt(
      QString id, std::vector<QString> types) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftStaffBankReceipt(
      std::vector<QString> types, std::optional<QString> shiftId) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftManagerWithdrawalReceipt(
      std::vector<QString> types) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftIngredientReceipt(
      std::optional<QString> shiftId, std::vector<QString> types) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftProductReceipt(
      std::optional<QString> shiftId, std::vector<QString> types) override;
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftTotalReceipt(
      std::optional<QString> shiftId, std::vector<QString> types,
      std::optional<bool> isNewShift) override;
  QCoro::Task<BaseResponse<bool>> logPrint(Json body) override;
  QCoro::Task<Json> syncAllTemplates() override;

 private:
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> receipt(const char* operation,
                                                             RestCall call) const;
  static QCoro::Task<Json> fetchRaw(std::shared_ptr<HttpClient> client, HttpRequest request);
};

}  // namespace zelmora
