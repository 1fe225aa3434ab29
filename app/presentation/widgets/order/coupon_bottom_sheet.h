#pragma once

// The content of a coupon picker: a code field with Apply above the shop's coupons, the
// customer's own first, with the applied one marked and removable. It keeps no business
// state: the opener passes what to show (again with setData when its holders change) and
// sends the events for the three callbacks.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/discount.h"

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class CustomTextFormField;

// Whether `entry` is the applied coupon: the same code, or the same id.
bool isAppliedCoupon(const std::optional<Coupon>& applied, const Coupon& entry);

struct CouponGroups {
  std::vector<Coupon> customer;  // CouponExtension.isCustomer
  std::vector<Coupon> others;
};
// The list as shown: an applied coupon that is not on offer comes first, then the split
// into the customer's coupons and the others, each in the given order.
CouponGroups groupCoupons(const std::optional<Coupon>& applied, const std::vector<Coupon>& coupons);

// The title of a row: the name, else the code; and the code line below it (only when both
// are given and differ).
QString couponTitle(const Coupon& coupon);
std::optional<QString> couponCodeLine(const Coupon& coupon);

class CouponBottomSheet : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(const QString& code)> onApply;
    std::function<void()> onRemove;
    std::function<void(const Coupon&)> onSelect;
  };

  CouponBottomSheet(std::optional<Coupon> coupon, std::vector<Coupon> coupons, bool isLoading,
                    Callbacks callbacks, QWidget* parent = nullptr);
  ~CouponBottomSheet() override;

  void setData(std::optional<Coupon> coupon, std::vector<Coupon> coupons, bool isLoading);
  CustomTextFormField* codeField() const { return code_; }
  // The rows shown now, top to bottom (names "couponRow"; the selected one "selectedCouponRow").
  std::vector<QWidget*> rows() const;

 private:
  void rebuild();
  QWidget* buildRow(const Coupon& coupon, bool selected);

  std::optional<Coupon> coupon_;
  std::vector<Coupon> coupons_;
  bool isLoading_;
  Callbacks callbacks_;
  CustomTextFormField* code_;
  QStackedLayout* pages_;
  QWidget* list_;
  QVBoxLayout* listColumn_;
};

}  // namespace zelmora
