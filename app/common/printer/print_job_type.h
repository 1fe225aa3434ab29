#pragma once

namespace zelmora {

// What a print job prints.
enum class PrintJobType {
  customer,
  kitchen,
  label,
  shift,
  voidOrder,
  credit,
  served,
  qr,
  moveTable
};

// The kind of printer a station drives.
enum class PrinterMode { receipt, label };

}  // namespace zelmora
