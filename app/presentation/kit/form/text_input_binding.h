#pragma once

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace zelmora {

class TextController;

// Keeps a line edit and a controller in step: what the user types goes to the controller
// (which may reshape or refuse it) and the input then shows the controller's text; a change
// made to the controller elsewhere (a keypad, a form) is shown. Lives as long as `input`. A
// money controller's input shows its amount selected when it takes the focus.
void bindTextInput(QLineEdit* input, TextController* controller);

// The same for a multi-line input; text past `maxLength` characters (typed or pasted) is cut.
void bindTextInput(QPlainTextEdit* input, TextController* controller,
                   std::optional<int> maxLength = std::nullopt);

// The kit's inputs sit inside their own frames: no border, padding or background of their own.
// `extraStyle` adds style-sheet properties of the input (kept across scale changes).
void makeBareInput(QLineEdit* input, double fontSize = 14, const char* extraStyle = "");
// A multi-line input `lines` lines high; more lines scroll.
void makeBareInput(QPlainTextEdit* input, int lines, double fontSize = 14);

}  // namespace zelmora
