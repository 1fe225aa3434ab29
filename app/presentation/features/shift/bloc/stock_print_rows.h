#pragma once

// The stock report's rows a shift holder keeps beside its state. A unit chosen on a stock row
// rewrites its row here without publishing a state, so no other view rebuilds and a row made
// again later comes back with the chosen unit; the holder's next load replaces every row, which
// drops the choices.

#include <cstddef>
#include <utility>
#include <vector>

#include "app/data/models/shift_model.h"

namespace zelmora {

class StockPrintRows {
 public:
  const std::vector<IngredientStockToPrint>& stockPrint() const { return stockPrint_; }
  // Out of range: nothing.
  void replaceStockPrintRow(std::size_t index, IngredientStockToPrint row) {
    if (index < stockPrint_.size()) stockPrint_[index] = std::move(row);
  }

 protected:
  // Before the state that shows them is published, so its listeners read these rows.
  void setStockPrint(std::vector<IngredientStockToPrint> rows) { stockPrint_ = std::move(rows); }

 private:
  std::vector<IngredientStockToPrint> stockPrint_;
};

}  // namespace zelmora
