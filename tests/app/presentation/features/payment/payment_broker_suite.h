#pragma once

// One private mosquitto on 127.0.0.1 for a whole suite of tests of the payment topic.

#include <gtest/gtest.h>

#include "tests/support/mqtt_peers.h"

namespace zelmora::payment_test {

class PaymentBrokerSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    broker_ = new zelmora_test::MosquittoBroker;
    if (!broker_->start()) GTEST_FAIL() << broker_->lastError().toStdString();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }

  static inline zelmora_test::MosquittoBroker* broker_ = nullptr;
};

}  // namespace zelmora::payment_test
