#pragma once

// What the cart holder reads besides the server: the stored session the money rules need, and
// the catalogue holder's product lists.

#include <functional>
#include <memory>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/utils/currency.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"

namespace zelmora {

class DataManager;

class CartSettings {
 public:
  virtual ~CartSettings() = default;
  // Read anew at every computation: the current shop and its prices-include-tax flag (the
  // stored preference when no shop is stored).
  virtual PriceSession priceSession() = 0;
  // The display currency.
  virtual Currency currency() = 0;
};

class DataManagerCartSettings final : public CartSettings {
 public:
  explicit DataManagerCartSettings(std::shared_ptr<DataManager> data);
  PriceSession priceSession() override;
  Currency currency() override;

 private:
  std::shared_ptr<DataManager> data_;
};

// The catalogue holder as the cart sees it: every new state's product list, for as long as
// the subscription lives.
class CatalogueFeed {
 public:
  virtual ~CatalogueFeed() = default;
  [[nodiscard]] virtual Subscription listenProducts(
      std::function<void(const SharedList<Product>&)> listener) = 0;
};

}  // namespace zelmora
