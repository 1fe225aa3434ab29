#pragma once

// The tablet product detail sheet: a header (close, name, visibility pill, recipe button), the
// selectors of the loaded item and the action bar (quantity, add or update, note). It loads
// the item after its first frame and hands the configured line to the cart; a line of a placed
// order is voided first and replaced by the new line.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/product.h"
#include "app/presentation/kit/screen_base.h"

class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CartBloc;
class FocusTapTarget;
class ManagerPinPrompt;
class OrderBloc;
class ProductBloc;
class ProductDetailBloc;
class ThemedLabel;
class TimerScheduler;
class UserCubit;
struct ProductDetailState;

struct ProductDetailSheetDeps {
  std::shared_ptr<ProductDetailBloc> bloc;  // made for this sheet
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<OrderBloc> order;       // may be none: no order edit
  std::shared_ptr<ProductBloc> products;  // may be none: no catalogue reload
  std::shared_ptr<ManagerPinPrompt> pinPrompt;
  // The note sheet with the current note: the new note, none when dismissed.
  std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString)> editNote;
  // The recipe sheet of the loaded item.
  std::function<QCoro::Task<>(QWidget*, Product)> showRecipes;
  // The phone screen's bar entrance; none: Qt timers.
  std::shared_ptr<TimerScheduler> timers;
};

// The add, update and reconfigure steps of the detail, apart from the widgets, run by the
// tablet sheet and the phone screen alike. `showError` gets each refusal's message, `done` runs
// after the line reached the cart.
struct ProductCartSubmit {
  std::shared_ptr<ProductDetailBloc> bloc;
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<OrderBloc> order;
  std::function<void(const QString&)> showError;
  std::function<void()> done;
  // The phone's: an edited line brought to 0 leaves the cart, and the view stays (no `done`).
  bool removesAtZero = false;

  enum class Outcome {
    none,     // nothing was sent (no line, or the time-billed check refused it)
    removed,  // the line left the cart at once
    sent,     // the add (or the void before it) waits for its answer
  };
  Outcome submit(bool isEdit) const;
};

// The add button's step as a view runs it: one at a time while `busy` (a second tap while the
// first waits on the cart would add the line twice), a refusal shown over `view`, which stays,
// and `close` once the cart took the line.
void submitProductFromView(QWidget* view, const ProductDetailSheetDeps& deps, bool isEdit,
                           bool removesAtZero, bool& busy, std::function<void()> close);

// The item's visibility as a coloured pill; a tap asks for the change.
class ProductVisibilityButton : public QWidget {
  Q_OBJECT

 public:
  ProductVisibilityButton(const Product& product, std::function<void()> onTap,
                          QWidget* parent = nullptr);
  QString label() const;

 private:
  ThemedLabel* text_ = nullptr;
};

// The two choices of the visibility change in a popup: the chosen one, none when dismissed.
QCoro::Task<std::optional<ItemVisibilityEnum>> selectVisibility(QWidget* context);

// The visibility change of the item loaded in `deps.bloc`, from the sheet or the phone screen:
// a manager's approval (only a kiosk manager skips the PIN), the choice, the update; on success
// a toast, the catalogue reload and `close`. Nothing happens once `context` is gone.
QCoro::Task<> changeProductVisibility(QWidget* context, ProductDetailSheetDeps deps,
                                      std::function<void()> close);

class ProductDetailWidget : public ScreenBase {
  Q_OBJECT

 public:
  ProductDetailWidget(ProductDetailSheetDeps deps, Product product, bool isEdit,
                      QWidget* parent = nullptr);
  ~ProductDetailWidget() override;

  // The add, visibility and note steps, also reached by their controls.
  void addProductToCart();
  void toggleVisibility();
  void editNote();

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void render(const ProductDetailState& state);
  void buildLoaded(const ProductDetailState& state);
  void renderBar(const ProductDetailState& state);
  void close();
  QCoro::Task<> onToggleVisibility();
  QCoro::Task<> onEditNote();

  ProductDetailSheetDeps deps_;
  Product product_;
  bool isEdit_;
  QStackedLayout* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* loaded_ = nullptr;
  ThemedLabel* name_ = nullptr;
  QPointer<ProductVisibilityButton> visibility_;
  ThemedLabel* quantityTitle_ = nullptr;
  ThemedLabel* quantity_ = nullptr;
  ButtonContainer* add_ = nullptr;
  ThemedLabel* addTitle_ = nullptr;
  ThemedLabel* addPrice_ = nullptr;
  FocusTapTarget* note_ = nullptr;
  ThemedLabel* noteText_ = nullptr;
  std::optional<QString> loadedId_;
  bool submitting_ = false;  // an add or update waits on the cart
};

}  // namespace zelmora
