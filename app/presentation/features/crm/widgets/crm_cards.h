#pragma once

// The customer-360 cards the relationship view and the sale's customer detail share: the card
// frame with its section action, the chip, the summary footer, the notes card (never with
// content here), the recent orders and the favourite products.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/crm_records.h"

namespace zelmora {

class ElidedLabel;
class SettingCubit;
class ThemedLabel;
struct CrmCustomerDetail;

// Accent texts are the design's orange deepened to 4.5:1 on white; the chip's grey likewise on
// its light orange face.
struct CrmCardColors {
  static constexpr QRgb accentText = 0xFFB84A15;
  static constexpr QRgb chipFace = 0xFFFFF2EB;
  static constexpr QRgb chipText = 0xFF5A636C;
  static constexpr QRgb footerFace = 0xFFF1F2F3;
  static constexpr QRgb footerText = 0xFF22313F;
};

// The cards' face: white, a light grey hairline, corners of `radius` design units.
void paintCrmCardFace(QWidget* widget, double radius = 12);

// A tinted icon of `size` design units.
QWidget* crmIcon(const QString& path, double size, QColor tint, QWidget* parent);

// A bold accent label in a target of at least 48 × 48; Return and Space press it too.
class CrmSectionAction : public QWidget {
  Q_OBJECT

 public:
  CrmSectionAction(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
  ThemedLabel* label() const { return label_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  ThemedLabel* label_;
};

// White, rounded, bordered, inset 16: the title (two lines at most), the action, the body 14
// below.
class CrmCard : public QWidget {
  Q_OBJECT

 public:
  CrmCard(const QString& title, QWidget* body, CrmSectionAction* action = nullptr,
          QWidget* parent = nullptr);
  ElidedLabel* title() const { return title_; }
  CrmSectionAction* action() const { return action_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ElidedLabel* title_;
  CrmSectionAction* action_;
};

class CrmChip : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QRgb> background;
    std::optional<QRgb> text;
    bool outlined = false;
    std::function<void()> onTap;
  };
  CrmChip(const QString& label, Options options, QWidget* parent = nullptr);
  ThemedLabel* label() const { return label_; }
  QColor face() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Options options_;
  ThemedLabel* label_;
};

class CrmSummaryFooter : public QWidget {
  Q_OBJECT

 public:
  explicit CrmSummaryFooter(const QString& text, QWidget* parent = nullptr);
  ThemedLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* label_;
};

// No note content reaches a customer's record here: always an empty box.
class CrmNotesCard : public QWidget {
  Q_OBJECT

 public:
  static bool hasContent(const CrmCustomerDetail& detail);
  CrmNotesCard(const CrmCustomerDetail& detail, std::function<void()> onEdit,
               QWidget* parent = nullptr);
};

// The phone's Notes tab: the notes card, then "Notes are not available yet" while the customer
// has no notes (always here: nothing can add one).
class CrmNotesTab : public QWidget {
  Q_OBJECT

 public:
  CrmNotesTab(const CrmCustomerDetail& detail, std::function<void()> onEdit,
              QWidget* parent = nullptr);
  ThemedLabel* unavailable() const { return unavailable_; }  // none with notes

 private:
  ThemedLabel* unavailable_ = nullptr;
};

class CrmRecentOrders : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::vector<CrmOrderSummary> orders;
    std::optional<std::int64_t> orderCount;
    std::optional<double> totalSpent;  // cents
    std::function<void()> onSeeAll;    // none: no "See all"
    bool showTotals = false;
    bool balancedPreview = false;
    std::function<void(const CrmOrderSummary&)> onReorder;
    std::optional<QString> reorderingId;
    // Whether an order's reorder is running, for several at once; none: `reorderingId`.
    std::function<bool(const QString& orderId)> isReordering;
    const SettingCubit* settings = nullptr;
  };
  explicit CrmRecentOrders(Options options, QWidget* parent = nullptr);
  // Redraws the reorder buttons' progress from `isReordering` (by order id).
  void showReordering(const std::function<bool(const QString& orderId)>& isReordering);
  CrmCard* card() const { return card_; }
  CrmSummaryFooter* footer() const { return footer_; }  // none without totals
  ThemedLabel* emptyText() const { return empty_; }

 private:
  CrmCard* card_ = nullptr;
  CrmSummaryFooter* footer_ = nullptr;
  ThemedLabel* empty_ = nullptr;
};

class CrmFavoriteProducts : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::vector<CrmFavoriteProduct> products;
    std::function<void()> onSeeAll;
    bool balancedPreview = false;
  };
  explicit CrmFavoriteProducts(Options options, QWidget* parent = nullptr);
  CrmCard* card() const { return card_; }
  CrmSummaryFooter* footer() const { return footer_; }
  ThemedLabel* emptyText() const { return empty_; }

 private:
  CrmCard* card_ = nullptr;
  CrmSummaryFooter* footer_ = nullptr;
  ThemedLabel* empty_ = nullptr;
};

}  // namespace zelmora
