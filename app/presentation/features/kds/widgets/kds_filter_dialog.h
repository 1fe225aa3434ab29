#pragma once

// The board's quick filters: the "Filter & Group" sheet (each tap applies at once, the sheet
// stays open) and the strip under the header that lists what is in force.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "app/presentation/kit/screen_base.h"

class QHBoxLayout;
class QVBoxLayout;

namespace zelmora {

class KdsConfigCubit;
class KdsOrderBloc;
class SwitchWidget;
class TableCubit;

// A rounded choice: selected on a light orange face with an orange border, else grey.
class KdsFilterChipWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedFace = 0xFFFEE3D6;
  static constexpr QRgb kSelectedText = 0xFF7E3A19;
  static constexpr QRgb kFace = 0xFFF4F5F5;
  static constexpr QRgb kBorder = 0xFFD3D6D9;

  KdsFilterChipWidget(QString text, bool selected, std::function<void()> onTap,
                      QWidget* parent = nullptr);

  QString text() const { return text_; }
  bool isSelected() const { return selected_; }
  QColor faceColor() const;
  QColor textColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString text_;
  bool selected_;
  std::function<void()> onTap_;
};

struct KdsFilterDeps {
  std::shared_ptr<KdsConfigCubit> config;
  std::shared_ptr<KdsOrderBloc> orders;  // none: no table chips
  std::shared_ptr<TableCubit> tables;    // none: no area section
};

class KDSFilterModal final : public ScreenBase {
  Q_OBJECT

 public:
  explicit KDSFilterModal(KdsFilterDeps deps, QWidget* parent = nullptr);

  // The chip of `text` in the section titled `section`; none when absent.
  KdsFilterChipWidget* chip(const QString& section, const QString& text) const;
  std::vector<KdsFilterChipWidget*> chips(const QString& section) const;
  bool hasSection(const QString& section) const;
  SwitchWidget* groupSwitch() const { return switch_; }
  QWidget* resetButton() const { return reset_; }

 private:
  void rebuild();
  void addSection(const QString& title,
                  std::vector<std::tuple<QString, bool, std::function<void()>>> chips);

  KdsFilterDeps deps_;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  SwitchWidget* switch_ = nullptr;
  QWidget* reset_ = nullptr;
  std::vector<std::pair<QString, std::vector<KdsFilterChipWidget*>>> sections_;
};

// The filters in force as pills, each with its cancel icon, and "Clear all"; no room while
// nothing is in force.
class ActiveFilterSubHeaderBarWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kFace = 0x66FEE3D6;  // 0xFFFEE3D6 at 40 %

  ActiveFilterSubHeaderBarWidget(std::shared_ptr<KdsConfigCubit> config,
                                 std::shared_ptr<TableCubit> tables, QWidget* parent = nullptr);

  QStringList pillTexts() const;
  // The cancel icon of the pill reading `text`; none when absent.
  QWidget* pillCancel(const QString& text) const;
  QWidget* clearAllLink() const { return clearAll_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  std::shared_ptr<KdsConfigCubit> config_;
  std::shared_ptr<TableCubit> tables_;
  QHBoxLayout* pills_ = nullptr;
  QWidget* clearAll_ = nullptr;
  std::vector<std::pair<QString, QWidget*>> cancels_;
};

namespace KdsModal {

// The "Filter & Group" sheet over the caller's holders. Completes when the sheet closes.
QCoro::Task<> showTableFilterModal(QWidget* context, KdsFilterDeps deps);

}  // namespace KdsModal

}  // namespace zelmora
