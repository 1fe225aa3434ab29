// The unit form's state holder over a scripted repository: a save goes to update or create by
// its id and publishes its progress with the sticky error text; thrown errors give their text;
// delete and the duplicate-code check answer without states.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "app/data/repositories/inventory/unit_repository.h"
#include "app/presentation/features/inventory/unit/bloc/unit_detail_cubit.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace unit_detail_cubit_test {

// Plays saves, deletes and duplicate-code checks of the cubit against a repository double that
// gives one prepared outcome per call. Each repository method logs its call, then takes the next
// outcome from the front of the script and returns true or false, or throws. The tests fill the
// script before they call the cubit, gather what it publishes through a listener, and compare
// results, states and logged calls with a table. Each table row gets a new repository and cubit,
// so nothing carries over from one row to the next.
enum class Outcome { yes, no, raise };

class ScriptedUnits final : public UnitRepository {
 public:
  // Needs one outcome for each expected call: answer() takes from the front, which is undefined on
  // an empty deque.
  std::deque<Outcome> script;
  std::vector<QString> calls;  // "create", "update", "delete", "duplicate" with the input
  // Create and update log just their word in calls; the whole unit is kept here, so a changed
  // field would show.
  std::vector<UnitModel> sent;
  QCoro::Task<bool> createUnit(UnitModel unit) override {
    calls.push_back(u"create"_s);
    sent.push_back(unit);
    co_return answer();
  }
  QCoro::Task<bool> updateUnit(UnitModel unit) override {
    calls.push_back(u"update"_s);
    sent.push_back(unit);
    co_return answer();
  }
  QCoro::Task<bool> deleteUnit(QString id) override {
    calls.push_back(u"delete "_s + id);
    co_return answer();
  }
  QCoro::Task<bool> isDuplicateCode(QString code) override {
    calls.push_back(u"duplicate "_s + code);
    co_return answer();
  }

 private:
  // Removes the outcome before acting on it, so a throw uses up its entry too. The throw happens
  // inside the calling coroutine and reaches the cubit when it awaits the task.
  bool answer() {
    const Outcome next = script.front();
    script.pop_front();
    if (next == Outcome::raise) throw std::runtime_error("connection reset");
    return next == Outcome::yes;
  }
};

using S = UnitDetailStatus;

TEST(UnitDetailCubitTest, SavesGoByTheIdAndPublishTheirProgress) {
  struct Case {
    const char* name;
    std::optional<QString> id;
    std::vector<Outcome> script;
    QString call;
    std::vector<bool> results;
    std::vector<UnitDetailState> states;
  };
  const QString refused = u"Failed to save unit"_s;
  // An error text outlives its error: after the refusal the next loading state and even the
  // success still carry "Failed to save unit", so the status, not the text, tells how a save went.
  const std::vector<Case> cases = {
      {"no id creates; refused, then accepted",
       std::nullopt,
       {Outcome::no, Outcome::yes},
       u"create"_s,
       {false, true},
       {{S::loading, false, std::nullopt},
        {S::error, false, refused},
        {S::loading, false, refused},
        {S::success, true, refused}}},
      {"an empty id creates",
       u""_s,
       {Outcome::yes},
       u"create"_s,
       {true},
       {{S::loading, false, std::nullopt}, {S::success, true, std::nullopt}}},
      {"an id updates; a throw gives its text",
       u"u7"_s,
       {Outcome::raise},
       u"update"_s,
       {false},
       {{S::loading, false, std::nullopt}, {S::error, false, u"connection reset"_s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<ScriptedUnits>();
    repository->script.assign(c.script.begin(), c.script.end());
    auto cubit = std::make_shared<UnitDetailCubit>(repository);
    EXPECT_EQ(cubit->state(), UnitDetailState{});
    std::vector<UnitDetailState> seen;
    // The expected lists begin with loading, so listen() must not report the state held at the
    // moment of subscribing.
    auto subscription = cubit->listen([&](const UnitDetailState& s) { seen.push_back(s); });
    const UnitModel unit{.id = c.id, .name = u"Bình"_s, .code = u"binh"_s};
    std::vector<bool> results;
    for (std::size_t i = 0; i < c.script.size(); ++i)
      results.push_back(zelmora_test::runTask(cubit->saveUnit(unit)));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(seen, c.states);
    // Built from a count and a value: two outcomes expect {"create", "create"}, which also catches
    // a call too many.
    EXPECT_EQ(repository->calls, std::vector<QString>(c.script.size(), c.call));
    EXPECT_EQ(repository->sent, std::vector<UnitModel>(c.script.size(), unit))
        << "the unit goes out as given";
    cubit->close();
  }
}

TEST(UnitDetailCubitTest, DeleteAndTheDuplicateCheckAnswerWithoutStates) {
  struct Case {
    const char* name;
    bool duplicateCheck;
    Outcome outcome;
    bool result;
    QString call;
  };
  // A throw gives false in both methods, but with different meanings: the delete failed, while the
  // code counts as free.
  const std::vector<Case> cases = {
      {"a delete the server refuses", false, Outcome::no, false, u"delete u7"_s},
      {"an accepted delete", false, Outcome::yes, true, u"delete u7"_s},
      {"a delete that throws", false, Outcome::raise, false, u"delete u7"_s},
      {"a taken code", true, Outcome::yes, true, u"duplicate KG"_s},
      {"a free code", true, Outcome::no, false, u"duplicate KG"_s},
      {"a check that fails counts as no duplicate", true, Outcome::raise, false, u"duplicate KG"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<ScriptedUnits>();
    repository->script = {c.outcome};
    auto cubit = std::make_shared<UnitDetailCubit>(repository);
    int states = 0;
    auto subscription = cubit->listen([&](const UnitDetailState&) { ++states; });
    const bool result = c.duplicateCheck ? zelmora_test::runTask(cubit->isDuplicateCode(u"KG"_s))
                                         : zelmora_test::runTask(cubit->deleteUnit(u"u7"_s));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(repository->calls, std::vector<QString>{c.call});
    // The count catches a state that is published and then taken back, which the comparison of the
    // final state would miss.
    EXPECT_EQ(states, 0);
    EXPECT_EQ(cubit->state(), UnitDetailState{});
    cubit->close();
  }
}

}  // namespace unit_detail_cubit_test
}  // namespace zelmora
