#pragma once

// "/vendors": the shop's vendors from the shared InventoryCubit, searched on the device by name
// or code 300 ms after the last change of the search field, with the number shown. A row or
// "Add Vendor" opens the vendor form; a row's bin deletes after a confirmation. Vendors that
// could not be read show the error view with its retry, not the empty state.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/inventory/vendor_model.h"
#include "app/presentation/features/inventory/common/screens/inventory_list_page.h"

namespace zelmora {

class InventoryCubit;
class InventoryRoutes;
class ThemedLabel;
class TimerScheduler;
class VendorDetailCubit;
class VendorListView;

struct InventoryVendorScreenDeps {
  std::shared_ptr<InventoryCubit> cubit;
  // A fresh holder for each form and each delete.
  std::function<std::shared_ptr<VendorDetailCubit>()> makeDetail;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class InventoryVendorScreen : public InventoryListPage {
  Q_OBJECT

 public:
  static constexpr int kRowFadeMs = 200;
  static constexpr int kRowStaggerMs = 20;
  static constexpr int kPhoneRowStaggerMs = 30;
  static inline const QString kSearchTag = QStringLiteral("search_vendor");

  explicit InventoryVendorScreen(InventoryVendorScreenDeps deps, QWidget* parent = nullptr);

  const QString& searchText() const { return search_; }
  // The rows shown: the shared list filtered by the search.
  std::vector<VendorModel> shownVendors() const;

  void loadData() override;
  // `vendor` none: create.
  void openForm(std::optional<VendorModel> vendor = std::nullopt);
  void deleteVendor(const QString& id);

  VendorListView* list() const { return list_; }
  QWidget* summary() const { return summary_; }
  ThemedLabel* summaryCount() const { return count_; }

 protected:
  void retranslate() override;
  void searchSettled(const QString& typed) override;
  void addPressed() override { openForm(); }

 private:
  void render();

  InventoryVendorScreenDeps deps_;
  QString search_;
  const void* shownList_ = nullptr;

  QWidget* content_ = nullptr;
  QWidget* summary_ = nullptr;
  ThemedLabel* summaryLabel_ = nullptr;
  ThemedLabel* count_ = nullptr;
  VendorListView* list_ = nullptr;
};

// Puts the page on "/vendors" of `routes`, over the process's registrations.
void registerInventoryVendorPage(InventoryRoutes& routes);

}  // namespace zelmora
