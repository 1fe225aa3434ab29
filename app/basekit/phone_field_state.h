#pragma once

// The phone number field without its widgets: the selected country, the masked input and the
// value in international form ("+84912345678"; "" for no digits), kept in step both ways.

#include <optional>

#include "app/basekit/form_state.h"
#include "app/basekit/masked_text_controller.h"

namespace zelmora {

class PhoneNumberFieldState : public FormFieldState<std::optional<QString>> {
  Q_OBJECT

 public:
  // `initialValue` in international form or any older form splitE164 reads; `defaultIsoCode`
  // none: resolveDefaultIsoCode at each reading.
  PhoneNumberFieldState(const QString& name, std::optional<QString> initialValue,
                        Validator validator = {}, OnChanged onChanged = {},
                        std::optional<QString> defaultIsoCode = std::nullopt,
                        QObject* parent = nullptr);

  QString isoCode() const { return isoCode_; }
  MaskedTextController& controller() { return controller_; }

  // The picker chose a country: the typed digits move over to it.
  void onCountryChanged(const QString& isoCode);
  // Applies a value, then redraws the input when it does not show that value.
  void didChange(const std::optional<QString>& value) override;
  void reset() override;

 signals:
  void isoCodeChanged();

 private:
  QString defaultIso() const;
  void syncControllerFrom(const std::optional<QString>& value);
  void rewriteTo(const QString& isoCode, const QString& nationalDigits);

  std::optional<QString> defaultIsoCode_;
  QString isoCode_;
  MaskedTextController controller_;
  bool rewriting_ = false;
};

}  // namespace zelmora
