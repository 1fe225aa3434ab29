#pragma once

// Folders of this checkout and its build. They are compiled into one generated unit
// (test_paths.cpp.in), not passed to every test unit as definitions: a unit whose command line
// names the checkout misses in a compiler cache shared between checkouts.

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace zelmora_test {

QString sourceDir();  // the source root
QString binDir();     // where the programs are built: <build folder>/bin
// A path below them, e.g. binPath(u"screenshots"); relative is joined as given.
QString sourcePath(QStringView relative);
QString binPath(QStringView relative);

// The test area's folder (its fixtures): each area's units get TEST_FIXTURES_SUBDIR, the folder
// relative to the source root. (So this header stays out of the precompiled headers, which are
// built without it.)
#ifdef TEST_FIXTURES_SUBDIR
inline QString fixturesDir() {
  return sourcePath(u"" TEST_FIXTURES_SUBDIR);
}
inline QString fixturesPath(QStringView relative) {
  return fixturesDir().append(u'/').append(relative);
}
#endif

}  // namespace zelmora_test
