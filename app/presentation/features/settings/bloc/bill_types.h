#pragma once

// What the station editor knows of the bill types: their names, which ones it offers, and
// which ones an impact printer can print.

#include <QtCore/QString>

#include <vector>

#include "app/data/models/pos_printer_device.h"

namespace zelmora {

// "Customer receipt", "Kitchen ticket", "Shift report", "Food runner ticket"; empty for unknown.
QString getName(BillType type);
// The bill types a station can be set to print on the desktop editor, in declaration order.
const std::vector<BillType>& supportBillTypes();
// The same without the food runner ticket (the compact editor).
const std::vector<BillType>& supportMobileBillTypes();
// Impact printers print only the kitchen and food runner tickets.
bool isAllowedOnDotMatrix(BillType type);
// The stored name ("customer_receipt"), also the suffix of the editor's object names.
QString billTypeKey(BillType type);

}  // namespace zelmora
