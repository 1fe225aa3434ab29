#pragma once

// The base of the master-data forms' state holders: a save publishes its progress (loading,
// then success or the refusal's text), the other calls only answer. Every call answers yes or
// no; a thrown error is logged with its stack and never escapes.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <optional>

#include "app/common/bloc/cubit.h"

namespace zelmora {

enum class DetailSaveStatus { initial, loading, success, error };

struct DetailSaveState {
  DetailSaveStatus status = DetailSaveStatus::initial;
  bool isSaved = false;
  // Sticky: the text of the last failure stays until another failure replaces it.
  std::optional<QString> errorMessage;
  bool operator==(const DetailSaveState&) const = default;

  // The status is always given; the others keep their values when not given.
  DetailSaveState copyWith(DetailSaveStatus nextStatus,
                           std::optional<bool> nextIsSaved = std::nullopt,
                           std::optional<QString> nextErrorMessage = std::nullopt) const;
};

class DetailSaveCubit : public Cubit<DetailSaveState> {
 public:
  DetailSaveCubit() : Cubit(DetailSaveState{}) {}

 protected:
  // `refused` gives the text shown for a false answer, read when the answer comes (the table
  // in force then).
  QCoro::Task<bool> save(std::function<QCoro::Task<bool>()> call, std::function<QString()> refused,
                         QString where);
  // The call's answer; false when it throws.
  static QCoro::Task<bool> answer(std::function<QCoro::Task<bool>()> call, QString where);
};

}  // namespace zelmora
