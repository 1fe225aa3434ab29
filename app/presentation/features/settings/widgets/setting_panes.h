#pragma once

// The two panes of the tablet settings screen: the list of a menu on the left, the chosen
// item's page on the right. Every page stays alive while another is shown, so a choice that
// is not saved yet survives switching rows.

#include <QtWidgets/QWidget>
#include <optional>

#include "app/presentation/features/settings/bloc/general_settings_store.h"
#include "app/presentation/features/settings/setting_menus.h"

class QStackedWidget;

namespace zelmora {

class MenuContentItem;
class MenuContentSession;
class ThemedLabel;

class GeneralContentControlWidget : public QWidget {
  Q_OBJECT

 public:
  // Opens on the item whose index is `subMenuIndex`, or on none.
  GeneralContentControlWidget(GeneralSettingsContext context, std::optional<int> subMenuIndex,
                              QWidget* parent = nullptr);

  std::optional<GeneralMenu> shown() const { return shown_; }
  QWidget* shownPage() const;
  QWidget* pageOf(GeneralMenu menu) const;
  void showItem(std::optional<GeneralMenu> menu);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();
  void refreshSummaries();

  GeneralSettingsContext context_;
  std::optional<GeneralMenu> shown_;
  ThemedLabel* heading_;
  MenuContentSession* languageSection_;
  MenuContentSession* countrySection_;
  MenuContentSession* soundSection_;
  MenuContentSession* orientationSection_ = nullptr;
  MenuContentItem* languageRow_;
  MenuContentItem* countryRow_;
  MenuContentItem* voiceRow_;
  MenuContentItem* soundRow_;
  MenuContentItem* orientationRow_ = nullptr;
  QWidget* right_;
  QStackedWidget* pages_;
};

// Its pages come with the printer and hardware work; until then each opens a page that says
// so.
class HardwareContentControlWidget : public QWidget {
  Q_OBJECT

 public:
  HardwareContentControlWidget(std::optional<int> subMenuIndex, QWidget* parent = nullptr);

  std::optional<HardwareMenu> shown() const { return shown_; }
  QWidget* shownPage() const;
  void showItem(std::optional<HardwareMenu> menu);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();

  std::optional<HardwareMenu> shown_;
  ThemedLabel* heading_;
  std::vector<MenuContentItem*> rows_;
  std::vector<ThemedLabel*> notices_;
  QWidget* right_;
  QStackedWidget* pages_;
};

}  // namespace zelmora
