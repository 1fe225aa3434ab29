#pragma once

// The kitchen settings pages beside the filter: the text size with its live preview, the side of
// the item summary, the transition times of both service types, and the printer stations. Each
// page keeps its pending choice from its creation on; the saved value is the holder's.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/data/models/kds_setting.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/theme/theme.h"

class QComboBox;

namespace zelmora {

class ButtonContainer;
class HardwarePrintersControlView;
class InkwellWidget;
class KdsConfigCubit;
class ThemedLabel;
struct PrinterStationDeps;

// A drop-down of fixed entries: each in its own font, the pending one bold, the saved one on a
// light orange face, entries 48 high. The arrows choose too.
class KdsSettingDropdown final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kEntryHeight = 48;  // .w
  static constexpr QRgb kSavedFace = 0xFFFEE3D6;

  struct Entry {
    QString text;
    double fontSize = 16;  // design units
  };
  KdsSettingDropdown(std::vector<Entry> entries, int pending, std::function<void(int)> onChoose,
                     QWidget* parent = nullptr);

  void setPending(int index);
  void setSaved(int index);
  int pending() const { return pending_; }
  int saved() const { return saved_; }
  QComboBox* combo() const { return combo_; }
  QString shownText() const;

 private:
  void restyle();

  std::vector<Entry> entries_;
  int pending_;
  int saved_ = -1;
  std::function<void(int)> onChoose_;
  QComboBox* combo_;
};

// The sample ticket of the appearance page, painted at a text size.
class KdsAppearancePreview final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBadgeText = 0xFF7E3A19;
  static constexpr QRgb kBadgeFace = 0xFFFEE3D6;
  // The design's grey 0xFF7A838C and orange 0xFFFB7331 deepened to read on white.
  static constexpr QRgb kOptionText = 0xFF5F6871;
  static constexpr QRgb kNoteText = AppColors::primary;

  // The fixed sample texts, never translated.
  static QStringList sampleTexts();

  explicit KdsAppearancePreview(KdsShopAppearanceSettingEnum size, QWidget* parent = nullptr);
  void setSize(KdsShopAppearanceSettingEnum size);
  KdsShopAppearanceSettingEnum size() const { return size_; }
  QFont itemFont() const;
  QFont optionFont() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KdsShopAppearanceSettingEnum size_;
};

// What a save answered, for the pages that say a refusal.
void kdsShowSaveFailed(QWidget* context);

class KdsSettingAppearanceWidget final : public ScreenBase {
  Q_OBJECT

 public:
  explicit KdsSettingAppearanceWidget(std::shared_ptr<KdsConfigCubit> config,
                                      QWidget* parent = nullptr);

  KdsShopAppearanceSettingEnum pending() const { return pending_; }
  KdsSettingDropdown* dropdown() const { return dropdown_; }
  KdsAppearancePreview* preview() const { return preview_; }
  ButtonContainer* saveButton() const { return save_; }
  void choose(KdsShopAppearanceSettingEnum size);
  QCoro::Task<> save();

 private:
  void refresh();

  std::shared_ptr<KdsConfigCubit> config_;
  KdsShopAppearanceSettingEnum pending_;
  KdsSettingDropdown* dropdown_;
  KdsAppearancePreview* preview_;
  ButtonContainer* save_;
};

class KdsSettingSummaryWidget final : public ScreenBase {
  Q_OBJECT

 public:
  explicit KdsSettingSummaryWidget(std::shared_ptr<KdsConfigCubit> config,
                                   QWidget* parent = nullptr);

  KdsShopItemSummaryPositionEnum pending() const { return pending_; }
  KdsSettingDropdown* dropdown() const { return dropdown_; }
  ButtonContainer* saveButton() const { return save_; }
  void choose(KdsShopItemSummaryPositionEnum position);
  QCoro::Task<> save();

 private:
  void refresh();

  std::shared_ptr<KdsConfigCubit> config_;
  KdsShopItemSummaryPositionEnum pending_;
  KdsSettingDropdown* dropdown_;
  ButtonContainer* save_;
};

// One threshold row: the label, the time as hh:mm:ss in bold, an arrow; a tap or a key opens.
class KdsTransitionTimeItemWidget final : public QWidget {
  Q_OBJECT

 public:
  KdsTransitionTimeItemWidget(const QString& label, std::function<void()> onTap,
                              QWidget* parent = nullptr);
  void setSeconds(std::int64_t seconds);
  QString timeText() const;
  QString labelText() const;

 private:
  InkwellWidget* row_;
  ThemedLabel* label_;
  ThemedLabel* time_;
};

class KdsSettingTransitionTimeWidget final : public ScreenBase {
  Q_OBJECT

 public:
  explicit KdsSettingTransitionTimeWidget(std::shared_ptr<KdsConfigCubit> config,
                                          QWidget* parent = nullptr);

  // Rows in reading order: to-go yellow, to-go red, dine-in yellow, dine-in red.
  const std::vector<KdsTransitionTimeItemWidget*>& rows() const { return rows_; }

 private:
  std::shared_ptr<KdsConfigCubit> config_;
  std::vector<KdsTransitionTimeItemWidget*> rows_;
};

// The printer stations view, the same as the general settings'.
class KdsSettingPrinterWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit KdsSettingPrinterWidget(PrinterStationDeps deps, QWidget* parent = nullptr);
  HardwarePrintersControlView* view() const { return view_; }

 private:
  HardwarePrintersControlView* view_;
};

}  // namespace zelmora
