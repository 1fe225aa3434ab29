#pragma once

// The receipt template package, the receipts the server renders (card transactions, declined
// transactions, shift reports) and the server's print log.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/customer.h"
#include "app/data/models/prepared_kitchen_print.h"
#include "app/data/models/requests/print_log_request.h"

namespace zelmora {

// One kitchen station's ticket: the station's switches, who and where, and what to print.
struct KitchenReceiptRequest {
  QString orderId;  // empty when the caller has none
  bool applyAllCategories = false;
  std::vector<QString> categoryIds;
  QString employeeName;
  QString stationName;
  bool isCancel = false;
  bool isVoid = false;
  bool allowPrintOrderStation = false;  // also list the lines other stations make
  bool printPaxCount = false;
  std::vector<QString> productIds;
  bool separateItems = false;  // one row per portion
  bool showPrice = false;
  QString fontWeight;  // the station's font size name ("small", "medium")
  bool cutPerItem = false;
  bool splitComboItem = false;
  // Rows captured by the kitchen print targets; none or empty: the lines of the order.
  std::optional<Json> orderItems;
  std::optional<PreparedKitchenPrint> prepared;
  std::optional<QString> oldTableName;
  std::optional<QString> newTableName;
};

class ReceiptRepository {
 public:
  virtual ~ReceiptRepository() = default;

  // The template package in whichever envelope the server used. Never fails: an error gives
  // isSuccess false and no data.
  virtual QCoro::Task<BaseResponse<Json>> syncAllTemplates() = 0;

  // The receipt forms the stored stations need ("types[]"); empty when the stations cannot be
  // read. Never fails.
  virtual QCoro::Task<std::vector<QString>> getReceiptPrinterTypesInPrinters() = 0;

  // Server-rendered receipts in the forms the stations need. Errors of the call (network, HTTP
  // status, an answer that does not decode) reach the caller.
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionReceipt(
      QString transactionId) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getTransactionDeclineReceipt(
      QString transactionId) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftStaffBankReceipt(
      std::optional<QString> shiftId) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftManagerWithdrawalReceipt() = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftIngredientReceipt(
      std::optional<QString> shiftId) = 0;
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftProductReceipt(
      std::optional<QString> shiftId) = 0;
  // Carries "isNewShift" from the feature configuration when it is known.
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getShiftTotalReceipt(
      std::optional<QString> shiftId) = 0;

  // The HTML of one station's kitchen ticket from the cached kitchen template. Never fails:
  // any error, and a ticket without a line of its own, give isSuccess false with the error
  // "Failed to retrieve kitchen receipt template", so the caller composes the ticket directly.
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getKitchenReceipt(
      KitchenReceiptRequest request) = 0;

  // The customer bill of an order, bound on the device from the cached customer template; a
  // blank device or cashier name falls back to the stored ones. Never fails: an order that
  // cannot be fetched, or any error, gives isSuccess false and no data.
  virtual QCoro::Task<BaseResponse<CustomerReceiptImageRes>> getCustomerReceipt(
      QString orderId, QString deviceName, QString cashierName) = 0;

  // Posts one record; errors reach the caller and nothing is retried. Build the record in a
  // statement of its own before awaiting (a braced temporary in the awaited statement is
  // destroyed twice by g++ 12).
  virtual QCoro::Task<BaseResponse<bool>> logPrint(PrintLogRequest record) = 0;
};

}  // namespace zelmora
