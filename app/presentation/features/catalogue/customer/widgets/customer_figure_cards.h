#pragma once

// The customer detail's eight figure cards, in rows of 4 equal cards 10 units apart: an icon,
// a caption and the value ("—" when unknown); the last visit carries its date and time on a
// second line, the visit frequency its grey unit. Phones show them in one strip that scrolls
// sideways, 145 units a card, 8 apart.

#include <QtWidgets/QWidget>

#include <vector>

#include "app/presentation/features/catalogue/customer/customer_figures.h"

class QScrollArea;

namespace zelmora {

struct CustomerFigureText {
  QString icon;  // an asset path
  QString caption;
  QString value;
  QString secondLine;  // empty: none
  QString unit;        // empty: none
  bool operator==(const CustomerFigureText&) const = default;
};

// In the cards' order: last visit, visit frequency, total visits, points balance, total spent,
// average order, lowest order, highest order.
std::vector<CustomerFigureText> customerFigureTexts(const CustomerFigures& figures);

class CustomerFigureCards : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kPhoneCardWidth = 145;  // .w
  static constexpr double kPhoneGap = 8;          // .w

  explicit CustomerFigureCards(const CustomerFigures& figures, QWidget* parent = nullptr);

  const std::vector<QWidget*>& cards() const { return cards_; }
  QScrollArea* strip() const { return strip_; }  // phones only

 private:
  std::vector<QWidget*> cards_;
  QScrollArea* strip_ = nullptr;
};

}  // namespace zelmora
