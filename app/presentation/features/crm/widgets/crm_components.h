#pragma once

// The customer relationship view's small components: the avatar, the birthday mark, the two
// error views and the primary button. The avatar and the birthday mark also offer their
// painting as functions, for the long lists' delegates.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/common/json/date_time.h"
#include "app/data/models/crm_records.h"

class QPainter;

namespace zelmora {

class ButtonContainer;
class ThemedLabel;

// A circle in the seed's avatar colours with the name's initials: seed the id, else the name.
void paintCrmAvatar(QPainter& painter, const QRectF& box, const std::optional<QString>& seed,
                    const std::optional<QString>& name, std::optional<double> fontSize = {});

class CrmAvatar : public QWidget {
  Q_OBJECT

 public:
  // `size` and `fontSize` in design units; the font is size × 0.375 unless given.
  CrmAvatar(const CrmCustomer& customer, double size, std::optional<double> fontSize = {},
            QWidget* parent = nullptr);
  QString initials() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QString> seed_;
  std::optional<QString> name_;
  std::optional<double> fontSize_;
};

struct BirthdayLook {
  QString text;  // "07/09/1990", with " · Birthdays" on the day
  bool isToday = false;
  QRgb color;  // what the text and the icon are drawn in
  bool operator==(const BirthdayLook&) const = default;
};

// The date as stored (never moved to another zone), against today's local day and month.
BirthdayLook birthdayLook(const DateTime& dob, bool selected);
void paintBirthdayRow(QPainter& painter, const QRectF& box, const BirthdayLook& look);

class BirthdayRow : public QWidget {
  Q_OBJECT

 public:
  BirthdayRow(const DateTime& dob, bool selected, QWidget* parent = nullptr);
  const BirthdayLook& look() const { return look_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BirthdayLook look_;
};

// "Couldn't load the list" (the list and the detail) or "Couldn't load" (the lists opened by
// "See all", announced to assistive technology when it appears), with "Retry".
class CrmErrorView : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { list, initial };
  CrmErrorView(std::function<void()> onRetry, Kind kind = Kind::list, QWidget* parent = nullptr);
  ThemedLabel* message() const { return message_; }
  ButtonContainer* retry() const { return retry_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Kind kind_;
  ThemedLabel* message_;
  ButtonContainer* retry_;
};

// The view's filled button: an icon before the label, white on 0xFF5051BF.
ButtonContainer* newCrmPrimaryButton(const QString& label, const QString& icon,
                                     std::function<void()> onTap, QWidget* parent = nullptr);

}  // namespace zelmora
