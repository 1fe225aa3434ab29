// A sign-in's token reaches the request pipeline's token view at once, and a logout clears it
// there too: the pipeline reads only that view.

#include <gtest/gtest.h>

#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

TEST(AuthTokenViewTest, SavedTokensReachThePipelineAndALogoutClearsThem) {
  zelmora_test::TempDataManager store;
  auto view = std::make_shared<DataManagerTokenStorage>(store.data);
  zelmora_test::runTask(view->load());
  zelmora_test::runTask(view->writeRefreshToken(QStringLiteral("refresh-0")));
  AuthRepositoryImpl auth(nullptr, store.data, view);

  zelmora_test::runTask(auth.saveToken(QStringLiteral("access-1")));
  EXPECT_EQ(view->readAccessToken(), QStringLiteral("access-1"));
  EXPECT_EQ(zelmora_test::runTask(store.data->readAccessToken()), QStringLiteral("access-1"));

  auth.logout();
  EXPECT_EQ(view->readAccessToken(), std::nullopt);
  EXPECT_EQ(view->readRefreshToken(), std::nullopt);
  EXPECT_EQ(zelmora_test::runTask(auth.getAccessToken()), std::nullopt);
}

}  // namespace
}  // namespace zelmora
