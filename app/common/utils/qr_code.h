#pragma once

// The one QR encoder of the program: the module matrix of a text in byte mode, at the smallest
// version that holds it. Drawing the modules is the caller's business (receipt images, tickets,
// screens).

#include <QtCore/QByteArray>

#include <optional>
#include <vector>

namespace zelmora {

enum class QrErrorLevel { low, medium, quartile, high };

struct QrMatrix {
  int size = 0;            // modules per side
  std::vector<bool> dark;  // row by row, size * size entries

  bool isDark(int row, int column) const {
    return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                static_cast<std::size_t>(column)];
  }
};

// None when the bytes do not fit a version-40 code at that level (or are empty).
std::optional<QrMatrix> encodeQr(const QByteArray& bytes, QrErrorLevel level);

}  // namespace zelmora
