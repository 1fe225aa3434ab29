#pragma once

// The rows the customer views share: one past order (number, payment, total, when and how
// many items, and an optional "Reorder") and one favourite product (its tile, name, count and
// an optional share of all purchases).

#include <QtWidgets/QWidget>

class QVBoxLayout;

#include <functional>
#include <optional>

#include "app/data/models/crm_records.h"
#include "app/presentation/features/crm/crm_palette.h"

namespace zelmora {

class ButtonContainer;
class ElidedLabel;
class SettingCubit;
class ThemedLabel;

// "Reorder" is light orange; its label is the design's orange (FB7331) deepened to reach 4.5:1
// on that face.
struct CrmRowColors {
  static constexpr QRgb reorderFace = 0xFFFFF2EB;
  static constexpr QRgb reorderText = 0xFFB84A15;
  static constexpr QRgb shareBar = 0xFF48C70C;
  static constexpr QRgb shareTrack = 0xFFE9ECEF;
};

// The favourite tiles' pairs by position (mod 3).
CrmColorPair crmFavoritePair(int position);

// The meta line: short date (unless hidden), time of day, "<n> items"; empty parts and "—"
// left out, " · " between the others.
QString crmOrderMeta(const CrmOrderSummary& order, bool hideDate);
// The total through the shop's currency format; "—" for an order without one.
QString crmOrderTotal(const CrmOrderSummary& order);

// The order row's phone form (the total under the number, the payment as a chip) goes with the
// small-device flag.
bool crmOrderRowPhoneForm();

class CrmOrderRow : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    CrmOrderSummary order;
    bool hideDate = false;
    bool compact = false;  // at least 64 high, 14 above and below; else 20
    std::function<void(const CrmOrderSummary&)> onReorder;  // none: no button
    bool reordering = false;
    const SettingCubit* settings = nullptr;  // payment-method names; none: the type's name
  };
  explicit CrmOrderRow(Options options, QWidget* parent = nullptr);

  ThemedLabel* codeLabel() const { return code_; }
  ThemedLabel* paymentLabel() const { return payment_; }
  ThemedLabel* totalLabel() const { return total_; }
  ThemedLabel* metaLabel() const { return meta_; }
  ButtonContainer* reorderButton() const { return reorder_; }  // none without an action
  const QString& orderId() const { return orderId_; }
  bool phoneForm() const { return phone_; }

 private:
  void buildTabletOrderHeader(const Options& o, QVBoxLayout* column);
  void buildMobileOrderHeader(const Options& o, QVBoxLayout* column);

  QString orderId_;
  bool phone_ = false;
  ThemedLabel* code_ = nullptr;
  ThemedLabel* payment_ = nullptr;
  ThemedLabel* total_ = nullptr;
  ThemedLabel* meta_ = nullptr;
  ButtonContainer* reorder_ = nullptr;
};

class CrmFavoriteProductRow : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    CrmFavoriteProduct product;
    CrmColorPair colors{};
    std::optional<int> share;  // whole percent
    std::optional<double> minHeight;
    bool balancedPreview = false;
  };
  explicit CrmFavoriteProductRow(Options options, QWidget* parent = nullptr);

  ElidedLabel* nameLabel() const { return name_; }
  ThemedLabel* countLabel() const { return count_; }      // under the name, or at the end
  ThemedLabel* shareLabel() const { return shareText_; }  // none without a share
  QWidget* shareBar() const { return bar_; }

 private:
  ElidedLabel* name_ = nullptr;
  ThemedLabel* count_ = nullptr;
  ThemedLabel* shareText_ = nullptr;
  QWidget* bar_ = nullptr;
};

}  // namespace zelmora
