#pragma once

// The customer detail's seven profile cards (phone, e-mail, full name, gender, birthday,
// tier, registration date) laid out in rows of equal cards: 4 a row when the width is over
// 750 units, else 3, 8 units apart. The first five are editable: an edit mark, and a tap or
// Return/Space asks for the edit tab; the last two are read-only and take no focus.
// Phones show five: phone and e-mail a line each, then gender, birthday and registration date.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"

class QGridLayout;

namespace zelmora {

struct CustomerProfileItem {
  QString label;
  QString value;  // "--" when there is nothing to show
  bool editable = false;
  bool operator==(const CustomerProfileItem&) const = default;
};

// The cards' contents: the sale's customer record, with the tier and registration date of
// the customer-360 detail when it is there (the tier falls back to the record's).
std::vector<CustomerProfileItem> customerProfileItems(
    const Customer& customer, const std::optional<CrmCustomerDetail>& detail);

// Cards in a row for an available width in units.
int customerProfileCardsPerRow(double widthUnits);

class CustomerProfileCards : public QWidget {
  Q_OBJECT

 public:
  CustomerProfileCards(std::vector<CustomerProfileItem> items, std::function<void()> onEdit,
                       QWidget* parent = nullptr);

  const std::vector<QWidget*>& cards() const { return cards_; }
  int cardsPerRow() const { return perRow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(int perRow);

  std::vector<QWidget*> cards_;
  QGridLayout* grid_ = nullptr;
  int perRow_ = 0;
  bool phone_ = false;
};

}  // namespace zelmora
