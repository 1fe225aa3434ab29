/*
 * Loads a shop's settings through AppInteractor into one SettingState and answers questions about
 * it, mostly about payment methods. getSetting starts three remote reads together; each logs its
 * own failure, and a failed request changes no state. Because these reads overlap, each copies the
 * state only after its wait, changes its own fields and emits without waiting in between. A
 * payment setting with a deduct method also supplies the net-café client's address and key, which
 * verifyZuzuService depends on. The lookups at the end work on the current state and send no
 * request.
 */
#include "app/presentation/common/setting/setting_cubit.h"

#include <algorithm>
#include <exception>

#include "app/common/json/json_codec.h"
#include "app/common/utils/error_text.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/data/repositories/app_repository.h"
#include "app/env/env.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

AppInteractorImpl::AppInteractorImpl(std::shared_ptr<AppRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<BaseResponse<GeneralSetting>> AppInteractorImpl::getGeneralSetting() {
  co_return co_await repository_->getGeneralSetting();
}
QCoro::Task<BaseResponse<PaymentSetting>> AppInteractorImpl::getPaymentSetting() {
  co_return co_await repository_->getPaymentSetting();
}
QCoro::Task<BaseListResponse<RefundSetting>> AppInteractorImpl::getRefundSetting() {
  co_return co_await repository_->getRefundSetting();
}
QCoro::Task<bool> AppInteractorImpl::isZuzu() {
  co_return co_await repository_->isZuzu();
}
QCoro::Task<BaseListResponse<PrinterProfile>> AppInteractorImpl::getPrinterProfiles() {
  co_return co_await repository_->getPrinterProfiles();
}
QCoro::Task<BaseResponse<OrderPrint>> AppInteractorImpl::getOrderPrint(QString orderId) {
  co_return co_await repository_->getOrderPrint(orderId);
}
QCoro::Task<BaseResponse<UserPayout>> AppInteractorImpl::getUserPayouts() {
  co_return co_await repository_->getUserPayouts();
}

// A field added to SettingState has to be compared here too, or two states that differ only in it
// count as equal.
bool SettingState::operator==(const SettingState& other) const {
  return general == other.general && isPriceIncludedTax == other.isPriceIncludedTax &&
         currency == other.currency && paymentSetting == other.paymentSetting &&
         sameItems(refundSetting, other.refundSetting) && version == other.version &&
         isZuzu == other.isZuzu;
}

std::vector<PaymentMethodModel> SettingState::paymentMethods() const {
  std::vector<PaymentMethodModel> active;
  if (!paymentSetting) return active;
  for (const auto& method : paymentSetting->methods)
    if (method.isActive && method.type) active.push_back(method);
  return active;
}

// Filters paymentMethods(), so an inactive isFinix method is left out.
std::vector<PaymentMethodModel> SettingState::paymentMethodCanBatchClose() const {
  std::vector<PaymentMethodModel> finix;
  for (const auto& method : paymentMethods())
    if (method.isFinix()) finix.push_back(method);
  return finix;
}

bool SettingState::isCashOnly() const {
  const auto methods = paymentMethods();
  // all_of is true for an empty list, so without the first test a shop with no active method, or
  // no setting yet, would count as cash only.
  return !methods.empty() && std::all_of(methods.begin(), methods.end(), [](const auto& m) {
    return m.type == PaymentMethodTypeEnum::cash;
  });
}

ZuzuClientConfig ZuzuClientConfig::process() {
  return ZuzuClientConfig{
      .setUrl = [](const QString& ip, int port) { ZuzuApi::setZuzuUrl(ip, port); },
      .url = [] { return ZuzuApi::zuzuUrl(); },
      .setKey = [](const QString& key) { ZuzuApi::setServiceKey(key); },
  };
}

namespace {

void logFailure(const QString& where, const std::exception_ptr& error) {
  logger().e(where + u": "_s + errorText(error), errorText(error));
}

QString jsonText(const Json& json) {
  return QString::fromStdString(json.dump());
}

}  // namespace

// deps_ is declared before zuzu_ and so is filled first; zuzu_ must read deps_, because the deps
// parameter has already been moved from.
SettingCubit::SettingCubit(SettingCubitDeps deps, SettingState initial)
    : Cubit(std::move(initial)),
      deps_(std::move(deps)),
      zuzu_(deps_.zuzu ? *deps_.zuzu : ZuzuClientConfig::process()) {}

QCoro::Task<> SettingCubit::init() {
  // Held until the coroutine ends, since it goes on using the cubit's members after each wait.
  auto self = keepAlive();
  // A QCoro task starts running when it is called, so both reads are under way before the first
  // co_await.
  auto version = getVersion();
  auto device = getDevice();
  co_await device;
  co_await version;  // a failure of the version read reaches the caller
}

QCoro::Task<> SettingCubit::getVersion() {
  auto self = keepAlive();
  QString version;
  if (deps_.versionName)
    version = co_await deps_.versionName();
  else
    version = co_await zelmora::getVersionName();
  // The state is copied after the wait; a copy taken before it would undo whatever another read
  // emitted meanwhile.
  auto next = state();
  next.version = version;
  emitState(next);
}

QCoro::Task<> SettingCubit::getDevice() {
  auto self = keepAlive();
  DeviceInformation info;
  try {
    if (deps_.deviceInfo)
      info = co_await deps_.deviceInfo();
    else
      info = co_await zelmora::getDeviceInfo();
  } catch (...) {
    // A device that can't be read is recorded as a default DeviceInformation and does not stop
    // init. An error from the save below is not caught and reaches the caller.
    info = DeviceInformation{};
  }
  co_await deps_.data->preferences().saveDeviceInfo(info);
  logger().i(u"GetDevice: "_s + jsonText(info.toJson()));
}

QCoro::Task<> SettingCubit::getSetting() {
  auto self = keepAlive();
  getIncludedTax();
  // The three requests overlap: reads of 1, 2 and 3 seconds finish after about 3, not 6. Each one
  // catches its own request failure, so a failed first read does not keep the other two from being
  // awaited.
  auto general = getGeneralSetting();
  auto payment = getPaymentSetting();
  auto refund = getRefundSetting();
  co_await general;
  co_await payment;
  co_await refund;
}

void SettingCubit::getIncludedTax() {
  auto next = state();
  next.isPriceIncludedTax = deps_.data->getPriceIncludedTax();
  emitState(next);
}

// getIncludedTax overwrites the flag from DataManager, so a change has to be stored as well as
// emitted.
void SettingCubit::updateIncludedTax(bool value) {
  auto next = state();
  next.isPriceIncludedTax = value;
  emitState(next);
  deps_.data->preferences().savePriceIncludedTax(value);
}

QCoro::Task<> SettingCubit::getGeneralSetting() {
  auto self = keepAlive();
  std::exception_ptr failure;
  try {
    const auto response = co_await deps_.interactor->getGeneralSetting();
    const auto& data = response.data;
    auto next = state();
    // An answer without data keeps the general setting and currency already held; data without a
    // currency replaces the general setting but keeps the currency.
    if (data) next.general = *data;
    if (data && data->currency) next.currency = *data->currency;
    emitState(next);
    if (data && data->currency) deps_.data->preferences().saveCurrency(*data->currency);
    // logoPrint reads the state, so this has to follow emitState or it would preload the previous
    // logo.
    const QString logo = logoPrint();
    if (!logo.isEmpty() && deps_.preloadLogo) deps_.preloadLogo(logo);
    logger().i(u"GetGeneralSetting: "_s + (data ? jsonText(data->toJson()) : u"null"_s));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logFailure(u"GetGeneralSetting"_s, failure);
}

QCoro::Task<> SettingCubit::getPaymentSetting() {
  auto self = keepAlive();
  std::exception_ptr failure;
  try {
    const auto response = co_await deps_.interactor->getPaymentSetting();
    // An answer without data keeps the payment setting, address and key already held.
    if (!response.data) co_return;
    const PaymentSetting& received = *response.data;
    // A deduct method is settled only through the net-café service, never offered as a way
    // to pay.
    std::vector<PaymentMethodModel> held;
    held.reserve(received.methods.size());
    // Deduct is switched off only in this copy, so paymentMethods() drops it while
    // allPaymentMethods() still returns it for the name lookups. With cash and deduct both
    // received as active, the first gives cash alone and the second gives both.
    for (const auto& method : received.methods)
      held.push_back(method.type == PaymentMethodTypeEnum::deduct ? method.copyWith(false)
                                                                  : method);
    auto next = state();
    next.paymentSetting = received.copyWith(held);
    emitState(next);

    // If several deduct methods arrive, the first one supplies the address and key.
    const auto deduct =
        std::find_if(received.methods.begin(), received.methods.end(),
                     [](const auto& m) { return m.type == PaymentMethodTypeEnum::deduct; });
    if (deduct != received.methods.end()) {
      zuzu_.setUrl(deduct->ip.value_or(QString()), deduct->port);
      zuzu_.setKey(deduct->key.value_or(QString()));
      // The address and key must be set before this call, which reads url() at once. It is not
      // awaited, so the payment setting does not wait for the service to answer, and isZuzu can
      // follow in a later state.
      verifyZuzuService();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logFailure(u"GetPaymentSetting"_s, failure);
}

QCoro::Task<> SettingCubit::verifyZuzuService() {
  auto self = keepAlive();
  bool result = false;
  // With no address nothing is asked and the result stays false. A failed call counts as false
  // too, so an earlier true does not survive either case.
  if (!zuzu_.url().isEmpty()) {
    try {
      result = co_await deps_.interactor->isZuzu();
    } catch (...) {
      result = false;
    }
    logger().i(u"VerifyZuzuService: "_s + (result ? u"true"_s : u"false"_s));
  }
  auto next = state();
  next.isZuzu = result;
  emitState(next);
}

QCoro::Task<> SettingCubit::getRefundSetting() {
  auto self = keepAlive();
  std::exception_ptr failure;
  try {
    const auto response = co_await deps_.interactor->getRefundSetting();
    auto next = state();
    // An answer without data empties the list, whereas the general and payment settings are kept
    // in that case.
    next.refundSetting = makeSharedList(response.data.value_or(std::vector<RefundSetting>{}));
    emitState(next);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logFailure(u"GetRefundSetting"_s, failure);
}

// Includes inactive methods and those without a type; empty until a payment setting has arrived.
std::vector<PaymentMethodModel> SettingCubit::allPaymentMethods() const {
  return state().paymentSetting ? state().paymentSetting->methods
                                : std::vector<PaymentMethodModel>{};
}

// The first method of the type wins, active or not, so a deduct method's name is found as well.
std::optional<QString> SettingCubit::paymentMethodName(PaymentMethodTypeEnum type) const {
  for (const auto& method : allPaymentMethods())
    if (method.type == type) return method.name;
  return std::nullopt;
}

// Type and provider must both match, which tells apart two credit methods that have different
// providers.
std::optional<QString> SettingCubit::paymentProviderName(const PaymentMethodModel& method) const {
  for (const auto& m : allPaymentMethods())
    if (m.type == method.type && m.provider == method.provider) return m.name;
  return std::nullopt;
}

std::optional<PaymentMethodModel> SettingCubit::getPaymentModel(
    const std::optional<PaymentProvider>& provider, PaymentMethodTypeEnum type) const {
  // Only the provider's method field is compared. No provider and a provider without a method both
  // become none here, so each matches an entry that has no provider. Asking for credit with no
  // provider passes over a credit entry whose provider has a method set.
  const std::optional<QString> wanted = provider ? provider->method : std::nullopt;
  for (const auto& m : allPaymentMethods()) {
    const std::optional<QString> own = m.provider ? m.provider->method : std::nullopt;
    if (m.type == type && own == wanted) return m;
  }
  return std::nullopt;
}

std::vector<int> SettingCubit::tipOptions() const {
  return state().paymentSetting ? state().paymentSetting->tipOptions : std::vector<int>{};
}

// An empty print logo counts as missing: logoForPrint "" with logo "a.png" gives "a.png". With
// neither set the result is empty, which getGeneralSetting takes as nothing to preload.
QString SettingCubit::logoPrint() const {
  const auto& general = state().general;
  if (!general) return {};
  if (general->logoForPrint && !general->logoForPrint->isEmpty()) return *general->logoForPrint;
  return general->logo.value_or(QString());
}

// Looks at active methods only, so a cash method that is switched off gives false.
bool SettingCubit::hasPaymentCash() const {
  const auto methods = paymentMethods();
  return std::any_of(methods.begin(), methods.end(),
                     [](const auto& m) { return m.type == PaymentMethodTypeEnum::cash; });
}

bool SettingCubit::hasPaymentCredit() const {
  const auto methods = paymentMethods();
  return std::any_of(methods.begin(), methods.end(),
                     [](const auto& m) { return m.type == PaymentMethodTypeEnum::credit; });
}

// The first active isFinix method decides alone; later ones are not looked at, and with none the
// answer is false.
bool SettingCubit::hasEmployeePayout() const {
  for (const auto& method : paymentMethods())
    if (method.isFinix()) return method.isTipDistribution;
  return false;
}

}  // namespace zelmora
