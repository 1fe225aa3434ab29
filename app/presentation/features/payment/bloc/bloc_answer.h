#pragma once

// Small pieces the payment holders share: awaiting a server call under a run, answering a
// completion, and reaching the exception inside a failure.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <exception>
#include <optional>
#include <stdexcept>

#include "app/common/bloc/bloc.h"

namespace zelmora::payment_bloc {

inline void complete(const Completion& callback, std::optional<QString> outcome) {
  if (callback) callback(std::move(outcome));
}

// The exception inside `failure` when it is one, for the analytics codes.
template <class Use>
void withException(const std::exception_ptr& failure, Use use) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    use(&error);
    return;
  } catch (...) {
  }
  // Thrown values that are not exceptions count as errors all the same.
  static const std::runtime_error kOther("non-exception failure");
  use(failure ? static_cast<const std::exception*>(&kOther) : nullptr);
}

// The answer of `call`, or none when it failed (the failure goes to `onFailure`) or the run
// ended while it waited (then nothing more happens).
template <class S, class T, class OnFailure>
QCoro::Task<std::optional<T>> answerOf(QCoro::Task<T> call, Emitter<S> out, OnFailure onFailure) {
  std::exception_ptr failure;
  try {
    T answer = co_await std::move(call);
    if (out.isDone()) co_return std::nullopt;
    co_return std::optional<T>(std::move(answer));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!out.isDone()) onFailure(failure);
  co_return std::nullopt;
}

}  // namespace zelmora::payment_bloc
