// The material form's state holder over a scripted repository: the states of create and update
// with the sticky error text, thrown errors, delete and the duplicate test answering only.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_detail_cubit.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace ingredient_detail_cubit_test {

// Each write answers the next scripted outcome: true, false, or a throw.
enum class Outcome { yes, no, raise };

// One queue serves the three writes and the duplicate test alike, in call order, so the script
// needs an entry for each call a case makes: front() on an empty deque is undefined behaviour.
// getIngredients takes nothing from it.
class ScriptedIngredients final : public IngredientRepository {
 public:
  std::deque<Outcome> script;
  int creates = 0;
  int updates = 0;
  QCoro::Task<IngredientListModel> getIngredients(int, int, std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest) override {
    ++creates;
    co_return answer();
  }
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest) override {
    ++updates;
    co_return answer();
  }
  QCoro::Task<bool> deleteIngredient(QString) override { co_return answer(); }
  QCoro::Task<bool> isDuplicateSku(QString) override { co_return answer(); }

 private:
  // The step is popped before the throw, so a raise uses up its entry like a yes or a no. Called
  // from a coroutine body, the exception is kept in the task and comes out where the cubit awaits
  // it, not at the call.
  bool answer() {
    const Outcome next = script.front();
    script.pop_front();
    if (next == Outcome::raise) throw std::runtime_error("socket closed");
    return next == Outcome::yes;
  }
};

using S = IngredientDetailStatus;

TEST(IngredientDetailCubitTest, SavesPublishTheirProgressAndKeepTheLastFailureText) {
  struct Case {
    const char* name;
    bool update;
    std::vector<Outcome> script;
    std::vector<bool> results;
    std::vector<IngredientDetailState> states;
  };
  const QString refused = u"Failed to save ingredient"_s;
  // The braces of a state hold its status, its saved flag and its error text. In the first case
  // the retry's loading and success still carry the text of the refusal before it: a new attempt
  // does not clear it.
  const std::vector<Case> cases = {
      {"a refused create, then an accepted retry",
       false,
       {Outcome::no, Outcome::yes},
       {false, true},
       {{S::loading, false, std::nullopt},
        {S::error, false, refused},
        {S::loading, false, refused},
        {S::success, true, refused}}},
      {"a thrown update gives its text",
       true,
       {Outcome::raise},
       {false},
       {{S::loading, false, std::nullopt}, {S::error, false, u"socket closed"_s}}},
      {"an accepted update",
       true,
       {Outcome::yes},
       {true},
       {{S::loading, false, std::nullopt}, {S::success, true, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<ScriptedIngredients>();
    repository->script.assign(c.script.begin(), c.script.end());
    auto cubit = std::make_shared<IngredientDetailCubit>(repository);
    EXPECT_EQ(cubit->state(), IngredientDetailState{});
    std::vector<IngredientDetailState> seen;
    // The expected lists begin with loading, so listening must not replay the current state; that
    // one is checked beforehand. The list is declared before the subscription and so outlives it,
    // which the reference capture needs.
    auto subscription = cubit->listen([&](const IngredientDetailState& s) { seen.push_back(s); });
    std::vector<bool> results;
    // The saves run one after another on the same cubit, each to its end, because the kept error
    // text shows up only from one save to the next.
    for (std::size_t i = 0; i < c.script.size(); ++i) {
      results.push_back(c.update
                            ? zelmora_test::runTask(cubit->updateIngredient({.id = u"m1"_s}))
                            : zelmora_test::runTask(cubit->createIngredient({.name = u"Milk"_s})));
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(seen, c.states);
    cubit->close();
  }
}

// Here the returned bool is the whole answer: a throw turns into false, and neither a failure nor
// a success moves the cubit from its starting state.
TEST(IngredientDetailCubitTest, DeleteAndTheDuplicateTestAnswerWithoutStates) {
  struct Case {
    const char* name;
    bool duplicateTest;
    Outcome outcome;
    bool result;
  };
  const std::vector<Case> cases = {
      {"a delete the server refuses", false, Outcome::no, false},
      {"an accepted delete", false, Outcome::yes, true},
      {"a delete that throws", false, Outcome::raise, false},
      {"a taken SKU", true, Outcome::yes, true},
      {"a duplicate test that fails counts as none", true, Outcome::raise, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<ScriptedIngredients>();
    repository->script = {c.outcome};
    auto cubit = std::make_shared<IngredientDetailCubit>(repository);
    int states = 0;
    auto subscription = cubit->listen([&](const IngredientDetailState&) { ++states; });
    // For the duplicate test true means the SKU is taken, so the false after a throw lets a save
    // go on, while false from a delete means that it failed.
    const bool result = c.duplicateTest ? zelmora_test::runTask(cubit->isDuplicateSku(u"SKU-1"_s))
                                        : zelmora_test::runTask(cubit->deleteIngredient(u"m1"_s));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(states, 0);
    EXPECT_EQ(cubit->state(), IngredientDetailState{});
    cubit->close();
  }
}

}  // namespace ingredient_detail_cubit_test
}  // namespace zelmora
