#pragma once

// The base of every screen, popup and sheet. It owns the three hazards of asynchronous UI:
//   run(task)       every coroutine a slot starts goes through it: awaited, and a failure is
//                   reported (a discarded QCoro task would swallow it);
//   guarded(f)      a callback that does nothing once the screen is gone, for completions
//                   handed to holders that outlive the screen;
//   retranslate()   called on a language change, re-labels the screen.
// It also shows and hides the process-wide loading overlay and re-lays itself out when the
// window's scale changes. Holders come in through the derived screen's constructor.
//
// How a screen is built (the compiled example is tests/app/presentation/kit/demo_screen.h):
// - A state holder owns the data. It is made with std::make_shared and handed to the screen's
//   constructor, never looked up inside the screen, so a test builds the screen over a fake. A
//   running handler shares ownership of its holder; a Cubit coroutine takes `auto self =
//   keepAlive();` before its first await.
// - The screen builds its widgets in code from the kit and never sets fonts or colours: texts are
//   ThemedLabels in a TextRole, sizes are design units (54_w, 12_r, 16_sp) that follow the window.
//   Every interactive widget has an objectName.
// - Widgets meet the holder only through bindState/bindSlice (bind_state.h); long lists are a
//   RecordListModel and a delegate (list_rows.h), never a widget per row. A reset that drops
//   thousands of records hands them to background_release::release (plain data only).
// - Actions: showLoading(), add the event with a completion made by guarded(...), and in it
//   hideLoading() and the outcome. The overlay is one flag for the process: calls are not counted
//   and any screen may hide it. A long call that may be given up shows showLoading(onCancel), whose
//   cancel appears after 10 s.
// - Texts are set in retranslate(); the kit's own come from kitText (kit_text.h).
// - Navigation goes through Navigator::of(this) (navigator.h). Popups, sheets and toasts are
//   children of the window, never top-level windows, so the loading overlay's barrier covers them.
// - Keyboard: button->setDefaultFor(scope) makes Return in any field of scope press it; the first
//   focus is the first tab stop unless firstFocus() names another; Escape runs the widget marked
//   backControl, else closes the top popup or route. Panels scroll in the kit's
//   TransparentScrollArea.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <exception>
#include <functional>
#include <utility>

#include "app/presentation/theme/theme.h"

namespace zelmora {

// Where failures of screen coroutines go: the error log by default; tests catch them.
using UiFailureSink = std::function<void(const QString& where, const QString& error)>;
UiFailureSink setUiFailureSink(UiFailureSink sink);  // returns the previous one
void reportUiFailure(const QString& where, const std::exception_ptr& failure);
// Starts `task` from a widget that is no screen and reports its failure as ScreenBase::run does.
void runReporting(QCoro::Task<> task, QString where);

// Set on controls whose action destroys or ends something (the kit's buttons in the
// destructive colour).
inline constexpr char kDestructiveProperty[] = "destructiveAction";
// Set on the keys of keypads and on quick values (InkwellWidget::markAsKey): Return on them goes
// on to the screen's default button; they take the focus by Tab only, never as a screen's first
// focus.
inline constexpr char kKeypadKeyProperty[] = "keypadKey";

// The first control inside `root` that Tab reaches (visible, enabled, taking focus by Tab),
// in the window's focus order, passing over keypad keys and destructive controls while another
// follows (keys before destructive controls); none when it has none.
QWidget* firstTabStopIn(QWidget* root);
// Moves the focus to the next (or previous) tab stop inside `root`, round in a ring, so Tab
// never leaves it; false when `root` holds no tab stop.
bool focusNextInRing(QWidget* root, bool next);
// Gives the focus to `preferred`, else to the first tab stop inside `root`, unless the focus
// already is inside `root`. False when nothing could take it.
bool focusFirstIn(QWidget* root, QWidget* preferred = nullptr);

class ScreenBase : public QWidget {
  Q_OBJECT

 public:
  explicit ScreenBase(QWidget* parent = nullptr);
  ~ScreenBase() override;

  // Not mounted once destruction began: the overlay calls below then do nothing.
  bool mounted() const { return mounted_; }

  void showLoading();
  // For a call the user may give up: a cancel appears after LoadingOverlay::kCancelAfter and
  // runs `onCancel` (nothing once the screen is gone).
  void showLoading(std::function<void()> onCancel);
  void hideLoading();
  bool loaderVisible() const;

  // A text style of the theme, at the current scale.
  static QFont textTheme(TextRole role) { return Theme::font(role); }

  // Starts `task` and reports its failure instead of losing it. The task should not touch the
  // screen after an await without checking a QPointer (or use guarded()).
  void run(QCoro::Task<> task, QString where = {});

  template <typename F>
  auto guarded(F callback) {
    return [self = QPointer<ScreenBase>(this), callback = std::move(callback)](auto&&... args) {
      if (self && self->mounted_) callback(std::forward<decltype(args)>(args)...);
    };
  }

 protected:
  // Sets every text again; called after a language change (and by the screen after building).
  virtual void retranslate() {}
  // Called after the window's scale changed; sizes in design units are recomputed.
  virtual void rescale() {}
  // The control that gets the focus when the screen is shown; none: the first tab stop.
  virtual QWidget* firstFocus() { return nullptr; }
  // On its first show `firstFocus()` wins even when the focus already moved inside the screen:
  // a page below that hid with the focus hands it on to this page's back arrow.
  void setFirstFocusWinsOnFirstShow(bool on) { firstFocusWins_ = on; }
  void changeEvent(QEvent* event) override;
  // Sets the first focus once the screen's content is laid out.
  void showEvent(QShowEvent* event) override;
  // Escape runs the screen's own back control (see triggerBackControl); without one it goes on
  // to the popup or navigator around the screen.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool mounted_ = true;
  bool firstFocusWins_ = false;
};

}  // namespace zelmora
