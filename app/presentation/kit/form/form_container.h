#pragma once

#include <QtWidgets/QWidget>
#include <optional>

#include "app/presentation/theme/theme.h"

class QHBoxLayout;
class QVBoxLayout;

namespace zelmora {

class ThemedLabel;

// The frame of every form field: label with the required mark, the input, an optional
// trailing control, the focus and error border, the disabled shading and the error line.
class FormContainer : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kFill = AppColors::fieldFill;
  static constexpr QRgb kDisabledFill = 0x0D222222;  // 0xFF222222 at alpha 5
  static constexpr QRgb kErrorText = AppColors::error;

  struct Options {
    QString label;
    bool isRequired = false;
    bool enabled = true;
    double radius = 8;  // .w
  };

  // `child` and `suffix` are owned by the frame.
  FormContainer(QWidget* child, Options options, QWidget* suffix = nullptr,
                QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setRequired(bool required);
  void setFocused(bool focused);
  void setError(bool hasError, const std::optional<QString>& errorText);
  void setFieldEnabled(bool enabled);

  bool isFocused() const { return focused_; }
  bool hasError() const { return hasError_; }
  bool fieldEnabled() const { return options_.enabled; }
  QColor borderColor() const;
  QColor fillColor() const;
  // The line under the frame; hidden unless in error with a text.
  ThemedLabel* errorLine() const { return error_; }
  ThemedLabel* labelText() const { return label_; }
  QWidget* box() const { return box_; }

 signals:
  // A press on the frame (the fields give their input the focus).
  void tapped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();

  Options options_;
  QWidget* box_;
  ThemedLabel* label_;
  ThemedLabel* error_;
  bool focused_ = false;
  bool hasError_ = false;
  std::optional<QString> errorText_;
};

}  // namespace zelmora
