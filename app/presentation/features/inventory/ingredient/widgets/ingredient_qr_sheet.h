#pragma once

// A material's SKU as a QR code in a bottom sheet: the name, the code of the SKU exactly as
// stored, the SKU in a pill. No buttons: Escape, a tap outside or a drag down closes it.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <optional>

namespace zelmora {

class ThemedLabel;

// The modules of a text's QR code drawn on white, with a quiet zone, filling the widget.
class QrCodeView : public QWidget {
  Q_OBJECT

 public:
  QrCodeView(const QString& text, int side, QWidget* parent = nullptr);
  bool hasCode() const { return !dark_.empty(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int modules_ = 0;
  std::vector<bool> dark_;
};

class IngredientQrSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCodeSide = 180;

  IngredientQrSheet(const QString& sku, const std::optional<QString>& name,
                    QWidget* parent = nullptr);
  static QCoro::Task<> show(QWidget* context, QString sku, std::optional<QString> name);

  ThemedLabel* nameLabel() const { return name_; }
  ThemedLabel* skuLabel() const { return sku_; }
  QrCodeView* code() const { return code_; }

 private:
  ThemedLabel* name_ = nullptr;
  ThemedLabel* sku_ = nullptr;
  QrCodeView* code_ = nullptr;
};

}  // namespace zelmora
