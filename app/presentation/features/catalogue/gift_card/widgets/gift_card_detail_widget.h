#pragma once

// The wide gift-card sheet: the card's picture, name, price, description and the grey box of
// expiry, value and price, over the quantity (minus, a read-only field, plus; 1 at least, no
// upper limit) and the orange confirm ("Ordered" over price × quantity, "Add" or "Update item").
// Confirming sends the card with the chosen quantity to the gift-card cart and closes the sheet.
// A user who may not create orders sees no confirm. Also the two lines a gift-card cart line
// shows under its name.
//
// `GiftCardDetailMobileWidget` is the phone form: the picture over the texts in one scrolling
// column, then a strip of the quantity and the full-width confirm. Editing a cart line there
// may go down to 0, and confirming 0 removes the line.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/data/models/gift_card.h"

class QLineEdit;

namespace zelmora {

class GCCartBloc;
class InkwellWidget;
class ThemedLabel;

class GiftCardDetailWidget : public QWidget {
  Q_OBJECT

 public:
  // `onDone` closes the sheet after a confirm.
  GiftCardDetailWidget(GiftCard card, bool isEdit, std::shared_ptr<GCCartBloc> cart, bool canOrder,
                       std::function<void()> onDone, QWidget* parent = nullptr);

  int quantity() const { return quantity_; }
  QLineEdit* quantityField() const { return field_; }
  InkwellWidget* minus() const { return minus_; }
  InkwellWidget* plus() const { return plus_; }
  InkwellWidget* confirm() const { return confirm_; }  // none without the right to order
  ThemedLabel* orderedAmount() const { return amount_; }

  void setDone(std::function<void()> onDone) { onDone_ = std::move(onDone); }
  void changeQuantity(int proposed);
  void submit();

 protected:
  enum class Form { regular, phone };
  GiftCardDetailWidget(GiftCard card, bool isEdit, std::shared_ptr<GCCartBloc> cart, bool canOrder,
                       std::function<void()> onDone, Form form, QWidget* parent);

  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* buildConfirm(bool phone);

  bool phone_ = false;
  GiftCard card_;
  bool isEdit_;
  std::shared_ptr<GCCartBloc> cart_;
  std::function<void()> onDone_;
  int quantity_;
  QLineEdit* field_ = nullptr;
  InkwellWidget* minus_ = nullptr;
  InkwellWidget* plus_ = nullptr;
  InkwellWidget* confirm_ = nullptr;
  ThemedLabel* amount_ = nullptr;
};

class GiftCardDetailMobileWidget : public GiftCardDetailWidget {
  Q_OBJECT

 public:
  GiftCardDetailMobileWidget(GiftCard card, bool isEdit, std::shared_ptr<GCCartBloc> cart,
                             bool canOrder, std::function<void()> onDone,
                             QWidget* parent = nullptr);
};

// "Gift card worth " and the card's value.
class GiftCardDescriptionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GiftCardDescriptionWidget(const GiftCard& card, QWidget* parent = nullptr);
  ThemedLabel* label() const { return label_; }

 private:
  ThemedLabel* label_;
};

// "Expiration date: " and the expiry of a card sold now, or none at all without an expiry.
QWidget* newGiftCardExpiredWidget(const GiftCard& card, QWidget* parent = nullptr);

}  // namespace zelmora
