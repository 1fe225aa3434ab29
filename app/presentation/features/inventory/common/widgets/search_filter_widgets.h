#pragma once

// The small inputs the inventory pages put above their lists. None holds list data: each shows
// what its owner gives it and reports edits or choices back, and the owner filters, debounces
// and reloads.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;

namespace zelmora {

class CustomTextFormField;
class SvgIcon;
class TextController;
class ThemedLabel;

// The captions above the labelled filters: the theme's primary orange deepened, so that small
// text keeps 4.5:1 on the grey page as well as on white.
inline constexpr QRgb kInventoryCaptionOrange = 0xFFA83E08;
ThemedLabel* inventoryFilterCaption(const QString& text, QWidget* parent);

// The face of the closed picker fields: the field fill with rounded corners, or another fill
// with an outline (a field showing a chosen value).
class InventoryFieldFace : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  void setLook(QRgb fill, std::optional<QRgb> border = std::nullopt, double borderWidth = 0);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRgb fill_ = 0xFFF4F5F5;
  std::optional<QRgb> border_;
  double borderWidth_ = 0;
};

// The look of a filter holding a chosen value: the accent tint, an accent outline of 1.5 and
// accent marks, against a light outline of 1 without a value.
inline constexpr QRgb kInventoryActiveFilterText = 0xFFA83E08;
QRgb inventoryActiveFilterFill();

// A 40-unit search box on the field fill: search icon, no outline, no clear button, no
// debounce; `onChanged` gets every edit.
class SearchInputWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 40;
  SearchInputWidget(QString hintText, TextController* controller,
                    std::function<void(const QString&)> onChanged = {}, QWidget* parent = nullptr);
  CustomTextFormField* field() const { return field_; }

 private:
  CustomTextFormField* field_;
};

// A caption over a 48-unit search field of `width` units: white, grey outline, orange while
// focused, the clear button while the text holds more than spaces. The owner listens to the
// controller.
class SearchFilterWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 48;
  SearchFilterWidget(const QString& label, QString hintText, TextController* controller,
                     double width = 150, QWidget* parent = nullptr);
  CustomTextFormField* field() const { return field_; }
  ThemedLabel* caption() const { return caption_; }

 private:
  ThemedLabel* caption_;
  CustomTextFormField* field_;
};

// The untyped body of DropdownFilterWidget: entries carry their value as a QVariant (invalid:
// an entry without a value).
class DropdownFilterBase : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 48;
  struct Entry {
    QVariant value;
    QString text;
  };
  DropdownFilterBase(const QString& label, const QString& hintText, const QVariant& value,
                     std::vector<Entry> entries, std::function<void(const QVariant&)> onChanged,
                     double width, QWidget* parent);
  QComboBox* box() const { return box_; }
  ThemedLabel* caption() const { return caption_; }
  // What the box shows: the entry of the owner's value, else the hint.
  QString shownText() const;
  bool showsHint() const;
  // The chosen-value look, or the plain one.
  void setActiveLook(bool active);
  bool activeLook() const { return active_; }

 private:
  ThemedLabel* caption_;
  QComboBox* box_;
  SvgIcon* arrow_ = nullptr;
  bool active_ = false;
  std::vector<Entry> entries_;
  std::function<void(const QVariant&)> onChanged_;
};

// A caption over a 48-unit dropdown of the owner's entries; it shows only the value the owner
// passes and reports a choice without keeping it.
template <typename T>
class DropdownFilterWidget : public DropdownFilterBase {
 public:
  struct Item {
    std::optional<T> value;
    QString text;
  };
  DropdownFilterWidget(const QString& label, const QString& hintText, std::optional<T> value,
                       const std::vector<Item>& items,
                       std::function<void(std::optional<T>)> onChanged, double width = 150,
                       QWidget* parent = nullptr)
      : DropdownFilterBase(
            label, hintText, wrap(value), entries(items),
            [onChanged = std::move(onChanged)](const QVariant& v) {
              if (!onChanged) return;
              onChanged(v.isValid() ? std::optional<T>(v.value<T>()) : std::nullopt);
            },
            width, parent) {}

 private:
  static QVariant wrap(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
  }
  static std::vector<Entry> entries(const std::vector<Item>& items) {
    std::vector<Entry> out;
    out.reserve(items.size());
    for (const Item& item : items) out.push_back({wrap(item.value), item.text});
    return out;
  }
};

}  // namespace zelmora
