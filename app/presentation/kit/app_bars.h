#pragma once

// The three page headers. Each shows a back (or close) control, a one-line title cut with an
// ellipsis and optional extra widgets, and decides where back goes when no action is given:
//   MainAppBar          the nearest navigator closes its top route, if it can;
//   TabletAppBar        the nearest navigator, else (its first page) the root navigator;
//   SimpleAppBarWidget  the nearest navigator (the printer settings' nested one).

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

namespace zelmora {

class ElidedLabel;

struct MainAppBarOptions {
  bool closeIcon = false;
  std::function<void()> onBack;
  QWidget* bottom = nullptr;    // owned; shown under the row
  QWidget* trailing = nullptr;  // owned
  std::optional<QString> heroTag;
  // A long title (a setting's name in Vietnamese) may take two lines in a narrow window.
  int titleLines = 1;
};

class MainAppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPreferredHeight = 56;

  using Options = MainAppBarOptions;

  MainAppBar(const QString& title, Options options = {}, QWidget* parent = nullptr);

  // Stays 56 with a bottom widget too.
  QSize sizeHint() const override;
  ElidedLabel* titleLabel() const { return title_; }
  QWidget* backButton() const { return back_; }
  void back();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onBack_;
  ElidedLabel* title_;
  QWidget* back_;
};

struct TabletAppBarOptions {
  std::function<void()> onBack;
  QWidget* trailing = nullptr;  // owned
  bool compact = false;
  QWidget* leading = nullptr;  // owned
  bool showBack = true;
};

class TabletAppBar : public QWidget {
  Q_OBJECT

 public:
  using Options = TabletAppBarOptions;

  TabletAppBar(const QString& title, Options options = {}, QWidget* parent = nullptr);

  // 72.w compact, 100.w otherwise.
  QSize sizeHint() const override;
  ElidedLabel* titleLabel() const { return title_; }
  QWidget* backButton() const { return back_; }
  void back();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onBack_;
  bool compact_;
  ElidedLabel* title_;
  QWidget* back_ = nullptr;
};

class ButtonContainer;

// A page's tablet bar with a refresh tile on its right, reached by Tab after back.
struct RefreshingAppBar {
  TabletAppBar* bar = nullptr;
  ButtonContainer* refresh = nullptr;
};
// `tag` names the tile and throttles its taps.
RefreshingAppBar newRefreshingAppBar(const QString& title, const QString& tag,
                                     std::function<void()> onReload);

struct SimpleAppBarWidgetOptions {
  bool closeIcon = false;
  std::function<void()> onBack;
  QWidget* trailing = nullptr;  // owned; takes the remaining width
};

class SimpleAppBarWidget : public QWidget {
  Q_OBJECT

 public:
  using Options = SimpleAppBarWidgetOptions;

  SimpleAppBarWidget(const QString& title, Options options = {}, QWidget* parent = nullptr);

  ElidedLabel* titleLabel() const { return title_; }
  QWidget* backButton() const { return back_; }
  void back();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onBack_;
  ElidedLabel* title_;
  QWidget* back_;
};

}  // namespace zelmora
