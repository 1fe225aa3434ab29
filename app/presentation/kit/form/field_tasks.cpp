#include "app/presentation/kit/form/field_tasks.h"

#include "app/presentation/kit/screen_base.h"

namespace zelmora {
namespace {

QCoro::Task<> reported(QCoro::Task<> task, QString where) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportUiFailure(where, std::current_exception());
  }
}

}  // namespace

void runFieldTask(QCoro::Task<> task, QString where) {
  // The wrapper never throws, so dropping its task loses nothing.
  reported(std::move(task), std::move(where));
}

}  // namespace zelmora
