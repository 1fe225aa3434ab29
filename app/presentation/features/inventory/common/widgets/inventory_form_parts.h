#pragma once

// What the master-data form sheets share: the sheet's frame (drag handle and title, the sheet's
// options), the field messages that change only when a submit checks the form, and the code
// fields' length limit that lets a longer stored code be seen and shortened.

#include <QtCore/QString>
#include <QtGui/QValidator>
#include <functional>
#include <map>
#include <optional>

class QVBoxLayout;

namespace zelmora {

class FormState;
class ThemedLabel;
struct SheetOptions;

// Typing stops at `max` characters; a longer text the program put there stays as it is, so its
// check can ask for it to be shortened.
class TypedLengthLimit : public QValidator {
 public:
  TypedLengthLimit(int max, QObject* parent) : QValidator(parent), max_(max) {}
  State validate(QString& input, int&) const override;

 private:
  int max_;
};

// The drag handle and the title at the top of `column`; the title's object name is `titleName`.
ThemedLabel* addInventorySheetHeader(QVBoxLayout* column, const QString& titleName);

// The width of a form's side panel in a window `windowWidth` wide: `designWidth` units at most;
// on the phone 88 % of the window, never wider than the window less its margin.
int inventorySidePanelWidth(int windowWidth, double designWidth);

// Where the focus goes when a side panel closes with the focus inside it: on the phone back to
// `opener`, the control that opened the panel, while it still shows; else to `fallback`.
void returnSidePanelFocus(QWidget* opener, QWidget* fallback);

// A form sheet as tall as its content (up to `maxHeight` pixels when given), on route `name`.
SheetOptions inventoryFormSheetOptions(const QString& name,
                                       std::optional<double> maxHeight = std::nullopt);

// Field messages from their rules only while a submit checks the form: between submits a field
// keeps the message of the last check, so typing neither adds nor removes one.
class SubmitChecks {
 public:
  using Rule = std::function<std::optional<QString>(const QString&)>;
  using Validator = std::function<std::optional<QString>(const std::optional<QString>&)>;

  // The field's validator under `key`; `rule` gets the text as typed. The checks must outlive
  // the field.
  Validator rule(QString key, Rule rule);
  // Checks every field of `form`.
  bool validate(FormState& form);
  bool shown(const QString& key) const { return shown_.count(key) > 0; }
  void forget(const QString& key) { shown_.erase(key); }

 private:
  bool checking_ = false;
  std::map<QString, std::optional<QString>> shown_;
};

}  // namespace zelmora
