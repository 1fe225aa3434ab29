#pragma once

// The phone's floating chips over the order footer, right-aligned: the customer (its text, or
// "Customer" with no close icon), the note and the information chip. The customer text is the
// one given, else it follows the gift-card cart or the sale cart's active cart (only its
// customer). Without actions of the caller's own the chips work on the sale cart: pick or clear
// its customer, edit its note, show its figures from the cart's one summary. A dismissed sheet
// changes nothing, and while a sheet opened from the group is open the chips open no other.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/customer.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/widgets/order/order_info_bottom_sheet.h"

namespace zelmora {

class CartBloc;
class ChipWidget;
class ElidedLabel;
class GCCartBloc;
class InkwellWidget;

// The sheets the chips' own actions open, as the sale's dialog hub gives them.
struct ChipSheets {
  // The phone customer picker with the cart's customer marked: the pick, none when dismissed.
  std::function<QCoro::Task<std::optional<Customer>>(QWidget*, std::optional<QString>)> customer;
  // "Note" prefilled: the edited text, none when dismissed.
  std::function<QCoro::Task<std::optional<QString>>(QWidget*, std::optional<QString>)> note;
  // "Information" with these figures.
  std::function<QCoro::Task<>(QWidget*, OrderInfoBottomSheet::Params)> information;
};

class FloatButtonGroupInfoMobileWidget : public QWidget {
  Q_OBJECT

 public:
  // A chip action; it ends when the sheet it opened has closed.
  using Action = std::function<QCoro::Task<>()>;

  struct Params {
    bool isGiftCard = false;  // follow the gift-card cart's customer
    bool showNote = true;
    bool showInfo = true;
    std::optional<QString> customerName;     // given: shown as it is, no holder followed
    Action onAddCustomer;                    // none: pick the sale cart's customer
    std::function<void()> onRemoveCustomer;  // none: clear the sale cart's customer
    Action onShowInfo;                       // none: the sale cart's information sheet
  };

  struct Deps {
    std::shared_ptr<CartBloc> cart;
    std::shared_ptr<GCCartBloc> gcCart;  // read only with isGiftCard
    ChipSheets sheets;
  };

  FloatButtonGroupInfoMobileWidget(Deps deps, Params params, QWidget* parent = nullptr);

  void setParams(Params params);

  ChipWidget* customerChip() const { return customerChip_; }
  InkwellWidget* customerClose() const { return customerClose_; }  // hidden without a customer
  ChipWidget* noteChip() const { return noteChip_; }               // none when not shown
  ChipWidget* infoChip() const { return infoChip_; }
  QString customerText() const;  // what the chip reads

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void follow();
  void showCustomer(const QString& text);
  void runOnce(Action action);
  void addCustomer();
  void removeCustomer();
  void addNote();
  void showInfo();

  Deps deps_;
  Params params_;
  Binding binding_;
  QString followed_;
  std::shared_ptr<bool> sheetOpen_ = std::make_shared<bool>(false);
  QWidget* content_ = nullptr;
  ChipWidget* customerChip_ = nullptr;
  ElidedLabel* customerName_ = nullptr;
  InkwellWidget* customerClose_ = nullptr;
  ChipWidget* noteChip_ = nullptr;
  ChipWidget* infoChip_ = nullptr;
};

// The sale cart's active cart for the information sheet: every amount from its one summary
// (so the rows add up to the total, tax shown as included where prices include it), the
// customer's display name and the cart's note.
OrderInfoBottomSheet::Params cartInformation(const CartBloc& cart);

}  // namespace zelmora
