// Every document the inventory client declares validates against the sample shop's schema,
// judged by the reference implementation's port (python3-graphql-core), not by our own reader.
#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "tests/support/test_paths.h"

namespace {

// With -c, sys.argv[1] is the first argument after the script, here the schema's path. The
// documents come on stdin as name to text. An exception, such as a syntax error, becomes that
// document's only message, so one bad document does not end the run for the others.
constexpr const char* kJudge = R"(
import json, sys
from graphql import build_schema, parse, validate
schema = build_schema(open(sys.argv[1], encoding="utf-8").read())
verdicts = {}
for name, document in json.load(sys.stdin).items():
    try:
        verdicts[name] = [e.message for e in validate(schema, parse(document))]
    except Exception as error:
        verdicts[name] = [str(error)]
print(json.dumps(verdicts))
)";

// The judge's messages per document (empty: valid).
zelmora::Json judge(const zelmora::Json& documents) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"), QString::fromUtf8(kJudge),
                zelmora_test::sourcePath(u"sample_backend/data/inventory_schema.graphql")});
  python.write(QByteArray::fromStdString(zelmora::dumpJson(documents)));
  // json.load reads until the end of its input, so without closing the channel the script would
  // wait until the timeout.
  python.closeWriteChannel();
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().toStdString();
    return zelmora::Json::object();
  }
  return zelmora::parseJson(python.readAllStandardOutput().toStdString());
}

TEST(InventorySchemaCheck, EveryDeclaredDocumentValidatesAndABrokenOneDoesNot) {
  zelmora::Json documents = zelmora::Json::object();
  for (const auto* operation : zelmora::inventory_gql::declaredOperations())
    documents[operation->name] = operation->document();
  // Two faults, an argument and a field that the schema lacks, so two messages are due. This shows
  // that the empty verdicts of the others come from a judge that does report.
  documents["broken"] = "query Broken($start: Int!) { getAllUnit(start: $start) { id weight } }";
  const zelmora::Json verdicts = judge(documents);
  // Must come before the lookups: judge() answers an empty object when python fails.
  ASSERT_EQ(verdicts.size(), documents.size());
  for (const auto* operation : zelmora::inventory_gql::declaredOperations())
    EXPECT_EQ(verdicts[operation->name], zelmora::Json::array()) << operation->name;
  EXPECT_EQ(verdicts["broken"].size(), 2u) << zelmora::dumpJson(verdicts["broken"]);
}

}  // namespace
