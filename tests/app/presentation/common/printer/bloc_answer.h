#pragma once

// Adds an event with a callback to the print state holder and waits for its one answer.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <optional>

#include "app/presentation/common/printer/printer_device_bloc.h"

namespace zelmora_test {

template <class E>
std::optional<QString> answerOf(zelmora::PrinterDeviceBloc& bloc, E event) {
  std::optional<std::optional<QString>> answer;
  int answers = 0;
  event.callback = [&](std::optional<QString> result) {
    ++answers;
    answer = std::move(result);
  };
  bloc.add(std::move(event));
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(answers, 1);
  return answer.value_or(QStringLiteral("no answer"));
}

}  // namespace zelmora_test
