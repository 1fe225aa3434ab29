// The vendor form's state holder over a scripted repository: a save goes to update or create by
// its id and publishes its progress with the sticky error text; thrown errors give their text;
// a delete answers without states.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "app/data/repositories/inventory/vendor_repository.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_detail_cubit.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace vendor_detail_cubit_test {

// The scripted answer to one repository call: yes and no become the bool that the call returns,
// raise becomes a thrown std::runtime_error. Each call uses up one value, so a test's script needs
// as many values as it makes saves or deletes.
enum class VendorOutcome { yes, no, raise };

// Records each call before asking answer() for the result, so a call that throws still shows up in
// calls, and for a save in sent.
class ScriptedVendors final : public VendorRepository {
 public:
  // Read from the front without a check for empty, so it must hold a value for every call to come.
  std::deque<VendorOutcome> script;
  std::vector<QString> calls;
  // Filled by create and update alone; a delete leaves its id inside the text in calls.
  std::vector<VendorModel> sent;
  QCoro::Task<bool> createVendor(VendorModel vendor) override {
    calls.push_back(u"create"_s);
    sent.push_back(vendor);
    co_return answer();
  }
  QCoro::Task<bool> updateVendor(VendorModel vendor) override {
    calls.push_back(u"update"_s);
    sent.push_back(vendor);
    co_return answer();
  }
  QCoro::Task<bool> deleteVendor(QString id) override {
    calls.push_back(u"delete "_s + id);
    co_return answer();
  }

 private:
  // Takes the value off before it throws, so a raise is used up too and the next call gets the
  // next value. The throw happens inside the calling coroutine and reaches whoever awaits its
  // task.
  bool answer() {
    const VendorOutcome next = script.front();
    script.pop_front();
    if (next == VendorOutcome::raise) throw std::runtime_error("connection reset");
    return next == VendorOutcome::yes;
  }
};

using S = VendorDetailStatus;
using O = VendorOutcome;

TEST(VendorDetailCubitTest, SavesGoByTheIdAndPublishTheirProgress) {
  // One case runs its whole script on one cubit: results holds an answer per save, states
  // everything published over all saves in order.
  struct Case {
    const char* name;
    std::optional<QString> id;
    std::vector<O> script;
    QString call;
    std::vector<bool> results;
    std::vector<VendorDetailState> states;
  };
  const QString refused = u"Failed to save vendor"_s;
  // The first case shows how the error text sticks: the second save goes through loading and
  // success with the text of the first refusal still set, so only the status and the bool tell
  // that it worked.
  const std::vector<Case> cases = {
      {"no id creates; refused, then accepted",
       std::nullopt,
       {O::no, O::yes},
       u"create"_s,
       {false, true},
       {{S::loading, false, std::nullopt},
        {S::error, false, refused},
        {S::loading, false, refused},
        {S::success, true, refused}}},
      {"an empty id creates",
       u""_s,
       {O::yes},
       u"create"_s,
       {true},
       {{S::loading, false, std::nullopt}, {S::success, true, std::nullopt}}},
      {"an id updates; a throw gives its text",
       u"v7"_s,
       {O::raise},
       u"update"_s,
       {false},
       {{S::loading, false, std::nullopt}, {S::error, false, u"connection reset"_s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<ScriptedVendors>();
    repository->script.assign(c.script.begin(), c.script.end());
    auto cubit = std::make_shared<VendorDetailCubit>(repository);
    // Checked before listening; the expected lists start with loading, so this first state is not
    // among those seen.
    EXPECT_EQ(cubit->state(), VendorDetailState{});
    std::vector<VendorDetailState> seen;
    auto subscription = cubit->listen([&](const VendorDetailState& s) { seen.push_back(s); });
    VendorModel vendor{.id = c.id, .name = u"Công ty Sữa Miền Nam"_s, .phoneNumber = u"0281"_s};
    // A nested location lets the equality check below cover more than the flat fields.
    vendor.location = LocationModel{};
    vendor.location->address = u"12 Lê Lợi"_s;
    std::vector<bool> results;
    for (std::size_t i = 0; i < c.script.size(); ++i)
      results.push_back(zelmora_test::runTask(cubit->saveVendor(vendor)));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(seen, c.states);
    // All saves of a case must take the same route, so the expected list is that one name repeated
    // once per scripted answer.
    EXPECT_EQ(repository->calls, std::vector<QString>(c.script.size(), c.call));
    EXPECT_EQ(repository->sent, std::vector<VendorModel>(c.script.size(), vendor))
        << "the vendor goes out as given";
    cubit->close();
  }
}

// A raise must come back as false, like a refusal, and its text must not reach the state, unlike
// in a save.
TEST(VendorDetailCubitTest, ADeleteAnswersWithoutStates) {
  for (const auto& [outcome, result] :
       std::vector<std::pair<O, bool>>{{O::no, false}, {O::yes, true}, {O::raise, false}}) {
    // The scoped enum has no text form of its own, so the trace shows its number: 0 for yes, 1 for
    // no, 2 for raise.
    SCOPED_TRACE(int(outcome));
    auto repository = std::make_shared<ScriptedVendors>();
    repository->script = {outcome};
    auto cubit = std::make_shared<VendorDetailCubit>(repository);
    int states = 0;
    auto subscription = cubit->listen([&](const VendorDetailState&) { ++states; });
    EXPECT_EQ(zelmora_test::runTask(cubit->deleteVendor(u"v7"_s)), result);
    EXPECT_EQ(repository->calls, std::vector<QString>{u"delete v7"_s});
    EXPECT_EQ(states, 0);
    EXPECT_EQ(cubit->state(), VendorDetailState{});
    cubit->close();
  }
}

}  // namespace vendor_detail_cubit_test
}  // namespace zelmora
