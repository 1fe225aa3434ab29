#pragma once

// The customer detail's eight figure cards, in rows of 4 equal cards 10 units apart: an icon,
// a caption and the value ("—" when unknown); the last visit carries its date and time on a
// second line, the visit frequency its grey unit.

#include <QtWidgets/QWidget>

#include <vector>

#include "app/presentation/features/catalogue/customer/customer_figures.h"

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
  explicit CustomerFigureCards(const CustomerFigures& figures, QWidget* parent = nullptr);

  const std::vector<QWidget*>& cards() const { return cards_; }

 private:
  std::vector<QWidget*> cards_;
};

}  // namespace zelmora
