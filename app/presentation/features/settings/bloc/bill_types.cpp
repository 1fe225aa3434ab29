/*
 * Turns a bill type into its display text, its stored key and its place in the editors' offer
 * lists. Texts and keys are looked up on each call, while each offer list is built once and handed
 * out by const reference, so its callers share one object. A value without an entry gives an empty
 * string.
 */
#include "app/presentation/features/settings/bloc/bill_types.h"

#include "app/data/models/model_texts.h"

namespace zelmora {

QString getName(BillType type) {
  switch (type) {
    case BillType::customer_receipt:
      return modelText("common.printerBillCustomerReceipt");
    case BillType::food_service_counter_receipt:
      return modelText("common.printerBillKitchenTicket");
    case BillType::shift_receipt:
      return modelText("common.printerBillShiftReport");
    case BillType::after_serving_the_dish_receipt:
      return modelText("common.printerBillFoodRunner");
    case BillType::unknown:
      break;
  }
  return {};
}

const std::vector<BillType>& supportBillTypes() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid for callers that hold on to it.
  static const std::vector<BillType> types{
      BillType::customer_receipt, BillType::food_service_counter_receipt, BillType::shift_receipt,
      BillType::after_serving_the_dish_receipt};
  return types;
}

const std::vector<BillType>& supportMobileBillTypes() {
  static const std::vector<BillType> types{
      BillType::customer_receipt, BillType::food_service_counter_receipt, BillType::shift_receipt};
  return types;
}

bool isAllowedOnDotMatrix(BillType type) {
  return type == BillType::food_service_counter_receipt ||
         type == BillType::after_serving_the_dish_receipt;
}

QString billTypeKey(BillType type) {
  // The length is passed along with the data, so the table's names need no terminating zero.
  for (const auto& [value, name] : EnumWire<BillType>::table)
    if (value == type) return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  return {};
}

}  // namespace zelmora
