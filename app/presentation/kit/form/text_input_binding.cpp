#include "app/presentation/kit/form/text_input_binding.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <memory>

#include "app/basekit/text_controller.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

void bindTextInput(QLineEdit* input, TextController* controller) {
  QPointer<TextController> guard(controller);
  auto showing = std::make_shared<bool>(false);
  const auto show = [input, guard, showing] {
    if (!guard) return;
    *showing = true;
    if (input->text() != guard->text()) input->setText(guard->text());
    if (guard->cursor() >= 0 && input->cursorPosition() != guard->cursor())
      input->setCursorPosition(guard->cursor());
    *showing = false;
  };
  show();
  QObject::connect(controller, &TextController::changed, input, show);
  QObject::connect(input, &QLineEdit::textEdited, controller,
                   [input, guard, showing, show](const QString& text) {
                     if (*showing || !guard) return;
                     guard->setEditingValue(text, input->cursorPosition());
                     show();  // the controller may have reshaped or refused the edit
                   });
  QObject::connect(input, &QLineEdit::cursorPositionChanged, controller,
                   [input, guard, showing](int, int now) {
                     if (*showing || !guard || input->text() != guard->text()) return;
                     guard->setCursor(now);
                   });
}

void makeBareInput(QLineEdit* input, double fontSize, const char* extraStyle) {
  input->setFrame(false);
  const auto restyle = [input, fontSize, extra = QString::fromLatin1(extraStyle)] {
    input->setFont(Theme::font(fontSize, false));
    input->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; "
                                        "padding: 0px; color: %1; %3 } QLineEdit:disabled { "
                                        "color: %2; }")
                             .arg(color(AppColors::text).name(QColor::HexArgb),
                                  QColor(0, 0, 0, 125).name(QColor::HexArgb), extra));
  };
  restyle();
  followScale(input, restyle);
}

}  // namespace zelmora
