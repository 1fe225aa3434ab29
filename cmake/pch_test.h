// Precompiled header of the tests: the screen-layer headers (without the product code's strict
// text defines, which tests do not take) and the test frameworks.
#pragma once
#include "pch_ui.h"
#ifdef __cplusplus
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#endif
