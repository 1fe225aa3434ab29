#pragma once

// The customer-360 detail: the profile, then its five sections (loyalty, figures, favourite
// products, recent orders, notes) loaded side by side, each with its own status. Every load of
// a customer starts a new generation; answers of an older one, the profile's too, are dropped.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>

#include "app/common/bloc/bloc.h"
#include "app/data/models/crm_enums.h"
#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmInteractor;

struct CrmCustomerDetailState {
  std::optional<QString> customerId;
  CrmLoadStatus profileStatus = CrmLoadStatus::initial;
  std::optional<CrmCustomerDetail> detail;
  std::map<CrmDetailSection, CrmLoadStatus> sections;
  int generation = 0;

  bool operator==(const CrmCustomerDetailState&) const;

  struct Change {
    std::optional<QString> customerId;
    std::optional<CrmLoadStatus> profileStatus;
    std::optional<CrmCustomerDetail> detail;
    std::optional<std::map<CrmDetailSection, CrmLoadStatus>> sections;
    std::optional<int> generation;
  };
  CrmCustomerDetailState copyWith(Change change) const;

  // Initial for a section without an entry.
  CrmLoadStatus sectionStatus(CrmDetailSection section) const;
};

struct LoadCrmDetailEvent {
  QString customerId;
};
struct LoadCrmSectionEvent {
  CrmDetailSection section = CrmDetailSection::loyalty;
};
struct AddCrmNoteEvent {
  QString note;
};

class CrmCustomerDetailBloc final : public Bloc<CrmCustomerDetailState> {
 public:
  explicit CrmCustomerDetailBloc(std::shared_ptr<CrmInteractor> interactor);

 private:
  QCoro::Task<> onLoadDetail(const LoadCrmDetailEvent& event, Emitter<CrmCustomerDetailState> out);
  QCoro::Task<> onLoadSection(const LoadCrmSectionEvent& event,
                              Emitter<CrmCustomerDetailState> out);
  QCoro::Task<> onAddNote(const AddCrmNoteEvent& event, Emitter<CrmCustomerDetailState> out);
  void emitSection(Emitter<CrmCustomerDetailState>& out, CrmDetailSection section,
                   CrmLoadStatus status);

  std::shared_ptr<CrmInteractor> interactor_;
};

}  // namespace zelmora
