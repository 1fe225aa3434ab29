#pragma once

// A phone field with a drop-down of earlier values, in the frame of every form field (label,
// required mark, focus and error border, error line). While the field has focus the list shows
// the suggestions containing what was typed (digits only are compared); it opens or closes
// 150 ms after a focus change, never while typing, and it is hidden while nothing matches.
// Picking one fills the field and ends the editing. The value travels only through the
// caller's field. Once the user typed, every change is validated again.

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/validator.h"

class QLineEdit;
class QListView;
class QStringListModel;

namespace zelmora {

class FormContainer;

enum class SuggestionInputType { phone };

struct SuggestionMatch {
  // The comparison form of a text.
  static QString cleanValue(const QString& text, SuggestionInputType type);
  // The suggestions containing the text's comparison form anywhere, in their order.
  static QStringList filter(const QStringList& suggestions, const QString& text,
                            SuggestionInputType type);
};

class SingleTextFieldSuggestion : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kFocusDelay{150};

  struct Options {
    QString name = QStringLiteral("phone");
    QString label;
    QString placeholder = QStringLiteral("(___)-___-____");
    bool isRequired = true;  // the mark only
    FieldValidator validator;
    std::function<void(const QString&)> onSubmitted;
    QStringList suggestions;
    SuggestionInputType type = SuggestionInputType::phone;
  };

  // `controller` is the caller's field (kept by the caller's lifetime rules; it becomes a
  // child of this widget's layout).
  SingleTextFieldSuggestion(QLineEdit* controller, Options options, QWidget* parent = nullptr);
  ~SingleTextFieldSuggestion() override;

  // Tests hand in a virtual clock for the focus delays; none returns to Qt timers.
  static void setScheduler(std::shared_ptr<TimerScheduler> timers);

  // The list is on show: opened for this focus and something matches.
  bool isListShown() const;
  QStringList filtered() const { return filtered_; }
  QWidget* listPanel() const { return panel_; }
  FormContainer* frame() const { return frame_; }
  void setLabel(const QString& label);
  // Runs the validator on the current text; shows and answers its message.
  std::optional<QString> validate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateSuggestion();
  void openOverlay();
  void closeOverlay();
  // By value: setting the text refilters `filtered_`, which the caller may be reading from.
  void choose(QString value);
  void place();
  void showPanel(bool visible);

  QPointer<QLineEdit> controller_;
  Options options_;
  QStringList filtered_;
  bool shown_ = false;
  int listWidth_ = -1;
  FormContainer* frame_;
  bool interacted_ = false;
  QWidget* panel_ = nullptr;  // made at the first opening
  QListView* list_ = nullptr;
  QStringListModel* model_ = nullptr;
  std::vector<TimerHandle> timers_;
};

}  // namespace zelmora
