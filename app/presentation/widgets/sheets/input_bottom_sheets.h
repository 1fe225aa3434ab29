#pragma once

// Sheet bodies that ask for one thing: a note, a ticket number, a customer's name and phone.
// They are shown inside BaseBottomSheet by the sale screen's dialog hub.

#include <QtCore/QString>
#include <functional>
#include <optional>

#include "app/data/models/customer.h"
#include "app/presentation/kit/screen_base.h"

class QLineEdit;
class QPlainTextEdit;

namespace zelmora {

class ButtonContainer;
class CustomTextField;
class TextController;
class ThemedLabel;

// What the note sheet closes with on Confirm (possibly empty).
struct NoteResult {
  QString note;
};

class NoteBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 500;

  explicit NoteBottomSheet(const QString& note, QWidget* parent = nullptr);
  QPlainTextEdit* editor() const { return editor_; }

 private:
  QPlainTextEdit* editor_;
};

class InputTicketBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  // `requiresTicket` reads whether the signed-in user's shop needs ticket numbers (false
  // without a shop). onSelected leaves closing to the caller; onRemoved is followed by closing.
  InputTicketBottomSheet(std::optional<qint64> ticketNumber, std::function<void(qint64)> onSelected,
                         std::function<void()> onRemoved, std::function<bool()> requiresTicket,
                         QWidget* parent = nullptr);
  // The read-only display of the number typed on the keypad.
  QLineEdit* field() const;

  // The number a typed text stands for; text that does not parse counts as 0.
  static qint64 parseTicket(const QString& text);

 private:
  void onSelectTicket();

  std::function<void(qint64)> onSelected_;
  std::function<void()> onRemoved_;
  std::function<bool()> requiresTicket_;
  TextController* ticket_;
  CustomTextField* display_;
};

class InputCustomerInfoBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  // Closes itself, then hands over the customer (none when both fields are empty).
  explicit InputCustomerInfoBottomSheet(std::function<void(std::optional<Customer>)> onEntered,
                                        QWidget* parent = nullptr);
  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }

  // Name and phone (already in international form) to the result.
  static std::optional<Customer> customerOf(const QString& name, const QString& phone);

 private:
  void onCreate();

  std::function<void(std::optional<Customer>)> onEntered_;
  QLineEdit* name_;
  QLineEdit* phone_;  // the shared phone field will take its place
  ThemedLabel* phoneError_;
};

}  // namespace zelmora
