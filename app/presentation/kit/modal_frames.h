#pragma once

// The two frames through which every dialog and bottom sheet opens. Both push an overlay route
// whose widget is the frame (barrier plus the framed content), wrap the content in
// AutoHideKeyboard, and hand back the value the content pops its route with:
//
//   auto shown = BasePopup::show<QTime>(this, new TimePicker, {.isDismissible = false});
//   auto time = co_await std::move(shown);
//
// (The options are an aggregate: built inside the co_await statement, g++ 12 would destroy them
// twice. Start the task in a statement of its own, then await it.)
//
// A dismissible frame closes without a value on a barrier tap, Escape and (sheets) a downward
// drag; a frame that is not dismissible ignores all three and closes only by its content, code
// or back navigation (Escape runs its back control, the widget marked "backControl", if any).

#include <QCoro/QCoroTask>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "app/presentation/kit/navigator.h"

class QVBoxLayout;

namespace zelmora {

class InkwellWidget;

// The compact (phone) layout flag, decided once at start-up (off on the desktop).
bool kitIsSmallDevice();

// The navigator farthest up from `widget` (the application's root navigator); none when there
// is no navigator above it.
Navigator* rootNavigatorOf(const QWidget* widget);

// Size limits in logical pixels; the defaults leave every side unbounded.
struct BoxConstraints {
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double minWidth = 0;
  double maxWidth = kInfinity;
  double minHeight = 0;
  double maxHeight = kInfinity;

  static BoxConstraints tight(double width, double height) {
    return {width, width, height, height};
  }
  // The size within the limits closest to `want`, and no larger than `room`.
  QSize constrain(QSize want, QSize room) const;
  bool operator==(const BoxConstraints&) const = default;
};

// A grey square with a cross; without an action a tap closes the current route with no result.
class CloseModalButton : public QWidget {
  Q_OBJECT

 public:
  explicit CloseModalButton(std::function<void()> onTap = {}, QString icon = {},
                            QWidget* parent = nullptr);

  // The tappable square: the Tab stop, and what a page marks as its back control.
  InkwellWidget* tapTarget() const { return tapTarget_; }
  const QString& icon() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InkwellWidget* tapTarget_ = nullptr;
  QString icon_;
};

// The part of every frame that a tap, Escape and a drag act on.
class ModalFrame : public QWidget, public SystemBackGuard {
  Q_OBJECT

 public:
  static constexpr QRgb kBarrierColor = 0x8A000000;  // black at 54 %

  ModalFrame(bool isDismissible, QWidget* parent = nullptr);
  bool isDismissible() const { return dismissible_; }
  // The box the content sits in; a tap outside it is a barrier tap.
  virtual QWidget* box() const = 0;
  // Closes the frame's route without a value when dismissible.
  void dismiss();
  // A frame that is not dismissible refuses the system back too.
  bool interceptSystemBack() override { return !dismissible_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab and Backtab go round the frame's own controls: the page below is out of reach.
  bool focusNextPrevChild(bool next) override;
  // Derived frames call this once their box exists.
  void watchBox();
  virtual void layoutBox() = 0;

 private:
  bool dismissible_;
};

// An overlay route with the frame's entry and exit animations.
class ModalRoute : public Route {
 public:
  enum class Motion { fade, slideUp };
  static constexpr int kPopupEnterMs = 150;
  static constexpr int kSheetEnterMs = 250;
  static constexpr int kSheetExitMs = 200;

  ModalRoute(RouteSettings settings, std::function<QWidget*()> build, Motion motion);

 protected:
  void enter(QWidget* widget) override;
  void leave(QWidget* widget, std::function<void()> done) override;

 private:
  Motion motion_;
};

struct PopupOptions {
  std::optional<BoxConstraints> boxConstraints;  // none: see BasePopup::defaultConstraints
  bool hasIconClose = true;
  bool isDismissible = true;
  bool isExtendHorizontal = false;
  std::optional<QMargins> padding;  // none: 16.w on small devices, 24.w otherwise
  double radius = 24;               // .r
  bool useRootNavigator = true;
};

class BasePopup : public ModalFrame {
  Q_OBJECT

 public:
  BasePopup(QWidget* content, PopupOptions options, QWidget* parent = nullptr);

  // Opens `content` (owned from now on) centred over the root or the nearest navigator of
  // `context`. Without a navigator there is nothing to show and the result is none at once.
  template <typename T>
  static QCoro::Task<std::optional<T>> show(QWidget* context, QWidget* content,
                                            PopupOptions options = {}) {
    Navigator* navigator =
        options.useRootNavigator ? rootNavigatorOf(context) : Navigator::of(context);
    if (!navigator) {
      delete content;
      co_return std::nullopt;
    }
    co_return co_await navigator->push<T>(route(content, options));
  }
  static std::unique_ptr<Route> route(QWidget* content, PopupOptions options);

  static BoxConstraints defaultConstraints();
  static QMargins defaultPadding();

  QWidget* box() const override { return dialog_; }
  QWidget* closeButton() const { return close_; }

 protected:
  void layoutBox() override;

 private:
  PopupOptions options_;
  QWidget* dialog_;
  QWidget* close_ = nullptr;
};

// The heights a phone sheet is given in, as fractions of the window height: from half of it up
// to 70 ... 95 %, exactly 40 %, or the whole screen.
enum class PhoneSheetHeight { upTo70, upTo75, upTo80, upTo85, upTo90, upTo95, fixed40, fullScreen };
// A phone sheet's limits: the window's width, and its height as `height` says.
BoxConstraints phoneSheetBounds(PhoneSheetHeight height);

struct SheetOptions {
  bool allowBottomInset = true;
  std::optional<BoxConstraints> boxConstraints;  // none: see BaseBottomSheet::constraintsFor
  bool isDismissible = true;
  bool isFullScreen = false;
  RouteSettings routeSettings;
  std::optional<QString> title;
  QWidget* titleWidget = nullptr;  // replaces the title text; owned by the sheet
  bool useSafeArea = true;
  // In the phone layout, the sheet's height (it wins over the limits above) and a content taller
  // than it scrolls; ignored on the desktop.
  std::optional<PhoneSheetHeight> phoneHeight;
  // The top-level navigator, or the nearest one (a phone flow's own), as each sheet says.
  bool useRootNavigator = true;
};

class BaseBottomSheet : public ModalFrame {
  Q_OBJECT

 public:
  BaseBottomSheet(QWidget* content, SheetOptions options, QWidget* parent = nullptr);

  // Opens `content` (owned from now on) as a sheet over the root or the nearest navigator of
  // `context`.
  template <typename T>
  static QCoro::Task<std::optional<T>> show(QWidget* context, QWidget* content,
                                            SheetOptions options = {}) {
    Navigator* navigator =
        options.useRootNavigator ? rootNavigatorOf(context) : Navigator::of(context);
    if (!navigator) {
      delete content;
      delete options.titleWidget;
      co_return std::nullopt;
    }
    co_return co_await navigator->push<T>(route(content, std::move(options)));
  }
  static std::unique_ptr<Route> route(QWidget* content, SheetOptions options);

  // The sheet's limits for the given options on this device (given ones win).
  static BoxConstraints constraintsFor(const SheetOptions& options);

  QWidget* box() const override { return sheet_; }
  QWidget* closeButton() const { return close_; }
  QWidget* titleRow() const { return titleRow_; }

 protected:
  void layoutBox() override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A drag anywhere on the sheet, in global coordinates.
  void dragStart(int globalY);
  void dragMove(int globalY);
  void dragEnd();

  SheetOptions options_;
  BoxConstraints constraints_;
  QWidget* sheet_;
  QWidget* titleRow_ = nullptr;
  QWidget* close_ = nullptr;
  QWidget* dragArea_ = nullptr;
  std::optional<int> dragFrom_;
  int dragOffset_ = 0;
};

}  // namespace zelmora
