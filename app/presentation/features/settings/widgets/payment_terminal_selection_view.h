#pragma once

// The Payment terminal page of the Hardware pane: the shop's card terminals as a radio list,
// and "Save change" to make the picked one this device's terminal.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/split_payment.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class ElidedLabel;
class InkwellWidget;
class PaymentTerminalCubit;
class RadioMark;
class ThemedLabel;
struct PaymentTerminalState;

// One terminal: the card-reader icon, its name on one line, "SN: " and the serial, and the
// radio, the row's only tap target. A terminal without a serial number cannot be picked.
class PayTerminalDeviceWidget : public QWidget {
  Q_OBJECT

 public:
  PayTerminalDeviceWidget(const PaymentTerminalDevice& terminal, std::function<void()> onPick,
                          QWidget* parent = nullptr);

  void setChecked(bool checked);
  bool isChecked() const;
  bool isSelectable() const { return selectable_; }
  InkwellWidget* radio() const { return radio_; }
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaymentTerminalDevice terminal_;
  bool selectable_;
  ElidedLabel* name_;
  ThemedLabel* serial_;
  ThemedLabel* noSerial_ = nullptr;
  RadioMark* mark_;
  InkwellWidget* radio_;
};

class PaymentTerminalSelectionControlView : public ScreenBase {
  Q_OBJECT

 public:
  // `pane`: the Hardware pane's page, its heading shown, every new state resetting the choice.
  // `phonePage`: under the phone's app bar (no heading); the choice follows only a change of the
  // chosen terminal, so a reload of the same list keeps what was picked and not yet saved.
  enum class Form { pane, phonePage };

  explicit PaymentTerminalSelectionControlView(std::shared_ptr<PaymentTerminalCubit> terminals,
                                               Form form = Form::pane, QWidget* parent = nullptr);

  // The terminal picked here (a serial number), saved or not.
  std::optional<QString> choice() const { return choice_; }
  const std::vector<PayTerminalDeviceWidget*>& rows() const { return rows_; }

 protected:
  void retranslate() override;

 private:
  void showState(const PaymentTerminalState& state);
  void rebuildRows(const SharedList<PaymentTerminalDevice>& list);
  // The radios in list order, then "Save change".
  void chainTabOrder();
  void pick(const QString& serialNumber);
  void render();
  void save();

  std::shared_ptr<PaymentTerminalCubit> terminals_;
  Form form_;
  std::optional<QString> choice_;
  // The holder's choice last rendered, which the phone page follows.
  std::optional<QString> followed_;
  SharedList<PaymentTerminalDevice> shownList_;
  ThemedLabel* heading_;
  ThemedLabel* notice_;
  QStackedWidget* body_;
  QVBoxLayout* rowColumn_;
  std::vector<PayTerminalDeviceWidget*> rows_;
  ButtonContainer* save_;
};

}  // namespace zelmora
