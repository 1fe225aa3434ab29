/*
 * Lets a fake implement just the shift calls its test touches. Each override is a coroutine that
 * finishes at once with an empty-braced response or list response, so a call that no fake has
 * replaced still completes and leaves the code under test to deal with an empty answer. It keeps
 * no state, and the parameters are unnamed because no body reads them.
 */
#pragma once

// A shift repository that answers nothing to every operation; fakes override what they use.

#include "app/data/repositories/shift_repository.h"

namespace zelmora_test {

class ShiftRepositoryStub : public zelmora::ShiftRepository {
 public:
  // Both names are aliases and not new types, so a derived fake may spell out the full QCoro::Task
  // type in its override and still match the signature declared here.
  template <typename T>
  using StubAnswer = QCoro::Task<zelmora::BaseResponse<T>>;
  template <typename T>
  using StubList = QCoro::Task<zelmora::BaseListResponse<T>>;

  StubAnswer<zelmora::ShortShift> checkIn(zelmora::ShiftCheckInRequest) override { co_return {}; }
  StubAnswer<bool> checkOut(zelmora::ShiftCheckOutRequest) override { co_return {}; }
  StubAnswer<bool> checkOutV2(zelmora::ShiftCheckOutRequest) override { co_return {}; }
  StubAnswer<zelmora::Shift> getCurrentShiftSummary() override { co_return {}; }
  StubAnswer<zelmora::Shift> getShift(QString) override { co_return {}; }
  StubAnswer<zelmora::ShiftModel> getShiftV2(QString) override { co_return {}; }
  StubList<zelmora::Shift> getHistoryShift(zelmora::DateTime) override { co_return {}; }
  StubList<zelmora::ShiftEmployee> getShiftEmployees() override { co_return {}; }
  StubAnswer<zelmora::CloseBatchData> getCloseBatchData(std::optional<QString>) override {
    co_return {};
  }
  StubAnswer<zelmora::CashSafeSetting> getCashSafeSetting() override { co_return {}; }
  StubAnswer<bool> addCashCount(zelmora::ShiftAddCashCountRequest) override { co_return {}; }
  StubAnswer<bool> addWithDrawal(zelmora::ShiftAddWithdrawalRequest) override { co_return {}; }
  StubAnswer<bool> addManagerWithdrawal(zelmora::ShiftAddWithdrawalRequest) override {
    co_return {};
  }
  StubAnswer<bool> addCashSafe(zelmora::CashSafeRequest) override { co_return {}; }
  StubAnswer<zelmora::ShiftClockInOutDetail> getClockInOutDetail(QString) override { co_return {}; }
  StubList<zelmora::ShiftClockInOutHistory> getClockInOutHistory(zelmora::DateTime,
                                                                 zelmora::DateTime) override {
    co_return {};
  }
};

}  // namespace zelmora_test
