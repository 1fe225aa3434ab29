#pragma once

// A keyring in memory for tests: entries, a switch that makes it stop answering, and a count of
// writes.

#include <QtCore/QHash>
#include <QtCore/QString>

#include "app/data/datasources/local/token_vault.h"

namespace zelmora_test {

class MemorySecretSlots : public zelmora::SecretSlots {
 public:
  QCoro::Task<Read> read(QString slot) override {
    if (failing) co_return Read{};
    const auto it = entries.constFind(slot);
    if (it == entries.constEnd()) co_return Read{Status::absent, {}};
    co_return Read{Status::found, *it};
  }
  QCoro::Task<bool> write(QString slot, std::optional<QString> text) override {
    if (failing) co_return false;
    ++writes;
    if (text)
      entries.insert(slot, *text);
    else
      entries.remove(slot);
    co_return true;
  }

  QHash<QString, QString> entries;
  bool failing = false;
  int writes = 0;
};

}  // namespace zelmora_test
