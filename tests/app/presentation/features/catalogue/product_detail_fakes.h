/*
 * Lets tests drive a real detail holder without a backend. The settings hand out a price session
 * tied to a fixed clock, and the interactor notes the arguments of the detail calls before it
 * waits or answers, so a test can check what was asked while the answer is still held back.
 * Answers are functions run after the wait, which lets a test swap them between calls or while one
 * waits. The builders below fill plain records with an id that doubles as the name, and prices are
 * in cents.
 */
#pragma once

// Fakes and record builders for the product detail holder: an interactor answering from what
// the test sets (waiting at a gate when one is given, throwing when the answer throws), and the
// stored session with a fixed clock in the Saigon time zone.

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_text.h"

namespace zelmora::product_detail_test {

using zelmora_test::qs;

// Monday 2026-12-14 11:00 in Saigon (UTC+7).
inline qint64 mondayElevenSaigon() {
  const QDateTime local(QDate(2026, 12, 14), QTime(11, 0), QTimeZone("Asia/Ho_Chi_Minh"));
  // 11:00 at UTC+7 is 04:00 UTC. QDateTime gives milliseconds, and the factor 1000 turns them into
  // microseconds.
  return local.toMSecsSinceEpoch() * 1000;
}

class FakeDetailSettings final : public CartSettings {
 public:
  FixedClock clock{mondayElevenSaigon()};
  bool pricesIncludeTax = false;
  int sessionReads = 0;

  PriceSession priceSession() override {
    ++sessionReads;
    PriceSession session;
    session.shopId = qs("shop-1");
    session.timeZone = qs("Asia/Ho_Chi_Minh");
    session.isPriceIncludedTax = pricesIncludeTax;
    // The session points at the clock member instead of copying it, so this settings object has to
    // outlive the sessions it hands out.
    session.clock = &clock;
    return session;
  }
  Currency currency() override { return Currency::usd; }
};

class FakeProductInteractor final : public ProductInteractor {
 public:
  struct ByIdCall {
    QString id;
    QString shopId;
  };
  struct VisibilityCall {
    QString approvedById;
    QString id;
    std::optional<QString> shopId;
    ItemVisibilityEnum visibility;
  };

  // Not owned: a gate set here must stay alive until the calls waiting at it have resumed.
  zelmora_test::CoroGate* gate = nullptr;  // every call waits here when set
  std::vector<ByIdCall> byIdCalls;
  // The default is an empty response, which the detail holder treats as a failed load. A test that
  // wants an item must set its own answer.
  std::function<BaseResponse<Product>()> byIdAnswer = [] { return BaseResponse<Product>{}; };
  std::vector<QString> recipeCalls;
  std::function<BaseResponse<std::vector<Recipe>>()> recipeAnswer = [] {
    return BaseResponse<std::vector<Recipe>>{};
  };
  std::vector<VisibilityCall> visibilityCalls;
  std::function<BaseResponse<bool>()> visibilityAnswer = [] {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };

  // The calls that throw here are not coroutines, so the exception leaves at the call itself. A
  // detail that starts using one of them fails at once instead of getting an empty answer.
  Stream<BaseResponse<std::vector<Product>>> getProducts(std::optional<bool>) override {
    throw std::logic_error("not used by the product detail");
  }
  Stream<BaseListResponse<Category>> getCategories(QString) override {
    throw std::logic_error("not used by the product detail");
  }
  Stream<BaseListResponse<HomeMenu>> getMenus(QString) override {
    throw std::logic_error("not used by the product detail");
  }
  QCoro::Task<BaseResponse<Product>> createProduct(CreateProductRequest) override {
    throw std::logic_error("not used by the product detail");
  }
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(QString approvedById, QString id,
                                                          std::optional<QString> shopId,
                                                          ItemVisibilityEnum visibility) override {
    visibilityCalls.push_back({approvedById, id, shopId, visibility});
    // A QCoro task starts running when it is called, so the record above exists before this wait.
    // Swapping these two steps would hide a waiting call from the test.
    if (gate) co_await gate->wait();
    co_return visibilityAnswer();
  }
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString id) override {
    recipeCalls.push_back(id);
    if (gate) co_await gate->wait();
    co_return recipeAnswer();
  }
  QCoro::Task<BaseResponse<Product>> getProductById(QString id, QString shopId) override {
    byIdCalls.push_back({id, shopId});
    if (gate) co_await gate->wait();
    co_return byIdAnswer();
  }
};

// ---- record builders

inline LinkedProduct linked(const char* id, double price, std::int64_t quantity = 0,
                            std::optional<double> tax = std::nullopt) {
  LinkedProduct item;
  item.id = qs(id);
  item.name = qs(id);
  item.price = price;
  item.quantity = quantity;
  item.tax = tax;
  return item;
}

// Without the last two arguments the group has no maximum and a minimum of 0, so it demands no
// choice. Passing 1, 1 asks for exactly one item.
inline LinkedProductGroup group(const char* id, LinkedProductType type,
                                std::vector<LinkedProduct> items,
                                std::optional<std::int64_t> maxTopping = std::nullopt,
                                std::int64_t minTopping = 0) {
  LinkedProductGroup g;
  g.id = qs(id);
  g.name = qs(id);
  g.type = type;
  g.maxTopping = maxTopping;
  g.minTopping = minTopping;
  g.linkedProducts = std::move(items);
  return g;
}

inline ProductOption option(const char* typeId, const char* id,
                            std::optional<QString> optionId = std::nullopt) {
  ProductOption o;
  o.id = qs(id);
  o.name = qs(id);
  o.productOptionTypeId = qs(typeId);
  // Falls back to the option's own id, so the field is filled even when the caller gives none.
  o.optionId = optionId ? optionId : std::optional<QString>(qs(id));
  return o;
}

inline ProductOptionType optionType(const char* id, bool multi, std::vector<ProductOption> options,
                                    std::optional<std::int64_t> maximum = std::nullopt) {
  ProductOptionType t;
  t.id = qs(id);
  t.name = qs(id);
  t.isMultiChoice = multi;
  t.maximum = maximum;
  t.productOptions = std::move(options);
  return t;
}

// The price is in cents: 4000 is shown as $40.00.
inline ProductSize size(const char* id, double price,
                        std::optional<ItemVisibilityEnum> visibility = std::nullopt,
                        std::optional<QString> description = std::nullopt) {
  ProductSize s;
  s.id = qs(id);
  s.size = qs(id);
  s.price = price;
  s.visibility = visibility;
  s.sizeDescription = description;
  return s;
}

inline Product item(const char* id, double price, ProductType type = ProductType::simple) {
  Product p;
  p.id = qs(id);
  p.name = qs(id);
  p.price = price;
  p.type = type;
  return p;
}

}  // namespace zelmora::product_detail_test
