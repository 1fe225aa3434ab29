#pragma once

// The kit's text inputs: SingleTextField (a named field of a form, framed), CustomTextFormField
// (an outlined search box or short free text) and CustomTextField (a read-only display of an
// amount typed on the on-screen keypad).

#include <QtGui/QColor>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/basekit/form_state.h"

class QLineEdit;

namespace zelmora {

class FormContainer;
class InkwellWidget;
class SvgIcon;
class TextController;
class ThemedLabel;

using TextFieldState = FormFieldState<std::optional<QString>>;

struct SingleTextFieldOptions {
  QString name;
  QString label;
  // Not owned; when given its text is the initial value and `initialValue` is ignored.
  TextController* controller = nullptr;
  bool enabled = true;
  std::optional<QString> initialValue;
  bool isRequired = true;  // the mark only; validation is the validator's
  std::optional<int> maxLength;
  // More than one: a multi-line input that tall, where Enter starts a new line. Hidden text
  // stays on one line.
  int maxLines = 1;
  bool obscureText = false;
  // With obscureText and no suffixIcon: an eye at the right edge shows and hides the text.
  bool showObscureToggle = false;
  std::function<void(const std::optional<QString>&)> onChanged;
  // One-line inputs only.
  std::function<void(const QString&)> onSubmitted;
  QString placeholder;
  QWidget* suffixIcon = nullptr;  // owned by the field
  TextFieldState::Validator validator;
  FormState* form = nullptr;
};

class SingleTextField : public QWidget {
  Q_OBJECT

 public:
  using Options = SingleTextFieldOptions;
  explicit SingleTextField(Options options, QWidget* parent = nullptr);
  ~SingleTextField() override;

  TextFieldState& state() { return *state_; }
  TextController& controller() { return *controller_; }
  // The one-line input; none for a multi-line field.
  QLineEdit* input() const { return input_; }
  // The multi-line input; none for a one-line field.
  QPlainTextEdit* multiLineInput() const { return multiLine_; }
  QWidget* inputWidget() const;
  FormContainer* frame() const { return frame_; }
  // The eye of a hidden text; none unless asked for.
  QWidget* obscureToggle() const;
  bool isObscured() const;
  void setObscured(bool obscured);
  // Forgets the text: value, controller, input and its undo history (a PIN on close).
  void wipe();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void showEye();

  std::unique_ptr<TextFieldState> state_;
  TextController* controller_;
  std::unique_ptr<TextController> ownController_;
  QLineEdit* input_ = nullptr;
  QPlainTextEdit* multiLine_ = nullptr;
  FormContainer* frame_;
  InkwellWidget* eye_ = nullptr;
  SvgIcon* eyeIcon_ = nullptr;
  bool obscureText_ = false;
};

// An outline: colour, width (.w) and corner radius (.r).
struct InputBorder {
  QColor color;
  double width = 1;
  double radius = 8;
  bool operator==(const InputBorder&) const = default;
};

// One line of text that wraps on screen when it is long: Return (or Enter) is the done action and
// never starts a line, and a paste or drop that holds a line break is refused as a whole.
class WrappingLineEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit WrappingLineEdit(QWidget* parent = nullptr);

  QString text() const { return toPlainText(); }
  // A line feed, carriage return, vertical tab, form feed, next line, or line or paragraph
  // separator.
  static bool hasLineBreak(const QString& text);

 signals:
  // Return or Enter; the key goes on to the parent (a default button takes it there).
  void submitted();
  // A typed or pasted change of the text.
  void edited();
  // A paste or drop refused for its line break; `text` is what the field would have held.
  void lineBreakRefused(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
};

struct CustomTextFormFieldOptions {
  TextController* controller = nullptr;  // not owned; none: one of its own
  std::optional<QString> initialText;
  std::optional<QString> hintText;  // none: "Search...."
  bool enabled = true;
  std::optional<int> maxLength;
  bool showSearchIcon = false;
  bool showClearButton = false;
  QWidget* suffix = nullptr;  // owned; replaces the clear button
  std::function<void(const QString&)> onChanged;
  std::function<void()> onEditingComplete;
  // The general and enabled outlines are light grey, 1.w, 8.r unless given; the error,
  // focused and focused-error outlines take part only when given.
  std::optional<InputBorder> border;
  std::optional<InputBorder> enabledBorder;
  std::optional<InputBorder> errorBorder;
  std::optional<InputBorder> focusedBorder;
  std::optional<InputBorder> focusedErrorBorder;
  // Its text shows under the outline.
  std::function<std::optional<QString>(const QString&)> validator;
  AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
  // Long text wraps onto a second line (a WrappingLineEdit instead of the QLineEdit). A paste
  // refused for its line break shows what the validator says of the text it would have made.
  bool wraps = false;
  // The face inside the outline; none: transparent.
  std::optional<QColor> fillColor;
};

class CustomTextFormField : public QWidget {
  Q_OBJECT

 public:
  using Options = CustomTextFormFieldOptions;
  explicit CustomTextFormField(Options options, QWidget* parent = nullptr);
  ~CustomTextFormField() override;

  TextController& controller() { return *controller_; }
  // The one-line input; none when the field wraps.
  QLineEdit* input() const { return input_; }
  // The wrapping input; none unless the field wraps.
  WrappingLineEdit* wrappingInput() const { return wrapped_; }
  // The input that takes the focus, whichever it is.
  QWidget* editor() const;
  // The cancel icon, shown while the text holds a non-blank character.
  QWidget* clearButton() const { return clear_; }
  bool hasText() const { return hasText_; }

  // Runs the validator now; true when the text is valid (or there is no validator).
  bool validate();
  const std::optional<QString>& errorText() const { return error_; }
  ThemedLabel* errorLine() const { return errorLine_; }
  // The outline drawn now, for the enabled, focus and error state.
  InputBorder currentBorder() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setError(std::optional<QString> error);

  Options options_;
  void makeWrappingInput();

  TextController* controller_;
  std::unique_ptr<TextController> ownController_;
  QLineEdit* input_ = nullptr;
  WrappingLineEdit* wrapped_ = nullptr;
  QWidget* clear_ = nullptr;
  ThemedLabel* errorLine_ = nullptr;
  std::optional<QString> error_;
  bool hasText_ = false;
  bool focused_ = false;
  bool interacted_ = false;
};

// Shows the controller's text and nothing else: never takes the focus, so no cursor and no
// system keyboard.
class CustomTextField : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QString> hintText;
    std::optional<QString> errorText;
    QWidget* suffix = nullptr;  // owned
  };
  // `controller` is not owned.
  CustomTextField(TextController* controller, Options options, QWidget* parent = nullptr);
  CustomTextField(TextController* controller, QWidget* parent = nullptr)
      : CustomTextField(controller, Options{}, parent) {}

  void setErrorText(const std::optional<QString>& errorText);
  QLineEdit* input() const { return input_; }
  ThemedLabel* errorLine() const { return error_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* input_;
  ThemedLabel* error_;
  std::optional<QString> errorText_;
};

}  // namespace zelmora
