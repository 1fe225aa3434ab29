#pragma once

// The 360 page's hero parts shared by the wide and the phone layouts: the identity block (name,
// contacts, member line, optionally the tier chip), the points figure, and the phone's points
// panel.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmChip;
class ThemedLabel;

// The current points as plain digits, 0 when none.
QString crmPointsText(const CrmLoyalty& loyalty);

// The tier a hero shows: the loyalty's, else the profile's; empty when neither has one.
QString crmHeroTier(const CrmCustomerDetail& detail);

// The hero's tier chip, in the pair of no tier (the loyalty records carry no tier value).
CrmChip* newCrmHeroTierChip(const QString& tier, QWidget* parent);

// Name (bold at `nameSize`, with the profile's tier chip at its end when `tierChip`), the phone
// and the e-mail each when not empty (side by side when `contactsInRow`, else stacked), and
// "Member since" when known.
class CrmHeroIdentity : public QWidget {
  Q_OBJECT

 public:
  CrmHeroIdentity(const CrmCustomerDetail& detail, double nameSize, bool contactsInRow,
                  bool tierChip, QWidget* parent = nullptr);
};

// The points in the accent colour at `size`, the suffix ("pts current" unless given; an empty
// one shows none) 6 to its right on its baseline.
class CrmPointsFigure : public QWidget {
  Q_OBJECT

 public:
  CrmPointsFigure(const CrmLoyalty& loyalty, double size,
                  std::optional<QString> suffix = std::nullopt, QWidget* parent = nullptr);
  ThemedLabel* figure() const { return figure_; }
  ThemedLabel* suffix() const { return suffix_; }  // none for an empty suffix

 private:
  ThemedLabel* figure_;
  ThemedLabel* suffix_ = nullptr;
};

// The figure at the foot of a full-width row. The loyalty records hold no next tier, so no
// progress towards one is drawn.
class CrmPointsProgress : public QWidget {
  Q_OBJECT

 public:
  CrmPointsProgress(const CrmLoyalty& loyalty, CrmPointsFigure* figure, QWidget* parent = nullptr);
};

// The phone hero's light orange panel around the points.
class CrmPointsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CrmPointsPanel(const CrmLoyalty& loyalty, QWidget* parent = nullptr);
  CrmPointsFigure* figure() const { return figure_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CrmPointsFigure* figure_;
};

}  // namespace zelmora
