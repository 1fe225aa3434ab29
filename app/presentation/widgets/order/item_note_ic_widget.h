#pragma once

// A line's note behind the note icon, trimmed, in the caller's colour; nothing for a blank note.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

namespace zelmora {

class RunsLabel;

class ItemNoteICWidget : public QWidget {
  Q_OBJECT

 public:
  ItemNoteICWidget(const std::optional<QString>& note, bool isDeleted, QColor color,
                   std::optional<double> fontSize = std::nullopt, QWidget* parent = nullptr);

  RunsLabel* text() const { return text_; }

 private:
  RunsLabel* text_ = nullptr;
};

}  // namespace zelmora
