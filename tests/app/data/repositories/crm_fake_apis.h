/*
 * Stands in for the two remote clients of the customer view, so the data source and repository
 * above them run without a network. A test fills the public fields of the fakes, runs the
 * repository, then reads the log. Both fakes hold a reference to one CallLog, so their calls land
 * in a single list in the order they were made, and the log must outlive them. Every method logs
 * before it answers, so a request that fails or is held back is still counted.
 */
#pragma once

// A fake pair of the customer relationship view's clients that log every call: pages and
// records as set, metrics held behind a gate when asked, and a figures summary that fails.

#include <functional>
#include <map>
#include <vector>

#include "app/data/datasources/remote/crm_api.h"
#include "tests/support/coro_gate.h"

namespace zelmora_test {

using namespace Qt::Literals::StringLiterals;
using zelmora::BaseResponse;
using zelmora::CrmKioskCustomerDto;
using zelmora::Customer360MetricsDto;
using zelmora::Json;
using zelmora::PaginationResponse;

// Wraps data in a successful envelope and leaves the errors unset. The argument is taken by value
// and moved, so a caller can hand over a temporary or a moved page without a copy.
template <class T>
inline BaseResponse<T> ok(T data) {
  BaseResponse<T> r;
  r.isSuccess = true;
  r.data = std::move(data);
  return r;
}

struct CallLog {
  std::vector<QString> calls;  // "getDetail 7", "queryMetrics", "orders +1…"
  // One entry per queryMetrics call, holding the phones in the order the request listed them. The
  // outer size is thus the number of metrics requests.
  std::vector<std::vector<QString>> metricPhones;

  // Matches by prefix, so "getDetail" counts the lookups of any id, while "getDetail 2" would
  // count ids 2 and 20 alike.
  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& c : calls) n += c.startsWith(prefix) ? 1 : 0;
    return n;
  }
};

class FakeCustomers final : public zelmora::CrmCustomerApi {
 public:
  explicit FakeCustomers(CallLog& log) : log_(log) {}
  std::vector<CrmKioskCustomerDto> page;
  std::map<QString, CrmKioskCustomerDto> records;
  // Replaces the whole envelope when set, and `page` is then ignored. This is how a test makes the
  // listing itself fail.
  std::optional<BaseResponse<PaginationResponse<CrmKioskCustomerDto>>> pageAnswer;

  QCoro::Task<BaseResponse<PaginationResponse<CrmKioskCustomerDto>>> getCustomers(
      std::optional<QString>, int, int pageSize, std::optional<QString>, std::optional<QString>,
      std::optional<QString>) override {
    log_.calls.push_back(u"getCustomers %1"_s.arg(pageSize));
    if (pageAnswer) co_return *pageAnswer;
    PaginationResponse<CrmKioskCustomerDto> p;
    p.data = page;
    // The total is the size of the given page; the page number and filters of the request have no
    // effect on the answer.
    p.total = static_cast<std::int64_t>(page.size());
    co_return ok(std::move(p));
  }
  QCoro::Task<BaseResponse<CrmKioskCustomerDto>> getDetail(QString id) override {
    log_.calls.push_back(u"getDetail "_s + id);
    // An id without a record makes at() throw inside the coroutine. The exception reaches whoever
    // awaits the task, which gives tests a failing lookup for free.
    co_return ok(records.at(id));
  }
  QCoro::Task<BaseResponse<std::vector<zelmora::CrmTierInfo>>> getTiers() override {
    log_.calls.push_back(u"getTiers"_s);
    co_return ok(std::vector<zelmora::CrmTierInfo>{});
  }
  QCoro::Task<BaseResponse<zelmora::CrmKpi>> getSummary() override {
    log_.calls.push_back(u"getSummary"_s);
    BaseResponse<zelmora::CrmKpi> r;
    r.isSuccess = true;  // and no data
    co_return r;
  }

 private:
  CallLog& log_;
};

class FakeFigures final : public zelmora::CrmCustomer360Api {
 public:
  explicit FakeFigures(CallLog& log) : log_(log) {}
  std::vector<Customer360MetricsDto> metrics;
  // Not owned; null answers at once. The request is logged before the wait, so a test can see a
  // call that has not been answered yet.
  CoroGate* holdMetrics = nullptr;
  // When set, answers each request from its phones instead of `metrics`.
  std::function<std::vector<Customer360MetricsDto>(const std::vector<QString>&)> metricsFor;
  bool metricsFail = false;
  std::optional<Json> summaryErrors;

  QCoro::Task<BaseResponse<std::vector<Customer360MetricsDto>>> queryMetrics(Json body) override {
    log_.calls.push_back(u"queryMetrics"_s);
    std::vector<QString> phones;
    for (const auto& v : body["filters"][0]["values"])
      phones.push_back(QString::fromStdString(v.get<std::string>()));
    log_.metricPhones.push_back(phones);
    if (holdMetrics) co_await holdMetrics->wait();
    // The order of these checks is the precedence: a failure beats metricsFor, which beats the
    // fixed metrics.
    if (metricsFail) co_return BaseResponse<std::vector<Customer360MetricsDto>>{};
    if (metricsFor) co_return ok(metricsFor(phones));
    co_return ok(metrics);
  }
  QCoro::Task<BaseResponse<zelmora::Customer360SummaryDto>> getSummary(QString phone) override {
    log_.calls.push_back(u"summary "_s + phone);
    if (summaryErrors) {
      BaseResponse<zelmora::Customer360SummaryDto> r;
      r.errors = summaryErrors;
      co_return r;
    }
    zelmora::Customer360SummaryDto s;
    s.orderCount = 3;
    co_return ok(s);
  }
  QCoro::Task<BaseResponse<std::vector<zelmora::Customer360OrderDto>>> getOrders(QString phone, int,
                                                                                 int) override {
    log_.calls.push_back(u"orders "_s + phone);
    co_return ok(std::vector<zelmora::Customer360OrderDto>{});
  }
  QCoro::Task<BaseResponse<std::vector<zelmora::Customer360FavoriteDto>>> getFavoriteProducts(
      QString phone, int, int) override {
    log_.calls.push_back(u"favourites "_s + phone);
    co_return ok(std::vector<zelmora::Customer360FavoriteDto>{});
  }

 private:
  CallLog& log_;
};

// A missing phone and an empty one stay distinct here, because the code under test has to treat
// both as no phone.
inline CrmKioskCustomerDto person(int i, std::optional<QString> phone) {
  CrmKioskCustomerDto c;
  c.id = QString::number(i);
  c.firstName = u"Person"_s;
  c.phoneNumber = std::move(phone);
  return c;
}

inline QString phoneOf(int i) {
  // Pads to four digits, so phoneOf(2) is "+15550002". The last four characters give the number
  // back for 0 to 9999.
  return u"+1555%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

}  // namespace zelmora_test
