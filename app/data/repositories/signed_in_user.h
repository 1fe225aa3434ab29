#pragma once

// The signed-in employee as the session holder knows it, for code below the presentation layer
// (kitchen tickets print this name when their caller gave none).

#include <QtCore/QString>

#include <optional>

namespace zelmora {

class SignedInUser {
 public:
  virtual ~SignedInUser() = default;
  // The user's display name, empty when nobody is signed in; none when no session holder is
  // registered.
  virtual std::optional<QString> name() const = 0;
};

}  // namespace zelmora
