#pragma once

// The shared master-data holder of one opening of the inventory section, provided on the
// section's root: every page below finds it with `of`, and the first lookup in an opening starts
// its loading.

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QWidget;

namespace zelmora {

class InventoryCubit;

class InventoryCubitScope : public QObject {
  Q_OBJECT

 public:
  InventoryCubitScope(std::function<std::shared_ptr<InventoryCubit>()> cubit, QWidget* scope);

  // The holder of the nearest scope above `widget`; none outside the section.
  static std::shared_ptr<InventoryCubit> of(const QWidget* widget);
  std::shared_ptr<InventoryCubit> cubit();
  bool started() const { return started_; }

 private:
  std::function<std::shared_ptr<InventoryCubit>()> make_;
  std::shared_ptr<InventoryCubit> cubit_;
  bool started_ = false;
};

}  // namespace zelmora
