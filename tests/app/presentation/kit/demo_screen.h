/*
 * Supplies a small product list: a comparable state, a bloc that fills it through an injected
 * coroutine, and a screen that shows it. A reload sends an event carrying a completion; the bloc
 * awaits the loader, emits the new state and then calls the completion, with no value on success
 * or the error's text on failure. The title and the list are each bound to one slice of the state,
 * so the completion only has to deal with the loading display and the last error.
 */
#pragma once

// The worked example of how a screen is built (app/presentation/kit/screen_base.h), used by the
// tests: a screen over a state holder, with a list and a button.

#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/themed_label.h"

namespace zelmora_test {

struct ProductRow {
  QString id;
  QString name;
  // Stays in cents until it is shown, where 475 becomes 4.75.
  double priceCents = 0;
  bool operator==(const ProductRow&) const = default;
};

// The rows sit behind a shared pointer to const, so copying a state copies no rows. Equality
// compares that pointer and not the contents: two separately built lists with the same products
// make unequal states.
struct ProductsState {
  QString title = "Products";
  // Starts as an empty list and not as null, so a reader can dereference it before the first load.
  std::shared_ptr<const std::vector<ProductRow>> rows =
      std::make_shared<const std::vector<ProductRow>>();
  bool operator==(const ProductsState&) const = default;
};

struct LoadProducts {
  zelmora::Completion done;
};

// The holder: its loader is injected, so a test decides when the rows arrive.
class ProductsBloc : public zelmora::Bloc<ProductsState> {
 public:
  using Loader = std::function<QCoro::Task<std::vector<ProductRow>>()>;
  explicit ProductsBloc(Loader loader) : Bloc(ProductsState{}), loader_(std::move(loader)) {
    on<LoadProducts>(&ProductsBloc::onLoad, zelmora::EventPolicy::droppable());
  }
  // Counts only the loads that succeeded, because a loader that throws leaves the handler before
  // the increment.
  int loads = 0;

 private:
  // On failure nothing is emitted, so the earlier title and rows stay on show. On success the
  // state goes out before the completion is called. The completion is optional and is tested
  // before each call.
  QCoro::Task<> onLoad(const LoadProducts& event, zelmora::Emitter<ProductsState> out) {
    std::vector<ProductRow> rows;
    try {
      rows = co_await loader_();
    } catch (const std::exception& error) {
      if (event.done) event.done(QString::fromUtf8(error.what()));
      co_return;
    }
    ++loads;  // a member touched after the await: the run keeps the bloc alive
    ProductsState next = state();
    // The size has to be read before the next statement moves the rows away. Three rows give
    // "Products (3)".
    next.title = QStringLiteral("Products (%1)").arg(rows.size());
    next.rows = std::make_shared<const std::vector<ProductRow>>(std::move(rows));
    out(std::move(next));
    if (event.done) event.done(std::nullopt);
  }
  Loader loader_;
};

class ProductsScreen : public zelmora::ScreenBase {
 public:
  explicit ProductsScreen(std::shared_ptr<ProductsBloc> bloc, QWidget* parent = nullptr)
      : ScreenBase(parent), bloc_(std::move(bloc)) {
    using zelmora::RecordListModel;
    auto* layout = new QVBoxLayout(this);
    auto* title = new zelmora::ThemedLabel(QString(), zelmora::TextRole::titleLarge, this);
    title->setObjectName("title");
    model_ = new RecordListModel<ProductRow>(
        [](const ProductRow& row, int role) -> QVariant {
          if (role == zelmora::TitleRole) return row.name;
          if (role == zelmora::TrailingRole) return QString::number(row.priceCents / 100.0, 'f', 2);
          return {};
        },
        [](const ProductRow& row) { return row.id; }, this);
    auto* list = new QListView(this);
    list->setObjectName("products");
    // Lets the view measure one row and use that size for the rest, so the rows must all have the
    // same height.
    list->setUniformItemSizes(true);
    list->setModel(model_);
    list->setItemDelegate(new zelmora::ListRowDelegate(list));
    auto* button = new zelmora::ButtonContainer("Reload", [this] { reload(); });
    button->setObjectName("reload");
    layout->addWidget(title);
    layout->addWidget(list, 1);
    layout->addWidget(button);

    // The bindings come last because their setters use the title, the list and the model built
    // above.
    zelmora::bindSlice(
        title, *bloc_, [](const ProductsState& s) { return s.title; },
        [title](const QString& text) { title->setText(text); });
    zelmora::bindSlice(
        list, *bloc_, [](const ProductsState& s) { return s.rows; },
        [this](const auto& rows) { model_->setRows(rows); });
  }

  // The loading display goes up before the event is added, so a completion that comes quickly
  // still finds something to hide. It is hidden on success and failure alike.
  void reload() {
    showLoading();
    bloc_->add(LoadProducts{guarded([this](std::optional<QString> error) {
      hideLoading();
      lastError = error;
    })});
  }

  // Overwritten by each completed reload, so a success clears the error of an earlier failure.
  std::optional<QString> lastError;
  zelmora::RecordListModel<ProductRow>* model() const { return model_; }

 private:
  std::shared_ptr<ProductsBloc> bloc_;
  zelmora::RecordListModel<ProductRow>* model_;
};

}  // namespace zelmora_test
