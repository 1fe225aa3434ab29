/*
 * Loads one customer's profile and then its sections, keeping everything in a single immutable
 * state that is replaced through copyWith. A detail event raises the generation, fetches the
 * profile and, once that is stored, queues one section event per section. Each section event
 * fetches its data as a merge step, which is applied to the detail held when the answer arrives.
 * Profile and section loads remember the generation they started with and compare it after the
 * await, before they emit.
 */
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"

#include <functional>
#include <stdexcept>

#include "app/presentation/features/crm/bloc/crm_bloc_support.h"
#include "app/presentation/features/crm/crm_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

bool CrmCustomerDetailState::operator==(const CrmCustomerDetailState&) const = default;

// An absent field keeps its value, so a change can replace the customer or the detail but cannot
// clear them.
CrmCustomerDetailState CrmCustomerDetailState::copyWith(Change change) const {
  CrmCustomerDetailState next = *this;
  if (change.customerId) next.customerId = std::move(change.customerId);
  if (change.profileStatus) next.profileStatus = *change.profileStatus;
  if (change.detail) next.detail = std::move(change.detail);
  if (change.sections) next.sections = std::move(*change.sections);
  if (change.generation) next.generation = *change.generation;
  return next;
}

CrmLoadStatus CrmCustomerDetailState::sectionStatus(CrmDetailSection section) const {
  const auto found = sections.find(section);
  return found == sections.end() ? CrmLoadStatus::initial : found->second;
}

namespace {

// Favourites and recent orders ask only for page 1 of this size; the other sections are not paged.
constexpr int kSectionPageSize = 6;

// The answer's data, or the failure that marks the section.
template <class T>
T sectionData(BaseResponse<T> response) {
  // A successful answer without data counts as a failure too. Throwing sends both cases to the
  // catch in onLoadSection, together with exceptions from the request itself. With no errors in
  // the answer, the message ends after the colon.
  if (!response.isSuccess || !response.data)
    throw std::runtime_error(
        ("CRM section request failed: "_L1 + crmErrorsText(response.errors).value_or(QString()))
            .toStdString());
  return std::move(*response.data);
}

// One section's data fetched and merged into `detail`, as the merge step does it.
using SectionMerge = std::function<void(CrmCustomerDetail&)>;

// Returns a function instead of a changed detail, because the detail may change while the request
// runs; the caller applies the function to the detail it reads afterwards. The interactor and the
// id are taken by value, so the coroutine's frame owns them across its suspension.
QCoro::Task<SectionMerge> fetchSectionData(std::shared_ptr<CrmInteractor> interactor,
                                           CrmDetailSection section, QString id) {
  switch (section) {
    case CrmDetailSection::loyalty: {
      auto loyalty = sectionData(co_await interactor->getLoyalty(id));
      co_return SectionMerge([loyalty](CrmCustomerDetail& d) { d.loyalty = loyalty; });
    }
    case CrmDetailSection::stats: {
      auto stats = sectionData(co_await interactor->getStats(id));
      co_return SectionMerge([stats](CrmCustomerDetail& d) { d.stats = stats; });
    }
    case CrmDetailSection::favorites: {
      auto favorites =
          sectionData(co_await interactor->getFavoriteProducts(id, 1, kSectionPageSize));
      co_return SectionMerge([favorites](CrmCustomerDetail& d) { d.favoriteProducts = favorites; });
    }
    case CrmDetailSection::orders: {
      auto orders = sectionData(co_await interactor->getRecentOrders(id, 1, kSectionPageSize));
      co_return SectionMerge([orders](CrmCustomerDetail& d) { d.recentOrders = orders; });
    }
    case CrmDetailSection::notes: {
      auto notes = sectionData(co_await interactor->getNotes(id));
      co_return SectionMerge([notes](CrmCustomerDetail& d) { d.notes = notes; });
    }
  }
  // Reached only by a value outside the cases above, as each of them returns.
  throw std::logic_error("unknown CRM section");
}

}  // namespace

CrmCustomerDetailBloc::CrmCustomerDetailBloc(std::shared_ptr<CrmInteractor> interactor)
    : Bloc(CrmCustomerDetailState{}), interactor_(std::move(interactor)) {
  on<LoadCrmDetailEvent>(&CrmCustomerDetailBloc::onLoadDetail);
  on<LoadCrmSectionEvent>(&CrmCustomerDetailBloc::onLoadSection);
  on<AddCrmNoteEvent>(&CrmCustomerDetailBloc::onAddNote);
}

void CrmCustomerDetailBloc::emitSection(Emitter<CrmCustomerDetailState>& out,
                                        CrmDetailSection section, CrmLoadStatus status) {
  // Starts from the current map, so the statuses of the other sections survive. A copy taken
  // before an await would put back old ones.
  auto sections = state().sections;
  sections[section] = status;
  out(state().copyWith({.sections = std::move(sections)}));
}

QCoro::Task<> CrmCustomerDetailBloc::onLoadDetail(const LoadCrmDetailEvent& event,
                                                  Emitter<CrmCustomerDetailState> out) {
  auto self = keepAlive();
  auto interactor = interactor_;
  // The new number must be in the state before the request is awaited, as that is what makes older
  // loads stale. If customer A starts generation 1 and B then starts 2, A's answer compares 2 with
  // 1 and is dropped.
  const int generation = state().generation + 1;
  std::map<CrmDetailSection, CrmLoadStatus> loading;
  for (const CrmDetailSection section : kCrmDetailSections)
    loading[section] = CrmLoadStatus::loading;
  out(state().copyWith({.customerId = event.customerId,
                        .profileStatus = CrmLoadStatus::loading,
                        .sections = std::move(loading),
                        .generation = generation}));
  try {
    auto response = co_await interactor->getProfile(event.customerId);
    // A newer load of a customer owns the state now: this profile is not its customer's.
    if (out.isDone() || state().generation != generation) co_return;
    if (!response.isSuccess || !response.data) {
      out(state().copyWith({.profileStatus = CrmLoadStatus::failure}));
      co_return;
    }
    // The detail has to be stored before the section events are added, because onLoadSection
    // returns at once when there is none.
    out(state().copyWith({.profileStatus = CrmLoadStatus::success, .detail = *response.data}));
    for (const CrmDetailSection section : kCrmDetailSections) add(LoadCrmSectionEvent{section});
  } catch (...) {
    // The failure is logged even when a newer load has taken over; only the state change depends
    // on the generation.
    logCrmFailure(u"CrmCustomerDetailBloc: loading the profile"_s, std::current_exception());
    if (!out.isDone() && state().generation == generation)
      out(state().copyWith({.profileStatus = CrmLoadStatus::failure}));
  }
}

QCoro::Task<> CrmCustomerDetailBloc::onLoadSection(const LoadCrmSectionEvent& event,
                                                   Emitter<CrmCustomerDetailState> out) {
  if (!state().customerId || !state().detail) co_return;
  auto self = keepAlive();
  auto interactor = interactor_;
  // A section load joins the current generation and does not raise it, so sections of one customer
  // do not cancel each other.
  const int generation = state().generation;
  try {
    const SectionMerge merge =
        co_await fetchSectionData(interactor, event.section, *state().customerId);
    if (out.isDone() || state().generation != generation) co_return;
    if (state().detail) {
      // The detail is read again after the await. If stats and notes run together and stats ends
      // first, notes merges into a detail that already has the stats; a copy from before the await
      // would lose them.
      CrmCustomerDetail merged = *state().detail;
      merge(merged);
      out(state().copyWith({.detail = std::move(merged)}));
    }
    emitSection(out, event.section, CrmLoadStatus::success);
  } catch (...) {
    logCrmFailure(u"CrmCustomerDetailBloc: loading the section "_s + logText(event.section),
                  std::current_exception());
    if (!out.isDone() && state().generation == generation)
      emitSection(out, event.section, CrmLoadStatus::failure);
  }
}

QCoro::Task<> CrmCustomerDetailBloc::onAddNote(const AddCrmNoteEvent& event,
                                               Emitter<CrmCustomerDetailState> out) {
  if (!state().customerId) co_return;
  auto self = keepAlive();
  auto interactor = interactor_;
  // Shown as loading from the moment the note is sent, while the notes already held stay in the
  // detail.
  emitSection(out, CrmDetailSection::notes, CrmLoadStatus::loading);
  try {
    auto response = co_await interactor->addNote(*state().customerId, event.note);
    if (out.isDone()) co_return;
    // The new note is not merged here. The notes section is fetched again, and the loading status
    // is left for that load to settle.
    if (response.isSuccess)
      add(LoadCrmSectionEvent{CrmDetailSection::notes});
    else
      emitSection(out, CrmDetailSection::notes, CrmLoadStatus::failure);
  } catch (...) {
    logCrmFailure(u"CrmCustomerDetailBloc: adding a note"_s, std::current_exception());
    if (!out.isDone()) emitSection(out, CrmDetailSection::notes, CrmLoadStatus::failure);
  }
}

}  // namespace zelmora
