#pragma once

// The Device name page of the Hardware pane: edits the name this device prints on its tickets.

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/utils/validator.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class CustomTextFormField;
class PrinterDeviceBloc;
class ThemedLabel;

// The message under a name field for a name the rules refuse; none when they accept it.
std::optional<QString> nameRuleMessage(const QString& text);

// With `onSaved` (the phone screen) the page has no heading of its own and reports each save.
class HardwareConfigDeviceNameView : public ScreenBase {
  Q_OBJECT

 public:
  explicit HardwareConfigDeviceNameView(std::shared_ptr<PrinterDeviceBloc> printers,
                                        std::function<void()> onSaved = {},
                                        QWidget* parent = nullptr);

  CustomTextFormField* field() const { return field_; }
  // What the field is compared with: the name in force when the page opened or last saved.
  QString initialName() const { return initialName_; }
  bool canSave() const { return changed_ && valid_ && !refused_; }

 protected:
  void retranslate() override;

 private:
  void judge();
  void render();
  void save();

  std::shared_ptr<PrinterDeviceBloc> printers_;
  std::function<void()> onSaved_;
  QString initialName_;
  QString judgedText_;
  bool changed_ = false;
  bool valid_ = true;
  bool refused_ = false;  // a paste was refused; its message shows until the next edit
  ThemedLabel* heading_;
  ThemedLabel* label_;
  CustomTextFormField* field_;
  ButtonContainer* save_;
};

}  // namespace zelmora
