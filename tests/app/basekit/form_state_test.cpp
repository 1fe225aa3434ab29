/*
 * Checks form fields alone and attached to a form: when a field validates itself, and how the form
 * validates, patches, collects, resets and disables the fields attached to it. A field holds its
 * value, its error and whether the user has touched it; the form reaches its fields by name and
 * leaves out those that have been destroyed.
 */
#include "app/basekit/form_state.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using zelmora::AutovalidateMode;
using zelmora::FormFieldState;
using zelmora::FormState;

namespace {

using TextField = FormFieldState<std::optional<QString>>;

// A validator returns the error text, or no value when the input is fine. Null, empty and blank
// text are all refused, because the text is trimmed first.
std::optional<QString> notEmpty(const std::optional<QString>& v) {
  if (!v || v->trimmed().isEmpty()) return u"Not be empty"_s;
  return std::nullopt;
}

TEST(FormFieldState, ValidatesOnlyOnceTheUserChangedIt) {
  int calls = 0;
  std::optional<QString> last;
  TextField field(u"name"_s, std::nullopt, notEmpty, AutovalidateMode::onUserInteraction,
                  [&](const std::optional<QString>& v) {
                    ++calls;
                    last = v;
                  });
  EXPECT_FALSE(field.hasError()) << "no error before any interaction";

  // The first change marks the field as touched and validates it in the same call, so the error is
  // there at once.
  field.didChange(u""_s);
  EXPECT_EQ(field.errorText(), u"Not be empty"_s);
  field.didChange(u"Ann"_s);
  EXPECT_FALSE(field.hasError());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(last, u"Ann"_s);

  // The initial value would fail notEmpty too; no error shows because the reset also clears the
  // mark that the user touched the field.
  field.reset();
  EXPECT_EQ(field.value(), std::nullopt);
  EXPECT_FALSE(field.hasError());
  EXPECT_FALSE(field.hasInteractedByUser());
}

TEST(FormFieldState, AutovalidateModes) {
  TextField always(u"a"_s, std::nullopt, notEmpty, AutovalidateMode::always);
  EXPECT_TRUE(always.hasError()) << "validated from the start";
  TextField never(u"b"_s, std::nullopt, notEmpty, AutovalidateMode::disabled);
  never.didChange(u""_s);
  EXPECT_FALSE(never.hasError()) << "only the form's validate() checks it";
  EXPECT_FALSE(never.validate());
  EXPECT_TRUE(never.hasError());
}

TEST(FormState, ValidatesCollectsPatchesAndResetsItsFields) {
  FormState form;
  TextField name(u"name"_s, std::nullopt, notEmpty);
  TextField email(u"email"_s, u"a@b.c"_s);
  FormFieldState<int> guests(u"guests"_s, 2);
  // The list type is spelled out because the three pointers have different types and would not
  // deduce to one. The fields are declared after the form, so they are destroyed first and can
  // leave it while it still exists.
  for (zelmora::FormFieldStateBase* f :
       std::initializer_list<zelmora::FormFieldStateBase*>{&name, &email, &guests})
    f->attach(&form);

  QStringList changed;
  QObject::connect(&form, &FormState::changed, &form, [&](const QString& n) { changed << n; });

  // The two other fields have no validator, so name alone makes the form invalid.
  EXPECT_FALSE(form.validate());
  EXPECT_EQ(name.errorText(), u"Not be empty"_s);

  // The name is wrapped as an optional string, the exact value type of its field. An entry that
  // matches no field is skipped and reported by no signal.
  form.patchValue({{u"name"_s, QVariant::fromValue(std::optional<QString>(u"Bo"_s))},
                   {u"guests"_s, 4},
                   {u"unknown"_s, 1}});
  EXPECT_EQ(name.value(), u"Bo"_s);
  EXPECT_EQ(guests.value(), 4);
  // The names arrive in the order the fields were attached, not in alphabetical order.
  EXPECT_EQ(changed, (QStringList{u"name"_s, u"guests"_s}));
  EXPECT_TRUE(form.validate());

  const QVariantMap values = form.values();
  EXPECT_EQ(values.value(u"guests"_s).toInt(), 4);
  EXPECT_EQ(values.value(u"email"_s).value<std::optional<QString>>(), u"a@b.c"_s);

  form.reset();
  EXPECT_EQ(guests.value(), 2);
  EXPECT_EQ(name.value(), std::nullopt);
  EXPECT_FALSE(name.hasError());
}

TEST(FormState, DisablingTheFormDisablesEveryFieldAndDestroyedFieldsLeaveIt) {
  FormState form;
  auto field = std::make_unique<TextField>(u"x"_s, std::nullopt);
  field->attach(&form);
  int enabledChanges = 0;
  QObject::connect(field.get(), &zelmora::FormFieldStateBase::enabledChanged, &form,
                   [&] { ++enabledChanges; });
  form.setEnabled(false);
  EXPECT_FALSE(field->isEnabled());
  EXPECT_EQ(enabledChanges, 1);
  form.setEnabled(true);
  // The field's own switch counts as well: it is off now although the form is on again.
  field->setEnabled(false);
  EXPECT_FALSE(field->isEnabled());

  ASSERT_EQ(form.fields().size(), 1);
  // Resets the pointer and so destroys the field; it is not the field's own reset.
  field.reset();
  EXPECT_TRUE(form.fields().isEmpty());
  // A form without fields is valid.
  EXPECT_TRUE(form.validate());
}

}  // namespace
