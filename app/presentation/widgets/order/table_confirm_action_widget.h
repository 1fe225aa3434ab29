#pragma once

// The body of the popup that confirms a table action (merging tables, moving an order): a title,
// the value large in orange, an icon on a light orange square, a description, and Cancel /
// Confirm. Confirm closes the popup first and then runs the action.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace zelmora {

class ConfirmationButtonGroupWidget;
class ElidedLabel;

class TableConfirmActionWidget : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QString title;
    QString value;
    QString icon;  // asset path of an SVG
    QString description;
    std::function<void()> onConfirm;
    QWidget* extra = nullptr;         // owned; shown between the description and the buttons
    std::optional<double> valueSize;  // .sp of the value; none: 32, 24 on small devices
  };

  explicit TableConfirmActionWidget(Params params, QWidget* parent = nullptr);

  // Opens the body in a popup that only its buttons close; completes when it closes.
  static QCoro::Task<> showTableConfirmActionModal(QWidget* context, Params params);

  ConfirmationButtonGroupWidget* buttons() const { return buttons_; }
  ElidedLabel* valueLabel() const { return value_; }

 private:
  ConfirmationButtonGroupWidget* buttons_;
  ElidedLabel* value_;
};

}  // namespace zelmora
