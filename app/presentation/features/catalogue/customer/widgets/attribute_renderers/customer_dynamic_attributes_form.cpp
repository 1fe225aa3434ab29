/*
 * Builds one field for each definition that is to be shown, lays the fields out, and turns their
 * values back into a JSON map. The constructor sends each definition through build(), which keeps
 * the field's widget and its reader under the definition's code. attributes() hands those readers
 * to the static extractAttributes(), which takes its values through a lookup function and so needs
 * no widgets of its own.
 */
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/customer_dynamic_attributes_form.h"

#include <QtWidgets/QBoxLayout>

#include "app/common/json/json_codec.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_field_renderer.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_values.h"
#include "app/presentation/kit/modal_frames.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace av = attribute_values;

namespace {

constexpr int kColumnGap = 12;
constexpr int kRowGap = 16;
constexpr int kPhoneRowGap = 8;  // phones: one field a line

}  // namespace

CustomerDynamicAttributesForm::CustomerDynamicAttributesForm(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(u"customerDynamicAttributesForm"_s);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  const bool phone = kitIsSmallDevice();
  rows->setSpacing(phone ? kPhoneRowGap : kRowGap);
  const auto shown = av::visibleDefinitions(options_.definitions);
  // Both lists run parallel to shown: layoutRows() answers with indexes into full, and the same
  // index picks the widget from built, so an entry skipped in one must be skipped in the other.
  std::vector<bool> full;
  std::vector<QWidget*> built;
  for (const auto& d : shown) {
    full.push_back(AttributeFieldRendererFactory::getRenderer(d.type).isFullWidth(d));
    built.push_back(build(d));
  }
  if (phone) {
    for (QWidget* field : built) rows->addWidget(field);
    rows->addStretch(1);
    return;
  }
  for (const auto& row : av::layoutRows(full)) {
    auto* line = new QHBoxLayout;
    line->setSpacing(kColumnGap);
    line->addWidget(built[static_cast<std::size_t>(row.left)], 1, Qt::AlignTop);
    if (row.right)
      line->addWidget(built[static_cast<std::size_t>(*row.right)], 1, Qt::AlignTop);
    else if (!row.full)
      line->addWidget(new QWidget(this), 1);  // the empty right half, the gap kept
    rows->addLayout(line);
  }
  rows->addStretch(1);
}

QWidget* CustomerDynamicAttributesForm::build(const CustomerAttributeDefinition& d) {
  const AttributeFieldRenderer& renderer = AttributeFieldRendererFactory::getRenderer(d.type);
  AttributeField field =
      renderer.build({.parent = this, .form = options_.form}, d, options_.enabled, options_.presets,
                     resolveInitialValue(options_.customer, d));
  // A name the renderer has set is kept; otherwise the widget is named after its field, such as
  // attr_vip for the code vip.
  if (field.widget && field.widget->objectName().isEmpty())
    field.widget->setObjectName(av::fieldName(d.code));
  widgets_.insert(d.code, field.widget);
  readers_.insert(d.code, std::move(field.value));
  return field.widget;
}

Json CustomerDynamicAttributesForm::attributes() const {
  return extractAttributes(options_.definitions, options_.presets,
                           [this](const QString& name) -> std::optional<std::optional<Json>> {
                             // Cuts off the five characters of attr_ that fieldName() put in
                             // front, so attr_vip looks up vip. The outer none says that no field
                             // was built; a reader's own none says that the field is there without
                             // a value.
                             const auto reader = readers_.find(name.mid(5));
                             if (reader == readers_.end()) return std::nullopt;
                             return (*reader)();
                           });
}

QWidget* CustomerDynamicAttributesForm::fieldWidget(const QString& code) const {
  return widgets_.value(code, nullptr);
}

std::optional<Json> CustomerDynamicAttributesForm::resolveInitialValue(
    const std::optional<Customer>& customer, const CustomerAttributeDefinition& definition) {
  return av::resolveInitialValue(customer, definition);
}

Json CustomerDynamicAttributesForm::extractAttributes(
    const std::vector<CustomerAttributeDefinition>& definitions,
    const std::vector<DynamicSourcePreset>& presets, const FieldLookup& field) {
  Json out = Json::object();
  for (const auto& d : definitions) {
    if (av::isHidden(d)) continue;
    const auto held = field(av::fieldName(d.code));
    // A missing field, a field without a value and a JSON null all leave the code out of the map,
    // as does an extractValue() that gives none. With nothing filled in, the result is an empty
    // object.
    if (!held || !*held || (*held)->is_null()) continue;
    if (auto wire =
            AttributeFieldRendererFactory::getRenderer(d.type).extractValue(d, presets, *held))
      out[d.code.toStdString()] = *wire;
  }
  return out;
}

}  // namespace zelmora
